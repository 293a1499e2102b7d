// What a filter selects: null semantics, letter case, partial compare, each field type's
// constants, fields compared with fields, and the block-wise evaluator against a plain
// row-by-row reading of random expressions.
#include "filter_eval.h"
#include "filter_test_fixture.h"

#include "field.h"
#include "mem_table.h"

#include <functional>
#include <optional>
#include <random>

namespace {

struct TOptionCase {
    const char* Text;
    TFilterOptions Options;
    TRows Expected;
};

void PrintTo(const TOptionCase& C, std::ostream* Os) {
    *Os << C.Text << " options " << int(C.Options.Bits());
}

class FilterMeans : public FilterFixture, public testing::WithParamInterface<TOptionCase> {};

TEST_P(FilterMeans, TheExpectedRows) {
    EXPECT_EQ(Select(GetParam().Text, GetParam().Options), GetParam().Expected);
}

// The same rows when every text column holds its values in an arena instead of a dictionary:
// the fixture's rows are followed by enough rows of distinct texts to make the columns switch.
TEST_P(FilterMeans, TheExpectedRowsWithTextInArenas) {
    static const TRecordStore Padded = [this] {
        TRecordStore S = Store;
        for (uint32_t I = 0; I < 70000; ++I) {
            const size_t Row = S.AppendRow();
            for (size_t C = 0; C < S.ColumnCount(); ++C) {
                if (S.ClassOf(C) == TStorageClass::scText) {
                    S.SetText(Row, C, std::string("~pad ").append(std::to_string(I)));
                }
            }
        }
        return S;
    }();
    Store = Padded;
    ASSERT_FALSE(Store.Column(1).Texts().IsDictionary());
    auto F = Compile(GetParam().Text, GetParam().Options);
    ASSERT_NE(F, nullptr);
    TRows Rows;
    F->SelectRows(Store, Rows);
    TRows Fixture;
    for (uint32_t R : Rows) {
        if (R < 8) {
            Fixture.push_back(R);
            EXPECT_TRUE(F->Matches(Store, R));
        }
    }
    EXPECT_EQ(Fixture, GetParam().Expected);
}

const TFilterOptions None{};
const TFilterOptions Caseless{foCaseInsensitive};
const TFilterOptions NoPartial{foNoPartialCompare};
const TFilterOptions Both{foCaseInsensitive, foNoPartialCompare};

// A blank field fails every comparison, <> included; only the NULL tests see it. Logic is
// two-valued, so NOT of a failed comparison holds.
INSTANTIATE_TEST_SUITE_P(
    Nulls, FilterMeans,
    testing::Values(
        // Qty is blank in row 5, ShipVIA in row 4, CustNo in row 5, ShipDate in rows 2 and 7.
        TOptionCase{"[Qty] <> 5", None, {1, 2, 3, 4, 6, 7}},
        TOptionCase{"[Qty] < 100", None, {0, 1, 2, 3, 4, 6, 7}},
        TOptionCase{"[Qty] > -100", None, {0, 1, 2, 3, 4, 6, 7}},
        TOptionCase{"NOT [Qty] <> 5", None, {0, 5}}, TOptionCase{"NOT [Qty] < 100", None, {5}},
        TOptionCase{"[CustNo] <> 0", None, {0, 1, 2, 3, 4, 6, 7}},
        TOptionCase{"[ShipVIA] <> 'UPS'", None, {1, 2, 3, 5, 6, 7}},
        TOptionCase{"[ShipVIA] <> 'UPS'", Caseless, {1, 2, 5, 6, 7}},
        TOptionCase{"[ShipVIA] <> 'X*'", None, {0, 1, 2, 3, 5, 6, 7}},
        TOptionCase{"[ShipVIA] < 'zzz'", None, {0, 1, 2, 3, 5, 6, 7}},
        TOptionCase{"NOT [ShipVIA] = 'UPS'", None, {1, 2, 3, 4, 5, 6, 7}},
        TOptionCase{"[ShipDate] <> '1988-04-12'", None, {1, 3, 4, 5, 6}},
        TOptionCase{"[ShipDate] > '1900-01-01'", None, {0, 1, 3, 4, 5, 6}},
        TOptionCase{"[Paid] <> 'False'", None, {0, 3, 6}},
        // The NULL tests on each storage class, and on fields that no comparison may use.
        TOptionCase{"[Qty] = NULL", None, {5}}, TOptionCase{"[CustNo] = NULL", None, {5}},
        TOptionCase{"[ShipVIA] = NULL", None, {4}},
        TOptionCase{"[ShipVIA] <> NULL", None, {0, 1, 2, 3, 5, 6, 7}},
        TOptionCase{"[Notes] = NULL", None, {1, 2, 3, 4, 5, 6, 7}},
        TOptionCase{"[Notes] <> NULL", None, {0}}, TOptionCase{"[Code] <> NULL", None, {0}},
        // A memo holds text and compares as text.
        TOptionCase{"[Notes] = 'N'", Caseless, {0}}, TOptionCase{"[Notes] <> 'n'", None, {}},
        TOptionCase{"[Notes] = [ShipVIA]", None, {}}, TOptionCase{"[Notes] < 'o'", None, {0}},
        TOptionCase{"[Data] = NULL", None, {0, 1, 2, 3, 4, 5, 6, 7}},
        TOptionCase{"NOT [ShipDate] = NULL", None, {0, 1, 3, 4, 5, 6}},
        // The empty constant is the NULL test; so is a blank one on a field that is no text.
        TOptionCase{"[Qty] = ''", None, {5}}, TOptionCase{"[Company] = ''", None, {7}},
        TOptionCase{"[Qty] = ' '", None, {5}}, TOptionCase{"[SaleDay] <> '\t'", None, {0, 1, 3, 4, 5, 6}},
        TOptionCase{"[Company] <> '  '", None, {0, 1, 2, 3, 4, 5, 6}}));

// foCaseInsensitive folds letter case for = and <> only; strings order by character code.
INSTANTIATE_TEST_SUITE_P(
    LetterCase, FilterMeans,
    testing::Values(TOptionCase{"[ShipVIA] = 'ups'", None, {3}},
                    TOptionCase{"[ShipVIA] = 'ups'", Caseless, {0, 3}},
                    TOptionCase{"[ShipVIA] = 'uPs'", Caseless, {0, 3}},
                    TOptionCase{"[Company] = 'unisco'", Caseless, {1}},
                    TOptionCase{"[Company] = 'UNISCO '", Caseless, {}},
                    TOptionCase{"[Company] = 'UNISC'", Caseless, {}},
                    TOptionCase{"[ShipVIA] <> 'dhl'", None, {0, 1, 2, 3, 5, 6, 7}},
                    TOptionCase{"[ShipVIA] <> 'dhl'", Caseless, {0, 2, 3, 5, 6, 7}},
                    // Lower-case letters come after upper-case ones, with or without the option.
                    TOptionCase{"[ShipVIA] > 'Z'", None, {3}},
                    TOptionCase{"[ShipVIA] > 'Z'", Caseless, {3}},
                    TOptionCase{"[ShipVIA] <= 'UPS'", Caseless, {0, 1, 5, 7}},
                    TOptionCase{"[ShipVIA] < 'U'", None, {1, 5}},
                    // Characters beyond ASCII order by their code, after every ASCII letter.
                    TOptionCase{"[AltName] > 'Z'", None, {4, 7}},
                    TOptionCase{"[AltName] > 'u'", None, {7}},
                    // Letters beyond ASCII fold by Unicode too.
                    TOptionCase{"[AltName] = 'übersee'", None, {}},
                    TOptionCase{"[AltName] = 'übersee'", Caseless, {7}},
                    TOptionCase{"[AltName] = 'ÜBERSEE'", Caseless, {7}},
                    TOptionCase{"[Company] = 'o''brien divers'", Caseless, {5}}));

// Without foNoPartialCompare, a constant of two or more characters ending in * compares only
// what comes before the *, in = and <> on string fields.
INSTANTIATE_TEST_SUITE_P(
    PartialCompare, FilterMeans,
    testing::Values(TOptionCase{"[ShipVIA] = 'U*'", None, {0, 2, 6, 7}},
                    TOptionCase{"[ShipVIA] = 'U*'", Caseless, {0, 2, 3, 6, 7}},
                    TOptionCase{"[ShipVIA] <> 'U*'", None, {1, 3, 5}},
                    TOptionCase{"[ShipVIA] <> 'U*'", Caseless, {1, 5}},
                    TOptionCase{"'U*' = [ShipVIA]", None, {0, 2, 6, 7}},
                    TOptionCase{"[ShipVIA] = 'UPS*'", None, {0, 6}},
                    TOptionCase{"[ShipVIA] = 'UPS*'", Caseless, {0, 3, 6}},
                    TOptionCase{"[Company] = 'Kauai Dive*'", None, {0}},
                    TOptionCase{"[Company] = 'Kauai Dive**'", None, {}},
                    // With foNoPartialCompare the * is an ordinary character.
                    TOptionCase{"[ShipVIA] = 'UPS*'", NoPartial, {6}},
                    TOptionCase{"[ShipVIA] = 'ups*'", Both, {6}},
                    TOptionCase{"[ShipVIA] <> 'UPS*'", NoPartial, {0, 1, 2, 3, 5, 7}},
                    TOptionCase{"[ShipVIA] = 'U*'", NoPartial, {}},
                    // A * alone is an ordinary character.
                    TOptionCase{"[Ship Name] = '*'", None, {5}},
                    TOptionCase{"[Ship Name] <> '*'", None, {0, 1, 2, 3, 6}},
                    // Only a final * is a wildcard: one in front or inside is a character.
                    TOptionCase{"[AltName] = '*Star'", None, {6}},
                    TOptionCase{"[Company] = '*Star'", None, {}},
                    TOptionCase{"[Company] = '*ivers*'", None, {}},
                    TOptionCase{"[Company] = '*S*'", None, {6}},
                    TOptionCase{"[Company] = '*S*'", NoPartial, {}},
                    TOptionCase{"[Company] = '*Star*'", NoPartial, {6}},
                    TOptionCase{"[Ship Name] = 'Pier *'", NoPartial, {6}},
                    TOptionCase{"[Ship Name] = 'Pier *'", None, {6}},
                    // Ordering operators never compare partially.
                    TOptionCase{"[ShipVIA] >= 'U*'", None, {0, 2, 3, 6}},
                    TOptionCase{"[ShipVIA] < 'UPS*'", None, {0, 1, 5, 7}}));

// Constants read in each field type's value form; unquoted numbers are text for strings.
INSTANTIATE_TEST_SUITE_P(
    Types, FilterMeans,
    testing::Values(
        TOptionCase{"[Ship Name] = 007", None, {1}}, TOptionCase{"[Ship Name] = 7", None, {}},
        TOptionCase{"[Ship Name] < 1", None, {1, 5}},
        TOptionCase{"[Limit] < 1000", None, {1, 5, 7}}, TOptionCase{"[Limit] = '500.5'", None, {1}},
        TOptionCase{"[Limit] = 0", None, {7}}, TOptionCase{"[Items] < 0", None, {4}},
        TOptionCase{"[Items] >= '5'", None, {1, 6}},
        TOptionCase{"[Paid] = 'true'", None, {0, 3, 6}},
        TOptionCase{"[Paid] = 'FALSE'", None, {1, 4}},
        TOptionCase{"[SaleDay] = '1988-04-12'", None, {0}},
        TOptionCase{"[SaleDay] > '1988-04-12'", None, {1, 3, 4, 5}},
        TOptionCase{"[SaleDay] < '1988-4-13'", None, {0, 6}},
        TOptionCase{"[ShipDate] = '1988-04-12'", None, {0}},
        TOptionCase{"[ShipDate] = '1988-04-12 00:00:00'", None, {0}},
        TOptionCase{"[ShipDate] >= '1988-04-12' AND [ShipDate] < '1988-04-13'", None, {0, 4}},
        TOptionCase{"[ShipDate] = '1988-05-01 10:30:00'", None, {1}},
        TOptionCase{"[ShipDate] > '1988-04-11 23:59:58'", None, {0, 1, 3, 4, 5, 6}},
        TOptionCase{"[ShipDate] < '1988-04-12'", None, {6}},
        TOptionCase{"[OrderTime] > '12:00:00'", None, {2, 3}},
        TOptionCase{"[OrderTime] = '00:00:00'", None, {4}},
        TOptionCase{"[OrderTime] <= '8:00'", None, {0, 4}}));

// Two fields of comparable types compare row by row; a blank on either side fails.
INSTANTIATE_TEST_SUITE_P(
    FieldWithField, FilterMeans,
    testing::Values(TOptionCase{"[Company] = [AltName]", None, {0, 2}},
                    TOptionCase{"[Company] = [AltName]", Caseless, {0, 1, 2, 4}},
                    TOptionCase{"[Company] <> [AltName]", None, {1, 4, 5, 6}},
                    TOptionCase{"[Company] <> [AltName]", Caseless, {5, 6}},
                    TOptionCase{"[Company] > [AltName]", None, {1, 5, 6}},
                    TOptionCase{"[Company] > [AltName]", Caseless, {1, 5, 6}},
                    TOptionCase{"[AltName] < [Company]", None, {1, 5, 6}},
                    TOptionCase{"[Company] = [Company]", None, {0, 1, 2, 3, 4, 5, 6}},
                    TOptionCase{"[CustNo] > [Qty]", None, {0, 1, 2, 3, 4, 6, 7}},
                    TOptionCase{"[Items] < [Qty]", None, {0, 1, 4, 6}},
                    TOptionCase{"[Qty] > [Items]", None, {0, 1, 4, 6}},
                    TOptionCase{"[Items] = [Qty]", None, {3}},
                    TOptionCase{"[Limit] >= [CustNo]", None, {3, 4}},
                    TOptionCase{"[SaleDay] = [ShipDate]", None, {0, 3}},
                    TOptionCase{"[SaleDay] > [ShipDate]", None, {4}},
                    TOptionCase{"[ShipDate] >= [SaleDay]", None, {0, 1, 3, 5, 6}},
                    TOptionCase{"[ShipDate] = [ShipDate]", None, {0, 1, 3, 4, 5, 6}},
                    TOptionCase{"[OrderTime] <= [OrderTime]", None, {0, 2, 3, 4}}));

// A compiled filter keeps what it learnt of a dictionary only while that dictionary is the
// one it learnt it from: values added later, a copy of the store, a cleared store.
TEST(FilterDictionary, ACompiledFilterFollowsTheStoreItReads) {
    TRecordStore A;
    A.Reset({TStorageClass::scText});
    for (const char* V : {"Visa", "Cash", "AmEx"}) {
        A.SetText(A.AppendRow(), 0, V);
    }
    TFilterResolver Resolve = [](const std::string&) -> std::optional<TFilterColumn> {
        return TFilterColumn{"S", ftString, fkData, 0};
    };
    auto F = TCompiledFilter::Compile("[S] = 'mc'", {foCaseInsensitive}, Resolve);
    auto Rows = [&](const TRecordStore& S) {
        TRows R;
        F->SelectRows(S, R);
        return R;
    };
    EXPECT_EQ(Rows(A), TRows{});
    A.SetText(A.AppendRow(), 0, "MC");
    EXPECT_EQ(Rows(A), TRows{3});
    // The copy gets a value that the original gives another code.
    TRecordStore B = A;
    A.SetText(A.AppendRow(), 0, "Check");
    B.SetText(B.AppendRow(), 0, "mc");
    EXPECT_EQ(Rows(B), (TRows{3, 4}));
    EXPECT_EQ(Rows(A), TRows{3});
    EXPECT_TRUE(F->Matches(B, 4));
    EXPECT_FALSE(F->Matches(A, 4));
    A.Clear();
    A.SetText(A.AppendRow(), 0, "Mc");
    A.SetText(A.AppendRow(), 0, "Visa");
    EXPECT_EQ(Rows(A), TRows{0});
}

// Random expressions over a store of several blocks, against a plain row-by-row reading.
class FilterRandom : public testing::Test {
  protected:
    static constexpr size_t Rows = 3 * FilterBlockSize + 77;

    void SetUp() override {
        Store.Reset({TStorageClass::scInteger, TStorageClass::scText, TStorageClass::scFloat});
        std::mt19937 Rng(20240611);
        static const char* const Words[] = {"a", "b", "B", "c", "bb"};
        for (size_t R = 0; R < Rows; ++R) {
            Store.InsertRow(R);
            if (Rng() % 10 != 0) {
                Store.Set(R, 0, int64_t(Rng() % 10));
            }
            if (Rng() % 8 != 0) {
                Store.Set(R, 1, std::string(Words[Rng() % 5]));
            }
            if (Rng() % 6 != 0) {
                Store.Set(R, 2, double(Rng() % 100) / 4);
            }
        }
    }

    static TFilterResolver Resolver() {
        return [](const std::string& Name) -> std::optional<TFilterColumn> {
            if (Name == "A") {
                return TFilterColumn{"A", ftInteger, fkData, 0};
            }
            if (Name == "S") {
                return TFilterColumn{"S", ftString, fkData, 1};
            }
            if (Name == "F") {
                return TFilterColumn{"F", ftFloat, fkData, 2};
            }
            return std::nullopt;
        };
    }

    using TRowTest = std::function<bool(size_t)>;

    // A random leaf: its text and how it reads one row.
    std::pair<std::string, TRowTest> Leaf(std::mt19937& Rng) {
        // Each column's value in a row, read through the store; nothing for a null.
        auto A = [this](size_t R) {
            return Store.IsNull(R, 0) ? std::optional<int64_t>() : Store.IntAt(R, 0);
        };
        auto S = [this](size_t R) {
            return Store.IsNull(R, 1) ? std::optional<std::string>()
                                      : std::string(Store.TextAt(R, 1));
        };
        auto F = [this](size_t R) {
            return Store.IsNull(R, 2) ? std::optional<double>() : Store.FloatAt(R, 2);
        };
        const int K = int(Rng() % 10);
        switch (Rng() % 8) {
        case 0:
            return {"[A] < " + std::to_string(K),
                    [=](size_t R) { return A(R) && *A(R) < K; }};
        case 1:
            return {"[A] = " + std::to_string(K),
                    [=](size_t R) { return A(R) && *A(R) == K; }};
        case 2:
            return {"[A] <> " + std::to_string(K),
                    [=](size_t R) { return A(R) && *A(R) != K; }};
        case 3:
            return {"[A] = NULL", [=](size_t R) { return !A(R); }};
        case 4:
            return {"[S] = 'b'", [=, this](size_t R) {
                        return S(R) && (*S(R) == "b" || (FCaseless && *S(R) == "B"));
                    }};
        case 5:
            return {"[S] <> 'b*'", [=, this](size_t R) {
                        return S(R) && (*S(R))[0] != 'b' && !(FCaseless && (*S(R))[0] == 'B');
                    }};
        case 6:
            return {"[F] >= " + std::to_string(K * 2),
                    [=](size_t R) { return F(R) && *F(R) >= K * 2; }};
        default:
            return {"[S] <> NULL", [=](size_t R) { return S(R).has_value(); }};
        }
    }

    std::pair<std::string, TRowTest> Expression(std::mt19937& Rng, int Depth) {
        const unsigned Pick = Depth == 0 ? 0 : Rng() % 4;
        if (Pick == 0) {
            return Leaf(Rng);
        }
        if (Pick == 3) {
            auto [Text, Test] = Expression(Rng, Depth - 1);
            return {"NOT (" + Text + ")", [Test](size_t R) { return !Test(R); }};
        }
        const bool IsAnd = Pick == 1;
        const int Count = 2 + int(Rng() % 3);
        std::string Text;
        std::vector<TRowTest> Tests;
        for (int I = 0; I < Count; ++I) {
            auto [T, F] = Expression(Rng, Depth - 1);
            Text += (I ? (IsAnd ? " AND " : " OR ") : "") + ("(" + T + ")");
            Tests.push_back(F);
        }
        return {Text, [Tests, IsAnd](size_t R) {
                    for (const auto& T : Tests) {
                        if (T(R) != IsAnd) {
                            return !IsAnd;
                        }
                    }
                    return IsAnd;
                }};
    }

    TRecordStore Store;
    bool FCaseless = false; // whether the expression is compiled with foCaseInsensitive
};

TEST_F(FilterRandom, BlockEvaluationAgreesWithRowByRowReading) {
    std::mt19937 Rng(7);
    for (int Case = 0; Case < 400; ++Case) {
        FCaseless = Case % 2 == 1;
        auto [Text, Test] = Expression(Rng, 1 + Case % 5);
        const TFilterOptions Options =
            FCaseless ? TFilterOptions{foCaseInsensitive} : TFilterOptions{};
        auto F = TCompiledFilter::Compile(Text, Options, Resolver());
        ASSERT_NE(F, nullptr) << Text;
        TRows Got;
        F->SelectRows(Store, Got);
        TRows Want;
        for (size_t R = 0; R < Rows; ++R) {
            if (Test(R)) {
                Want.push_back(uint32_t(R));
            }
        }
        ASSERT_EQ(Got, Want) << Text << (FCaseless ? " (case-insensitive)" : "");
        for (size_t R = 0; R < Rows; R += 97) {
            ASSERT_EQ(F->Matches(Store, R), Test(R)) << Text << " row " << R;
        }
    }
}

} // namespace

namespace {

// Letter case folding over every byte value, in short values and in values too long to be
// held inside the string object: only 'A'..'Z' and 'a'..'z' pair up.
TEST(FilterCaseFolding, EveryByteFoldsOnlyAsciiLetters) {
    TRecordStore Store;
    Store.Reset({TStorageClass::scText});
    auto Fold = [](int B) { return B >= 'A' && B <= 'Z' ? B - 'A' + 'a' : B; };
    for (int B = 1; B < 256; ++B) {
        Store.InsertRow(Store.RowCount());
        Store.Set(Store.RowCount() - 1, 0, std::string{'x', char(B), 'y'});
        Store.InsertRow(Store.RowCount());
        Store.Set(Store.RowCount() - 1, 0, std::string{'x', char(B)} + std::string("y0123456789abcdefgh"));
    }
    TFilterResolver Resolve = [](const std::string&) -> std::optional<TFilterColumn> {
        return TFilterColumn{"S", ftString, fkData, 0};
    };
    for (int C = 1; C < 256; ++C) {
        const std::string Ch = C == '\'' ? "''" : std::string(1, char(C));
        if (C >= 0x80) {
            // A byte of its own above 0x7F is no UTF-8, and a filter text must be UTF-8.
            EXPECT_THROW(TCompiledFilter::Compile("[S] = 'X" + Ch + "Y'", {foCaseInsensitive},
                                                  Resolve),
                         EFilterError)
                << "byte " << C;
            continue;
        }
        TRows Equal;
        TRows Prefix;
        for (int B = 1; B < 256; ++B) {
            if (Fold(B) == Fold(C)) {
                Equal.push_back(uint32_t(2 * (B - 1)));
                Prefix.push_back(uint32_t(2 * (B - 1)));
                Prefix.push_back(uint32_t(2 * (B - 1) + 1));
            }
        }
        TRows Rows;
        TCompiledFilter::Compile("[S] = 'X" + Ch + "Y'", {foCaseInsensitive}, Resolve)
            ->SelectRows(Store, Rows);
        EXPECT_EQ(Rows, Equal) << "byte " << C;
        Rows.clear();
        TCompiledFilter::Compile("[S] = 'X" + Ch + "*'", {foCaseInsensitive}, Resolve)
            ->SelectRows(Store, Rows);
        EXPECT_EQ(Rows, Prefix) << "byte " << C;
        Rows.clear();
        TCompiledFilter::Compile("[S] = 'X" + Ch + "Y0123456789ABCDEFGH'", {foCaseInsensitive},
                                 Resolve)
            ->SelectRows(Store, Rows);
        ASSERT_EQ(Rows.size(), Equal.size()) << "byte " << C;
        for (size_t I = 0; I < Rows.size(); ++I) {
            EXPECT_EQ(Rows[I], Equal[I] + 1) << "byte " << C;
        }
    }
}

} // namespace

// On a text field only the empty constant '' is the NULL test: a blank one (a space, a tab) is
// text like any other, so a field set to a blank finds itself and no other.
TEST(FilterBlankConstant, OnTextComparesAsText) {
    TkbmMemTable T;
    T.FieldDefs().Add("Company", ftString, 10);
    T.CreateTable();
    T.Open();
    for (const char* Value : {"x", " ", "\t", "", "  "}) {
        T.Append();
        T.FieldByName("Company")->SetAsString(Value);
        T.Post();
    }
    struct TBlankCase {
        const char* Text;
        std::vector<std::string> Shown; // Company of each row shown, in order
    };
    const TBlankCase Cases[] = {
        {"[Company] = ' '", {" "}},
        {"[Company] <> ' '", {"x", "\t", "  "}},
        {"[Company] = '\t'", {"\t"}},
        {"[Company] = ''", {""}},
        {"[Company] <> ''", {"x", " ", "\t", "  "}},
        {"[Company] < ' !'", {" ", "\t", "  "}},
    };
    for (TFilterOptions Options : {TFilterOptions{}, TFilterOptions{foCaseInsensitive}}) {
        for (const TBlankCase& C : Cases) {
            SCOPED_TRACE(::testing::Message() << C.Text << " options " << int(Options.Bits()));
            T.SetFilterOptions(Options);
            T.SetFilter(C.Text);
            T.SetFiltered(true);
            std::vector<std::string> Shown;
            for (T.First(); !T.Eof(); T.Next()) {
                Shown.push_back(T.FieldByName("Company")->AsString());
            }
            EXPECT_EQ(Shown, C.Shown);
        }
    }
}

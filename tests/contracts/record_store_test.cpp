// The record store gives back exactly what was written: seeded random inserts, deletes, edits
// and nulls against a plain model, while text columns move from 1- to 2-byte dictionary codes
// and from the dictionary to the arena, with values of every length, and runs of rows deleted
// at once.
#include "record_store.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using TCell = std::optional<TValue>; // nothing: null

class TModel {
  public:
    explicit TModel(std::vector<TStorageClass> Classes) : FClasses(std::move(Classes)) {
        Store.Reset(FClasses);
    }
    void Insert(size_t At) {
        Store.InsertRow(At);
        Rows.insert(Rows.begin() + ptrdiff_t(At), std::vector<TCell>(FClasses.size()));
        Empty.insert(Empty.begin() + ptrdiff_t(At), std::vector<uint8_t>(FClasses.size()));
    }
    void Delete(size_t Row) {
        Store.DeleteRow(Row);
        Rows.erase(Rows.begin() + ptrdiff_t(Row));
        Empty.erase(Empty.begin() + ptrdiff_t(Row));
    }
    void DeleteRange(size_t First, size_t Count) {
        Store.DeleteRows(First, Count);
        Rows.erase(Rows.begin() + ptrdiff_t(First), Rows.begin() + ptrdiff_t(First + Count));
        Empty.erase(Empty.begin() + ptrdiff_t(First), Empty.begin() + ptrdiff_t(First + Count));
    }
    // Rows To.. take the values of rows From.., which become null.
    void MoveRows(size_t From, size_t To, size_t Count) {
        Store.MoveRows(From, To, Count);
        for (size_t R = 0; R < Count; ++R) {
            Rows[To + R] = Rows[From + R];
            Empty[To + R] = Empty[From + R];
            Rows[From + R] = std::vector<TCell>(FClasses.size());
            Empty[From + R] = std::vector<uint8_t>(FClasses.size());
        }
    }
    void Set(size_t Row, size_t Col, TCell V) {
        if (V) {
            Store.Set(Row, Col, *V);
            Empty[Row][Col] = 0;
        } else {
            Store.Set(Row, Col, TValue{});
            // Null set where the value is null keeps an empty text one.
            Empty[Row][Col] = Empty[Row][Col] && !Rows[Row][Col];
        }
        Rows[Row][Col] = std::move(V);
    }
    // An empty text as a reader stores it: null to every reader, told apart by IsEmptyText.
    void SetEmptyText(size_t Row, size_t Col) {
        Store.SetEmptyText(Row, Col);
        Rows[Row][Col].reset();
        Empty[Row][Col] = 1;
    }
    void AppendCopyOf(size_t Row) {
        Store.AppendCopyOf(Row);
        Rows.push_back(Rows[Row]);
        Empty.push_back(Empty[Row]);
    }
    // Every cell read back both ways, Get and the typed readers.
    void Verify(const std::string& When) const {
        ASSERT_EQ(Store.RowCount(), Rows.size()) << When;
        for (size_t R = 0; R < Rows.size(); ++R) {
            for (size_t C = 0; C < FClasses.size(); ++C) {
                const TCell& Want = Rows[R][C];
                ASSERT_EQ(Store.IsNull(R, C), !Want) << When << " row " << R << " col " << C;
                ASSERT_EQ(Store.IsEmptyText(R, C), Empty[R][C] != 0)
                    << When << " row " << R << " col " << C;
                if (!Want) {
                    ASSERT_TRUE(IsNullValue(Store.Get(R, C)));
                    ASSERT_EQ(Store.DatabaseValue(R, C),
                              Empty[R][C] ? TValue{std::string()} : TValue{});
                    continue;
                }
                ASSERT_EQ(Store.DatabaseValue(R, C), *Want);
                ASSERT_EQ(Store.Get(R, C), *Want) << When << " row " << R << " col " << C;
                if (FClasses[C] == TStorageClass::scText) {
                    ASSERT_EQ(Store.TextAt(R, C), std::get<std::string>(*Want));
                }
            }
        }
    }
    TRecordStore Store;
    std::vector<std::vector<TCell>> Rows;
    std::vector<std::vector<uint8_t>> Empty; // 1: an empty text as read, which Rows holds as null

  private:
    std::vector<TStorageClass> FClasses;
};

// Texts of lengths around the encoding's limits, with bytes of every value, an empty one
// (which is not a null) and some beyond ASCII.
std::string RandomText(std::mt19937& Rng, uint32_t Pool) {
    const uint32_t Pick = Rng() % Pool;
    switch (Rng() % 16) {
    case 0:
        return std::string();
    case 1:
        return std::string(254 + Rng() % 4, char('a' + Pick % 26));
    case 2: {
        std::string S(1 + Rng() % 12, '\0');
        for (char& C : S) {
            C = char(Rng());
        }
        return S;
    }
    case 3:
        return std::string("Müller ").append(std::to_string(Pick));
    default:
        return std::string("v").append(std::to_string(Pick));
    }
}

TEST(RecordStore, RandomEditsReadBackAsWrittenThroughEveryTextLayout) {
    TModel M({TStorageClass::scInteger, TStorageClass::scText, TStorageClass::scFloat,
              TStorageClass::scText});
    std::mt19937 Rng(424242);
    auto RandomCell = [&](size_t Col, uint32_t Pool) -> TCell {
        if (Rng() % 7 == 0) {
            return std::nullopt;
        }
        switch (Col) {
        case 0:
            return TValue(int64_t(Rng()) - int64_t(1u << 31));
        case 2:
            return TValue(double(Rng()) / 7);
        default:
            return TValue(RandomText(Rng, Pool));
        }
    };
    auto Edit = [&](int Count, uint32_t Pool) {
        for (int I = 0; I < Count; ++I) {
            const unsigned Op = Rng() % 10;
            if (Op < 2 || M.Rows.empty()) {
                M.Insert(Rng() % (M.Rows.size() + 1));
            } else if (Op < 3) {
                M.Delete(Rng() % M.Rows.size());
            } else if (Op < 4) {
                // A run of rows deleted at once, as a paged reader drops a page.
                const size_t First = Rng() % M.Rows.size();
                M.DeleteRange(First, Rng() % (std::min<size_t>(M.Rows.size() - First, 9) + 1));
            } else {
                const size_t Col = Rng() % 4;
                // Column 3 keeps to a few values, so that it stays a dictionary.
                M.Set(Rng() % M.Rows.size(), Col, RandomCell(Col, Col == 3 ? 40 : Pool));
            }
        }
    };
    // A few distinct values: 1-byte codes.
    Edit(3000, 100);
    M.Verify("few values");
    ASSERT_TRUE(M.Store.Column(1).Texts().IsDictionary());
    EXPECT_EQ(M.Store.Column(1).Texts().CodeWidth(), 1u);
    // More than 256: 2-byte codes.
    Edit(3000, 5000);
    M.Verify("hundreds of values");
    ASSERT_TRUE(M.Store.Column(1).Texts().IsDictionary());
    EXPECT_EQ(M.Store.Column(1).Texts().CodeWidth(), 2u);
    // Rows of new values appended as a reader loads them, until column 1 leaves the dictionary.
    for (uint32_t I = 0; I < 80000; ++I) {
        const size_t Row = M.Store.AppendRow();
        M.Rows.emplace_back(4);
        M.Empty.emplace_back(4);
        M.Set(Row, 1, TValue(std::string("distinct ").append(std::to_string(I))));
        if (I % 3 == 0) {
            M.Set(Row, 3, TValue(std::string("few ") + char('a' + I % 20)));
        }
    }
    M.Verify("loaded");
    ASSERT_FALSE(M.Store.Column(1).Texts().IsDictionary());
    ASSERT_TRUE(M.Store.Column(3).Texts().IsDictionary());
    // Edits in the arena, long values among them, enough to make it compact itself.
    Edit(6000, 1000000);
    for (int I = 0; I < 6000; ++I) {
        M.Set(Rng() % M.Rows.size(), 1, TValue(std::string(300, char('A' + I % 26))));
    }
    M.Verify("arena edits");
    // A run reaching past the last row is refused and changes nothing.
    EXPECT_THROW(M.Store.DeleteRows(M.Rows.size() - 2, 3), EDatabaseError);
    M.Verify("refused run");
    // Rewriting a few rows again and again leaves bytes no row holds; the arena drops them
    // instead of growing by all that was ever written (6 MB here).
    const size_t Before = M.Store.Column(1).Texts().MemoryBytes();
    for (int I = 0; I < 20000; ++I) {
        M.Set(size_t(I % 10), 1, TValue(std::string(300, char('a' + I % 26))));
    }
    EXPECT_LT(M.Store.Column(1).Texts().MemoryBytes(), Before + (3u << 20));
    M.Verify("rewrites");
    // A copy is independent of its original.
    TRecordStore Copy = M.Store;
    M.Set(0, 1, TValue(std::string("changed")));
    M.Set(1, 3, TValue(std::string("changed too")));
    EXPECT_NE(Copy.Get(0, 1), M.Store.Get(0, 1));
    M.Verify("after the copy");
    // Cleared, the columns start again as dictionaries.
    M.Store.Clear();
    M.Rows.clear();
    M.Empty.clear();
    ASSERT_TRUE(M.Store.Column(1).Texts().IsDictionary());
    Edit(2000, 50);
    M.Verify("after Clear");
}

// Empty texts as readers store them stay told apart from NULL through edits of the row's
// other values, nulls set again, copies, inserts and deletes around them, in both text layouts;
// a value set clears the mark. The null flags a filter reads are those of NULL.
TEST(RecordStore, EmptyTextsStayApartFromNullUntilAValueIsSet) {
    for (const uint32_t Pool : {30u, 1000000u}) {
        SCOPED_TRACE(Pool == 30 ? "dictionary" : "arena");
        TModel M({TStorageClass::scText, TStorageClass::scInteger, TStorageClass::scText});
        std::mt19937 Rng(Pool);
        // Rows of distinct values, as a reader loads them, take both columns to the arena.
        for (uint32_t I = 0; Pool > 30 && I < 70000; ++I) {
            M.Insert(M.Rows.size());
            for (size_t Col : {0, 2}) {
                M.Set(I, Col, TValue(std::string("distinct ").append(std::to_string(I))));
            }
        }
        for (int I = 0; I < 20000; ++I) {
            const unsigned Op = Rng() % 12;
            if (Op < 2 || M.Rows.empty()) {
                M.Insert(Rng() % (M.Rows.size() + 1));
                continue;
            }
            const size_t Row = Rng() % M.Rows.size();
            const size_t Col = (Rng() % 2) * 2; // a text column
            if (Op < 3) {
                M.Delete(Row);
            } else if (Op < 6) {
                M.SetEmptyText(Row, Col);
            } else if (Op < 7) {
                M.AppendCopyOf(Row);
            } else if (Op < 9) {
                M.Set(Row, Col, std::nullopt);
            } else if (Op < 10) {
                M.Set(Row, 1, TValue(int64_t(Rng() % 100)));
            } else {
                M.Set(Row, Col, TValue(RandomText(Rng, Pool)));
            }
        }
        M.Verify("random");
        EXPECT_EQ(M.Store.Column(0).Texts().IsDictionary(), Pool == 30);
        size_t Marked = 0;
        for (size_t R = 0; R < M.Rows.size(); ++R) {
            Marked += M.Empty[R][0] + M.Empty[R][2];
            EXPECT_NE(M.Store.Column(0).Nulls()[R] == 0, !M.Rows[R][0]) << R;
        }
        EXPECT_GT(Marked, 100u) << "the seed made empty texts to keep";
        EXPECT_THROW(M.Store.SetEmptyText(0, 1), EDatabaseError) << "a column of numbers";
    }
}

// A store holding a window of rows, as a paged table's cache does (a page of new rows appended,
// the oldest page erased from the front, or the last page moved into its rows and the store's
// end cut), reads every value back as written and keeps only
// about what its rows hold: a column of a few repeated values stays a dictionary of 1-byte
// codes, one whose repeated values drift keeps no more than it has room to reuse, and one
// whose values rarely repeat moves to the arena (whose bytes no row holds are dropped as the
// arena's own rule says).
TEST(RecordStore, AWindowOfRowsKeepsOnlyTheValuesItHolds) {
    constexpr size_t PageRows = 200;
    constexpr size_t Pages = 16;
    TModel M({TStorageClass::scText, TStorageClass::scText, TStorageClass::scText,
              TStorageClass::scInteger});
    std::mt19937 Rng(20261225);
    for (size_t Page = 0; Page < 1000; ++Page) {
        if (M.Rows.size() >= PageRows * Pages) {
            const size_t Slot = (Page % 4) * PageRows;
            if (Page % 2 == 0) {
                M.DeleteRange(Slot, PageRows);
            } else {
                M.MoveRows(M.Rows.size() - PageRows, Slot, PageRows);
                M.DeleteRange(M.Rows.size() - PageRows, PageRows);
            }
        }
        for (size_t R = 0; R < PageRows; ++R) {
            const size_t Row = M.Store.AppendRow();
            M.Rows.emplace_back(4);
            M.Empty.emplace_back(4);
            // 5 values; values that drift page by page (a few hundred in the window, 10,000
            // over all the pages, as a column grouped by the key reads); values that never
            // repeat.
            M.Set(Row, 0, TValue(std::string("ship ") + char('a' + Rng() % 5)));
            M.Set(Row, 1, TValue("customer " + std::to_string(Page * 10 + Rng() % 60)));
            M.Set(Row, 2, TValue("order " + std::to_string(Page * PageRows + R)));
            M.Set(Row, 3, TValue(int64_t(Row)));
        }
        if (Page % 97 == 0) {
            M.Verify("page " + std::to_string(Page));
        }
    }
    M.Verify("after the pages");
    const size_t Rows = M.Rows.size();
    const TTextColumn& Few = M.Store.Column(0).Texts();
    const TTextColumn& Many = M.Store.Column(1).Texts();
    const TTextColumn& Distinct = M.Store.Column(2).Texts();
    ASSERT_TRUE(Few.IsDictionary());
    EXPECT_EQ(Few.CodeWidth(), 1u);
    EXPECT_LE(Few.EntryCount(), 6u);
    ASSERT_TRUE(Many.IsDictionary());
    // Code 0 and the values of at most two windows, plus the room kept for new ones.
    EXPECT_LE(Many.EntryCount(), 2 * Rows + 1024 + PageRows);
    EXPECT_FALSE(Distinct.IsDictionary()) << "values that never repeat hold their bytes";
    // Runs that overlap, or reach past the last row, are refused and change nothing.
    EXPECT_THROW(M.Store.MoveRows(10, 5, 6), EDatabaseError);
    EXPECT_THROW(M.Store.MoveRows(Rows - 2, 0, 3), EDatabaseError);
    M.Verify("refused moves");
}

} // namespace

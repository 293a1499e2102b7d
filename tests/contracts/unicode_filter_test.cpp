// Letter case and accents beyond ASCII: the folding functions themselves, and filters with
// foCaseInsensitive and foAccentInsensitive over an in-memory table.
#include "field.h"
#include "mem_table.h"
#include "unicode_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TFoldCase {
    std::string In;
    std::string Case;    // FoldCase
    std::string Accents; // StripAccents
    std::string Both;    // FoldCaseAndAccents
};

TEST(UnicodeText, FoldsCaseAndStripsAccentsByCodePoint) {
    const std::vector<TFoldCase> Cases = {
        {"", "", "", ""},
        {"Plain ASCII 123", "plain ascii 123", "Plain ASCII 123", "plain ascii 123"},
        {"Émile", "émile", "Emile", "emile"},
        {"MÜLLER", "müller", "MULLER", "muller"},
        // An accent typed as a combining mark after its letter.
        {"E\u0301mile", "e\u0301mile", "Emile", "emile"},
        {"ΣΟΦΊΑ ς", "σοφία σ", "ΣΟΦΙΑ ς", "σοφια σ"},
        // Folding may change the byte length: Kelvin sign (3 bytes) to k, Ⱥ (2) to ⱥ (3).
        {"\u212A", "k", "\u212A", "k"},
        {"\u023A", "\u2C65", "\u023A", "\u2C65"},
        {"Straße ẞ", "straße ß", "Straße ẞ", "straße ß"},
        // Letters without a decomposition into letter and mark stay as they are.
        {"Øre Łódź", "øre łódź", "Øre Łodz", "øre łodz"},
        {"한국", "한국", "한국", "한국"},
        // Bytes that are not UTF-8 are kept, whatever folds around them.
        {"A\xC3(\xFF\xE2\x82Ü", "a\xC3(\xFF\xE2\x82ü", "A\xC3(\xFF\xE2\x82U",
         "a\xC3(\xFF\xE2\x82u"},
    };
    for (const TFoldCase& C : Cases) {
        EXPECT_EQ(FoldCase(C.In), C.Case) << C.In;
        EXPECT_EQ(StripAccents(C.In), C.Accents) << C.In;
        EXPECT_EQ(FoldCaseAndAccents(C.In), C.Both) << C.In;
    }
    EXPECT_TRUE(IsAsciiText("0123456789abcdefXYZ"));
    EXPECT_FALSE(IsAsciiText("0123456789abcdefXY\x80"));
    EXPECT_FALSE(IsAsciiText("\xC3\xA9"));
}

// Names in a table, the long ones past the eight bytes that are compared as one word.
const std::vector<const char*> Names = {
    "Émile",               // 0
    "MÜLLER",              // 1
    "Müller",              // 2
    "Muller",              // 3
    "émile",               // 4
    "EMILE",               // 5
    "E\u0301mile",         // 6: the accent as a combining mark
    "Émile Zola, Médan",   // 7
    "MULLER & SÖHNE GMBH", // 8
    "ΣΟΦΙΑ",               // 9
    "",                    // 10: blank
    "\u212Aelvin",         // 11: Kelvin sign, which folds to k
    "Emile\u0301",         // 12: a mark over the last letter
};

struct TUnicodeCase {
    const char* Text;
    TFilterOptions Options;
    std::vector<int> Expected;
};

void PrintTo(const TUnicodeCase& C, std::ostream* Os) {
    *Os << C.Text << " options " << int(C.Options.Bits());
}

class UnicodeFilter : public testing::TestWithParam<TUnicodeCase> {
  protected:
    void SetUp() override {
        Table = new TkbmMemTable(&Owner);
        Table->FieldDefs().Add("Name", ftString, 40, false);
        Table->FieldDefs().Add("Other", ftString, 40, false);
        Table->FieldDefs().Add("Id", ftInteger, 0, false);
        Table->CreateTable();
        Table->Open();
        for (size_t I = 0; I < Names.size(); ++I) {
            Table->Append();
            Table->FieldByName("Name")->SetAsString(Names[I]);
            // Other holds each name written another way, to compare field with field.
            Table->FieldByName("Other")->SetAsString(I % 2 ? FoldCase(Names[I])
                                                           : StripAccents(Names[I]));
            Table->FieldByName("Id")->SetAsString(std::to_string(I));
            Table->Post();
        }
    }
    std::vector<int> Visible(const TUnicodeCase& C) {
        Table->SetFilterOptions(C.Options);
        Table->SetFilter(C.Text);
        Table->SetFiltered(true);
        std::vector<int> Rows;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Rows.push_back(std::stoi(Table->FieldByName("Id")->AsString()));
        }
        return Rows;
    }
    TComponent Owner;
    TkbmMemTable* Table = nullptr;
};

TEST_P(UnicodeFilter, SelectsTheExpectedNames) {
    EXPECT_EQ(Visible(GetParam()), GetParam().Expected);
}

const TFilterOptions None{};
const TFilterOptions Case{foCaseInsensitive};
const TFilterOptions Accents{foAccentInsensitive};
const TFilterOptions Both{foCaseInsensitive, foAccentInsensitive};
const TFilterOptions BothWhole{foCaseInsensitive, foAccentInsensitive, foNoPartialCompare};

INSTANTIATE_TEST_SUITE_P(
    LetterCase, UnicodeFilter,
    testing::Values(TUnicodeCase{"[Name] = 'émile'", None, {4}},
                    TUnicodeCase{"[Name] = 'émile'", Case, {0, 4}},
                    TUnicodeCase{"[Name] = 'müller'", Case, {1, 2}},
                    TUnicodeCase{"[Name] <> 'müller'", Case, {0, 3, 4, 5, 6, 7, 8, 9, 11, 12}},
                    TUnicodeCase{"[Name] = 'σοφια'", Case, {9}},
                    TUnicodeCase{"[Name] = 'kelvin'", Case, {11}},
                    TUnicodeCase{"[Name] = 'KELVIN'", None, {}},
                    TUnicodeCase{"[Name] = 'émile zola, médan'", Case, {7}},
                    TUnicodeCase{"[Name] = 'émile*'", Case, {0, 4, 7}},
                    TUnicodeCase{"[Name] = 'MÜ*'", Case, {1, 2}},
                    TUnicodeCase{"[Name] <> 'MÜ*'", Case, {0, 3, 4, 5, 6, 7, 8, 9, 11, 12}},
                    TUnicodeCase{"[Name] = 'mull*'", Case, {3, 8}},
                    // Ordering compares by character code, folding nothing.
                    TUnicodeCase{"[Name] > 'Z'", Case, {0, 4, 7, 9, 11}},
                    // Other holds the odd rows' names folded, the even rows' without accents.
                    TUnicodeCase{"[Name] = [Other]", None, {}},
                    TUnicodeCase{"[Name] = [Other]", Case, {1, 3, 5, 7, 9, 11}}));

INSTANTIATE_TEST_SUITE_P(
    Accents, UnicodeFilter,
    testing::Values(TUnicodeCase{"[Name] = 'Emile'", Accents, {0, 6, 12}},
                    TUnicodeCase{"[Name] = 'Emile'", Both, {0, 4, 5, 6, 12}},
                    TUnicodeCase{"[Name] = 'emile'", Accents, {4}},
                    TUnicodeCase{"[Name] = 'Muller'", Accents, {2, 3}},
                    TUnicodeCase{"[Name] = 'Muller'", Both, {1, 2, 3}},
                    TUnicodeCase{"[Name] <> 'Muller'", Both, {0, 4, 5, 6, 7, 8, 9, 11, 12}},
                    TUnicodeCase{"[Name] = 'Émile'", Accents, {0, 6, 12}},
                    TUnicodeCase{"[Name] = 'emile zola, medan'", Both, {7}},
                    TUnicodeCase{"[Name] = 'Emi*'", Accents, {0, 6, 7, 12}},
                    TUnicodeCase{"[Name] = 'emi*'", Both, {0, 4, 5, 6, 7, 12}},
                    TUnicodeCase{"[Name] = 'muller & sohne*'", Both, {8}},
                    TUnicodeCase{"[Name] <> 'emi*'", Both, {1, 2, 3, 8, 9, 11}},
                    TUnicodeCase{"[Name] = 'emi*'", BothWhole, {}},
                    TUnicodeCase{"[Name] = 'emile'", BothWhole, {0, 4, 5, 6, 12}},
                    // Without the option an accent is a character like any other.
                    TUnicodeCase{"[Name] = 'Emile'", Case, {5}},
                    // Ordering compares by character code, folding nothing.
                    TUnicodeCase{"[Name] < 'F'", Both, {5, 6, 12}},
                    TUnicodeCase{"[Name] = [Other]", Accents, {0, 2, 4, 6, 8, 12}},
                    TUnicodeCase{
                        "[Name] = [Other]", Both, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}}));

} // namespace

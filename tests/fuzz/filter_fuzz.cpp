// Fuzz target: any filter text, with any filter options, on an in-memory table holding a field
// of every type and rows with blanks. Only the filter's own error may come out of assigning it,
// and NOT (F) must select exactly the rows that F leaves out.
#include "field.h"
#include "filter_lexer.h"
#include "mem_table.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TFuzzField {
    const char* Name;
    TFieldType Type;
    uint16_t Size;
};
const TFuzzField Fields[] = {
    {"Id", ftInteger, 0},      {"Name", ftString, 20},    {"Small", ftSmallint, 0},
    {"Int", ftInteger, 0},     {"Word", ftWord, 0},       {"Flag", ftBoolean, 0},
    {"Float", ftFloat, 0},     {"Money", ftCurrency, 0},  {"Bcd", ftBCD, 0},
    {"Day", ftDate, 0},        {"Time", ftTime, 0},       {"Stamp", ftDateTime, 0},
    {"Bytes", ftBytes, 4},     {"Auto", ftAutoInc, 0},    {"Memo", ftMemo, 0},
    {"Blob", ftBlob, 0},       {"Picture", ftGraphic, 0}, {"Ship Name", ftString, 20},
};
constexpr size_t FieldCount = sizeof Fields / sizeof Fields[0];

// Values in field order; "" leaves the field blank. Extremes, letters beyond ASCII, a blank
// that is stored as text, a wildcard character.
const char* const Rows[][FieldCount] = {
    {"1", "Kauai Dive", "-32768", "2147483647", "65535", "True", "4.5", "1000", "-3.25",
     "1988-04-12", "08:00:00", "1988-04-12 10:30:00", "ab", "1", "memo", "b", "p", "Main St"},
    {"2", "", "", "", "", "", "", "", "", "", "", "", "", "2", "", "", "", ""},
    {"3", " ", "0", "-2147483648", "0", "False", "-0.1", "0", "0", "0001-01-01", "00:00:00",
     "9999-12-31 23:59:59", "", "3", "", "", "", " "},
    {"4", "\xc3\x89mile M\xc3\x9cLLER", "7", "0", "1", "True", "1e300", "-5.5", "12",
     "9999-12-31", "23:59:59", "0001-01-01", "x", "4", "", "", "", "*"},
    {"5", "UPS*", "32767", "5", "7", "", "1351", "", "", "2001-09-09", "", "2001-09-09 01:46:40",
     "", "5", "", "", "", "U"},
};
constexpr size_t RowCount = sizeof Rows / sizeof Rows[0];

TkbmMemTable& Table() {
    static TkbmMemTable* T = [] {
        auto* Made = new TkbmMemTable(nullptr);
        for (const TFuzzField& F : Fields) {
            Made->FieldDefs().Add(F.Name, F.Type, F.Size);
        }
        Made->CreateTable();
        // A lookup field and a calculated one, which no filter may name.
        auto* Names = new TkbmMemTable(nullptr);
        Names->FieldDefs().Add("Key", ftInteger, 0);
        Names->FieldDefs().Add("Title", ftString, 10);
        Names->CreateTable();
        Names->Open();
        Names->Append();
        Names->FieldByName("Key")->SetAsInteger(1);
        Names->FieldByName("Title")->SetAsString("first");
        Names->Post();
        auto* Lookup = new TStringField(Made);
        Lookup->SetFieldName("Looked");
        Lookup->SetSize(10);
        Lookup->SetFieldKind(fkLookup);
        Lookup->SetKeyFields("Id");
        Lookup->SetLookupDataSet(Names);
        Lookup->SetLookupKeyFields("Key");
        Lookup->SetLookupResultField("Title");
        Lookup->SetDataSet(Made);
        auto* Calculated = new TStringField(Made);
        Calculated->SetFieldName("Calc");
        Calculated->SetSize(10);
        Calculated->SetFieldKind(fkCalculated);
        Calculated->SetDataSet(Made);
        Made->SetOnCalcFields([](TDataSet* D) { D->FieldByName("Calc")->SetAsString("c"); });
        Made->Open();
        for (const auto& Row : Rows) {
            Made->Append();
            for (size_t C = 0; C < FieldCount; ++C) {
                if (Fields[C].Type != ftAutoInc) {
                    Made->FieldByName(Fields[C].Name)->SetAsString(Row[C]);
                }
            }
            Made->Post();
        }
        return Made;
    }();
    return *T;
}

// The Id of every row the table shows with Text as its filter; false when Text is refused.
bool Shown(const std::string& Text, std::vector<int64_t>& Ids) {
    TkbmMemTable& T = Table();
    try {
        T.SetFilter(Text);
    } catch (const EFilterError&) {
        return false; // the one error a filter text may raise
    }
    Ids.clear();
    for (T.First(); !T.Eof(); T.Next()) {
        Ids.push_back(T.FieldByName("Id")->AsInteger());
    }
    // Counting without applying selects the same records.
    if (T.CountMatching(Text, T.FilterOptions()) != Ids.size()) {
        std::fprintf(stderr, "filter fuzz: CountMatching differs from the records shown for: %s\n",
                     Text.c_str());
        std::abort();
    }
    return true;
}

// Whether "(" Text ")" is one group: no ')' of Text closes a '(' that Text did not open. Only
// then is NOT (Text) the negation of Text.
bool StandsAlone(const std::string& Text) {
    int Depth = 0;
    for (const TFilterToken& Token : TokenizeFilter(Text)) {
        Depth += Token.Kind == tkOpen ? 1 : Token.Kind == tkClose ? -1 : 0;
        if (Depth < 0) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void Finding(const std::string& What, const std::string& Text) {
    std::fprintf(stderr, "filter fuzz: %s for the filter text: %s\n", What.c_str(), Text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) {
        return 0;
    }
    TkbmMemTable& T = Table();
    TFilterOptions Options;
    for (TFilterOption O : {foCaseInsensitive, foNoPartialCompare, foAccentInsensitive}) {
        if (Data[0] & (1u << O)) {
            Options = Options + O;
        }
    }
    const std::string Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    T.SetFilter("");
    T.SetFilterOptions(Options);
    T.SetFiltered(true);
    std::vector<int64_t> Selected;
    const bool NoFilter = Text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
    if (!Shown(Text, Selected) || NoFilter || !StandsAlone(Text)) {
        return 0;
    }
    std::vector<int64_t> Others;
    // The negation may be one level too deep for the parser; that is its own error.
    if (!Shown("NOT (" + Text + ")", Others)) {
        return 0;
    }
    std::vector<bool> Seen(RowCount + 1, false);
    for (const std::vector<int64_t>* Part : {&Selected, &Others}) {
        for (int64_t Id : *Part) {
            if (Id < 1 || Id > int64_t(RowCount) || Seen[size_t(Id)]) {
                Finding("a row is in both F and NOT (F)", Text);
            }
            Seen[size_t(Id)] = true;
        }
    }
    if (Selected.size() + Others.size() != RowCount) {
        Finding("a row is in neither F nor NOT (F)", Text);
    }
    return 0;
}

// A small order-like record store with a hand-made field resolver, shared by the filter tests
// so that they need no dataset.
#pragma once

#include "filter.h"
#include "value_format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

// One table of fields drives the whole fixture: its order decides the storage classes the store is
// reset with, the column numbers the resolver hands out and the type each row text is parsed as.
// SetUp fills the store from hand-written rows before each test. Compile then binds a filter text
// to those columns, and Select runs the filter over the store and returns the row numbers. Adding,
// removing or moving a stored field therefore means changing every row's texts to match, and any
// test that names a column by number.
struct TFixtureField {
    const char* Name;
    TFieldType Type;
    TFieldKind Kind;
};

// Fields in store-column order; lookup and calculated fields have no store column.
inline const std::vector<TFixtureField>& FixtureFields() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<TFixtureField> Fields = {
        {"CustNo", ftFloat, fkData},      {"Company", ftString, fkData},
        {"ShipVIA", ftString, fkData},    {"ShipDate", ftDateTime, fkData},
        {"Qty", ftInteger, fkData},       {"Paid", ftBoolean, fkData},
        {"Notes", ftMemo, fkData},        {"SaleDay", ftDate, fkData},
        {"AltName", ftString, fkData},    {"Limit", ftCurrency, fkData},
        {"Code", ftBytes, fkData},        {"Ship Name", ftString, fkData},
        {"OrderTime", ftTime, fkData},    {"Items", ftSmallint, fkData},
        {"Picture", ftGraphic, fkData},   {"Data", ftBlob, fkData},
        {"Employee", ftString, fkLookup}, {"Total", ftFloat, fkCalculated},
    };
    return Fields;
}

// Finds a column number by counting the stored fields passed on the way to a name: "Qty" comes
// after four of them and gets 4, while "Employee" is a lookup and gets -1. Names match in any
// letter case, and the result carries the table's spelling. The lambda captures nothing, so it can
// outlive its caller.
inline TFilterResolver FixtureResolver() {
    return [](const std::string& Name) -> std::optional<TFilterColumn> {
        auto Lower = [](std::string S) {
            for (char& C : S) {
                // The cast matters because tolower is undefined for negative values, which bytes
                // above 0x7F become where char is signed.
                C = char(std::tolower(static_cast<unsigned char>(C)));
            }
            return S;
        };
        int Column = 0;
        for (const TFixtureField& F : FixtureFields()) {
            const bool Stored = F.Kind == fkData;
            if (Lower(F.Name) == Lower(Name)) {
                return TFilterColumn{F.Name, F.Type, F.Kind, Stored ? Column : -1};
            }
            Column += Stored ? 1 : 0;
        }
        // An unknown name gives no column rather than an error here.
        return std::nullopt;
    };
}

class FilterFixture : public testing::Test {
  protected:
    // Each row lists the text of every stored field in column order; "" is null.
    void SetUp() override {
        std::vector<TStorageClass> Classes;
        for (const TFixtureField& F : FixtureFields()) {
            if (F.Kind == fkData) {
                Classes.push_back(StorageClassOf(F.Type));
                // Filled under the same condition as Classes, so one index means the same column
                // in both.
                FTypes.push_back(F.Type);
            }
        }
        Store.Reset(Classes);
        // clang-format off
        const std::vector<std::vector<const char*>> Rows = {
        //   CustNo  Company           ShipVIA    ShipDate               Qty   Paid     Notes  SaleDay       AltName           Limit    Code Ship Name    OrderTime  Items Pic Data
            {"1221", "Kauai Dive",     "UPS",     "1988-04-12",          "5",  "True",  "n",   "1988-04-12", "Kauai Dive",     "1000",  "x", "Main St",   "08:00:00", "3",  "", ""},
            {"1231", "Unisco",         "DHL",     "1988-05-01 10:30:00", "12", "False", "",    "1988-05-01", "UNISCO",         "500.5", "",  "007",       "",         "7",  "", ""},
            {"1351", "Sight Diver",    "US Mail", "",                    "-3", "",      "",    "",           "Sight Diver",    "",      "",  "Dock 7",    "12:30:00", "",   "", ""},
            {"1354", "Cayman Divers",  "ups",     "1989-01-01",          "0",  "True",  "",    "1989-01-01", "",               "2000",  "",  "Harbor",    "23:59:59", "0",  "", ""},
            {"1356", "Tom Sawyer",     "",        "1988-04-12 00:00:01", "40", "False", "",    "1988-04-13", "tom sawyer",     "1500",  "",  "",          "00:00:00", "-2", "", ""},
            {"",     "O'Brien Divers", "Fed Ex",  "2001-09-09 01:46:40", "",   "",      "",    "2001-09-09", "O'Brien",        "4.5",   "",  "*",         "",         "",   "", ""},
            {"2000", "*Star*",         "UPS*",    "1988-04-11 23:59:59", "7",  "True",  "",    "1988-04-11", "*Star",          "",      "",  "Pier *",    "",         "5",  "", ""},
            {"1000", "",               "U",       "",                    "1",  "",      "",    "",           "Übersee",        "0",     "",  "",          "",         "",   "", ""},
        };
        // clang-format on
        for (size_t R = 0; R < Rows.size(); ++R) {
            // R equals the current row count, so each row is appended and its number is its place
            // in the list, which the tests' expected rows rely on.
            Store.InsertRow(R);
            for (size_t C = 0; C < Rows[R].size(); ++C) {
                // FTypes is indexed unchecked, so a row must not list more texts than there are
                // stored fields.
                Store.Set(R, C, ParseValue(FTypes[C], Rows[R][C]));
            }
        }
    }

    // Gives null for empty or all-blank text, so callers that pass such text must check before
    // using the result.
    std::shared_ptr<const TCompiledFilter> Compile(const std::string& Text,
                                                   TFilterOptions Options = {}) {
        return TCompiledFilter::Compile(Text, Options, FixtureResolver());
    }

    // Store rows the text selects; Matches is checked to agree with SelectRows on every row.
    std::vector<uint32_t> Select(const std::string& Text, TFilterOptions Options = {}) {
        auto F = Compile(Text, Options);
        EXPECT_NE(F, nullptr) << Text;
        // EXPECT_NE only records the failure and carries on, so this return keeps a null filter
        // from being dereferenced.
        if (!F) {
            return {};
        }
        std::vector<uint32_t> Rows;
        F->SelectRows(Store, Rows);
        for (size_t R = 0; R < Store.RowCount(); ++R) {
            // For "[Qty] = 5" Rows is {0}, so Matches must hold for row 0 and fail for rows 1 to
            // 7.
            const bool Selected = std::find(Rows.begin(), Rows.end(), uint32_t(R)) != Rows.end();
            EXPECT_EQ(F->Matches(Store, R), Selected) << Text << " row " << R;
        }
        return Rows;
    }

    // Each test has its own fixture object, so a test may change or replace the store without
    // affecting others.
    TRecordStore Store;
    std::vector<TFieldType> FTypes;
};

using TRows = std::vector<uint32_t>;

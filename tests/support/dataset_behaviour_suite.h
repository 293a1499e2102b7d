// The dataset behaviour suite: one set of tests that every kind of dataset must pass (the
// in-memory table, the engine's table and query), run over a factory for each kind. This
// header holds what the cases share (the kind, its rows, the fixture); the cases themselves
// are in dataset_behaviour_<concept>.cpp, built once as the library dataset_behaviour_suite.
//
// Use, in a test program linked with dataset_behaviour_suite:
//
//   #include "dataset_behaviour_suite.h"
//   INSTANTIATE_TEST_SUITE_P(MemTable, DataSetBehaviour,
//       ::testing::Values(TDataSetKind{"MemTable", [] { return MakeMyOrdersLike(); }, true}),
//       DataSetKindName);
//
// A new case goes into the file of its concept (or a new dataset_behaviour_<concept>.cpp).
//
// The factory returns an OPEN dataset holding exactly the rows of OrdersLikeRows(), in that
// order, with (at least) the fields of OrdersLikeColumns() under those names; the types need
// only be of the same family (OrderNo and EmpNo whole numbers, ItemsTotal a float or currency,
// SaleDate a date-time, PO a string). Each call makes a fresh dataset: tests change rows. A
// writable kind accepts Insert/Edit/Delete; a read-only one (a query result) must refuse them.
// FillOrdersLike() appends the rows to an open, writable dataset, for kinds that have no other
// way to load them. The dataset may be owned by anything that outlives the test (Owner below);
// destroying the returned object must be safe.
#pragma once

#include "data_set.h"
#include "data_source.h"
#include "field.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct TDataSetKind {
    std::string Name;
    std::function<std::unique_ptr<TDataSet>()> MakeOrdersLike;
    bool Writable = true;
    // Whether Close then Open gives the same rows back (an engine table re-reads them; the
    // memory table starts empty again).
    bool KeepsRowsOverClose = false;
};

inline void PrintTo(const TDataSetKind& Kind, std::ostream* Os) {
    *Os << Kind.Name;
}

inline std::string DataSetKindName(const ::testing::TestParamInfo<TDataSetKind>& Info) {
    return Info.param.Name;
}

struct TOrdersLikeColumn {
    const char* Name;
    TFieldType Type; // the memory table's type; other kinds may use one of the same family
};

inline const std::vector<TOrdersLikeColumn>& OrdersLikeColumns() {
    static const std::vector<TOrdersLikeColumn> Columns = {
        {"OrderNo", ftInteger}, {"CustNo", ftInteger}, {"SaleDate", ftDateTime},
        {"EmpNo", ftInteger},   {"PO", ftString},      {"ItemsTotal", ftCurrency},
    };
    return Columns;
}

// The rows in their value forms, "" for null; one text per column of OrdersLikeColumns().
inline const std::vector<std::vector<std::string>>& OrdersLikeRows() {
    static const std::vector<std::vector<std::string>> Rows = {
        {"1001", "1221", "2024-01-15", "5", "A-1", "4.5"},
        {"1002", "1231", "2024-02-01 10:30:00", "7", "b-2", "120"},
        {"1003", "1221", "", "5", "", "0.25"},
        {"1004", "1351", "2024-03-31", "9", "O'Brien", "1351"},
        {"1005", "1231", "2024-12-24", "7", "a-1", "99.99"},
    };
    return Rows;
}

// Appends OrdersLikeRows() to an open, writable dataset through Append/SetAsString/Post.
inline void FillOrdersLike(TDataSet& D) {
    for (const auto& Row : OrdersLikeRows()) {
        D.Append();
        for (size_t C = 0; C < Row.size(); ++C) {
            D.FieldByName(OrdersLikeColumns()[C].Name)->SetAsString(Row[C]);
        }
        D.Post();
    }
    D.First();
}

// Records the dataset's events by name, in order.

class DataSetBehaviour : public ::testing::TestWithParam<TDataSetKind> {
  protected:
    void SetUp() override {
        DS = GetParam().MakeOrdersLike();
        ASSERT_TRUE(DS);
        ASSERT_TRUE(DS->Active());
    }
    void TearDown() override {
        Source.reset();
        DS.reset();
    }
    TField* F(const char* Name) const { return DS->FieldByName(Name); }
    std::string Text(const char* Name) const { return DS->FieldByName(Name)->AsString(); }
    // The OrderNo texts of every visible record, read by number.
    std::vector<std::string> OrderNos() const {
        std::vector<std::string> R;
        for (int I = 1; I <= DS->RecordCount(); ++I) {
            R.push_back(DS->TextAt(I, F("OrderNo")));
        }
        return R;
    }
    std::unique_ptr<TDataSet> DS;
    std::unique_ptr<TDataSource> Source;
};

// Skips the rest of a test for a read-only kind (GTEST_SKIP returns from the test body only
// when written in it, hence a macro).
#define SV_REQUIRE_WRITABLE()                                                                      \
    if (!GetParam().Writable) {                                                                    \
        GTEST_SKIP() << GetParam().Name << " is read-only";                                        \
    }

// Expects Call to throw an exception of type E whose message contains Part.
template <class E, class Fn> void ExpectThrowContaining(Fn&& Call, const std::string& Part) {
    try {
        Call();
        ADD_FAILURE() << "no exception; expected one containing \"" << Part << "\"";
    } catch (const E& Ex) {
        EXPECT_NE(std::string(Ex.what()).find(Part), std::string::npos) << "message: " << Ex.what();
    }
}

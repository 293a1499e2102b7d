// Rows a dataset's source loads straight into its store, as an engine loads a result: read by
// number, filtered, reselected when the store changes behind the cursor.
#include "data_set_test_support.h"

// A table whose Open loads its rows straight into the store, as an engine loads a result.
class TBulkTable : public TkbmMemTable {
  public:
    size_t Rows = 0;
    // Changes the store behind the dataset's back, as a refresh from the source does.
    void RenumberFrom(int64_t Start) {
        TRecordStore& S = MutableStore();
        for (size_t I = 0; I < S.RowCount(); ++I) {
            S.SetInt(I, 0, Start + int64_t(I));
        }
        NotifyStoreChanged();
    }

  protected:
    void InternalOpen() override {
        TRecordStore& S = MutableStore();
        S.Reserve(Rows);
        for (size_t I = 0; I < Rows; ++I) {
            size_t R = S.AppendRow();
            S.SetInt(R, 0, int64_t(I));
            S.SetText(R, 1, I % 2 ? "odd" : "even");
        }
    }
};

TEST(LargeDataSetTest, RowsLoadedByTheSourceAreReadByNumberAndFiltered) {
    TBulkTable T;
    T.Rows = 200000;
    T.FieldDefs().Add("N", ftInteger);
    T.FieldDefs().Add("Parity", ftString, 8);
    T.Open();
    ASSERT_EQ(T.RecordCount(), 200000);
    TField* N = T.FieldByName("N");
    EXPECT_EQ(T.TextAt(200000, N), "199999");
    EXPECT_EQ(T.TextAt(77777, T.FieldByName("Parity")), "even");
    T.SetRecNo(150000);
    EXPECT_EQ(N->AsInteger(), 149999);
    T.SetFilter("[Parity] = 'ODD' AND [N] >= 100000");
    T.SetFilterOptions({foCaseInsensitive});
    T.SetFiltered(true);
    EXPECT_EQ(T.RecordCount(), 50000);
    EXPECT_EQ(T.RecNo(), 1);
    EXPECT_EQ(T.TextAt(1, N), "100001");
    EXPECT_EQ(T.TextAt(50000, N), "199999");
    T.Last();
    EXPECT_EQ(N->AsInteger(), 199999);
    T.SetFiltered(false);
    EXPECT_EQ(T.RecordCount(), 200000);
}

TEST(LargeDataSetTest, AFilterSetBeforeOpenSelectsTheLoadedRows) {
    TBulkTable T;
    T.Rows = 10;
    T.FieldDefs().Add("N", ftInteger);
    T.FieldDefs().Add("Parity", ftString, 8);
    T.SetFilter("[N] >= 5");
    T.SetFiltered(true);
    T.Open();
    EXPECT_EQ(T.RecordCount(), 5);
    EXPECT_EQ(T.FieldByName("N")->AsString(), "5");
}

TEST(LargeDataSetTest, AStoreChangedBehindTheCursorReselectsAndRefreshesLookups) {
    TBulkTable T;
    T.Rows = 10;
    T.FieldDefs().Add("N", ftInteger);
    T.FieldDefs().Add("Parity", ftString, 8);
    T.Open();
    TkbmMemTable Orders;
    Orders.FieldDefs().Add("N", ftInteger);
    Orders.FieldDefs().Add("Parity", ftString, 8);
    Orders.CreateTable();
    TField* L = Orders.FieldByName("Parity");
    L->SetFieldKind(fkLookup);
    L->SetLookupDataSet(&T);
    L->SetKeyFields("N");
    L->SetLookupKeyFields("N");
    L->SetLookupResultField("Parity");
    Orders.Open();
    AppendRow(&Orders, {{"N", "13"}});
    EXPECT_EQ(L->AsString(), "");
    T.SetFilter("[N] >= 15");
    T.SetFiltered(true);
    EXPECT_EQ(T.RecordCount(), 0);
    T.RenumberFrom(10); // 10..19: row 3 (N 13) is odd
    EXPECT_EQ(T.RecordCount(), 5);
    EXPECT_FALSE(T.Eof());
    EXPECT_EQ(T.FieldByName("N")->AsString(), "15");
    EXPECT_EQ(L->AsString(), "odd");
}

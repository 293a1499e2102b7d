// The dataset behaviour suite run over the in-memory table.
#include "dataset_behaviour_suite.h"

#include "mem_table.h"

// Supplies the shared dataset suite with two in-memory tables, one that can be changed and one
// that refuses changes. Both factories build their columns from OrdersLikeColumns, create and open
// the table, fill it through FillOrdersLike and hand it over as a TDataSet. The instantiation
// passes the factories, not finished tables.
static std::unique_ptr<TDataSet> MakeMemOrders() {
    auto T = std::make_unique<TkbmMemTable>();
    T->SetName("Orders");
    for (const TOrdersLikeColumn& C : OrdersLikeColumns()) {
        T->FieldDefs().Add(C.Name, C.Type, C.Type == ftString ? 15 : 0);
    }
    T->CreateTable();
    T->Open();
    FillOrdersLike(*T);
    return T;
}

// A memory table that refuses changes once filled, as a query result does.
class TLockedMemTable : public TkbmMemTable {
public:
    bool Locked = false;
    bool CanModify() const override { return !Locked; }
};

static std::unique_ptr<TDataSet> MakeLockedOrders() {
    auto T = std::make_unique<TLockedMemTable>();
    T->SetName("LockedOrders");
    for (const TOrdersLikeColumn& C : OrdersLikeColumns()) {
        T->FieldDefs().Add(C.Name, C.Type, C.Type == ftString ? 15 : 0);
    }
    T->CreateTable();
    T->Open();
    FillOrdersLike(*T);
    // Locked last: from here on CanModify answers false, and the rows have to be in before that.
    T->Locked = true;
    return T;
}

INSTANTIATE_TEST_SUITE_P(MemTable, DataSetBehaviour,
                         ::testing::Values(TDataSetKind{"MemTable", MakeMemOrders, true, false},
                                           TDataSetKind{"ReadOnlyMemTable", MakeLockedOrders, false,
                                                        false}),
                         DataSetKindName);

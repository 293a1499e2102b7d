// How the demonstrations come and go: closed by the title bar in criteria mode or with the
// filter applied, each leaves its data source on its own dataset with the old filter settings;
// opened twice, each opening starts with a new, inactive criteria tool.
#include "demo_fixture.h"

#include "data_source.h"
#include "db_controls.h"
#include "db_grid.h"
#include "db_query.h"
#include "db_table.h"
#include "sievora.h"
#include "std_controls.h"

namespace {

enum TDemoKind { dkDemo1, dkDemo2, dkDemo3 };

struct TCloseCase {
    const char* Name;
    TDemoKind Demo;
    bool ApplyFilter; // Execute before closing, else close in criteria mode
};

class Lifecycle : public TDemoFixture, public ::testing::WithParamInterface<TCloseCase> {
  protected:
    // Opens the demonstration, enters one criterion (a CustNo of an existing order), applies it
    // when asked, and closes it through its title bar from there.
    void OpenEnterAndClose(const TCloseCase& C) {
        const std::string CustNo = SqlColumn("SELECT CustNo FROM \"orders.db\" LIMIT 1")[0];
        auto Drive = [&](TButton* Get, TButton* Set, TSievora* Tool, auto Enter) {
            ClickOn(Get);
            ASSERT_EQ(Tool->State(), qsCriteria);
            Enter();
            if (C.ApplyFilter) {
                ClickOn(Set);
                ASSERT_EQ(Tool->State(), qsFiltered);
            }
        };
        switch (C.Demo) {
        case dkDemo1:
            RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
                Drive(F->GetButt, F->SetButt, F->Svr, [&] {
                    TypeInto(F->DBEdit2, CustNo);
                    Focus(F->DBEdit1);
                });
            });
            break;
        case dkDemo2:
            RunDemo<TForm3>(Launcher->Button2, [&](TForm3* F) {
                Drive(F->GetButt, F->SetButt, F->svr,
                      [&] { TypeIntoCell(F->DBGrid1, "CustNo", CustNo); });
            });
            break;
        case dkDemo3:
            RunDemo<TForm4>(Launcher->Button3, [&](TForm4* F) {
                Drive(F->Button1, F->Button2, F->q,
                      [&] { TypeIntoCell(F->DBGrid1, "CustNo", CustNo); });
            });
            break;
        }
    }
};

TEST_P(Lifecycle, ClosingLeavesTheDataSourceOnItsDataSetWithItsFilterSettings) {
    const TCloseCase& C = GetParam();
    const bool Query = C.Demo == dkDemo3;
    TDataSource* Source = Query ? Module->dsOrderQry : Module->dsOrder;
    TDataSet* Target = Query ? static_cast<TDataSet*>(Module->OrderQry) : Module->OrderTable;
    const int Rows = Target->RecordCount();
    OpenEnterAndClose(C);
    EXPECT_EQ(Source->DataSet(), Target);
    EXPECT_EQ(Target->Filter(), "");
    EXPECT_FALSE(Target->Filtered());
    EXPECT_TRUE(Target->FilterOptions() == TFilterOptions());
    EXPECT_EQ(Target->RecordCount(), Rows);
    // The next demonstration on the same data source shows every row.
    RunDemo<TForm3>(Launcher->Button2, [&](TForm3* F) {
        EXPECT_EQ(F->svr->State(), qsInactive);
        EXPECT_EQ(Module->dsOrder->DataSet(), Module->OrderTable);
        EXPECT_EQ(Module->OrderTable->RecordCount(), TotalOrders);
    });
}

INSTANTIATE_TEST_SUITE_P(EveryDemo, Lifecycle,
                         ::testing::Values(TCloseCase{"Demo1InCriteriaMode", dkDemo1, false},
                                           TCloseCase{"Demo1Filtered", dkDemo1, true},
                                           TCloseCase{"Demo2InCriteriaMode", dkDemo2, false},
                                           TCloseCase{"Demo2Filtered", dkDemo2, true},
                                           TCloseCase{"Demo3InCriteriaMode", dkDemo3, false},
                                           TCloseCase{"Demo3Filtered", dkDemo3, true}),
                         [](const ::testing::TestParamInfo<TCloseCase>& I) {
                             return I.param.Name;
                         });

class OpenTwice : public TDemoFixture {};

TEST_F(OpenTwice, EachOpeningStartsWithANewInactiveCriteriaTool) {
    TSievora* First = nullptr;
    std::string RecordBefore;
    RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
        First = F->Svr;
        ClickOn(F->GetButt);
        Focus(F->DBEdit1);
        ChooseOperator("Match Any");
        ASSERT_EQ(F->Svr->MatchMode(), mmMatchAny);
        ClickOn(F->ClearButt);
        // Move on from the first order, so that the record carried over can be seen.
        Module->OrderTable->Next();
        RecordBefore = F->DBEdit1->Text();
    });
    RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
        EXPECT_EQ(F->Svr->State(), qsInactive);
        EXPECT_EQ(F->Svr->MatchMode(), mmMatchAll) << "the match mode carried over";
        EXPECT_FALSE(F->KeyPreview());
        EXPECT_EQ(F->DBEdit1->Text(), RecordBefore) << "the shared table keeps its current record";
        ClickOn(F->GetButt);
        EXPECT_EQ(F->Svr->State(), qsCriteria);
    });
    EXPECT_NE(First, nullptr);
}

} // namespace

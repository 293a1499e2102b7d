// Criteria mode over the SQL engine's datasets: a table in a temporary SQLite file filtered
// through a form's edits and given back whole, and the read-only result of a join with its
// duplicate column names.
#include "count_gate.h"
#include "criteria_form.h"

#include "database_aliases.h"
#include "db_memo.h"
#include "db_query.h"
#include "db_table.h"
#include "test_database.h"

#include <QCheckBox>
#include <QTest>

namespace {

using TStrings = std::vector<std::string>;

// A database of its own on the engine under test, with an orders table and an employees
// table, behind an alias. Names are quoted, so that the server keeps their letter case.
class TTempDatabase : public TTestDatabase {
  public:
    TTempDatabase() : TTestDatabase("CRITERIA_TEST", tcEmpty) {
        SqlExecAt(
            Location(),
            "CREATE TABLE \"employee.db\" (\"EmpNo\" INTEGER PRIMARY KEY, "
            "\"LastName\" VARCHAR(20));"
            "CREATE TABLE \"orders.db\" (\"OrderNo\" INTEGER PRIMARY KEY, "
            "\"CustNo\" INTEGER NOT NULL, \"EmpNo\" INTEGER, \"ShipVIA\" VARCHAR(7), "
            "\"Company\" VARCHAR(30), \"ShipDate\" " +
                PerEngine("DATETIME", "TIMESTAMP") +
                ");"
                "INSERT INTO \"orders.db\" VALUES (1001, 1351, 2, 'UPS', 'Kauai Dive Shoppe', "
                "'2024-01-09');"
                "INSERT INTO \"orders.db\" VALUES (1002, 1356, 4, 'DHL', 'O''Brien Diving', NULL);"
                "INSERT INTO \"orders.db\" VALUES (1003, 1351, 5, 'Fed Ex', 'Kauai Dive Shoppe', "
                "'2024-02-03');"
                "INSERT INTO \"orders.db\" VALUES (1004, 2156, 2, 'UPS', 'Davy Jones'' Locker', "
                "NULL);"
                "INSERT INTO \"employee.db\" VALUES (2, 'Nelson');"
                "INSERT INTO \"employee.db\" VALUES (4, 'Young');"
                "INSERT INTO \"employee.db\" VALUES (5, 'Johnson')");
    }
};

class EngineEndToEnd : public TCriteriaForm {
  protected:
    void SetUp() override {
        TCriteriaForm::SetUp();
        Db = std::make_unique<TTempDatabase>();
        Orders = new TTable(&Data);
        Orders->SetDatabaseName("CRITERIA_TEST");
        Orders->SetTableName("orders.db");
        Orders->Open();
        Book.Source->SetDataSet(Orders); // the form's controls now show the SQL table
    }
    void TearDown() override {
        TCriteriaForm::TearDown();
        delete Orders;
        Db.reset();
    }
    std::vector<std::string> OrderNos(TDataSet* D) const { return ColumnValues(D, "OrderNo"); }
    int SqlCount(const std::string& Sql) const {
        return std::stoi(SqlColumnAt(Db->Location(), Sql)[0]);
    }
    void TypeInto(TDBEdit* Edit, const std::string& Text) {
        Focus(Edit);
        QTest::keyClicks(Edit->Widget(), QString::fromStdString(Text));
    }

    std::unique_ptr<TTempDatabase> Db;
    TTable* Orders = nullptr;
};

TEST_F(EngineEndToEnd, TableIsFilteredThroughTheFormsEditsAndGivenBackWhole) {
    Orders->SetFilter("[EmpNo] <> '5'");
    Orders->SetFiltered(true);
    ASSERT_EQ(OrderNos(Orders), (TStrings{"1001", "1002", "1004"}));
    ASSERT_TRUE(Svr->GetCriteria());
    EXPECT_EQ(Svr->FCriteriaTable->FieldCount(), Orders->FieldCount());
    TypeInto(CompanyEdit, "o'brien diving");
    Focus(CustEdit);
    EXPECT_EQ(Svr->FCriteriaTable->FieldByName("Company")->AsString(), "o'brien diving");
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Orders->Filter(), "([EmpNo] <> '5') AND (([Company] = 'o''brien diving'))");
    EXPECT_EQ(OrderNos(Orders), TStrings{"1002"});
    EXPECT_EQ(CompanyEdit->Text(), "O'Brien Diving");
    Svr->ClearFilter();
    EXPECT_EQ(Orders->Filter(), "[EmpNo] <> '5'");
    EXPECT_TRUE(Orders->Filtered());
    EXPECT_EQ(OrderNos(Orders), (TStrings{"1001", "1002", "1004"}));
    Orders->SetFiltered(false);
    EXPECT_EQ(OrderNos(Orders), (TStrings{"1001", "1002", "1003", "1004"}));
}

TEST_F(EngineEndToEnd, NullTestsAndListsOnTheTable) {
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->SetOperator("ShipDate", "N", okNull);
    Svr->SetOperator("CustNo", " I1351,2156", okInList);
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(OrderNos(Orders), TStrings{"1004"});
    EXPECT_EQ(Svr->CriteriaList()->Items(), (TStrings{"CustNo<|> I<|>1351,2156", "ShipDate<|>N"}));
    Svr->ClearFilter();
    EXPECT_EQ(Orders->RecordCount(), 4);
}

TEST_F(EngineEndToEnd, ReadOnlyJoinResultTakesCriteria) {
    auto* Query = new TQuery(&Data);
    Query->SetDatabaseName("CRITERIA_TEST");
    Query->SetSQL({"SELECT o.OrderNo, o.EmpNo, e.EmpNo, e.LastName",
                   "FROM \"orders.db\" o, \"employee.db\" e",
                   "WHERE o.EmpNo = e.EmpNo ORDER BY o.OrderNo"});
    Query->Open();
    ASSERT_FALSE(Query->CanModify());
    auto* Source = new TDataSource(&Data);
    Source->SetDataSet(Query);
    Svr->SetDataSource(Source);
    ASSERT_TRUE(Svr->GetCriteria());
    ASSERT_EQ(Svr->FCriteriaTable->FieldCount(), 4);
    EXPECT_EQ(Svr->FCriteriaTable->Fields(2)->FieldName(), "EmpNo_1");
    // The criteria row of a read-only result can be typed into all the same.
    Svr->FCriteriaTable->FieldByName("EmpNo_1")->SetAsString("2");
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Svr->FilterText(), "([EmpNo_1] = '2')");
    EXPECT_EQ(OrderNos(Query), (TStrings{"1001", "1004"}));
    Svr->ClearFilter();
    EXPECT_EQ(Query->RecordCount(), 4);
    delete Source;
    delete Query;
}

// Typed operators through the form's real edits: an edit of a text column takes a list, a range
// or an operator with a whole value although the column is narrower; an operator with nothing
// after it is a plain value, which a text column compares with and a number or date refuses;
// what Execute finds is what the engine counts, and the count beforehand says the same.
TEST_F(EngineEndToEnd, TypedOperatorsFindWhatTheEngineFindsOrAreRefused) {
    SqlExecAt(Db->Location(),
              "INSERT INTO \"orders.db\" VALUES (1005, 1351, 2, '>', 'Odd', NULL);"
              "INSERT INTO \"orders.db\" VALUES (1006, 1356, 4, '<=', 'Odd', NULL)");
    Orders->Close();
    Orders->Open();
    const std::string Orders_ = "SELECT count(*) FROM \"orders.db\" WHERE ";
    struct TCase {
        std::vector<std::pair<TDBEdit*, std::string>> Typed; // nullptr: ShipDate's field
        std::string Where; // "" when Execute must refuse the criteria
    };
    const TCase Cases[] = {
        {{{ShipEdit, "UPS;DHL;Fed Ex"}}, "ShipVIA IN ('UPS', 'DHL', 'Fed Ex')"},
        {{{ShipEdit, "DHL..UPS"}}, "ShipVIA >= 'DHL' AND ShipVIA <= 'UPS'"},
        {{{ShipEdit, ">=Fed Ex"}}, "ShipVIA >= 'Fed Ex'"},
        {{{ShipEdit, ">"}}, "ShipVIA = '>'"},
        {{{ShipEdit, "<="}}, "ShipVIA = '<='"},
        {{{ShipEdit, "<= "}}, "ShipVIA = '<= '"},
        {{{CustEdit, ">1351"}}, "CustNo > 1351"},
        {{{CustEdit, ">"}}, ""},
        {{{CustEdit, ">= "}}, ""},
        {{{ShipEdit, "UPS"}, {CustEdit, "<"}}, ""},
        {{{nullptr, "<="}}, ""},
    };
    Svr->SetTypedOperators(true);
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Typed[0].second + " / " + C.Where);
        Dialogs.Messages.clear();
        ASSERT_TRUE(Svr->GetCriteria());
        for (const auto& [Edit, Text] : C.Typed) {
            if (Edit) {
                TypeInto(Edit, Text);
                EXPECT_EQ(Edit->Text(), Text) << "the edit cut what was typed";
            } else {
                Svr->FCriteriaTable->FieldByName("ShipDate")->SetAsString(Text);
            }
        }
        Focus(CompanyEdit); // the last edit writes its text
        const int Counted = Svr->CountMatches();
        const bool Applied = Svr->SetFilter();
        if (C.Where.empty()) {
            EXPECT_FALSE(Applied) << Svr->FilterText();
            EXPECT_EQ(Counted, -1);
            ASSERT_EQ(Dialogs.Messages.size(), 1u);
            EXPECT_EQ(Dialogs.Messages[0].Msg.substr(0, 12), "Filter Error");
            EXPECT_EQ(Svr->State(), qsInactive);
            continue;
        }
        const int Expected = SqlCount(Orders_ + C.Where);
        EXPECT_TRUE(Applied);
        EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Msg;
        EXPECT_EQ(Orders->RecordCount(), Expected) << Svr->FilterText();
        EXPECT_EQ(Counted, Expected);
        Svr->ClearFilter();
    }
}

// A Boolean column under typed operators: "=" finds the blank ones and "<>" the others, typed
// into an edit, while its check box still cycles True, False and blank on the same criterion.
TEST_F(EngineEndToEnd, ABooleanCriterionTakesBlankAndNotBlankAndItsCheckBox) {
    SqlExecAt(Db->Location(),
              "CREATE TABLE \"flags.db\" (\"Id\" INTEGER PRIMARY KEY, \"Done\" BOOLEAN);"
              "INSERT INTO \"flags.db\" VALUES (1, " +
                  PerEngine("1", "true") +
                  ");"
                  "INSERT INTO \"flags.db\" VALUES (2, " +
                  PerEngine("0", "false") +
                  ");"
                  "INSERT INTO \"flags.db\" VALUES (3, NULL);"
                  "INSERT INTO \"flags.db\" VALUES (4, " +
                  PerEngine("1", "true") + ")");
    auto* Flags = new TTable(&Data);
    Flags->SetDatabaseName("CRITERIA_TEST");
    Flags->SetTableName("flags.db");
    Flags->Open();
    ASSERT_EQ(Flags->FieldByName("Done")->DataType(), ftBoolean);
    auto* Source = new TDataSource(&Data);
    Source->SetDataSet(Flags);
    auto* Edit = new TDBEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(260, 152, 80, 21);
    Edit->SetDataSource(Source);
    Edit->SetDataField("Done");
    auto* Box = new TDBCheckBox(Form);
    Box->SetParent(Form);
    Box->SetBounds(260, 192, 80, 21);
    Box->SetDataSource(Source);
    Box->SetDataField("Done");
    Svr->SetDataSource(Source);
    Svr->SetTypedOperators(true);
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    const std::string Flags_ = "SELECT count(*) FROM \"flags.db\" WHERE ";
    const struct {
        const char* Typed; // into the edit; "" for that many clicks on the check box
        int Clicks;
        std::string Where;
    } Cases[] = {
        {"=", 0, "\"Done\" IS NULL"},
        {"<>", 0, "\"Done\" IS NOT NULL"},
        {"True", 0, "\"Done\" = " + PerEngine("1", "true")},
        {"", 1, "\"Done\" = " + PerEngine("1", "true")},
        {"", 2, "\"Done\" = " + PerEngine("0", "false")},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Typed) + " " + std::to_string(C.Clicks));
        ASSERT_TRUE(Svr->GetCriteria());
        if (*C.Typed) {
            TypeInto(Edit, C.Typed);
            Focus(CompanyEdit); // the edit writes its text
            EXPECT_EQ(Box->State(), C.Typed == std::string("True") ? 1 : -1);
        }
        for (int I = 0; I < C.Clicks; ++I) {
            QTest::mouseClick(Box->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 10));
        }
        const int Expected = SqlCount(Flags_ + C.Where);
        const int Counted = Svr->CountMatches();
        ASSERT_TRUE(Svr->SetFilter()) << (Dialogs.Messages.empty() ? "" : Dialogs.Messages[0].Msg);
        EXPECT_EQ(Flags->RecordCount(), Expected) << Svr->FilterText();
        EXPECT_EQ(Counted, Expected);
        Svr->ClearFilter();
    }
    EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Msg;
    Svr->SetDataSource(Book.Source);
    delete Box;
    delete Edit;
    delete Source;
    delete Flags;
}

// The live count never waits for a count: with nothing typed over a table read a page at a
// time whose count is held back, it is the table's estimate, exact once the count arrives;
// typed criteria are counted at once, as CountMatches counts them.
TEST_F(EngineEndToEnd, TheLiveCountOfNoCriteriaIsThePagedTablesEstimateUntilItsCountArrives) {
    // More records than the form's grid shows, so that no page read tells the count.
    SqlExecAt(
        Db->Location(),
        "INSERT INTO \"orders.db\" SELECT 2000 + i, 1351, 2, 'DHL', 'Made ' || i, NULL FROM " +
            PerEngine("(WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                      "WHERE i < 300) SELECT i FROM s) AS n",
                      "generate_series(1, 300) AS n(i)"));
    auto Gate = std::make_unique<TCountGate>("\"orders.db\"");
    Orders->Close();
    Orders->SetRowReading(rrPaged);
    Orders->SetPageSize(2);
    Orders->Open();
    const TCountEstimate Estimate = Orders->RecordCountEstimate(); // starts the count, held
    ASSERT_TRUE(QTest::qWaitFor([&] { return Gate->HeldCounts > 0; }, 30000));
    ASSERT_NE(int(Estimate.Kind), int(TCountEstimate::ceExact));
    ASSERT_TRUE(Svr->GetCriteria());
    const auto Now = [this] {
        const std::optional<TCountEstimate> C = Svr->CountMatchesNow();
        return C ? std::to_string(C->Records) + (C->Kind == TCountEstimate::ceExact ? "" : "~")
                 : "none";
    };
    const std::string Estimated =
        std::to_string(Estimate.Records) + (Estimate.Kind == TCountEstimate::ceExact ? "" : "~");
    EXPECT_EQ(Now(), Estimated);
    Svr->FCriteriaTable->FieldByName("ShipVIA")->SetAsString("UPS");
    EXPECT_EQ(Now(), std::to_string(SqlCount("SELECT count(*) FROM \"orders.db\" WHERE "
                                             "\"ShipVIA\" = 'UPS'")));
    Svr->FCriteriaTable->FieldByName("ShipVIA")->Clear();
    EXPECT_EQ(Now(), Estimated);
    EXPECT_NE(int(Orders->RecordCountEstimate().Kind), int(TCountEstimate::ceExact));
    Gate->Release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Orders->RecordCountEstimate().Kind == TCountEstimate::ceExact; }, 30000));
    EXPECT_EQ(Now(), "304");
    EXPECT_EQ(Svr->CountMatches(), 304);
    Svr->ClearFilter();
    Orders->Close(); // before the gate goes
}

} // namespace

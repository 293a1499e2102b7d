// The opt-in search features of the criteria tool on real in-memory tables: typed operators,
// whole-day dates, several requests with Omit, counting in criteria mode, bringing back the last
// search and saved searches. Each is off after construction, and off it changes nothing.
#include "criteria_form.h"
#include "typed_operators.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using TStrings = std::vector<std::string>;

// Each test starts with a fresh tool bound to the order table through Book.Source. The usual path
// is GetCriteria to enter criteria mode, values written into the criteria table, SetFilter to
// build the filter on Book.Orders, then ClearFilter to lift it. The tests read the result three
// ways: filter text, visible order numbers and criteria list.
class OptInSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApplication();
        Svr = new TSievoraProbe(&Owner);
        Svr->SetDataSource(Book.Source);
    }
    // Writes straight into the criteria table, as a user's typing would, so GetCriteria must have
    // run first. The field converts the text to its own type: an integer field throws
    // EConvertError on ">1351".
    void Type(const std::string& Name, const std::string& Value) {
        Svr->FCriteriaTable->FieldByName(Name)->SetAsString(Value);
    }
    // Reads the row of the current request, so after NewRequest it shows the new, blank one.
    std::string Typed(const std::string& Name) const {
        return Svr->FCriteriaTable->FieldByName(Name)->AsString();
    }

    // Members are destroyed in reverse order, so the scripted dialogs outlive Owner and Book.
    // Messages from the tool are collected in Dialogs.Messages, where tests count them.
    TScriptedDialogs Dialogs;
    TComponent Owner;
    TOrderBook Book{&Owner};
    TSievoraProbe* Svr = nullptr;
};

TEST_F(OptInSearch, EveryFeatureIsOffAfterConstruction) {
    EXPECT_FALSE(Svr->TypedOperators());
    EXPECT_FALSE(Svr->WholeDayDates());
    EXPECT_FALSE(Svr->ModifyLast());
    EXPECT_FALSE(Svr->AccentInsensitive());
    EXPECT_FALSE(Svr->Omit());
    // No request exists until GetCriteria opens the first one, and no search text until one has
    // been run.
    EXPECT_EQ(Svr->RequestCount(), 0);
    EXPECT_EQ(Svr->LastSearch(), "");
}

// How a typed text reads; the plain values keep their meaning.
TEST(TypedOperatorForms, ReadAsDocumented) {
    // Upper is filled for a range only and Items for a list only; the other kinds must leave them
    // empty, which the loop checks for every row.
    struct TCase {
        const char* Text;
        TFieldType Type;
        TTypedKind Kind;
        const char* Op;
        const char* Value;
        const char* Upper;
        TStrings Items;
    };
    // The field type matters as much as the text: "A..M" on a string is a range, while "1..x" on
    // an integer stays a plain value. Blanks after ">=" are dropped, so ">= 100" gives "100", yet
    // after a single "=" they belong to the value. A range needs exactly one ".." with text on
    // both sides, and "Smith;" with one item is no list.
    const TCase Cases[] = {
        {">100", ftInteger, tkCompare, " > ", "100", "", {}},
        {">= 100", ftInteger, tkCompare, " >= ", "100", "", {}},
        {"<100", ftFloat, tkCompare, " < ", "100", "", {}},
        {"<=2024-01-05", ftDate, tkCompare, " <= ", "2024-01-05", "", {}},
        {"<>UPS", ftString, tkCompare, " <> ", "UPS", "", {}},
        {"=", ftString, tkIsNull, " = ", "", "", {}},
        {" <> ", ftInteger, tkNotNull, " = ", "", "", {}},
        {"100..200", ftInteger, tkRange, " = ", "100", "200", {}},
        {"2024-01-01 .. 2024-01-31", ftDateTime, tkRange, " = ", "2024-01-01", "2024-01-31", {}},
        {"A..M", ftString, tkRange, " = ", "A", "M", {}},
        {"UPS;DHL; Fed Ex", ftString, tkList, " = ", "", "", {"UPS", "DHL", "Fed Ex"}},
        // The escape: everything after "=" is the value, blanks included.
        {"=>5", ftString, tkCompare, " = ", ">5", "", {}},
        {"=1..2", ftString, tkCompare, " = ", "1..2", "", {}},
        {"= a;b", ftString, tkCompare, " = ", " a;b", "", {}},
        // Plain values that only look like operators.
        {"Wait...", ftString, tkCompare, " = ", "Wait...", "", {}},
        {"...", ftString, tkCompare, " = ", "...", "", {}},
        {"a..b..c", ftString, tkCompare, " = ", "a..b..c", "", {}},
        {"..5", ftInteger, tkCompare, " = ", "..5", "", {}},
        {"3.5", ftFloat, tkCompare, " = ", "3.5", "", {}},
        {"1..x", ftInteger, tkCompare, " = ", "1..x", "", {}},
        {"Smith;", ftString, tkCompare, " = ", "Smith;", "", {}},
        {"O'Brien", ftString, tkCompare, " = ", "O'Brien", "", {}},
        {"Kauai*", ftString, tkCompare, " = ", "Kauai*", "", {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        const TTypedCriterion R = ParseTypedCriterion(C.Text, C.Type);
        EXPECT_EQ(R.Kind, C.Kind);
        // Op is checked for comparisons only; the " = " given in the range, list and null rows is
        // a placeholder.
        if (R.Kind == tkCompare) {
            EXPECT_EQ(R.Op, C.Op);
        }
        EXPECT_EQ(R.Value, C.Value);
        EXPECT_EQ(R.Upper, C.Upper);
        EXPECT_EQ(R.Items, C.Items);
    }
}

TEST_F(OptInSearch, TypedOperatorsFilterTheTarget) {
    // Text must match the filter character for character, Orders names the records left visible,
    // and Lines is the criteria list shown for the search. A change in how conditions are written
    // breaks Text even if the same records are found.
    struct TCase {
        const char* Field;
        const char* Typed;
        const char* Text;
        TStrings Orders;
        TStrings Lines;
    };
    // A range includes both ends: "1000..1351" becomes >= '1000' And <= '1351', so orders of
    // customer 1351 pass. A list is cut at each semicolon before its items are quoted, so the
    // Company row gives two constants and finds only order 1002. A lone "=" finds the orders with
    // no ShipDate, 1002 and 1004, and "<>" finds the other four.
    const TCase Cases[] = {
        {"CustNo",
         ">1351",
         "([CustNo] > '1351')",
         {"1002", "1004", "1006"},
         {"CustNo<|> > <|>1351"}},
        {"CustNo",
         "<=1351",
         "([CustNo] <= '1351')",
         {"1001", "1003", "1005"},
         {"CustNo<|> <= <|>1351"}},
        {"CustNo",
         "1000..1351",
         "([CustNo] >= '1000' And [CustNo] <= '1351')",
         {"1001", "1003", "1005"},
         {"CustNo<|> B<|>1000<|>1351"}},
        {"ShipVIA",
         "UPS;DHL",
         "((([ShipVIA]='UPS') or ([ShipVIA]='DHL')))",
         {"1001", "1002", "1004", "1006"},
         {"ShipVIA<|> I<|>UPS;DHL"}},
        {"ShipVIA",
         "<>UPS",
         "([ShipVIA] <> 'UPS')",
         {"1002", "1003", "1005", "1006"},
         {"ShipVIA<|> <> <|>UPS"}},
        {"ShipDate", "=", "([ShipDate] = NULL)", {"1002", "1004"}, {"ShipDate<|>N"}},
        {"ShipDate",
         "<>",
         "([ShipDate] <> NULL)",
         {"1001", "1003", "1005", "1006"},
         {"ShipDate<|>!N"}},
        {"SaleDate",
         ">2024-02-10",
         "([SaleDate] > '2024-02-10')",
         {"1005", "1006"},
         {"SaleDate<|> > <|>2024-02-10"}},
        // Quotes in a typed value stay inside its constant, in lists too.
        {"Company",
         "O'Brien Diving;x') OR ('1'='1",
         "((([Company]='O''Brien Diving') or "
         "([Company]='x'') OR (''1''=''1')))",
         {"1002"},
         {"Company<|> I<|>O'Brien Diving;x') OR ('1'='1"}},
        {"Company",
         "=Kauai Dive Shoppe",
         "([Company] = 'Kauai Dive Shoppe')",
         {"1001", "1003"},
         {"Company<|> = <|>Kauai Dive Shoppe"}},
    };
    // Set before the first GetCriteria, because the option decides whether CustNo and SaleDate
    // take text in the criteria table. Otherwise ">1351" could not be written at all.
    Svr->SetTypedOperators(true);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Typed);
        ASSERT_TRUE(Svr->GetCriteria());
        Type(C.Field, C.Typed);
        ASSERT_TRUE(Svr->SetFilter());
        EXPECT_EQ(Book.Orders->Filter(), C.Text);
        EXPECT_EQ(Book.OrderNos(), C.Orders);
        EXPECT_EQ(Svr->CriteriaList()->Items(), C.Lines);
        // Lifts this case's filter, so the next one starts again from all the orders.
        Svr->ClearFilter();
    }
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(OptInSearch, TypedOperatorsGiveNumberAndDateCriteriaTextFieldsOnlyWhenOn) {
    struct TCase {
        const char* Field;
        TFieldType Off;
        TFieldType On;
    };
    // EmpNo is the key of the lookup field Employee, whose combo box writes a number.
    const TCase Cases[] = {{"CustNo", ftInteger, ftString},
                           {"SaleDate", ftDateTime, ftString},
                           {"EmpNo", ftInteger, ftInteger},
                           {"Company", ftString, ftString},
                           {"Notes", ftMemo, ftMemo}};
    // One tool runs both rounds, which also shows that a changed option takes effect at the next
    // GetCriteria.
    for (bool On : {false, true}) {
        Svr->SetTypedOperators(On);
        ASSERT_TRUE(Svr->GetCriteria());
        for (const TCase& C : Cases) {
            SCOPED_TRACE(std::string(C.Field) + (On ? " on" : " off"));
            EXPECT_EQ(Svr->FCriteriaTable->FieldByName(C.Field)->DataType(), On ? C.On : C.Off);
        }
        Svr->ClearFilter();
    }
}

TEST_F(OptInSearch, WithTypedOperatorsOffAnOperatorIsPartOfTheValue) {
    ASSERT_TRUE(Svr->GetCriteria());
    Type("ShipVIA", "<>UPS");
    Type("Company", "UPS;DHL");
    // With the option off CustNo keeps its integer type, so the write fails and the field stays
    // blank. That is why the filter below has no condition on CustNo.
    EXPECT_THROW(Type("CustNo", ">1351"), EConvertError);
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Book.Orders->Filter(), "([ShipVIA] = '<>UPS') AND ([Company] = 'UPS;DHL')");
    // No order holds "<>UPS" or "UPS;DHL" as its literal text, so nothing is found.
    EXPECT_EQ(Book.Orders->RecordCount(), 0);
}

TEST_F(OptInSearch, OperatorFromTheMenuWinsOverATypedOne) {
    Svr->SetTypedOperators(true);
    ASSERT_TRUE(Svr->GetCriteria());
    Type("ShipVIA", ">M");
    // The mark applies per field: ShipVIA takes ">M" as the value of its menu operator " = ",
    // while CustNo, not marked, still has its typed ">" read.
    Svr->Criterion("ShipVIA")->MenuChosen = true; // as SetRelOp leaves it (tested below)
    Type("CustNo", ">2000");
    ASSERT_TRUE(Svr->SetFilter());
    // Conditions follow the order of the table's fields and not the order of typing, so CustNo
    // comes first although it was filled last.
    EXPECT_EQ(Book.Orders->Filter(), "([CustNo] > '2000') AND ([ShipVIA] = '>M')");
}

// A table of sales with times of day, for whole-day dates.
struct TSales {
    explicit TSales(TComponent* Owner) {
        Table = MakeTable(Owner, {{"No", ftInteger}, {"Sold", ftDateTime}}, "Sales");
        // The rows sit on the edges of 2024-01-05: the last second before it, its midnight, its
        // morning, its last second, the next midnight, and a blank that no case may find.
        FillTable(Table, {{"1", "2024-01-04 23:59:59"},
                          {"2", "2024-01-05"},
                          {"3", "2024-01-05 10:30:00"},
                          {"4", "2024-01-05 23:59:59"},
                          {"5", "2024-01-06"},
                          {"6", ""}});
        Source = new TDataSource(Owner);
        Source->SetDataSet(Table);
    }
    TkbmMemTable* Table;
    TDataSource* Source;
};

TEST_F(OptInSearch, WholeDayDatesTakeADateAloneAsTheDay) {
    TSales Sales(&Owner);
    Svr->SetDataSource(Sales.Source);
    struct TCase {
        bool WholeDay;
        bool Typed;
        const char* OpText;
        const char* Value;
        TStrings Nos;
    };
    // With whole days on, " = 2024-01-05" covers everything from its midnight up to the next, so
    // rows 2, 3 and 4. " > " then starts after the day and leaves only row 5, whereas with the
    // option off it means after midnight and finds 3, 4 and 5. A range ending on that day likewise
    // stops at midnight when off, giving 1 and 2. " <> " still misses the blank row 6.
    const TCase Cases[] = {
        {false, false, " = ", "2024-01-05", {"2"}},
        {true, false, " = ", "2024-01-05", {"2", "3", "4"}},
        {true, false, " <> ", "2024-01-05", {"1", "5"}},
        {true, false, " > ", "2024-01-05", {"5"}},
        {false, false, " > ", "2024-01-05", {"3", "4", "5"}},
        {true, false, " < ", "2024-01-05", {"1"}},
        {true, false, " = ", "2024-01-05 10:30:00", {"3"}}, // a time given: that moment
        {true, true, "", "<=2024-01-05", {"1", "2", "3", "4"}},
        {true, true, "", "2024-01-04..2024-01-05", {"1", "2", "3", "4"}},
        {false, true, "", "2024-01-04..2024-01-05", {"1", "2"}},
        {true, true, "", "2024-01-04;2024-01-06", {"1", "5"}},
        {true, true, "", "2024-01-05", {"2", "3", "4"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << C.WholeDay << C.Typed << C.OpText << C.Value);
        Svr->SetWholeDayDates(C.WholeDay);
        Svr->SetTypedOperators(C.Typed);
        ASSERT_TRUE(Svr->GetCriteria());
        Svr->FCriteriaTable->FieldByName("Sold")->SetAsString(C.Value);
        // In typed cases the operator is part of the text, and setting one here as well would
        // compete with it.
        if (!C.Typed) {
            Svr->SetOperator("Sold", C.OpText, okCompare);
        }
        ASSERT_TRUE(Svr->SetFilter());
        EXPECT_EQ(ColumnValues(Sales.Table, "No"), C.Nos);
        Svr->ClearFilter();
    }
}

TEST_F(OptInSearch, AccentInsensitiveReachesTheTargetOnlyWhenOn) {
    auto* People = MakeTable(&Owner, {{"Name", ftString, 20}}, "People");
    FillTable(People, {{"Émile"}, {"Emile"}, {"Müller"}, {"MULLER"}, {"Zoë"}});
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(People);
    Svr->SetDataSource(Source);
    struct TCase {
        bool Accents;
        bool CaseSensitive;
        const char* Typed;
        TStrings Names;
    };
    // Accents and case are separate choices. With both accents ignored and case kept, "Muller"
    // finds "Müller" but not "MULLER"; with case ignored too, "muller" finds both. The last row
    // shows that an accented text finds its exact match with the option off.
    const TCase Cases[] = {
        {false, false, "emile", {"Emile"}},
        {true, false, "emile", {"Émile", "Emile"}},
        {true, false, "muller", {"Müller", "MULLER"}},
        {true, true, "Muller", {"Müller"}},
        {true, false, "zoe*", {"Zoë"}},
        {false, false, "Zoë", {"Zoë"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << C.Accents << C.CaseSensitive << C.Typed);
        Svr->SetAccentInsensitive(C.Accents);
        Svr->SetCaseSensitive(C.CaseSensitive);
        ASSERT_TRUE(Svr->GetCriteria());
        // The option is on the target as soon as criteria mode starts, before any filter is built.
        EXPECT_EQ(People->FilterOptions().Contains(foAccentInsensitive), C.Accents);
        Svr->FCriteriaTable->FieldByName("Name")->SetAsString(C.Typed);
        ASSERT_TRUE(Svr->SetFilter());
        EXPECT_EQ(ColumnValues(People, "Name"), C.Names);
        Svr->ClearFilter();
        // The target began with no filter options, so ClearFilter must take back every bit the
        // tool set, not just the accent one.
        EXPECT_TRUE(People->FilterOptions().Bits() == 0) << "given back";
    }
}

TEST_F(OptInSearch, RequestsJoinWithOrAndOmitTakesRecordsOut) {
    ASSERT_TRUE(Svr->GetCriteria());
    // Entering criteria mode opens the first request, so the count starts at one and NewRequest
    // makes it two.
    EXPECT_EQ(Svr->RequestCount(), 1);
    Type("CustNo", "1351");
    ASSERT_TRUE(Svr->NewRequest());
    EXPECT_EQ(Svr->RequestCount(), 2);
    EXPECT_EQ(Typed("CustNo"), "") << "the new request starts empty";
    Type("ShipVIA", "DHL");
    Type("CustNo", "2000");
    // Match mode belongs to the current request: in the filter below only the two criteria of
    // request 2 are joined with OR.
    Svr->SetMatchMode(mmMatchAny);
    ASSERT_TRUE(Svr->NewRequest());
    Type("ShipVIA", "UPS");
    // Omit also marks the current request alone and must be set before SetFilter runs.
    Svr->SetOmit(true);
    ASSERT_TRUE(Svr->SetFilter());
    // Adding requests are joined with OR first and the Omit ones are then taken out of the whole.
    // Request 1 brings in 1003, the DHL condition of request 2 brings in 1002 and 1006, and the
    // UPS orders 1001 and 1004 are out whatever else found them.
    EXPECT_EQ(Book.Orders->Filter(), "((([CustNo] = '1351')) OR (([CustNo] = '2000') OR "
                                     "([ShipVIA] = 'DHL'))) AND NOT (([ShipVIA] = 'UPS'))");
    EXPECT_EQ(Book.OrderNos(), (TStrings{"1002", "1003", "1006"}));
    // Numbering runs through all requests, so the third is "Omit 3" and not "Omit 1". Headings
    // appear here because there are several requests.
    EXPECT_EQ(Svr->CriteriaList()->Items(),
              (TStrings{"Request 1", "CustNo<|> = <|>1351", "Request 2", "CustNo<|> = <|>2000",
                        "ShipVIA<|> = <|>DHL", "Omit 3", "ShipVIA<|> = <|>UPS"}));
    Svr->ClearFilter();
    EXPECT_EQ(Svr->RequestCount(), 0);
    EXPECT_FALSE(Svr->Omit());
    EXPECT_FALSE(Svr->NewRequest()) << "only in criteria mode";
}

TEST_F(OptInSearch, OmitAloneKeepsEverythingElse) {
    // This filter is in force before the search, so the tool must keep it and join its own
    // condition with AND.
    Book.Orders->SetFilter("[EmpNo] <> '5'");
    Book.Orders->SetFiltered(true);
    ASSERT_TRUE(Svr->GetCriteria());
    Type("ShipVIA", "UPS");
    Svr->SetOmit(true);
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Book.Orders->Filter(), "([EmpNo] <> '5') AND (NOT (([ShipVIA] = 'UPS')))");
    // Orders 1003 and 1006 fall to the earlier filter on EmpNo, and 1001 and 1004 to the Omit
    // request. With no adding request, the NOT starts from everything the earlier filter leaves.
    EXPECT_EQ(Book.OrderNos(), (TStrings{"1002", "1005"}));
    EXPECT_EQ(Svr->CriteriaList()->Items(), (TStrings{"Omit 1", "ShipVIA<|> = <|>UPS"}));
}

TEST_F(OptInSearch, CountMatchesStaysInCriteriaModeAndCountsWhatExecuteGives) {
    EXPECT_EQ(Svr->CountMatches(), -1) << "outside criteria mode";
    Book.Orders->SetFilter("[EmpNo] <> '5'");
    Book.Orders->SetFiltered(true);
    ASSERT_TRUE(Svr->GetCriteria());
    // The saved filter still counts: it leaves four of the six orders. UPS narrows that to two,
    // and customer 1351 to one.
    EXPECT_EQ(Svr->CountMatches(), 4) << "nothing typed: what Clear would show";
    Type("ShipVIA", "UPS");
    EXPECT_EQ(Svr->CountMatches(), 2);
    Type("CustNo", "1351");
    EXPECT_EQ(Svr->CountMatches(), 1);
    // Counting must leave no trace: the tool stays in criteria mode, the data source still shows
    // the criteria table, the target has its earlier filter text back and the criteria list is
    // empty.
    EXPECT_EQ(Svr->State(), qsCriteria);
    EXPECT_EQ(Book.Source->DataSet(), Svr->FCriteriaTable);
    EXPECT_EQ(Book.Orders->Filter(), "[EmpNo] <> '5'");
    EXPECT_TRUE(Svr->CriteriaList()->Items().empty());
    Svr->SetOperator("CustNo", " B", okBetween); // no upper bound: the target would refuse it
    EXPECT_EQ(Svr->CountMatches(), -1);
    EXPECT_TRUE(Dialogs.Messages.empty());
    // Puts a usable operator back, so SetFilter can run and its record count can be compared with
    // the last good count, 1.
    Svr->SetOperator("CustNo", " = ", okCompare);
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Book.Orders->RecordCount(), 1);
    EXPECT_EQ(Svr->CountMatches(), -1) << "filtered, no longer in criteria mode";
}

TEST_F(OptInSearch, CountMatchesWithoutASavedFilterCountsEveryRecord) {
    Book.Orders->SetFilter("[EmpNo] <> '5'"); // kept, but not in force
    ASSERT_TRUE(Svr->GetCriteria());
    // Filtered was never set, so the text on the target restricts nothing and all six orders
    // count, against four in the test above.
    EXPECT_EQ(Svr->CountMatches(), 6);
}

TEST_F(OptInSearch, ModifyLastBringsBackTheLastSearchOnlyWhenOn) {
    for (bool On : {false, true}) {
        SCOPED_TRACE(On ? "on" : "off");
        Svr = new TSievoraProbe(&Owner); // no search of the round before
        Svr->SetDataSource(Book.Source);
        Svr->SetModifyLast(On);
        ASSERT_TRUE(Svr->GetCriteria());
        Type("CustNo", "1351");
        ASSERT_TRUE(Svr->NewRequest());
        Type("ShipVIA", "DHL");
        Svr->SetOperator("ShipVIA", " <> ", okCompare);
        ASSERT_TRUE(Svr->SetFilter());
        const std::string Filter = Book.Orders->Filter();
        // Entered straight from the filtered state, without ClearFilter in between, as a user
        // refining a search would do.
        ASSERT_TRUE(Svr->GetCriteria());
        // The recalled search opens on its last request, the one with DHL and " <> ", with both
        // requests present. With the option off there is one blank request with the default " = ".
        EXPECT_EQ(Typed("ShipVIA"), On ? "DHL" : "");
        EXPECT_EQ(Svr->Criterion("ShipVIA")->OpText, On ? " <> " : " = ");
        EXPECT_EQ(Svr->RequestCount(), On ? 2 : 1);
        if (On) {
            ASSERT_TRUE(Svr->SetFilter());
            // Running the recalled search unedited must rebuild the very same filter text, which
            // proves that request 1, not visible here, came back too.
            EXPECT_EQ(Book.Orders->Filter(), Filter);
        }
        Svr->ClearFilter();
    }
}

TEST_F(OptInSearch, ModifyLastForgetsASearchOfAnotherDataset) {
    TSales Sales(&Owner);
    Svr->SetModifyLast(true);
    ASSERT_TRUE(Svr->GetCriteria());
    Type("CustNo", "1351");
    ASSERT_TRUE(Svr->SetFilter());
    Svr->ClearFilter();
    Svr->SetDataSource(Sales.Source);
    // Criteria mode on the sales table comes between the two visits to the orders, and returning
    // to the orders must not revive the old search.
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->ClearFilter();
    Svr->SetDataSource(Book.Source);
    ASSERT_TRUE(Svr->GetCriteria());
    EXPECT_EQ(Typed("CustNo"), "");
}

TEST_F(OptInSearch, SavedSearchIsAppliedAgainByAnotherTool) {
    ASSERT_TRUE(Svr->GetCriteria());
    Type("CustNo", "1351");
    Type("Company", "Kauai*");
    ASSERT_TRUE(Svr->NewRequest());
    // A null test needs no value, so the request counts as filled with only an operator set.
    Svr->SetOperator("ShipDate", "N", okNull);
    Svr->SetOmit(true);
    ASSERT_TRUE(Svr->SetFilter());
    // All three are read while the filter is still on, since ClearFilter brings the orders back to
    // their unfiltered state.
    const std::string Saved = Svr->LastSearch();
    const std::string Filter = Book.Orders->Filter();
    const TStrings Orders = Book.OrderNos();
    Svr->ClearFilter();
    EXPECT_EQ(Svr->LastSearch(), Saved) << "kept after Clear";

    auto* Other = new TSievoraProbe(&Owner);
    Other->SetDataSource(Book.Source);
    ASSERT_TRUE(Other->ApplySearch(Saved));
    EXPECT_EQ(Book.Orders->Filter(), Filter);
    EXPECT_EQ(Book.OrderNos(), Orders);
    EXPECT_EQ(Other->CriteriaList()->Items().front(), "Request 1");
    Other->ClearFilter();
    // LoadSearch stops in criteria mode so the search can be edited, where ApplySearch goes on to
    // filter. The last request is the current one, so Omit and the null operator of request 2 are
    // what shows.
    ASSERT_TRUE(Other->LoadSearch(Saved));
    EXPECT_EQ(Other->State(), qsCriteria);
    EXPECT_TRUE(Other->Omit());
    EXPECT_EQ(Other->Criterion("ShipDate")->OpText, "N");
    Other->ClearFilter();

    // The texts fail at different depths: nothing at all, no JSON, no requests, and a request that
    // is a number. Each must give exactly one message with the same opening words and leave the
    // tool inactive.
    for (const char* Bad : {"", "not json", "{\"requests\": []}", "{\"requests\": [1]}"}) {
        SCOPED_TRACE(Bad);
        Dialogs.Messages.clear();
        EXPECT_FALSE(Other->ApplySearch(Bad));
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_EQ(Dialogs.Messages[0].Msg.rfind("The saved search cannot be read: ", 0), 0u)
            << Dialogs.Messages[0].Msg;
        EXPECT_EQ(Other->State(), qsInactive);
    }
}

// A choice from the real menu marks the operator as chosen, so it wins over a typed one.
class TypedOnForm : public TCriteriaForm {};

TEST_F(TypedOnForm, MenuChoiceWinsOverTheTypedOperator) {
    Svr->SetTypedOperators(true);
    ASSERT_TRUE(Svr->GetCriteria());
    Focus(ShipEdit);
    QTest::keyClicks(QApplication::focusWidget(), ">M");
    bool Chosen = false;
    Dialogs.PopupChoice = [this, &Chosen](TPopupMenu*) -> TMenuItem* {
        // Only the first menu gets a choice; a later one gets nullptr, which means nothing is
        // picked.
        if (Chosen) {
            return nullptr;
        }
        Chosen = true;
        return Svr->FRelOpItems[3]; // Equal To
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    // The handler holds a reference to the local Chosen, so it must not stay installed after the
    // test ends.
    Dialogs.PopupChoice = nullptr;
    Focus(CustEdit);
    QTest::keyClicks(QApplication::focusWidget(), ">2000");
    // Takes the focus off CustEdit, so its typed text has reached the field before the filter is
    // built.
    Focus(CompanyEdit);
    ASSERT_TRUE(Svr->SetFilter());
    // The same text as in OperatorFromTheMenuWinsOverATypedOne, so the mark set by hand there
    // matches what a real menu choice leaves.
    EXPECT_EQ(Book.Orders->Filter(), "([CustNo] > '2000') AND ([ShipVIA] = '>M')");
}

} // namespace

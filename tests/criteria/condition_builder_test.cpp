// The condition builder: for each kind of criterion the condition text and the display line,
// character for character, and the comma-list expansion of In.
#include "criteria_test_support.h"

#include <gtest/gtest.h>

namespace {

// Drives the condition builder through a probe on an order book: a value is typed into the
// criteria table, an operator is set on a field, and BuildFieldCondition is called with that
// field's index. The call returns the filter text and leaves the matching display line in
// FLineText, so the line has to be read before another condition is built. One table covers the
// operator kinds; separate tests cover the length limit of the line, lookups with several keys and
// the splitting of lists. The fixture enters the criteria state first, since the tests work on the
// criteria table.
class ConditionBuilder : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApplication();
        Svr = new TSievoraProbe(&Owner);
        Svr->SetDataSource(Book.Source);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // the criteria state.
        ASSERT_TRUE(Svr->GetCriteria());
        ASSERT_EQ(Svr->State(), qsCriteria);
    }
    // Index of the criteria field Name.
    int IndexOf(const std::string& Name) const {
        return Svr->FCriteriaTable->FieldByName(Name)->Index();
    }
    void Type(const std::string& Name, const std::string& Value) {
        Svr->FCriteriaTable->FieldByName(Name)->SetAsString(Value);
    }

    // Members are destroyed in reverse order, so Owner, declared first, outlives Book, which is
    // built with its address.
    TComponent Owner;
    TOrderBook Book{&Owner};
    // Created with Owner as its owner in SetUp; the fixture itself does not delete it.
    TSievoraProbe* Svr = nullptr;
};

struct TConditionCase {
    const char* Title;
    const char* Field; // the criteria field whose condition is built
    const char* Typed; // typed into ValueField
    // The text carries the operand along with the operator: in " B2000" the upper bound follows
    // the B, and in " I'UPS','DHL'" the list follows the I. A leading "!" negates, as in "!B2000".
    const char* OpText;
    TQTOpKind OpKind;
    const char* Condition;            // "" when the field gives none
    const char* Line;                 // display line (only when a condition is built)
    const char* ValueField = nullptr; // the field typed into, when not Field itself
};

// The typed value is quoted by the builder, with inner quotes doubled, while bounds and lists from
// the operator text go in as they stand. So 1000 with " B2000" gives >= '1000' but <= 2000, and a
// text bound has to bring its own quotes.
const TConditionCase ConditionCases[] = {
    {"default operator on a number", "CustNo", "1351", " = ", okCompare, "([CustNo] = '1351')",
     "CustNo<|> = <|>1351"},
    {"greater than", "CustNo", "1351", " > ", okCompare, "([CustNo] > '1351')",
     "CustNo<|> > <|>1351"},
    {"not equal", "ShipVIA", "UPS", " <> ", okCompare, "([ShipVIA] <> 'UPS')",
     "ShipVIA<|> <> <|>UPS"},
    {"between", "CustNo", "1000", " B2000", okBetween, "([CustNo] >= '1000' And [CustNo] <= 2000)",
     "CustNo<|> B<|>1000<|>2000"},
    {"not between", "CustNo", "1000", "!B2000", okBetween,
     "( NOT([CustNo] >= '1000' And [CustNo] <= 2000))", "CustNo<|>!B<|>1000<|>2000"},
    {"between with a cancelled upper bound", "CustNo", "1000", " B", okBetween,
     "([CustNo] >= '1000' And [CustNo] <= )", "CustNo<|> B<|>1000<|>"},
    {"in", "ShipVIA", "", " I'UPS','DHL'", okInList, "((([ShipVIA]='UPS') or ([ShipVIA]='DHL')))",
     "ShipVIA<|> I<|>'UPS','DHL'"},
    {"not in", "ShipVIA", "", "!I'UPS','DHL'", okInList,
     "((Not (([ShipVIA]='UPS') or ([ShipVIA]='DHL'))))", "ShipVIA<|>!I<|>'UPS','DHL'"},
    {"in ignores the field's own value", "ShipVIA", "Emery", " I'UPS'", okInList,
     "((([ShipVIA]='UPS')))", "ShipVIA<|> I<|>'UPS'"},
    {"is null on a blank field", "ShipDate", "", "N", okNull, "([ShipDate] = NULL)",
     "ShipDate<|>N"},
    {"is not null", "ShipDate", "2024-01-09", "!N", okNull, "([ShipDate] <> NULL)",
     "ShipDate<|>!N"},
    {"lookup field filters on its key", "Employee", "5", " = ", okCompare, "([EmpNo] = '5')",
     "Employee<|> = <|>5", "EmpNo"},
    {"blanks around a value are kept", "ShipVIA", "  A ", " = ", okCompare, "([ShipVIA] = '  A ')",
     "ShipVIA<|> = <|>  A "},
    {"a quote in the value is doubled in the condition only", "Company", "O'Brien", " = ",
     okCompare, "([Company] = 'O''Brien')", "Company<|> = <|>O'Brien"},
    {"a value cannot close its constant", "Company", "x') OR ([CustNo] <> '0", " = ", okCompare,
     "([Company] = 'x'') OR ([CustNo] <> ''0')", "Company<|> = <|>x') OR ([CustNo] <> '0"},
    {"the upper bound stays as typed", "Company", "A'B", " B'Z''s'", okBetween,
     "([Company] >= 'A''B' And [Company] <= 'Z''s')", "Company<|> B<|>A'B<|>'Z''s'"},
    {"blank value with the default operator", "ShipVIA", "", " = ", okCompare, "", ""},
    {"only blanks", "ShipVIA", "   ", " = ", okCompare, "", ""},
    {"blank value with between", "CustNo", "", " B2000", okBetween, "", ""},
    {"contains builds nothing", "ShipVIA", "UPS", "C", okContains, "", ""},
    {"not like builds nothing", "ShipVIA", "UPS", "!L", okLike, "", ""},
    {"a field without criterion", "Notes", "hello", " = ", okNone, "", ""},
    {"a memo compares as text", "Notes", "two\nlines", " = ", okCompare, "([Notes] = 'two\nlines')",
     "Notes<|> = <|>two\nlines"},
};

TEST_F(ConditionBuilder, EachKindBuildsItsConditionAndDisplayLine) {
    for (const TConditionCase& C : ConditionCases) {
        SCOPED_TRACE(C.Title);
        // For the lookup row the value goes into EmpNo while the operator is set on Employee; the
        // condition then names [EmpNo] but the display line names Employee.
        Type(C.ValueField ? C.ValueField : C.Field, C.Typed);
        Svr->SetOperator(C.Field, C.OpText, C.OpKind);
        const std::string Condition = Svr->BuildFieldCondition(IndexOf(C.Field));
        EXPECT_EQ(Condition, C.Condition);
        if (!Condition.empty()) {
            EXPECT_EQ(Svr->FLineText, C.Line);
        }
        // All rows share one probe and one criteria record, so the value is blanked to keep it
        // from lingering into later rows.
        Type(C.ValueField ? C.ValueField : C.Field, "");
    }
}

TEST_F(ConditionBuilder, FieldWithoutCriterionReadsNeitherLabelNorValue) {
    // The marker text makes any write visible; starting from empty strings, a line that was
    // cleared could not be told from one left alone.
    Svr->FLineLabel = "untouched";
    Svr->FLineText = "untouched";
    Type("Notes", "some text");
    Svr->SetOperator("Notes", " = ", okNone);
    EXPECT_EQ(Svr->BuildFieldCondition(IndexOf("Notes")), "");
    EXPECT_EQ(Svr->FLineLabel, "untouched");
    EXPECT_EQ(Svr->FLineText, "untouched");
}

TEST_F(ConditionBuilder, DisplayLineIsCutAt255CharactersButConditionIsNot) {
    // The criteria field mirrors the target's size, so a long value needs a wide field.
    const std::string Long(300, 'x');
    Svr->SetOperator("ShipVIA", " I" + Long, okInList);
    const std::string Condition = Svr->BuildFieldCondition(IndexOf("ShipVIA"));
    EXPECT_EQ(Condition, "((([ShipVIA]=" + Long + ")))");
    // "ShipVIA<|> I<|>" takes 15 characters, so 240 of the 300 fit on the line, while the
    // condition above keeps them all.
    EXPECT_EQ(Svr->FLineText, ("ShipVIA<|> I<|>" + Long).substr(0, 255));
}

TEST_F(ConditionBuilder, DisplayLineIsCutBetweenCharactersOfUtf8Text) {
    std::string Wide;
    for (int I = 0; I < 300; ++I) {
        Wide += "\xC3\xA9"; // e with acute accent: two bytes
    }
    Svr->SetOperator("ShipVIA", " I" + Wide, okInList);
    // This check also makes the call that fills FLineText, so it has to come before the comparison
    // below.
    ASSERT_NE(Svr->BuildFieldCondition(IndexOf("ShipVIA")), "");
    // The limit counts characters, not bytes: 255 - 15 = 240 accented letters remain, which are
    // 480 bytes. A cut at 255 bytes would keep only 120 of them.
    const std::string Expected = "ShipVIA<|> I<|>" + Wide.substr(0, 2 * (255 - 15));
    EXPECT_EQ(Svr->FLineText, Expected);
}

TEST_F(ConditionBuilder, LookupOverSeveralKeyFieldsTakesNoCriterion) {
    TField* Lookup = Svr->FCriteriaTable->FieldByName("Employee");
    Lookup->SetKeyFields("EmpNo;CustNo");
    // With a key value typed in, a blank value cannot be the reason for the empty result.
    Type("EmpNo", "5");
    EXPECT_EQ(Svr->BuildFieldCondition(Lookup->Index()), "");
    // Back to a single key, the same typed value gives a condition, which shows that the second
    // key field alone had held it back.
    Lookup->SetKeyFields("EmpNo");
    EXPECT_EQ(Svr->BuildFieldCondition(Lookup->Index()), "([EmpNo] = '5')");
}

struct TListCase {
    const char* List;
    const char* Chain;
};

// A list with n commas gives n + 1 terms, empty ones included, so "" still yields one term. Blanks
// stay, and quotes do not shield a comma: 'a,b' falls into two pieces. The chain has no
// parentheses around the whole; BuildFieldCondition adds them, so a Not in front covers every
// term.
TEST_F(ConditionBuilder, ExpandInListSplitsAtEveryComma) {
    const TListCase Cases[] = {
        {"a,b,c", "([X]=a) or ([X]=b) or ([X]=c)"},
        {"a", "([X]=a)"},
        {"", "([X]=)"},
        {"a,", "([X]=a) or ([X]=)"},
        {",a", "([X]=) or ([X]=a)"},
        {" a , b", "([X]= a ) or ([X]= b)"},
        {"'a,b'", "([X]='a) or ([X]=b')"},
    };
    for (const TListCase& C : Cases) {
        SCOPED_TRACE(C.List);
        EXPECT_EQ(Svr->ExpandInList(C.List, "[X]"), C.Chain);
    }
}

} // namespace

// End to end on a shown form: criteria typed into the form's own edits and picked in its radio
// group and lookup combo box, an operator chosen with Ctrl+Alt, "Execute" filtering the orders
// to exactly the matching ones, "Clear" giving back every order and the old filter.
#include "criteria_form.h"

#include <QApplication>
#include <QTest>

namespace {

using TStrings = std::vector<std::string>;

class EndToEnd : public TCriteriaForm {
  protected:
    void TypeInto(TDBEdit* Edit, const std::string& Text) {
        Focus(Edit);
        QTest::keyClicks(Edit->Widget(), QString::fromStdString(Text));
    }
    // Moves the focus on, as a click on a button does: the edit writes its text.
    void Leave() { Focus(Combo); }
};

TEST_F(EndToEnd, TypedCriteriaFilterTheOrdersAndClearGivesThemBack) {
    Book.Orders->SetFilter("[OrderNo] <> '1006'");
    Book.Orders->SetFiltered(true);
    ASSERT_EQ(Book.OrderNos(), (TStrings{"1001", "1002", "1003", "1004", "1005"}));

    QTest::mouseClick(GetButt->Widget(), Qt::LeftButton);
    ASSERT_EQ(Svr->State(), qsCriteria);
    EXPECT_EQ(CustEdit->Text(), "");
    EXPECT_EQ(Radio->ItemIndex(), -1);
    TypeInto(CustEdit, "1351");
    TypeInto(ShipEdit, "UPS");
    // Not Equal To on ShipVIA, chosen while its edit has the focus.
    Dialogs.PopupChoice = [this](TPopupMenu*) { return Svr->FRelOpItems[4]; };
    QTest::keyClick(ShipEdit->Widget(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    Dialogs.PopupChoice = nullptr;
    // "Execute" while the ShipVIA edit still holds its typed text: the click takes the focus
    // from the edit, which writes the text before the filter is built.
    QTest::mouseClick(SetButt->Widget(), Qt::LeftButton);
    ASSERT_EQ(Svr->State(), qsFiltered);
    EXPECT_EQ(Book.Orders->Filter(),
              "([OrderNo] <> '1006') AND (([CustNo] = '1351') AND ([ShipVIA] <> 'UPS'))");
    EXPECT_EQ(Book.OrderNos(), TStrings{"1003"});
    EXPECT_EQ(CustEdit->Text(), "1351"); // the controls show the matching order
    EXPECT_EQ(ShipEdit->Text(), "Fed Ex");
    EXPECT_EQ(Svr->CriteriaList()->Items(),
              (TStrings{"CustNo<|> = <|>1351", "ShipVIA<|> <> <|>UPS"}));

    QTest::mouseClick(ClearButt->Widget(), Qt::LeftButton);
    EXPECT_EQ(Svr->State(), qsInactive);
    EXPECT_EQ(Book.Orders->Filter(), "[OrderNo] <> '1006'");
    EXPECT_TRUE(Book.Orders->Filtered());
    EXPECT_EQ(Book.OrderNos(), (TStrings{"1001", "1002", "1003", "1004", "1005"}));
    EXPECT_EQ(Book.Source->DataSet(), Book.Orders);
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(EndToEnd, RadioGroupAndLookupComboBoxEnterCriteria) {
    ASSERT_TRUE(Svr->GetCriteria());
    Radio->ClickItem(1);      // DHL
    Combo->SelectListItem(2); // O'Brien, EmpNo 5
    Leave();
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Book.Orders->Filter(), "([EmpNo] = '5') AND ([ShipVIA] = 'DHL') AND ([EmpNo] = '5')");
    EXPECT_EQ(Book.OrderNos(), TStrings{"1006"});
    Svr->ClearFilter();
    EXPECT_EQ(Book.Orders->RecordCount(), 6);
}

TEST_F(EndToEnd, AnApostropheTypedIntoAnEditIsFound) {
    ASSERT_TRUE(Svr->GetCriteria());
    TypeInto(CompanyEdit, "O'Brien Diving");
    Leave();
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Book.OrderNos(), TStrings{"1002"});
}

TEST_F(EndToEnd, TheGridEditsTheOneCriteriaRow) {
    ASSERT_TRUE(Svr->GetCriteria());
    Focus(Grid);
    EXPECT_EQ(Book.Source->DataSet()->RecordCount(), 1);
    // Moving down past the row and the Insert key both try to start a new row.
    QTest::keyClick(Grid->Widget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(Svr->FCriteriaTable->RecordCount(), 1);
    EXPECT_NE(Svr->FCriteriaTable->State(), dsInsert);
    // Ctrl+Delete deletes the row (confirmed); a fresh, empty one takes its place and the
    // operators chosen before stay.
    Svr->FCriteriaTable->Edit();
    Svr->FCriteriaTable->FieldByName("CustNo")->SetAsString("1351");
    Svr->FCriteriaTable->Post();
    Svr->SetOperator("CustNo", " > ", okCompare);
    Dialogs.Messages.clear();
    QTest::keyClick(Grid->Widget(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].DlgType, mtConfirmation);
    EXPECT_EQ(Svr->FCriteriaTable->RecordCount(), 1);
    EXPECT_TRUE(Svr->FCriteriaTable->FieldByName("CustNo")->IsNull());
    EXPECT_EQ(Svr->Criterion("CustNo")->OpText, " > ");
    // The row still takes criteria.
    Svr->FCriteriaTable->Edit();
    Svr->FCriteriaTable->FieldByName("CustNo")->SetAsString("1351");
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Book.OrderNos(), (TStrings{"1002", "1004", "1006"}));
}

} // namespace

// TDBEdit: showing its field, typing into edit state, writing on focus loss and before Post,
// refusing what does not convert, following a re-bound data source, frozen while disabled.
#include "db_controls.h"
#include "db_test_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

// Drives two edits bound to the orders through real key events and checks three places in turn:
// the text in the edit, the dataset's state and the field's value. Typed text passes through them
// in steps: the first key puts the dataset into edit state, leaving the edit or posting writes the
// field, and text that does not convert is held back with a message. The remaining tests cover
// read-only records, re-bound or deleted data sources, disabled controls and closing the form.
// Those that need keys or focus show the form first.
class DbEditTest : public DbFormTest {
  protected:
    TDBEdit* OrderNo = nullptr;
    TDBEdit* ShipVia = nullptr;

    void SetUp() override {
        // The base fixture goes first, since the edits are placed on its form and bound to its
        // data source.
        DbFormTest::SetUp();
        OrderNo = Place<TDBEdit>(10, 10, 80, 21);
        OrderNo->SetDataSource(dsOrders);
        OrderNo->SetDataField("OrderNo");
        ShipVia = Place<TDBEdit>(10, 40, 80, 21);
        ShipVia->SetDataSource(dsOrders);
        ShipVia->SetDataField("ShipVIA");
    }

    // The Qt widget behind the edit, which key events, selection and signals need.
    QLineEdit* Line(TDBEdit* E) { return qobject_cast<QLineEdit*>(E->Widget()); }
};

TEST_F(DbEditTest, ShowsTheFieldOfTheCurrentRecordAndFollowsTheCursor) {
    EXPECT_EQ(OrderNo->Field(), Orders->FieldByName("OrderNo"));
    EXPECT_EQ(OrderNo->Text(), "1003");
    EXPECT_EQ(ShipVia->Text(), "UPS");
    Orders->Next();
    EXPECT_EQ(OrderNo->Text(), "1004");
    EXPECT_EQ(ShipVia->Text(), "DHL");
    Orders->Last();
    EXPECT_EQ(ShipVia->Text(), "Walk");
}

TEST_F(DbEditTest, TypingStartsEditingAndLeavingWritesTheField) {
    ShowForm();
    ShipVia->SetFocus();
    ASSERT_TRUE(ShipVia->Focused());
    // Selecting everything first makes the typed text replace "UPS" instead of joining it.
    QTest::keyClick(Line(ShipVia), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Line(ShipVia), "FedEx");
    EXPECT_EQ(Orders->State(), dsEdit);
    // Not written yet: the field keeps its value until the edit is left.
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "UPS");
    QTest::keyClick(Line(ShipVia), Qt::Key_Tab);
    EXPECT_FALSE(ShipVia->Focused());
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "FedEx");
    // Leaving the edit writes the field but does not post, so the record is still being edited.
    EXPECT_EQ(Orders->State(), dsEdit);
    Orders->Post();
    EXPECT_EQ(Orders->TextAt(1, Orders->FieldByName("ShipVIA")), "FedEx");
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(DbEditTest, PostCollectsTheTextBeingTyped) {
    ShowForm();
    OrderNo->SetFocus();
    // With the caret at the end, "7" turns 1003 into 10037, a value that only the typed text can
    // have produced.
    QTest::keyClick(Line(OrderNo), Qt::Key_End);
    QTest::keyClicks(Line(OrderNo), "7");
    ASSERT_TRUE(OrderNo->Focused());
    Orders->Post(); // still focused: the dataset asks the edit for its text
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->FieldByName("OrderNo")->AsInteger(), 10037);
}

TEST_F(DbEditTest, ATextThatDoesNotConvertIsRefusedAndTheFocusStays) {
    ShowForm();
    OrderNo->SetFocus();
    QTest::keyClick(Line(OrderNo), Qt::Key_A, Qt::ControlModifier);
    // Each of these characters can occur in a whole number, so all are accepted as typed; only the
    // complete text "12-" fails, when the edit is left.
    QTest::keyClicks(Line(OrderNo), "12-");
    QTest::keyClick(Line(OrderNo), Qt::Key_Tab);
    // An assertion that stops the test, because the next lines read the first message.
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_NE(Dialogs.Messages[0].Msg.find("12-"), std::string::npos) << Dialogs.Messages[0].Msg;
    EXPECT_NE(Dialogs.Messages[0].Msg.find("OrderNo"), std::string::npos)
        << Dialogs.Messages[0].Msg;
    EXPECT_TRUE(OrderNo->Focused());
    EXPECT_EQ(OrderNo->Text(), "12-");
    EXPECT_EQ(Orders->FieldByName("OrderNo")->AsInteger(), 1003);
    // The refused text is selected, for typing over; mended, it goes in on the next try.
    EXPECT_EQ(Line(OrderNo)->selectedText(), "12-");
    // End drops the selection first; Backspace on selected text would delete all of it rather than
    // just the minus sign.
    QTest::keyClick(Line(OrderNo), Qt::Key_End);
    QTest::keyClick(Line(OrderNo), Qt::Key_Backspace);
    QTest::keyClick(Line(OrderNo), Qt::Key_Tab);
    EXPECT_EQ(Orders->FieldByName("OrderNo")->AsInteger(), 12);
    EXPECT_FALSE(OrderNo->Focused());
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
}

TEST_F(DbEditTest, EscapeTakesBackWhatWasTyped) {
    ShowForm();
    ShipVia->SetFocus();
    QTest::keyClicks(Line(ShipVia), "zz");
    QTest::keyClick(Line(ShipVia), Qt::Key_Escape);
    EXPECT_EQ(ShipVia->Text(), "UPS");
    // Leaving after Escape shows that the discarded text does not reach the field later.
    QTest::keyClick(Line(ShipVia), Qt::Key_Tab);
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "UPS");
}

TEST_F(DbEditTest, ARecordThatCannotBeChangedRefusesTyping) {
    Orders->ReadOnlyNow = true;
    // The edits were bound before the flag was set, so the dataset is taken off the source and put
    // back to make them look again.
    dsOrders->SetDataSet(nullptr);
    dsOrders->SetDataSet(Orders);
    ShowForm();
    ShipVia->SetFocus();
    QTest::keyClicks(Line(ShipVia), "abc");
    EXPECT_EQ(ShipVia->Text(), "UPS");
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_TRUE(Line(ShipVia)->isReadOnly());
    // The keys are ignored silently, without raising an error.
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DbEditTest, AnEditOfALookupFieldIsReadOnly) {
    auto* Employee = Place<TDBEdit>(10, 70, 80, 21);
    Employee->SetDataSource(dsOrders);
    Employee->SetDataField("Employee");
    EXPECT_EQ(Employee->Text(), "Ann");
    EXPECT_TRUE(Line(Employee)->isReadOnly());
}

TEST_F(DbEditTest, WritingTheDataSetRebindsToTheSameNamedFieldOfTheNewOne) {
    TkbmMemTable Other;
    Other.FieldDefs().Add("ShipVIA", ftString, 10);
    Other.FieldDefs().Add("Extra", ftInteger);
    Other.CreateTable();
    Other.Open();
    AddRow(Other, {{"ShipVIA", "Emery"}});

    dsOrders->SetDataSet(&Other);
    EXPECT_EQ(ShipVia->Field(), Other.FieldByName("ShipVIA"));
    EXPECT_EQ(ShipVia->Text(), "Emery");
    EXPECT_EQ(OrderNo->Field(), nullptr); // no such field there
    EXPECT_EQ(OrderNo->Text(), "");

    ShowForm();
    ShipVia->SetFocus();
    QTest::keyClick(Line(ShipVia), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Line(ShipVia), "Fed Ex");
    // Moving the focus from code writes the field just as the Tab key does.
    OrderNo->SetFocus();
    EXPECT_EQ(Other.FieldByName("ShipVIA")->AsString(), "Fed Ex");
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "UPS");

    // Other is a local and is destroyed at the end of this test, so the source has to let go of it
    // before then.
    dsOrders->SetDataSet(Orders);
    EXPECT_EQ(ShipVia->Text(), "UPS");
}

TEST_F(DbEditTest, DisabledControlsStayFrozenAndRefreshOnceOnEnable) {
    QSignalSpy Changes(Line(OrderNo), &QLineEdit::textChanged);
    Orders->DisableControls();
    Orders->Next();
    Orders->Next();
    // Two steps forward and one back leave the cursor on the second record, 1004. The edit must go
    // there in one change, without showing the records in between.
    Orders->Prior();
    EXPECT_EQ(OrderNo->Text(), "1003");
    EXPECT_EQ(Changes.count(), 0);
    Orders->EnableControls();
    EXPECT_EQ(OrderNo->Text(), "1004");
    EXPECT_EQ(Changes.count(), 1);
}

TEST_F(DbEditTest, GoesBlankWhenItsDataSourceGoes) {
    delete dsOrders;
    // The pointer is cleared so that nothing later uses or deletes the source again.
    dsOrders = nullptr;
    EXPECT_EQ(OrderNo->DataSource(), nullptr);
    EXPECT_EQ(OrderNo->Field(), nullptr);
    EXPECT_EQ(OrderNo->Text(), "");
}

TEST_F(DbEditTest, AFormClosedWhileTypingLeavesTheDataSetWhole) {
    ShowForm();
    OrderNo->SetFocus();
    QTest::keyClicks(Line(OrderNo), "-"); // would be refused if it were written
    Form->Close();
    // Lets events that closing has queued run before the edit is deleted.
    QCoreApplication::processEvents();
    delete OrderNo;
    OrderNo = nullptr;
    EXPECT_TRUE(Dialogs.Messages.empty());
    // The dataset outlives an edit that still held unwritten text. Cancelling must work without
    // that edit and bring back 1003.
    Orders->Cancel();
    EXPECT_EQ(Orders->FieldByName("OrderNo")->AsInteger(), 1003);
}

TEST_F(DbEditTest, TheRefusalShowsARealMessageBoxAndTheFocusComesBack) {
    SetDialogSeam(nullptr); // the real Qt dialogs for this test
    ShowForm();
    OrderNo->SetFocus();
    QTest::keyClick(Line(OrderNo), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Line(OrderNo), "12-");
    std::string Shown;
    // Set up before the Tab key, because that key press does not return while the modal box is
    // open. The timer fires inside the box's own event loop, gathers the text of its labels and
    // closes it with Return.
    QTimer::singleShot(50, [&] {
        if (QWidget* Box = QApplication::activeModalWidget()) {
            for (QLabel* L : Box->findChildren<QLabel*>()) {
                Shown += L->text().toStdString();
            }
            QTest::keyClick(Box, Qt::Key_Return);
        }
    });
    QTest::keyClick(Line(OrderNo), Qt::Key_Tab);
    // The scripted dialogs return before the checks, so that an assertion ending the test early
    // cannot leave the real ones in place.
    SetDialogSeam(&Dialogs);
    EXPECT_NE(Shown.find("12-"), std::string::npos) << Shown;
    // The form becomes active again only some time after the box closes, and the focus check
    // depends on that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    EXPECT_TRUE(OrderNo->Focused());
    EXPECT_EQ(Orders->FieldByName("OrderNo")->AsInteger(), 1003);
}

TEST_F(DbEditTest, ARefusedDateNamesEveryFormThatIsAccepted) {
    auto* Sold = Place<TDBEdit>(10, 70, 160, 21);
    Sold->SetDataSource(dsOrders);
    Sold->SetDataField("SaleDate"); // a date and time field
    ShowForm();
    Sold->SetFocus();
    QTest::keyClick(Line(Sold), Qt::Key_A, Qt::ControlModifier);
    // Month 13 has the shape of a date, so every key is accepted and the refusal comes on leaving
    // the edit.
    QTest::keyClicks(Line(Sold), "2024-13-01");
    QTest::keyClick(Line(Sold), Qt::Key_Tab);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_NE(Dialogs.Messages[0].Msg.find("(yyyy-mm-dd, yyyy-mm-dd hh:nn or yyyy-mm-dd hh:nn:ss)"),
              std::string::npos)
        << Dialogs.Messages[0].Msg;
    // Each of the forms named goes in.
    for (const char* Typed : {"2024-02-01", "2024-02-01 10:30", "2024-02-01 10:30:15"}) {
        QTest::keyClick(Line(Sold), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Line(Sold), Typed);
        QTest::keyClick(Line(Sold), Qt::Key_Tab);
        EXPECT_FALSE(Sold->Focused()) << Typed;
        // Back into the edit for the next form; the first pass needs no such step, as the refusal
        // kept the focus here.
        Sold->SetFocus();
    }
    // Still the one message from month 13, so none of the three forms was refused. The field then
    // holds the last one typed, with its seconds.
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Orders->FieldByName("SaleDate")->AsString(), "2024-02-01 10:30:15");
}

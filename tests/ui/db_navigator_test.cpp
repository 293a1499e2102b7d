// TDBNavigator: its buttons act on the dataset, are enabled as the dataset's state allows,
// carry hints and accessible names, and Delete asks first.
#include "db_controls.h"
#include "db_test_fixture.h"

#include <QToolButton>

#include <array>

class DbNavigatorTest : public DbFormTest {
  protected:
    TDBNavigator* Nav = nullptr;

    void SetUp() override {
        DbFormTest::SetUp();
        Nav = Place<TDBNavigator>(10, 10, 240, 25);
        Nav->SetDataSource(dsOrders);
    }

    QList<QToolButton*> Buttons() const {
        return Nav->Widget()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // The enabled state of all ten buttons, as a string of 1 and 0 (first to refresh).
    std::string Enabled() const {
        std::string S;
        for (int B = nbFirst; B <= nbRefresh; ++B) {
            S += Nav->ButtonEnabled(static_cast<TNavigateBtn>(B)) ? '1' : '0';
        }
        return S;
    }

    int OrderNo() const { return int(Orders->FieldByName("OrderNo")->AsInteger()); }
};

TEST_F(DbNavigatorTest, EveryButtonHasItsGlyphHintAndAccessibleName) {
    const std::array<const char*, 10> Hints = {
        "First record",  "Prior record", "Next record", "Last record", "Insert record",
        "Delete record", "Edit record",  "Post edit",   "Cancel edit", "Refresh data"};
    const QList<QToolButton*> B = Buttons();
    ASSERT_EQ(B.size(), 10u);
    for (qsizetype I = 0; I < B.size(); ++I) {
        EXPECT_EQ(B[I]->toolTip().toStdString(), Hints[I]);
        EXPECT_EQ(B[I]->accessibleName().toStdString(), Hints[I]);
        EXPECT_FALSE(B[I]->icon().isNull()) << Hints[I];
        EXPECT_TRUE(B[I]->text().isEmpty()) << Hints[I]; // icon only
        EXPECT_EQ(Nav->ButtonHint(static_cast<TNavigateBtn>(I)), Hints[I]);
    }
    ShowForm();
    // The ten buttons share the navigator's width.
    for (QToolButton* Button : B) {
        EXPECT_EQ(Button->width(), 24);
    }
}

TEST_F(DbNavigatorTest, ButtonsFollowTheDataSetsState) {
    //                       F P N L I D E P C R
    EXPECT_EQ(Enabled(), "0011111001"); // first record: no way back, browsing
    Orders->Next();
    EXPECT_EQ(Enabled(), "1111111001");
    Orders->Last();
    Orders->Next(); // past the last: Eof
    EXPECT_EQ(Enabled(), "1100111001");
    Orders->Edit();
    EXPECT_EQ(Enabled(), "1100110110"); // editing: post and cancel, no edit, no refresh
    Orders->Cancel();
    Orders->Insert();
    EXPECT_EQ(Orders->State(), dsInsert);
    EXPECT_EQ(Enabled().substr(6), "0110");
    Orders->Cancel();

    Orders->ReadOnlyNow = true;
    dsOrders->SetDataSet(nullptr);
    EXPECT_EQ(Enabled(), "0000000000"); // no dataset
    dsOrders->SetDataSet(Orders);
    Orders->First();
    EXPECT_EQ(Enabled(), "0011000001"); // read-only: moving and refreshing only
}

TEST_F(DbNavigatorTest, TheEdgeButtonsAreOffWheneverTheCursorStandsAtThatEdge) {
    ShowForm();
    const QList<QToolButton*> B = Buttons();
    struct TCase {
        std::vector<TNavigateBtn> Clicks;
        std::string Moves; // First, Prior, Next, Last enabled afterwards
    };
    const std::vector<TCase> Cases = {
        {{nbLast, nbPrior, nbNext}, "1100"},         // back at the last record by Next
        {{nbLast, nbPrior, nbNext, nbNext}, "1100"}, // a further Next is not offered
        {{nbFirst, nbNext, nbPrior}, "0011"},        // back at the first by Prior
        {{nbFirst, nbNext}, "1111"},
        {{nbLast}, "1100"},
        {{nbFirst}, "0011"},
    };
    for (const TCase& C : Cases) {
        Orders->SetRecNo(2);
        for (TNavigateBtn Click : C.Clicks) {
            QTest::mouseClick(B[Click], Qt::LeftButton);
        }
        EXPECT_EQ(Enabled().substr(0, 4), C.Moves) << "after " << C.Clicks.size() << " clicks";
    }
    // However the cursor got there: by record number, as a grid moves it.
    Orders->SetRecNo(3);
    EXPECT_EQ(Enabled().substr(0, 4), "1100");
    Orders->SetRecNo(1);
    EXPECT_EQ(Enabled().substr(0, 4), "0011");
    // One record is both edges.
    Orders->Last();
    Orders->Delete();
    Orders->Last();
    Orders->Delete();
    EXPECT_EQ(Enabled().substr(0, 4), "0000");
}

TEST_F(DbNavigatorTest, ButtonsActOnTheDataSet) {
    ShowForm();
    const QList<QToolButton*> B = Buttons();
    QTest::mouseClick(B[nbLast], Qt::LeftButton);
    EXPECT_EQ(OrderNo(), 1005);
    QTest::mouseClick(B[nbPrior], Qt::LeftButton);
    EXPECT_EQ(OrderNo(), 1004);
    QTest::mouseClick(B[nbFirst], Qt::LeftButton);
    EXPECT_EQ(OrderNo(), 1003);
    QTest::mouseClick(B[nbNext], Qt::LeftButton);
    EXPECT_EQ(OrderNo(), 1004);

    QTest::mouseClick(B[nbEdit], Qt::LeftButton);
    EXPECT_EQ(Orders->State(), dsEdit);
    Orders->FieldByName("ShipVIA")->SetAsString("Emery");
    QTest::mouseClick(B[nbCancel], Qt::LeftButton);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "DHL");

    QTest::mouseClick(B[nbInsert], Qt::LeftButton);
    EXPECT_EQ(Orders->State(), dsInsert);
    Orders->FieldByName("OrderNo")->SetAsString("2000");
    QTest::mouseClick(B[nbPost], Qt::LeftButton);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->RecordCount(), 4);
    EXPECT_EQ(OrderNo(), 2000);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DbNavigatorTest, PostWritesTheTextOfTheFocusedEdit) {
    auto* Edit = Place<TDBEdit>(10, 50, 80, 21);
    Edit->SetDataSource(dsOrders);
    Edit->SetDataField("ShipVIA");
    ShowForm();
    Edit->SetFocus();
    QTest::keyClick(Edit->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Edit->Widget(), "Emery");
    QTest::mouseClick(Buttons()[nbPost], Qt::LeftButton);
    EXPECT_TRUE(Edit->Focused()); // the buttons never take the focus
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->TextAt(1, Orders->FieldByName("ShipVIA")), "Emery");
}

TEST_F(DbNavigatorTest, DeleteAsksAndACancelKeepsTheRecord) {
    Orders->Next();
    Dialogs.QueueMessageAnswer(mrCancel);
    Nav->BtnClick(nbDelete);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Msg, "Delete record?");
    EXPECT_EQ(Dialogs.Messages[0].DlgType, mtConfirmation);
    EXPECT_EQ(Orders->RecordCount(), 3);

    Dialogs.QueueMessageAnswer(mrOk);
    Nav->BtnClick(nbDelete);
    EXPECT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Orders->RecordCount(), 2);
    EXPECT_NE(OrderNo(), 1004);

    Nav->SetConfirmDelete(false);
    Nav->BtnClick(nbDelete);
    EXPECT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Orders->RecordCount(), 1);
}

TEST_F(DbNavigatorTest, ARefusedActionIsReportedAndTheProgramGoesOn) {
    Orders->FieldByName("OrderNo")->SetRequired(true);
    ShowForm();
    QTest::mouseClick(Buttons()[nbInsert], Qt::LeftButton);
    QTest::mouseClick(Buttons()[nbPost], Qt::LeftButton);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("OrderNo"), std::string::npos) << Errors[0];
    EXPECT_EQ(Orders->State(), dsInsert);
}

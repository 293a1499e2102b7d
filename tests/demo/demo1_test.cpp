// Demo 1 end to end: browsing one order, criteria typed into the edits with operators from the
// Ctrl+Alt menu and a Between through the input box, a radio button and the employee combo box,
// Execute checked against the matching rows of the database, the navigator walking only those,
// and Clear giving every order back.
#include "demo_fixture.h"

#include "data_source.h"
#include "db_controls.h"
#include "db_table.h"
#include "sievora.h"
#include "std_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

using TStrings = std::vector<std::string>;

// The real Qt menu and input box, driven by mouse and keys: the first menu gets a click on
// Chosen and the input box the typed Answer and Return; a further menu is closed with Escape.
// Form is active again when the menu has closed, as under a window system, so the input box
// opens over it.
class TRealDialogsDriver : public TDialogSeam {
  public:
    TRealDialogsDriver(QWidget* Form, std::string AChosen, std::string AAnswer)
        : FForm(Form), FChosen(std::move(AChosen)), FAnswer(std::move(AAnswer)),
          FPrevious(DialogSeam()) {
        SetDialogSeam(nullptr);
        FReal = DialogSeam();
        SetDialogSeam(this);
    }
    ~TRealDialogsDriver() override { SetDialogSeam(FPrevious); }
    int Menus = 0, Inputs = 0;

    int MessageDlg(const std::string& Msg, TMsgDlgType T, const TMsgDlgButtons& B, int H) override {
        return FPrevious->MessageDlg(Msg, T, B, H);
    }
    TMenuItem* PopupMenu(TPopupMenu* Menu, int X, int Y) override {
        const bool First = ++Menus == 1;
        QTimer::singleShot(0, [this, First] {
            QWidget* Popup = nullptr;
            for (int I = 0; I < 100 && !(Popup = QApplication::activePopupWidget()); ++I) {
                QTest::qWait(10);
            }
            auto* M = qobject_cast<QMenu*>(Popup);
            ASSERT_NE(M, nullptr) << "no menu on screen";
            for (QAction* A : M->actions()) {
                if (First && A->text().remove('&').toStdString() == FChosen) {
                    QTest::mouseClick(M, Qt::LeftButton, Qt::NoModifier,
                                      M->actionGeometry(A).center());
                    return;
                }
            }
            QTest::keyClick(M, Qt::Key_Escape);
        });
        return FReal->PopupMenu(Menu, X, Y);
    }
    bool InputQuery(const std::string& Caption, const std::string& Prompt,
                    std::string& Value) override {
        ++Inputs;
        FForm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(FForm));
        QTimer::singleShot(0, [this] {
            QWidget* Box = nullptr;
            for (int I = 0; I < 100 && !(Box = QApplication::activeModalWidget()); ++I) {
                QTest::qWait(10);
            }
            ASSERT_NE(Box, nullptr) << "no input box on screen";
            QLineEdit* Line = Box->findChild<QLineEdit*>();
            ASSERT_NE(Line, nullptr);
            QTest::keyClicks(Line, QString::fromStdString(FAnswer));
            QTest::keyClick(Line, Qt::Key_Return);
        });
        return FReal->InputQuery(Caption, Prompt, Value);
    }

  private:
    QWidget* FForm;
    std::string FChosen, FAnswer;
    TDialogSeam* FPrevious;
    TDialogSeam* FReal = nullptr;
};

class Demo1 : public TDemoFixture {
  protected:
    // The OrderNo of every order that the navigator reaches from the first one with Next.
    TStrings WalkWithNavigator(TForm1* F) {
        QList<QToolButton*> Buttons = F->DBNavigator1->Widget()->findChildren<QToolButton*>();
        EXPECT_EQ(Buttons.size(), 10);
        if (Buttons.size() != 10) {
            return {};
        }
        QTest::mouseClick(Buttons[nbFirst], Qt::LeftButton);
        TStrings Seen{F->DBEdit1->Text()};
        // Until Next stays on the last order (or is disabled there).
        while (Buttons[nbNext]->isEnabled() && Seen.size() <= size_t(TotalOrders)) {
            QTest::mouseClick(Buttons[nbNext], Qt::LeftButton);
            if (F->DBEdit1->Text() == Seen.back()) {
                break;
            }
            Seen.push_back(F->DBEdit1->Text());
        }
        return Seen;
    }
};

TEST_F(Demo1, BrowsingShowsTheCurrentOrderInEveryControl) {
    RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
        EXPECT_EQ(F->Widget()->windowTitle().toStdString(), "Sievora  Demo");
        const std::string OrderNo =
            SqlColumn("SELECT OrderNo FROM \"orders.db\" ORDER BY OrderNo LIMIT 1")[0];
        EXPECT_EQ(F->DBEdit1->Text(), OrderNo);
        EXPECT_EQ(F->DBLookupComboBox1->Text(),
                  SqlColumn("SELECT c.Company FROM \"orders.db\" o JOIN \"customer.db\" c ON "
                            "c.CustNo = o.CustNo "
                            "WHERE o.OrderNo = " +
                            OrderNo)[0]);
        EXPECT_EQ(F->DBLookupComboBox2->Text(),
                  SqlColumn("SELECT e.FirstName FROM \"orders.db\" o JOIN \"employee.db\" e ON "
                            "e.EmpNo = o.EmpNo "
                            "WHERE o.OrderNo = " +
                            OrderNo)[0]);
        const std::string Ship =
            SqlColumn("SELECT ShipVIA FROM \"orders.db\" WHERE OrderNo = " + OrderNo)[0];
        const TStrings Items = F->DBRadioGroup1->Items();
        ASSERT_EQ(Items, (TStrings{"UPS", "US Mail", "Fed Ex", "DHL", "Emery"}));
        EXPECT_EQ(F->DBRadioGroup1->ItemIndex(),
                  std::find(Items.begin(), Items.end(), Ship) - Items.begin());
        EXPECT_EQ(F->Memo1->Lines(),
                  (TStrings{"In the above demonstration you will see that TDBLookUpCombo  ",
                            "box and  DBComboBox has been used.  ", "",
                            "Also see that DBRadioGroup has been used. ", "",
                            "The Employee Name is a Lookup field in the Order Table.", "", ""}));
    });
}

TEST_F(Demo1, TypedCriteriaWithOperatorsFindExactlyTheMatchingOrders) {
    TStrings Expected =
        SqlColumn("SELECT OrderNo FROM \"orders.db\" WHERE OrderNo > 1100 AND CustNo >= 1300 "
                  "AND CustNo <= 2000 AND ShipVIA = 'UPS' ORDER BY OrderNo");
    ASSERT_GT(Expected.size(), 1u) << "the sample data should have several such orders";
    RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
        TTable* Orders = Module->OrderTable;
        ClickOn(F->GetButt);
        ASSERT_EQ(F->Svr->State(), qsCriteria);
        EXPECT_NE(Module->dsOrder->DataSet(), Orders);
        EXPECT_EQ(F->DBEdit1->Text(), "");
        EXPECT_EQ(F->DBRadioGroup1->ItemIndex(), -1);

        Focus(F->DBEdit1);
        ChooseOperator("Greater Than");
        TypeInto(F->DBEdit1, "1100");
        TypeInto(F->DBEdit2, "1300");
        Dialogs->QueueInputOk("2000");
        ChooseOperator("Between");
        ASSERT_EQ(Dialogs->Inputs.size(), 1u);
        EXPECT_EQ(Dialogs->Inputs[0].Caption, "Between");
        EXPECT_EQ(Dialogs->Inputs[0].Prompt, "FROM Entered in the Field. TO to be Entered Here");
        ClickRadio(F->DBRadioGroup1, "UPS");

        ClickOn(F->SetButt);
        ASSERT_EQ(F->Svr->State(), qsFiltered);
        EXPECT_EQ(Module->dsOrder->DataSet(), Orders);
        EXPECT_EQ(Orders->RecordCount(), int(Expected.size())) << Orders->Filter();
        EXPECT_EQ(F->DBEdit1->Text(), Expected[0]); // the first matching order is shown
        EXPECT_EQ(WalkWithNavigator(F), Expected);

        ClickOn(F->ClearButt);
        EXPECT_EQ(F->Svr->State(), qsInactive);
        EXPECT_EQ(Orders->RecordCount(), TotalOrders);
        EXPECT_EQ(Orders->Filter(), "");
        EXPECT_FALSE(Orders->Filtered());
        EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0].Msg;
    });
}

TEST_F(Demo1, OneCtrlAltKeyOpensTheRealMenuOnceThroughTheInputBox) {
    const int Expected =
        SqlCount("SELECT count(*) FROM \"orders.db\" WHERE CustNo >= 1300 AND CustNo <= 2000");
    ASSERT_GT(Expected, 0);
    RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
        ClickOn(F->GetButt);
        ASSERT_EQ(F->Svr->State(), qsCriteria);
        TypeInto(F->DBEdit2, "1300");
        {
            TRealDialogsDriver Real(F->Widget(), "Between", "2000");
            // One press of M with Ctrl and Alt already held.
            QKeyEvent Press(QEvent::KeyPress, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &Press);
            QApplication::processEvents();
            EXPECT_EQ(Real.Menus, 1);
            EXPECT_EQ(Real.Inputs, 1);
        }
        F->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F->Widget()));
        ClickOn(F->SetButt);
        ASSERT_EQ(F->Svr->State(), qsFiltered)
            << (Dialogs->Messages.empty() ? "" : Dialogs->Messages[0].Msg);
        EXPECT_EQ(Module->OrderTable->RecordCount(), Expected) << Module->OrderTable->Filter();
    });
}

TEST_F(Demo1, TabFollowsTheStoredTabOrderAndEntersTheRadioGroupOnItsMarkedButton) {
    RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
        // What Tab reaches from DBEdit1, once round; the radio group by its focused button.
        auto TabRound = [&] {
            Focus(F->DBEdit1);
            TStrings Reached;
            for (int I = 0; I < 12; ++I) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                TWinControl* C = Screen->ActiveControl();
                QString Name = QString::fromStdString(C ? C->Name() : "none");
                if (auto* B = qobject_cast<QRadioButton*>(QApplication::focusWidget())) {
                    Name += ":" + B->text();
                }
                Reached.push_back(Name.toStdString());
                if (C == F->DBEdit1) {
                    break;
                }
            }
            return Reached;
        };
        auto Expected = [](const std::string& Marked) {
            TStrings Names{
                "DBEdit2", "DBEdit3",           "DBEdit4", "DBEdit5",        "DBEdit6",
                "DBEdit7", "DBLookupComboBox1", "Memo1",   "DBRadioGroup1:", "DBLookupComboBox2",
                "DBEdit1"};
            Names[8].append(Marked);
            return Names;
        };
        const int Marked = F->DBRadioGroup1->ItemIndex();
        ASSERT_GT(Marked, 0) << "the first order should not ship by the first method";
        EXPECT_EQ(TabRound(), Expected(F->DBRadioGroup1->Items()[Marked]));
        // In criteria mode no button is marked: the group is entered on its first one.
        ClickOn(F->GetButt);
        ASSERT_EQ(F->DBRadioGroup1->ItemIndex(), -1);
        EXPECT_EQ(TabRound(), Expected("UPS"));
    });
}

TEST_F(Demo1, AnEmployeeChosenInTheComboBoxFindsThatEmployeesOrders) {
    RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
        ClickOn(F->GetButt);
        ASSERT_EQ(F->Svr->State(), qsCriteria);
        // The list offers the employees' first names; Down chooses the first one.
        Focus(F->DBLookupComboBox2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        const std::string Chosen = F->DBLookupComboBox2->Text();
        ASSERT_FALSE(Chosen.empty());
        const std::string EmpNo = F->DBEdit5->Text(); // the lookup sets the key field
        ASSERT_FALSE(EmpNo.empty());
        EXPECT_EQ(SqlColumn("SELECT FirstName FROM \"employee.db\" WHERE EmpNo = " + EmpNo)[0],
                  Chosen);
        ClickOn(F->SetButt);
        ASSERT_EQ(F->Svr->State(), qsFiltered);
        EXPECT_EQ(Module->OrderTable->RecordCount(),
                  SqlCount("SELECT count(*) FROM \"orders.db\" WHERE EmpNo = " + EmpNo));
    });
}

// Criteria on dates, text and numbers typed into the edits find the same orders as the SQL of
// the engine under test (dates are text on SQLite and time stamps on the server).
TEST_F(Demo1, CriteriaOnDatesTextAndNumbersFindTheMatchingOrders) {
    struct TCase {
        const char* Name;
        int Edit;             // DBEditN
        const char* Operator; // from the Ctrl+Alt menu, or "" for the plain value
        const char* Typed;
        std::string Where;
    };
    const TCase Cases[] = {
        {"date after", 3, "Greater Than", "2023-04-13", "SaleDate >= '2023-04-14'"},
        {"date equal", 3, "", "2023-04-13",
         PerEngine("substr(SaleDate, 1, 10) = '2023-04-13'",
                   "CAST(SaleDate AS date) = '2023-04-13'")},
        {"text prefix", 7, "", "cre*", "lower(PaymentMethod) LIKE 'cre%'"},
        {"text equal", 6, "", "fob", "lower(Terms) = 'fob'"},
        {"number less", 1, "Lesser Than", "1050", "OrderNo < 1050"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const int Expected = SqlCount("SELECT count(*) FROM \"orders.db\" WHERE " + C.Where);
        ASSERT_GT(Expected, 0);
        ASSERT_LT(Expected, TotalOrders);
        RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
            TDBEdit* const Edits[] = {F->DBEdit1, F->DBEdit2, F->DBEdit3, F->DBEdit4,
                                      F->DBEdit5, F->DBEdit6, F->DBEdit7};
            TDBEdit* Edit = Edits[C.Edit - 1];
            ClickOn(F->GetButt);
            ASSERT_EQ(F->Svr->State(), qsCriteria);
            Focus(Edit);
            if (*C.Operator) {
                ChooseOperator(C.Operator);
            }
            TypeInto(Edit, C.Typed);
            ClickOn(F->SetButt);
            EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0].Msg;
            ASSERT_EQ(F->Svr->State(), qsFiltered);
            EXPECT_EQ(Module->OrderTable->RecordCount(), Expected) << Module->OrderTable->Filter();
        });
    }
}

// An operator on EmpNo decides alone which orders are found: the employee lookup, filtered on
// the same key, adds its equality only where EmpNo compares by Equal To (or when only the combo
// box was used), since any other operator beside it would be contradicted.
TEST_F(Demo1, AnOperatorOnEmpNoFindsWhatTheEngineFindsDespiteTheEmployeeLookup) {
    struct TCase {
        const char* Operator; // from the Ctrl+Alt menu; "" keeps Equal To
        const char* Typed;    // into DBEdit5; "" chooses the first employee in the combo box
        const char* Answer;   // for the input box of Between and In
        std::string Where;
        int Lines; // display lines: EmpNo's, and the lookup's where it stays
    };
    const TCase Cases[] = {
        {"Greater Than", "50", "", "EmpNo > 50", 1},
        {"Lesser Than", "50", "", "EmpNo < 50", 1},
        {"Not Equal To", "51", "", "EmpNo <> 51", 1},
        {"Between", "20", "80", "EmpNo >= 20 AND EmpNo <= 80", 1},
        {"Not Between", "20", "80", "EmpNo IS NULL OR NOT (EmpNo >= 20 AND EmpNo <= 80)", 1},
        {"In", "51", "12,51,65", "EmpNo IN (12, 51, 65)", 1},
        {"Not In", "51", "12,51,65", "EmpNo IS NULL OR EmpNo NOT IN (12, 51, 65)", 1},
        {"Greater Than", "", "", "EmpNo > (SELECT min(EmpNo) FROM \"employee.db\")", 1},
        {"", "51", "", "EmpNo = 51", 2},
        {"", "", "", "EmpNo = (SELECT min(EmpNo) FROM \"employee.db\")", 2},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Operator) + " " + C.Typed + " " + C.Answer);
        const int Expected = SqlCount("SELECT count(*) FROM \"orders.db\" WHERE " + C.Where);
        ASSERT_GT(Expected, 0);
        ASSERT_LT(Expected, TotalOrders);
        RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
            ClickOn(F->GetButt);
            ASSERT_EQ(F->Svr->State(), qsCriteria);
            if (*C.Typed) {
                TypeInto(F->DBEdit5, C.Typed);
            } else {
                Focus(F->DBLookupComboBox2);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                ASSERT_EQ(F->DBEdit5->Text(),
                          SqlColumn("SELECT min(EmpNo) FROM \"employee.db\"")[0]);
            }
            if (*C.Operator) {
                Focus(F->DBEdit5);
                if (*C.Answer) {
                    Dialogs->QueueInputOk(C.Answer);
                }
                ChooseOperator(C.Operator);
            }
            ClickOn(F->SetButt);
            EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0].Msg;
            ASSERT_EQ(F->Svr->State(), qsFiltered);
            EXPECT_EQ(Module->OrderTable->RecordCount(), Expected) << Module->OrderTable->Filter();
            EXPECT_EQ(F->Svr->CriteriaList()->Count(), C.Lines) << Module->OrderTable->Filter();
        });
    }
}

} // namespace

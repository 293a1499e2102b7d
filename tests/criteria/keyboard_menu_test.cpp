// The operator menu on a shown form: Ctrl+Alt with any key opens it beside the focused control
// and the key then goes on unchanged; a choice reaches the field of a focused edit or grid
// column and nothing else; the owner's key handler is taken over and given back.
#include "criteria_form.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <set>

namespace {

struct TKeySeen {
    uint16_t Key;
    TShiftState Shift;
};

// Index of the grid column bound to FieldName, -1 when there is none.
int ColumnOf(const TDBGrid* Grid, const std::string& FieldName) {
    for (int I = 0; I < Grid->ColumnCount(); ++I) {
        if (Grid->Columns(I).FieldName() == FieldName) {
            return I;
        }
    }
    return -1;
}

class KeyboardMenu : public TCriteriaForm {
  protected:
    void SetUp() override {
        TCriteriaForm::SetUp();
        Form->OnKeyDown = [this](TObject* Sender, uint16_t& Key, TShiftState Shift) {
            EXPECT_EQ(Sender, Form);
            FormKeys.push_back({Key, Shift});
        };
        for (TDBEdit* E : {CustEdit, ShipEdit, CompanyEdit}) {
            E->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) {
                EditKeys.push_back({Key, Shift});
            };
        }
    }
    // Ctrl+Alt+F9 (a key that types nothing) on the focused control, with the menu answered by
    // choosing item Index.
    void ChooseFromMenu(TWinControl* Focused, int Index) {
        Focus(Focused);
        // A key click presses Ctrl and Alt first, and the Alt press itself already opens the
        // menu; the choice is made there, later openings are closed again.
        bool Chosen = false;
        Dialogs.PopupChoice = [this, Index, &Chosen](TPopupMenu*) -> TMenuItem* {
            if (Chosen) {
                return nullptr;
            }
            Chosen = true;
            return Svr->FRelOpItems[Index];
        };
        QWidget* Target = QApplication::focusWidget();
        ASSERT_NE(Target, nullptr);
        QTest::keyClick(Target, Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
        Dialogs.PopupChoice = nullptr;
    }
    std::vector<TKeySeen> FormKeys;
    std::vector<TKeySeen> EditKeys;
};

TEST_F(KeyboardMenu, CtrlAltWithAnyKeyOpensTheMenuBesideTheFocusedControl) {
    ASSERT_TRUE(Svr->GetCriteria());
    // The window manager may move the frame a little; the menu follows the form's place.
    const int FormLeft = Form->Left();
    const int FormTop = Form->Top();
    ASSERT_NEAR(FormLeft, 120, 20);
    ASSERT_NEAR(FormTop, 60, 40);
    struct TCase {
        const char* Title;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        uint16_t Vk;
    };
    const Qt::KeyboardModifiers CtrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const TCase Cases[] = {
        {"Ctrl+Alt+K", Qt::Key_K, CtrlAlt, 'K'},
        {"Ctrl+Alt+1", Qt::Key_1, CtrlAlt, '1'},
        {"Ctrl+Alt+F9", Qt::Key_F9, CtrlAlt, 0x78},
        {"Ctrl+Alt+Shift+F1", Qt::Key_F1, CtrlAlt | Qt::ShiftModifier, VK_F1},
        {"Ctrl+Alt+Down", Qt::Key_Down, CtrlAlt, VK_DOWN},
        {"Ctrl+F9", Qt::Key_F9, Qt::ControlModifier, 0x78},
        {"Alt+F9", Qt::Key_F9, Qt::AltModifier, 0x78},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, VK_DOWN},
        {"Home", Qt::Key_Home, Qt::NoModifier, VK_HOME},
        {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, 'K'},
        {"Alt+K", Qt::Key_K, Qt::AltModifier, 'K'},
    };
    // Text edits, since some of these keys type a character.
    for (TDBEdit* Edit : {ShipEdit, CompanyEdit}) {
        Focus(Edit);
        for (const TCase& C : Cases) {
            SCOPED_TRACE(::testing::Message() << C.Title << " on " << Edit->DataField());
            Dialogs.Popups.clear();
            FormKeys.clear();
            EditKeys.clear();
            // A real key click: the modifier keys go down first, then the key.
            QTest::keyClick(Edit->Widget(), C.Key, C.Modifiers);
            ASSERT_FALSE(FormKeys.empty());
            EXPECT_EQ(FormKeys.back().Key, C.Vk);
            EXPECT_EQ(FormKeys.back().Shift.Contains(ssCtrl),
                      bool(C.Modifiers & Qt::ControlModifier));
            EXPECT_EQ(FormKeys.back().Shift.Contains(ssAlt), bool(C.Modifiers & Qt::AltModifier));
            EXPECT_EQ(FormKeys.back().Shift.Contains(ssShift),
                      bool(C.Modifiers & Qt::ShiftModifier));
            // Every press made while Ctrl and Alt are held (the Alt key's own among them)
            // opened the menu once, and no other press did.
            size_t CtrlAltPresses = 0;
            for (const TKeySeen& K : FormKeys) {
                CtrlAltPresses += K.Shift.Contains(ssCtrl) && K.Shift.Contains(ssAlt);
            }
            const bool Held = (C.Modifiers & CtrlAlt) == CtrlAlt;
            EXPECT_EQ(CtrlAltPresses > 0, Held);
            EXPECT_EQ(Dialogs.Popups.size(), CtrlAltPresses);
            for (const auto& Shown : Dialogs.Popups) {
                EXPECT_EQ(Shown.Menu, Svr->FRelOpMenu);
                // The control's place in the form plus the form's place on the screen.
                EXPECT_EQ(Shown.X, Edit->Left() + Edit->Width() + FormLeft);
                EXPECT_EQ(Shown.Y, Edit->Top() + FormTop);
            }
            // The form's own handler and then the control got every key as it was.
            ASSERT_EQ(EditKeys.size(), FormKeys.size());
            for (size_t I = 0; I < FormKeys.size(); ++I) {
                EXPECT_EQ(EditKeys[I].Key, FormKeys[I].Key);
                EXPECT_EQ(EditKeys[I].Shift, FormKeys[I].Shift);
            }
        }
    }
}

TEST_F(KeyboardMenu, KeysReachTheControlAsTheyWouldWithoutTheMenu) {
    // The same keys typed into a criteria row with and without the menu's key handler leave
    // the same text: the handler changes nothing on the way.
    auto TypeKeys = [this] {
        Focus(CompanyEdit);
        QTest::keyClick(CompanyEdit->Widget(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClicks(CompanyEdit->Widget(), "abc");
        QTest::keyClick(CompanyEdit->Widget(), Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(CompanyEdit->Widget(), Qt::Key_Backspace);
        return CompanyEdit->Text();
    };
    auto* Plain = new TSievoraProbe(&Data); // not owned by a form: no key handler of its own
    Plain->SetDataSource(Book.Source);
    ASSERT_TRUE(Plain->GetCriteria());
    const std::string Without = TypeKeys();
    EXPECT_TRUE(Dialogs.Popups.empty());
    Plain->ClearFilter();
    ASSERT_TRUE(Svr->GetCriteria());
    EXPECT_EQ(TypeKeys(), Without);
    EXPECT_FALSE(Dialogs.Popups.empty());
}

TEST_F(KeyboardMenu, MenuOpensBesideTheGrid) {
    ASSERT_TRUE(Svr->GetCriteria());
    Focus(Grid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_FALSE(Dialogs.Popups.empty());
    EXPECT_EQ(Dialogs.Popups[0].X, 16 + 580 + Form->Left());
    EXPECT_EQ(Dialogs.Popups[0].Y, 240 + Form->Top());
}

TEST_F(KeyboardMenu, OperatorReachesTheFieldOfTheFocusedEdit) {
    ASSERT_TRUE(Svr->GetCriteria());
    ChooseFromMenu(CustEdit, 5); // Greater Than
    EXPECT_EQ(Svr->Criterion("CustNo")->OpText, " > ");
    EXPECT_EQ(Svr->Criterion("CustNo")->OpKind, okCompare);
    ChooseFromMenu(ShipEdit, 19); // Is Not NULL
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpText, "!N");
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpKind, okNull);
    EXPECT_EQ(Svr->Criterion("CustNo")->OpText, " > "); // another field's choice stays
    ChooseFromMenu(CustEdit, 4);                        // a second choice replaces the first
    EXPECT_EQ(Svr->Criterion("CustNo")->OpText, " <> ");
}

TEST_F(KeyboardMenu, BetweenAndInTakeTheInputBoxAnswerOrTheBareCode) {
    ASSERT_TRUE(Svr->GetCriteria());
    Dialogs.InputAnswers.push_back({true, "100"});
    ChooseFromMenu(CustEdit, 8);
    EXPECT_EQ(Svr->Criterion("CustNo")->OpText, " B100");
    EXPECT_EQ(Svr->Criterion("CustNo")->OpKind, okBetween);
    ChooseFromMenu(CustEdit, 8); // no answer scripted: Cancel
    EXPECT_EQ(Svr->Criterion("CustNo")->OpText, " B");
    EXPECT_EQ(Svr->Criterion("CustNo")->OpKind, okBetween);
    Dialogs.InputAnswers.push_back({true, "'UPS','DHL'"});
    ChooseFromMenu(ShipEdit, 11);
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpText, "!I'UPS','DHL'");
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpKind, okInList);
    ChooseFromMenu(ShipEdit, 10);
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpText, " I");
    ASSERT_EQ(Dialogs.Inputs.size(), 4u);
    EXPECT_EQ(Dialogs.Inputs[0].Caption, "Between");
    EXPECT_EQ(Dialogs.Inputs[2].Caption, "Not In : Enter List Seperated by Comma");
}

TEST_F(KeyboardMenu, OperatorReachesTheFieldOfTheSelectedGridColumn) {
    ASSERT_TRUE(Svr->GetCriteria());
    const int ShipColumn = ColumnOf(Grid, "ShipVIA");
    ASSERT_GE(ShipColumn, 0);
    Focus(Grid);
    Grid->SetSelectedIndex(ShipColumn);
    Dialogs.InputAnswers.push_back({true, "'Z'"});
    ChooseFromMenu(Grid, 8);
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpText, " B'Z'");
    Grid->SetSelectedIndex(0);
    ChooseFromMenu(Grid, 6);
    EXPECT_EQ(Svr->Criterion(Grid->Columns(0).FieldName())->OpText, " < ");
}

TEST_F(KeyboardMenu, OperatorNeedsTheFieldNameSpelledExactly) {
    ASSERT_TRUE(Svr->GetCriteria());
    const int ShipColumn = ColumnOf(Grid, "ShipVIA");
    ASSERT_GE(ShipColumn, 0);
    Focus(Grid);
    Grid->SetSelectedIndex(ShipColumn);
    // A column naming the field in other letters gives a name that matches no criteria field.
    Grid->Columns(ShipColumn).SetFieldName("shipvia");
    ASSERT_EQ(Svr->ActiveFieldName(), "shipvia");
    ChooseFromMenu(Grid, 5);
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpText, " = ");
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpKind, okCompare);
    Grid->Columns(ShipColumn).SetFieldName("ShipVIA");
    ChooseFromMenu(Grid, 5);
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpText, " > ");
}

TEST_F(KeyboardMenu, NothingReachesAFieldFromOtherControls) {
    ASSERT_TRUE(Svr->GetCriteria());
    auto AllEqual = [this] {
        for (int I = 0; I < Svr->FCriteriaTable->FieldCount(); ++I) {
            const auto* R =
                reinterpret_cast<const TSvkData*>(Svr->FCriteriaTable->Fields(I)->Tag());
            if (R->OpText != " = ") {
                return false;
            }
        }
        return true;
    };
    for (TWinControl* Control : {static_cast<TWinControl*>(Combo), static_cast<TWinControl*>(Radio),
                                 static_cast<TWinControl*>(Memo)}) {
        SCOPED_TRACE(Control == Combo   ? "lookup combo box"
                     : Control == Radio ? "radio group"
                                        : "memo");
        Dialogs.Inputs.clear();
        Dialogs.InputAnswers.push_back({true, "1,2"});
        ChooseFromMenu(Control, 10); // In: the input box opens, then nothing changes
        EXPECT_EQ(Dialogs.Inputs.size(), 1u);
        ChooseFromMenu(Control, 5);
        EXPECT_TRUE(AllEqual());
    }
    // A cell being typed into: the cell editor has the focus.
    Focus(Grid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    TWinControl* Editor = Grid->InplaceEditor();
    ASSERT_NE(Editor, nullptr);
    Focus(Editor);
    Dialogs.Popups.clear();
    ChooseFromMenu(Editor, 5);
    ASSERT_FALSE(Dialogs.Popups.empty());
    EXPECT_EQ(Dialogs.Popups[0].X, Editor->Left() + Editor->Width() + Form->Left());
    EXPECT_EQ(Dialogs.Popups[0].Y, Editor->Top() + Form->Top());
    EXPECT_TRUE(AllEqual());
}

TEST_F(KeyboardMenu, MatchModeChoiceActsWhateverHasTheFocus) {
    ASSERT_TRUE(Svr->GetCriteria());
    ChooseFromMenu(Radio, 1);
    EXPECT_EQ(Svr->MatchMode(), mmMatchAny);
    ChooseFromMenu(Combo, 0);
    EXPECT_EQ(Svr->MatchMode(), mmMatchAll);
}

TEST_F(KeyboardMenu, OwnerKeyHandlerIsTakenOverAndGivenBack) {
    Focus(CustEdit);
    ASSERT_TRUE(Svr->GetCriteria());
    EXPECT_TRUE(Form->KeyPreview());
    ASSERT_TRUE(static_cast<bool>(Svr->FSavedKeyDown));
    // The form's handler is now the component's; the saved one still gets every key.
    QTest::keyClick(CustEdit->Widget(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(Dialogs.Popups.empty());
    ASSERT_FALSE(FormKeys.empty());
    EXPECT_EQ(FormKeys.back().Key, 0x78);
    Svr->ClearFilter();
    Dialogs.Popups.clear();
    FormKeys.clear();
    QTest::keyClick(CustEdit->Widget(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(Dialogs.Popups.empty()); // the form's own handler is back
    ASSERT_FALSE(FormKeys.empty());
    EXPECT_EQ(FormKeys.back().Key, 0x78);
    EXPECT_TRUE(Form->KeyPreview()); // stays on
}

TEST_F(KeyboardMenu, MenuStaysThroughTheFilteredState) {
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->FCriteriaTable->FieldByName("CustNo")->SetAsString("1351");
    ASSERT_TRUE(Svr->SetFilter());
    Focus(CustEdit);
    QTest::keyClick(CustEdit->Widget(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(Dialogs.Popups.empty());
}

TEST_F(KeyboardMenu, ClearFilterWhenInactiveLeavesTheFormsHandlerAlone) {
    int Calls = 0;
    Form->OnKeyDown = [&Calls](TObject*, uint16_t&, TShiftState) { ++Calls; };
    Svr->ClearFilter(); // never entered criteria mode
    ASSERT_TRUE(static_cast<bool>(Form->OnKeyDown));
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->ClearFilter();
    // A handler the form sets after criteria mode survives a later "Clear".
    int Later = 0;
    Form->OnKeyDown = [&Later](TObject*, uint16_t&, TShiftState) { ++Later; };
    Svr->ClearFilter();
    Form->SetKeyPreview(true);
    Focus(CustEdit);
    QTest::keyClick(CustEdit->Widget(), Qt::Key_A);
    EXPECT_EQ(Later, 1);
    EXPECT_EQ(Calls, 0);
}

TEST_F(KeyboardMenu, DestroyedInCriteriaModeTheComponentGivesTheHandlerBack) {
    ASSERT_TRUE(Svr->GetCriteria());
    delete Svr;
    Svr = nullptr;
    EXPECT_EQ(Book.Source->DataSet(), Book.Orders);
    Focus(CustEdit);
    FormKeys.clear();
    QTest::keyClick(CustEdit->Widget(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_FALSE(FormKeys.empty()); // the form's own handler, no dangling one
    EXPECT_EQ(FormKeys.back().Key, 0x78);
    EXPECT_TRUE(Dialogs.Popups.empty());
}

} // namespace

namespace {

TEST_F(KeyboardMenu, FormFreedInCriteriaModeLeavesTheDataSourceOnTheTarget) {
    // The owner never calls ClearFilter: freeing the form frees the component, which leaves
    // criteria mode itself.
    Book.Orders->SetFilter("[CustNo] > '0'");
    for (bool Filtered : {false, true}) {
        SCOPED_TRACE(Filtered ? "filtered" : "criteria");
        if (!Form) {
            TCriteriaForm::SetUp();
        }
        ASSERT_TRUE(Svr->GetCriteria());
        if (Filtered) {
            Svr->FCriteriaTable->FieldByName("CustNo")->SetAsString("1351");
            ASSERT_TRUE(Svr->SetFilter());
        }
        delete Form;
        Form = nullptr;
        EXPECT_EQ(Book.Source->DataSet(), Book.Orders);
        EXPECT_EQ(Book.Orders->Filter(), "[CustNo] > '0'");
        EXPECT_FALSE(Book.Orders->Filtered());
        EXPECT_TRUE(Book.Orders->FilterOptions().Empty());
        EXPECT_EQ(Book.Orders->RecordCount(), 6);
    }
}

} // namespace

namespace {

// Two tools on one form, each bound to its own data source: whichever leaves first, the other
// keeps its menu, the form's own handler gets each key once, and after both have left (or one
// has been freed) no key reaches a tool that is gone.
TEST_F(KeyboardMenu, TwoToolsTakeThemselvesOutOfTheKeyChainWhereverTheySit) {
    enum TEnd : uint8_t { teClear, teFree };
    struct TChainCase {
        const char* Title;
        bool FirstLeavesFirst; // A leaves before B (A sits deeper in the chain)
        TEnd FirstEnd;         // how the tool that leaves first leaves
    };
    const TChainCase Cases[] = {
        {"A then B cleared", true, teClear},
        {"B then A cleared", false, teClear},
        {"A freed in criteria mode, then B cleared", true, teFree},
        {"B freed in criteria mode, then A cleared", false, teFree},
    };
    auto PressF9 = [this] {
        Dialogs.Popups.clear();
        FormKeys.clear();
        Focus(CustEdit);
        QTest::keyClick(CustEdit->Widget(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    };
    auto F9Seen = [this] {
        int N = 0;
        for (const TKeySeen& K : FormKeys) {
            N += K.Key == 0x78;
        }
        return N;
    };
    auto MenusShown = [this] {
        std::set<TPopupMenu*> Menus;
        for (const auto& P : Dialogs.Popups) {
            Menus.insert(P.Menu);
        }
        return Menus;
    };
    for (const TChainCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        auto* A = new TSievoraProbe(Form);
        A->SetDataSource(EmployeeSource);
        auto* B = new TSievoraProbe(Form);
        B->SetDataSource(Book.Source);
        ASSERT_TRUE(A->GetCriteria());
        ASSERT_TRUE(B->GetCriteria());
        TSievoraProbe* First = Case.FirstLeavesFirst ? A : B;
        TSievoraProbe* Second = Case.FirstLeavesFirst ? B : A;
        if (Case.FirstEnd == teFree) {
            delete First;
            First = nullptr;
        } else {
            First->ClearFilter();
        }
        PressF9();
        EXPECT_EQ(MenusShown(), std::set<TPopupMenu*>{Second->FRelOpMenu});
        EXPECT_EQ(F9Seen(), 1);
        Second->ClearFilter();
        PressF9();
        EXPECT_TRUE(Dialogs.Popups.empty());
        EXPECT_EQ(F9Seen(), 1);
        // Both freed: the form's own handler is the only one left.
        delete First;
        delete Second;
        PressF9();
        EXPECT_TRUE(Dialogs.Popups.empty());
        EXPECT_EQ(F9Seen(), 1);
    }
}

} // namespace

namespace {

// AltGr with a key types its character into the focused edit and opens no menu; Ctrl+Alt with
// the same key does open it.
TEST_F(KeyboardMenu, AltGrTypesItsCharacterWithoutOpeningTheMenu) {
    ASSERT_TRUE(Svr->GetCriteria());
    Focus(CompanyEdit);
    QWidget* Editor = QApplication::focusWidget();
    ASSERT_NE(Editor, nullptr);
    QTest::sendKeyEvent(QTest::Press, Editor, Qt::Key_AltGr, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, Editor, Qt::Key_Q, QStringLiteral("@"),
                        Qt::GroupSwitchModifier); // AltGr+Q on a German layout
    QTest::sendKeyEvent(QTest::Release, Editor, Qt::Key_AltGr, QString(), Qt::GroupSwitchModifier);
    EXPECT_TRUE(Dialogs.Popups.empty());
    EXPECT_EQ(CompanyEdit->Text(), "@");
    QTest::keyClick(Editor, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(Dialogs.Popups.empty());
}

} // namespace

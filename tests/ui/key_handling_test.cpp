// Keys on a real window: the form's OnKeyDown sees them first with KeyPreview, with virtual key
// codes and Ctrl+Alt in the shift state; a cleared key stops; a handler's exception is shown
// and the program goes on; focus and Screen->ActiveControl agree.
#include "forms.h"
#include "key_mapping.h"
#include "std_controls.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Sends keys to a real window and checks who sees them, in which order, with which key code and
// shift state. The fixture builds a form with a memo and a button, and its handlers append what
// they receive to Seen, so the order of the entries is the order of delivery. A handler stops a
// key by setting it to 0, which the tests ask for through FormClears and MemoClears. Other tests
// replace these handlers to throw or to open a dialog. The KeyMapping tests at the end need no
// window and check the conversion functions directly.
struct TSeenKey {
    std::string Who;
    uint16_t Key;
    TShiftState Shift;
    // Lets whole vectors be compared with EXPECT_EQ; the output operator below makes a mismatch
    // readable.
    bool operator==(const TSeenKey&) const = default;
};

std::ostream& operator<<(std::ostream& S, const TSeenKey& K) {
    return S << K.Who << " key " << K.Key << " shift " << int(K.Shift.Bits());
}

class KeyHandlingTest : public ::testing::Test {
protected:
    // The memo is made before the button and has the focus when a test begins, so one Tab leads to
    // the button.
    void SetUp() override {
        Form = new TForm(App.Get());
        Form->SetName("KeyForm");
        Form->SetBounds(20, 20, 300, 200);
        Memo = new TMemo(Form);
        Memo->SetName("Memo1");
        Memo->SetParent(Form);
        Memo->SetBounds(10, 10, 200, 100);
        Button = new TButton(Form);
        Button->SetName("Button1");
        Button->SetParent(Form);
        Button->SetBounds(220, 10, 70, 25);
        Button->SetCaption("OK");
        // The key is recorded before it may be cleared, so Seen holds a stopped key too. Key is a
        // reference, and that is how the 0 gets back to the caller.
        Form->OnKeyDown = [this](TObject* Sender, uint16_t& Key, TShiftState Shift) {
            Seen.push_back({Sender == Form ? "form" : "?", Key, Shift});
            if (FormClears == Key) {
                Key = 0;
            }
        };
        Memo->OnKeyDown = [this](TObject* Sender, uint16_t& Key, TShiftState Shift) {
            Seen.push_back({Sender == Memo ? "memo" : "?", Key, Shift});
            if (MemoClears == Key) {
                Key = 0;
            }
        };
        Form->Show();
        // Keys sent before the window is active and the memo focused could be lost. A failed
        // ASSERT in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
        Memo->SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([this]() { return Memo->Focused(); }));
    }

    std::string MemoText() const { return Memo->Text(); }
    // Lower-case letters through the window, as the platform delivers them.
    void Type(const std::string& Letters) {
        for (char C : Letters) {
            // Works for a to z only, as it counts from Key_A: 'c' is two further and gives Key_C.
            QTest::keyClick(Window(), static_cast<Qt::Key>(Qt::Key_A + (C - 'a')), Qt::NoModifier);
        }
    }
    QWindow* Window() const { return Form->Widget()->windowHandle(); }

    TTestApplication App;
    TForm* Form = nullptr;
    TMemo* Memo = nullptr;
    TButton* Button = nullptr;
    std::vector<TSeenKey> Seen;
    // 0xFFFF means that nothing is cleared; none of the keys sent here has that code.
    uint16_t FormClears = 0xFFFF, MemoClears = 0xFFFF;
};

TEST_F(KeyHandlingTest, PreviewSeesCtrlAltKeysFirstWithBothInTheShiftState) {
    Form->SetKeyPreview(true);
    // One click with modifiers arrives as three key presses, Ctrl, Alt and X, and each goes to the
    // form and then to the memo. That makes the six entries below.
    QTest::keyClick(Window(), Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    TShiftState CtrlAlt{ssCtrl, ssAlt};
    std::vector<TSeenKey> Expected = {
        {"form", VK_CONTROL, TShiftState{ssCtrl}}, {"memo", VK_CONTROL, TShiftState{ssCtrl}},
        {"form", VK_MENU, CtrlAlt},                {"memo", VK_MENU, CtrlAlt},
        {"form", 'X', CtrlAlt},                    {"memo", 'X', CtrlAlt},
    };
    EXPECT_EQ(Seen, Expected);
}

TEST_F(KeyHandlingTest, WithShiftToo) {
    Form->SetKeyPreview(true);
    QTest::keyClick(Window(), Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_FALSE(Seen.empty());
    // The last entry is the memo's and the one before it the form's, both for F5, whose virtual
    // key code is 0x74.
    EXPECT_EQ(Seen[Seen.size() - 2], (TSeenKey{"form", 0x74, TShiftState{ssShift, ssCtrl, ssAlt}}));
}

TEST_F(KeyHandlingTest, WithoutPreviewOnlyTheControlSeesTheKey) {
    // KeyPreview is left alone here, so this also shows that it is off by default.
    QTest::keyClick(Window(), Qt::Key_A);
    EXPECT_EQ(Seen, (std::vector<TSeenKey>{{"memo", 'A', TShiftState{}}}));
    EXPECT_EQ(MemoText(), "a");
}

TEST_F(KeyHandlingTest, KeyClearedByTheFormStopsTheKey) {
    Form->SetKeyPreview(true);
    // Key codes name the key and not the character: a typed lower-case a arrives as 'A'.
    FormClears = 'A';
    Type("abc");
    EXPECT_EQ(MemoText(), "bc");
    // The memo's own handler never heard of the cleared key.
    for (const TSeenKey& K : Seen) {
        EXPECT_FALSE(K.Who == "memo" && K.Key == 'A') << K;
    }
}

TEST_F(KeyHandlingTest, KeyClearedByTheControlStopsTheKey) {
    // The memo's handler runs before the letter is inserted, so clearing the key there keeps it
    // out of the text.
    MemoClears = 'B';
    Type("abc");
    EXPECT_EQ(MemoText(), "ac");
}

TEST_F(KeyHandlingTest, ExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    TScriptedDialogs Dialogs;
    Form->SetKeyPreview(true);
    // Replaces the fixture's recording handler, so Seen gets no entries from the form in this
    // test.
    Form->OnKeyDown = [](TObject*, uint16_t& Key, TShiftState) {
        if (Key == 'Q') {
            throw std::runtime_error("handler failed on Q");
        }
    };
    Type("pqr");
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Msg, "handler failed on Q");
    EXPECT_EQ(Dialogs.Messages[0].DlgType, mtError);
    // The key still went on to the control, and so did the next one.
    EXPECT_EQ(MemoText(), "pqr");
}

TEST_F(KeyHandlingTest, KeysOfADialogThatAKeyOpenedAreNotTheFormsAndThatKeyIsHandledOnce) {
    // A real input box parented to the form, opened by the form's own key handler; the focused
    // button lets the key go on to the form's window, as edits do with Ctrl+Alt keys.
    Form->SetKeyPreview(true);
    Button->SetFocus();
    struct TCase {
        Qt::Key Closing;
        const char* Answer;
    };
    // Return accepts the box and gives the typed 12. Escape gives the default passed to InputBox,
    // the empty string, although 12 was typed.
    for (const TCase& C : {TCase{Qt::Key_Return, "12"}, TCase{Qt::Key_Escape, ""}}) {
        SCOPED_TRACE(C.Closing == Qt::Key_Return ? "Return" : "Escape");
        Seen.clear();
        int Opened = 0;
        // A start value that neither round expects, so an empty answer proves that InputBox
        // returned.
        std::string Answer = "unset";
        Form->OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState Shift) {
            Seen.push_back({"form", Key, Shift});
            // The presses of Ctrl and Alt come through here before M does, and only M with both
            // held may open the box.
            if (Key != 'M' || !Shift.Contains(ssCtrl) || !Shift.Contains(ssAlt)) {
                return;
            }
            ++Opened;
            // InputBox does not return until it is closed, so the typing is queued first and runs
            // in the event loop of the box. The captured locals are still alive then, because the
            // handler is waiting in InputBox.
            QTimer::singleShot(0, [&] {
                QWidget* Box = nullptr;
                // Waits for the box in steps of 10 ms, at most 100 times, about a second in all.
                for (int I = 0; I < 100 && !Box; ++I) {
                    Box = QApplication::activeModalWidget();
                    QTest::qWait(Box ? 0 : 10);
                }
                // An ASSERT inside a lambda leaves only the lambda, not the test.
                ASSERT_NE(Box, nullptr);
                auto* Line = Box->findChild<QLineEdit*>();
                ASSERT_NE(Line, nullptr);
                QTest::keyClicks(Line, "12");
                QTest::keyClick(Line, C.Closing);
            });
            Answer = InputBox("In", "Strings in Quotes", "");
        };
        QTest::keyClick(Window(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        // The box opens while its key is still being delivered. A count of 1 shows that the key
        // did not come round again afterwards.
        EXPECT_EQ(Opened, 1);
        EXPECT_EQ(Answer, C.Answer);
        for (const TSeenKey& K : Seen) {
            // The digits and the closing key typed into the box must not show up at the form,
            // though the box was opened from it.
            EXPECT_TRUE(K.Key == VK_CONTROL || K.Key == VK_MENU || K.Key == 'M') << K;
        }
        // The box took the activation away. The next round needs the form active and the button
        // focused again before it sends its key.
        Form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
        ASSERT_TRUE(Button->Focused());
    }
}

TEST_F(KeyHandlingTest, ActiveControlFollowsTheFocus) {
    EXPECT_EQ(Screen->ActiveControl(), Memo);
    EXPECT_EQ(Form->ActiveControl(), Memo);
    // Tab moves on from the memo and is not typed into it.
    QTest::keyClick(Window(), Qt::Key_Tab);
    EXPECT_EQ(Screen->ActiveControl(), Button);
    Button->SetTabStop(false);
    Memo->SetFocus();
    QTest::keyClick(Window(), Qt::Key_Tab);
    // The only other control is out of the tab chain: the focus stays.
    EXPECT_EQ(Screen->ActiveControl(), Memo);
}

TEST_F(KeyHandlingTest, EnterAndExitFollowTheFocus) {
    std::vector<std::string> Events;
    // Set only now, after SetUp has given the memo the focus, so that first change is not among
    // the events.
    Memo->OnExit = [&](TObject*) { Events.push_back("memo exit"); };
    Button->OnEnter = [&](TObject*) { Events.push_back("button enter"); };
    Button->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([this]() { return Button->Focused(); }));
    EXPECT_EQ(Events, (std::vector<std::string>{"memo exit", "button enter"}));
}

TEST(KeyMapping, QtKeysGiveTheVirtualKeyCodes) {
    struct TCase {
        // The member has the same name as the namespace. That works because a name before :: is
        // looked up only among namespaces and types, so Qt::KeyboardModifiers on the next line
        // still means the library's.
        int Qt;
        Qt::KeyboardModifiers Mods;
        uint16_t Vk;
    };
    // The modifiers matter for some keys: 5 gives '5' on the main block but 0x65 on the keypad.
    // Return and the keypad's Enter share one code, and an exclamation mark gives '1', the key it
    // is typed with.
    for (const TCase& C : std::vector<TCase>{{Qt::Key_A, {}, 'A'},
                                             {Qt::Key_Z, {}, 'Z'},
                                             {Qt::Key_5, {}, '5'},
                                             {Qt::Key_5, Qt::KeypadModifier, 0x65},
                                             {Qt::Key_Return, {}, VK_RETURN},
                                             {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
                                             {Qt::Key_Escape, {}, VK_ESCAPE},
                                             {Qt::Key_Delete, {}, VK_DELETE},
                                             {Qt::Key_Insert, {}, VK_INSERT},
                                             {Qt::Key_Down, {}, VK_DOWN},
                                             {Qt::Key_F1, {}, VK_F1},
                                             {Qt::Key_F12, {}, 0x7B},
                                             {Qt::Key_Control, {}, VK_CONTROL},
                                             {Qt::Key_Alt, {}, VK_MENU},
                                             {Qt::Key_Shift, {}, VK_SHIFT},
                                             {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
                                             {Qt::Key_Comma, {}, 0xBC}}) {
        EXPECT_EQ(VirtualKeyFromQt(C.Qt, C.Mods), C.Vk) << "Qt key " << C.Qt;
    }
    // The way back is checked for one special key and one letter.
    EXPECT_EQ(QtKeyFromVirtualKey(VK_DELETE), Qt::Key_Delete);
    EXPECT_EQ(QtKeyFromVirtualKey('Q'), Qt::Key_Q);
}

TEST(KeyMapping, ModifierPressesCountThemselves) {
    // At the press of a modifier Qt may not yet list it among the modifiers, so the key itself is
    // added: no modifiers plus Key_Control gives ssCtrl.
    EXPECT_EQ(ShiftStateFromQt({}, Qt::Key_Control), (TShiftState{ssCtrl}));
    EXPECT_EQ(ShiftStateFromQt(Qt::ControlModifier, Qt::Key_Alt), (TShiftState{ssCtrl, ssAlt}));
    EXPECT_EQ(ShiftStateFromQt(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_K), (TShiftState{ssShift, ssAlt}));
    EXPECT_EQ(ShiftStateFromQt({}, Qt::Key_K), TShiftState{});
}

// AltGr, which types @, { or [ on many layouts, is reported apart from Ctrl+Alt.
TEST(KeyMapping, AltGrIsNotCtrlAlt) {
    struct TAltGrCase {
        Qt::KeyboardModifiers Mods;
        int Key;
        TShiftState Shift;
    };
    // GroupSwitchModifier by itself adds nothing, and Shift held with it still counts. When Ctrl
    // and Alt are reported as well they are kept, so the fourth case gives the same state as the
    // last.
    const TAltGrCase Cases[] = {
        {{}, Qt::Key_AltGr, {}},
        {Qt::GroupSwitchModifier, Qt::Key_Q, {}},
        {Qt::GroupSwitchModifier | Qt::ShiftModifier, Qt::Key_7, {ssShift}},
        {Qt::GroupSwitchModifier | Qt::ControlModifier | Qt::AltModifier, Qt::Key_Q, {ssCtrl, ssAlt}},
        {Qt::ControlModifier | Qt::AltModifier, Qt::Key_Q, {ssCtrl, ssAlt}},
    };
    for (const TAltGrCase& C : Cases) {
        EXPECT_EQ(ShiftStateFromQt(C.Mods, C.Key), C.Shift) << "modifiers " << int(C.Mods) << " key " << C.Key;
    }
}

} // namespace

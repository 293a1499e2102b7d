// Forms and the application: main form, modal show and its result, the close-kind bitmap
// button, OnDestroy before the components go, the busy cursor, labels that focus their
// control, default and cancel buttons, frame position and client size.
#include "forms.h"
#include "std_controls.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives real forms and controls in a running Qt application and checks what the user would see:
// modal results, focus, cursors, frames, fonts and scroll bars. Each test gets its own application
// object, and the global Screen is expected to hold just the forms that test has made. Calls such
// as ShowModal and Run return only after the form has closed, so a test first arms WhenShown with
// the action that will close it and then makes the call. Where keys are sent, the window must be
// active first, since Qt passes them on to the widget with the focus.
class FormsTest : public ::testing::Test {
protected:
    // Runs Action once Form is shown (modal shows nest a loop, so this arms a timer first).
    static void WhenShown(TCustomForm* Form, std::function<void()> Action) {
        // The pending timer holds the poll; the poll itself only a weak reference, so nothing
        // is left behind once Action has run.
        auto Poll = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> Weak = Poll;
        *Poll = [Weak, Form, Action]() {
            // The loop may start before the window is visible, so the poll tries again every 10 ms
            // until it is. Form must stay alive until then.
            if (!Form->Widget()->isVisible()) {
                // The lock succeeds because the timer now running this poll still holds it. The
                // new timer takes over that strong reference, so the poll lives exactly as long as
                // a timer is pending.
                QTimer::singleShot(10, [Self = Weak.lock()]() { (*Self)(); });
                return;
            }
            Action();
        };
        // Capturing Poll by value keeps it alive after WhenShown has returned. A delay of 0 runs
        // it as soon as an event loop turns, which is the one inside ShowModal or Run.
        QTimer::singleShot(0, [Poll]() { (*Poll)(); });
    }

    TTestApplication App;
};

// A component that writes to a log when it is freed, which makes the order of destruction visible.
// The log is held by reference and must outlive the owner form.
class TWatcher : public TComponent {
public:
    TWatcher(TComponent* Owner, std::vector<std::string>& Log) : TComponent(Owner), FLog(Log) {}
    ~TWatcher() override { FLog.push_back("component freed"); }

private:
    std::vector<std::string>& FLog;
};

TEST_F(FormsTest, FirstFormCreatedIsTheMainForm) {
    // The data module is created first on purpose: it counts among the data modules and does not
    // become the main form.
    auto* Module = App->CreateForm<TDataModule>();
    auto* First = App->CreateForm<TForm>();
    auto* Second = App->CreateForm<TForm>();
    EXPECT_EQ(App->MainForm(), First);
    EXPECT_NE(App->MainForm(), Second);
    EXPECT_EQ(Screen->DataModuleCount(), 1);
    EXPECT_EQ(Screen->DataModules(0), Module);
    EXPECT_EQ(Screen->FormCount(), 2);
    delete First;
    // No other form moves up when the main form goes, although Second still exists.
    EXPECT_EQ(App->MainForm(), nullptr);
    EXPECT_EQ(Screen->FormCount(), 1);
}

TEST_F(FormsTest, OnDestroyRunsBeforeTheComponentsAreFreed) {
    std::vector<std::string> Log;
    auto* Form = new TForm(App.Get());
    // No pointer is kept, because the form as owner frees the watcher.
    new TWatcher(Form, Log);
    Form->OnDestroy = [&](TObject* Sender) {
        // The longer text is logged only if the watcher is still owned by the form and the sender
        // is the form itself, so one string checks both.
        Log.push_back(Form->ComponentCount() == 1 && Sender == Form ? "OnDestroy with components" : "OnDestroy");
    };
    delete Form;
    EXPECT_EQ(Log, (std::vector<std::string>{"OnDestroy with components", "component freed"}));
}

TEST_F(FormsTest, ExceptionInOnDestroyIsShownAndTheFormStillGoes) {
    TScriptedDialogs Dialogs;
    std::vector<std::string> Log;
    auto* Form = new TForm(App.Get());
    new TWatcher(Form, Log);
    Form->OnDestroy = [](TObject*) { throw std::runtime_error("cannot clear"); };
    // The exception must not leave the destructor, which would end the program. It becomes a
    // message, and the watcher and the form are still freed.
    delete Form;
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Msg, "cannot clear");
    EXPECT_EQ(Log, (std::vector<std::string>{"component freed"}));
    EXPECT_EQ(Screen->FormCount(), 0);
}

TEST_F(FormsTest, ShowModalReturnsTheClickedButtonsModalResult) {
    auto* Form = new TForm(App.Get());
    auto* Ok = new TButton(Form);
    Ok->SetParent(Form);
    Ok->SetModalResult(mrOk);
    bool Clicked = false;
    Ok->OnClick = [&](TObject*) { Clicked = true; };
    // Armed before ShowModal, which does not return until the form is closed. The references
    // captured here stay valid because ShowModal runs within this same function.
    WhenShown(Form, [&]() {
        EXPECT_TRUE(Form->Modal());
        EXPECT_EQ(QApplication::activeModalWidget(), Form->Widget());
        Ok->Click();
    });
    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_TRUE(Clicked);
    EXPECT_FALSE(Form->Modal());
    EXPECT_FALSE(Form->Widget()->isVisible());
    delete Form;
}

TEST_F(FormsTest, ClosingAModalFormThroughItsCloseBoxGivesCancel) {
    auto* Form = new TForm(App.Get());
    // Closing the widget directly takes the path of the window's close box, with no button and no
    // ModalResult set by the test.
    WhenShown(Form, [&]() { Form->Widget()->close(); });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    delete Form;
}

TEST_F(FormsTest, CloseKindBitBtnShowsCloseAndClosesItsForm) {
    auto* Launcher = App->CreateForm<TForm>();
    // Only Launcher comes from CreateForm and is the main form, so closing Dialog ends its own
    // modal loop and closing Launcher ends the application.
    auto* Dialog = new TForm(Launcher);
    auto* Close = new TBitBtn(Dialog);
    Close->SetParent(Dialog);
    Close->SetBounds(24, 224, 153, 49);
    Close->SetKind(bkClose);
    EXPECT_EQ(Close->Caption(), "&Close");
    auto* Button = qobject_cast<QPushButton*>(Close->Widget());
    EXPECT_EQ(Button->text(), QString("&Close"));
    EXPECT_FALSE(Button->icon().isNull());
    // The accessible name is the caption without its accelerator mark: "&Close" is announced as
    // "Close".
    EXPECT_EQ(Button->accessibleName(), QString("Close"));
    EXPECT_FALSE(Close->Default());
    EXPECT_FALSE(Close->Cancel());
    // The button carries no modal result of its own, so the mrCancel below comes from the form
    // being closed.
    EXPECT_EQ(Close->ModalResult(), mrNone);

    // In a modal form the click ends the loop (Close gives mrCancel).
    WhenShown(Dialog, [&]() { QTest::mouseClick(Close->Widget(), Qt::LeftButton); });
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);

    // On the main form it ends the application.
    auto* MainClose = new TBitBtn(Launcher);
    MainClose->SetParent(Launcher);
    MainClose->SetKind(bkClose);
    WhenShown(Launcher, [&]() { MainClose->Click(); });
    App->Run();
    EXPECT_TRUE(App->Terminated());
    EXPECT_FALSE(Launcher->Widget()->isVisible());
}

TEST_F(FormsTest, StoredCaptionWinsOverTheKindsCaption) {
    auto* Form = new TForm(App.Get());
    auto* B = new TBitBtn(Form);
    // The caption is set before the kind, and choosing the kind must not replace it.
    B->SetCaption("Done");
    B->SetKind(bkClose);
    EXPECT_EQ(B->Caption(), "Done");
    auto* Ok = new TBitBtn(Form);
    Ok->SetKind(bkOK);
    EXPECT_TRUE(Ok->Default());
    EXPECT_EQ(Ok->ModalResult(), mrOk);
}

TEST_F(FormsTest, EnterClicksTheDefaultButtonAndEscapeTheCancelButton) {
    auto* Form = new TForm(App.Get());
    Form->SetBounds(0, 0, 200, 100);
    auto* Memo = new TMemo(Form);
    Memo->SetParent(Form);
    // Despite its name this is a list box. It takes the focus for the first two keys because,
    // unlike the memo, it leaves Enter to the default button.
    auto* Edit = new TListBox(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(0, 50, 50, 40);
    auto* Ok = new TButton(Form);
    Ok->SetParent(Form);
    Ok->SetDefault(true);
    auto* Cancel = new TButton(Form);
    Cancel->SetParent(Form);
    Cancel->SetCancel(true);
    std::vector<std::string> Log;
    Ok->OnClick = [&](TObject*) { Log.push_back("ok"); };
    Cancel->OnClick = [&](TObject*) { Log.push_back("cancel"); };
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    Edit->SetFocus();
    // Keys go to the window and not to a control, so they pass through the same focus and form
    // handling as real input.
    QTest::keyClick(Form->Widget()->windowHandle(), Qt::Key_Return);
    QTest::keyClick(Form->Widget()->windowHandle(), Qt::Key_Escape);
    // A memo takes Enter as a line break.
    Memo->SetFocus();
    QTest::keyClick(Form->Widget()->windowHandle(), Qt::Key_Return);
    // Three keys were sent but there is only one "ok", so the memo kept the last Enter to itself.
    EXPECT_EQ(Log, (std::vector<std::string>{"ok", "cancel"}));
    EXPECT_EQ(Memo->Text(), "\n");
}

TEST_F(FormsTest, ScreenCursorHourGlassShowsTheBusyCursorUntilRestored) {
    // The override cursor belongs to the whole application, so one left over from before would
    // spoil the checks below.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->SetCursor(crHourGlass); // the same value again stacks nothing
    // Qt keeps override cursors on a stack. Had the repeated value been pushed a second time, this
    // one change back would leave an hourglass in place.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FormsTest, LabelAcceleratorFocusesItsFocusControl) {
    auto* Form = new TForm(App.Get());
    Form->SetBounds(0, 0, 300, 120);
    auto* First = new TMemo(Form);
    First->SetParent(Form);
    First->SetBounds(10, 10, 100, 40);
    auto* Target = new TMemo(Form);
    Target->SetParent(Form);
    Target->SetBounds(10, 60, 100, 40);
    auto* Label = new TLabel(Form);
    Label->SetParent(Form);
    Label->SetCaption("&Notes");
    Label->SetFocusControl(Target);
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    // The focus starts on another memo, so that Alt+N has a visible effect.
    First->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return First->Focused(); }));
    QTest::keyClick(Form->Widget()->windowHandle(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(Target->Focused());
    EXPECT_EQ(Screen->ActiveControl(), Target);

    // Without a focus control the mark is only taken out of the text.
    Label->SetFocusControl(nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(Label->Widget())->text(), QString("Notes"));
    // A freed focus control is forgotten.
    Label->SetFocusControl(Target);
    // The label must drop its pointer when the control is deleted, or it would refer to freed
    // memory.
    delete Target;
    EXPECT_EQ(Label->FocusControl(), nullptr);
}

TEST_F(FormsTest, FormFrameStandsAtLeftTopWithTheClientSizeInside) {
    auto* Form = new TForm(App.Get());
    Form->SetBorderStyle(bsDialog);
    Form->SetClientWidth(221);
    Form->SetClientHeight(151);
    // Position and size are set before the window is shown. The client size leaves out the frame
    // while Left and Top include it, so both are checked again once the window has its real frame.
    Form->SetLeft(4);
    Form->SetTop(2);
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Widget()));
    EXPECT_EQ(Form->ClientWidth(), 221);
    EXPECT_EQ(Form->ClientHeight(), 151);
    EXPECT_EQ(Form->Widget()->frameGeometry().topLeft(), QPoint(4, 2));
    EXPECT_EQ(Form->Left(), 4);
    EXPECT_EQ(Form->Top(), 2);
    // A dialog frame cannot be resized.
    EXPECT_EQ(Form->Widget()->minimumSize(), Form->Widget()->maximumSize());
}

TEST_F(FormsTest, ChildTakesTheParentsFontAndColourUntilItHasItsOwn) {
    auto* Form = new TForm(App.Get());
    TFont Big;
    Big.Height = -16;
    Form->SetFont(Big);
    Form->SetColor(clGreen);
    auto* Label = new TLabel(Form);
    Label->SetParent(Form);
    EXPECT_EQ(Label->Font().Height, -16);
    EXPECT_EQ(Label->Color(), clGreen);
    TFont Small;
    Small.Height = -9;
    // Setting a font of its own cuts the label off from the form: it stays at -9 when the form
    // changes to -20, while the memo made later takes -20.
    Label->SetFont(Small);
    Big.Height = -20;
    Form->SetFont(Big);
    EXPECT_EQ(Label->Font().Height, -9);
    auto* Memo = new TMemo(Form);
    Memo->SetParent(Form);
    EXPECT_EQ(Memo->Font().Height, -20);
    EXPECT_EQ(Memo->Widget()->font().pixelSize(), 20);
    // A memo has a colour of its own; a button shows its parent's through the palette, also
    // when the parent's colour changes later.
    EXPECT_FALSE(Memo->ParentColor());
    auto* Button = new TButton(Form);
    Button->SetParent(Form);
    EXPECT_EQ(Button->Widget()->palette().color(QPalette::Window), QColor(0, 0x80, 0));
    Form->SetColor(clNavy);
    EXPECT_EQ(Button->Color(), clNavy);
    EXPECT_EQ(Button->Widget()->palette().color(QPalette::Window), QColor(0, 0, 0x80));
}

} // namespace

namespace {

TEST_F(FormsTest, AMemoShowsTheScrollBarsItIsAskedForAndNoneByDefault) {
    TForm Form(App.Get());
    Form.SetBounds(40, 40, 300, 200);
    auto* Memo = new TMemo(&Form);
    Memo->SetParent(&Form);
    Memo->SetBounds(10, 10, 200, 60);
    // With word wrap on, the long lines would be broken to fit and there would be nothing to
    // scroll sideways.
    Memo->SetWordWrap(false);
    // More lines than fit, and wider than the memo.
    Memo->SetLines(std::vector<std::string>(12, std::string(80, 'w')));
    Form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.Widget()));
    auto* Edit = qobject_cast<QPlainTextEdit*>(Memo->Widget());
    struct TCase {
        TScrollStyle Style;
        bool Across, Down;
    };
    for (const TCase& C : {TCase{ssNone, false, false}, TCase{ssHorizontal, true, false},
                           TCase{ssVertical, false, true}, TCase{ssBoth, true, true}}) {
        SCOPED_TRACE(int(C.Style));
        // ssNone comes first in the list and is not set, so that round checks the state of a new
        // memo. Moving it later would test the style left by the round before.
        if (C.Style != ssNone) {
            Memo->SetScrollBars(C.Style);
        }
        // Lets Qt carry out pending layout and show events before visibility is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(Edit->horizontalScrollBar()->isVisible(), C.Across);
        EXPECT_EQ(Edit->verticalScrollBar()->isVisible(), C.Down);
    }
}

} // namespace

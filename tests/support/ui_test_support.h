// Test support for the forms library: a scripted dialog seam that answers message boxes, input
// boxes and popup menus from queues and records what was shown, and a QApplication for tests.
// Header-only, so that every test folder can use it through the test_support target.
#pragma once

#include "dialogs.h"
#include "forms.h"
#include "std_controls.h"

#include <QApplication>
#include <QImage>
#include <QTableView>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One QApplication for the whole test program (offscreen under CTest), made on first use. It
// is never destroyed: destroying it among the static destructors at exit would run after Qt's
// own statics are gone.
inline QApplication* TestQApplication() {
    if (!QApplication::instance()) {
        static int Argc = 1;
        static char Name[] = "ui_test";
        static char* Argv[] = {Name, nullptr};
        static QApplication* App = new QApplication(Argc, Argv);
        (void)App;
    }
    return qobject_cast<QApplication*>(QApplication::instance());
}

// A TApplication for one test (or one fixture): the QApplication stays, the application
// object with its forms and data modules goes with the scope.
// The darkest pixel painted inside a cell of View, by lightness (255: nothing painted on a
// white background); the cell's edges are left out.
inline int DarkestPixelIn(QTableView* View, int Row, int Col) {
    const QImage Shot = View->viewport()->grab().toImage();
    const QRect Cell = View->visualRect(View->model()->index(Row, Col)).adjusted(2, 2, -2, -2);
    int Darkest = 255;
    for (int Y = Cell.top(); Y <= Cell.bottom(); ++Y) {
        for (int X = Cell.left(); X <= Cell.right(); ++X) {
            Darkest = std::min(Darkest, Shot.pixelColor(X, Y).lightness());
        }
    }
    return Darkest;
}

class TTestApplication {
  public:
    TTestApplication() {
        TestQApplication();
        FApp = std::make_unique<TApplication>();
        FApp->Initialize();
    }
    TApplication* operator->() const { return FApp.get(); }
    TApplication* Get() const { return FApp.get(); }

  private:
    std::unique_ptr<TApplication> FApp;
};

// A message box as it was asked for.
struct TShownMessage {
    std::string Msg;
    TMsgDlgType DlgType;
    TMsgDlgButtons Buttons;
};

// An input box as it was asked for (Value: the text the edit line started with).
struct TShownInput {
    std::string Caption;
    std::string Prompt;
    std::string Value;
};

// A popup menu as it showed: where, and its entries (separators have the caption "-").
struct TShownPopup {
    TPopupMenu* Menu;
    int X, Y;
    std::vector<std::string> Captions; // with the accelerator marks
    std::vector<TMenuItem*> Items;
};

// The answer to one popup: an item, a caption (marks '&' ignored), or nothing (menu closed).
struct TPopupAnswer {
    TMenuItem* Item = nullptr;
    std::string Caption;
    static TPopupAnswer Choose(const std::string& Caption) { return {nullptr, Caption}; }
    static TPopupAnswer Choose(TMenuItem* Item) { return {Item, {}}; }
    static TPopupAnswer Close() { return {}; }
};

// Installed while it lives; puts the previous seam back when it goes. Unanswered calls take
// the default: a message box its first button's result (mrOk for none), an input box Cancel,
// a popup menu closed without a choice; each is counted in Unanswered.
class TScriptedDialogs : public TDialogSeam {
  public:
    TScriptedDialogs() : FPrevious(DialogSeam()) { SetDialogSeam(this); }
    ~TScriptedDialogs() override { SetDialogSeam(FPrevious); }
    TScriptedDialogs(const TScriptedDialogs&) = delete;
    TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

    // Scripts, consumed in order.
    void QueueMessageAnswer(int ModalResult) { FMessageAnswers.push_back(ModalResult); }
    void QueueInputOk(const std::string& Text) { FInputAnswers.push_back(Text); }
    void QueueInputCancel() { FInputAnswers.push_back(std::nullopt); }
    void QueuePopupChoice(const std::string& Caption) {
        FPopupAnswers.push_back(TPopupAnswer::Choose(Caption));
    }
    void QueuePopupChoice(TMenuItem* Item) { FPopupAnswers.push_back(TPopupAnswer::Choose(Item)); }
    void QueuePopupClose() { FPopupAnswers.push_back(TPopupAnswer::Close()); }

    // Runs while a dialog is "open" (before its answer is returned), for checks that need it.
    std::function<void(const TShownMessage&)> OnMessage;
    std::function<void(const TShownInput&)> OnInput;
    std::function<void(const TShownPopup&)> OnPopup;

    // What was shown, in order.
    std::vector<TShownMessage> Messages;
    std::vector<TShownInput> Inputs;
    std::vector<TShownPopup> Popups;
    int Unanswered = 0;

    int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons,
                   int) override {
        Messages.push_back({Msg, DlgType, Buttons});
        if (OnMessage) {
            OnMessage(Messages.back());
        }
        if (!FMessageAnswers.empty()) {
            int R = FMessageAnswers.front();
            FMessageAnswers.pop_front();
            return R;
        }
        ++Unanswered;
        return Buttons.empty() ? mrOk : ResultOf(Buttons.front());
    }

    bool InputQuery(const std::string& Caption, const std::string& Prompt,
                    std::string& Value) override {
        Inputs.push_back({Caption, Prompt, Value});
        if (OnInput) {
            OnInput(Inputs.back());
        }
        if (FInputAnswers.empty()) {
            ++Unanswered;
            return false;
        }
        std::optional<std::string> A = FInputAnswers.front();
        FInputAnswers.pop_front();
        if (!A) {
            return false;
        }
        Value = *A;
        return true;
    }

    TMenuItem* PopupMenu(TPopupMenu* Menu, int X, int Y) override {
        TShownPopup Shown{Menu, X, Y, {}, {}};
        for (const TShownMenuEntry& E : Menu->ShownEntries()) {
            Shown.Captions.push_back(E.Caption);
            Shown.Items.push_back(E.Item);
        }
        Popups.push_back(Shown);
        if (OnPopup) {
            OnPopup(Popups.back());
        }
        if (FPopupAnswers.empty()) {
            ++Unanswered;
            return nullptr;
        }
        TPopupAnswer A = FPopupAnswers.front();
        FPopupAnswers.pop_front();
        if (A.Item) {
            // Only an entry that is on screen can be chosen.
            for (TMenuItem* I : Shown.Items) {
                if (I == A.Item && !I->IsLine() && I->Enabled()) {
                    return I;
                }
            }
            return nullptr;
        }
        for (size_t I = 0; I < Shown.Items.size(); ++I) {
            if (!A.Caption.empty() && !Shown.Items[I]->IsLine() && Shown.Items[I]->Enabled() &&
                StripHotkey(Shown.Captions[I]) == StripHotkey(A.Caption)) {
                return Shown.Items[I];
            }
        }
        return nullptr;
    }

    // Answers still queued (a test may check that its script was used up).
    size_t PendingAnswers() const {
        return FMessageAnswers.size() + FInputAnswers.size() + FPopupAnswers.size();
    }

    static int ResultOf(TMsgDlgBtn B) {
        switch (B) {
        case mbYes:
            return mrYes;
        case mbNo:
            return mrNo;
        case mbOK:
            return mrOk;
        case mbCancel:
            return mrCancel;
        case mbAbort:
            return mrAbort;
        case mbRetry:
            return mrRetry;
        case mbIgnore:
            return mrIgnore;
        }
        return mrOk;
    }

  private:
    TDialogSeam* FPrevious;
    std::deque<int> FMessageAnswers;
    std::deque<std::optional<std::string>> FInputAnswers;
    std::deque<TPopupAnswer> FPopupAnswers;
};

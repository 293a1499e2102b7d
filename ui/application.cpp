// The application object, the standard error handling and the one event filter through which
// key presses reach forms (KeyPreview) and controls (OnKeyDown) and focus changes reach
// OnEnter/OnExit.
#include "forms.h"

#include "dialogs.h"
#include "key_mapping.h"
#include "long_operation_feedback.h"
#include "ui_internal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

TApplication* Application = nullptr;

namespace {

class TUiEventFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    bool KeyPress(QWidget* Receiver, QKeyEvent* Event);
    void FocusIn(QWidget* Receiver);
    // The key event last handled: an ignored key travels up the parent widgets, and each step
    // passes this filter again.
    const QKeyEvent* FLastEvent = nullptr;
    quint64 FLastTimestamp = 0;
    int FLastKey = 0;
    QPointer<QWidget> FLastReceiver;
};

QPointer<TUiEventFilter>& FilterInstance() {
    static QPointer<TUiEventFilter> Instance;
    return Instance;
}

TWinControl* WinControlOf(QWidget* W) {
    for (TControl* C = TControl::FromWidget(W); C; C = C->Parent()) {
        if (auto* Win = dynamic_cast<TWinControl*>(C)) {
            return Win;
        }
    }
    return nullptr;
}

bool TUiEventFilter::eventFilter(QObject* Watched, QEvent* Event) {
    if (!Watched->isWidgetType()) {
        return false;
    }
    switch (Event->type()) {
    case QEvent::KeyPress:
        return KeyPress(static_cast<QWidget*>(Watched), static_cast<QKeyEvent*>(Event));
    case QEvent::FocusIn:
        FocusIn(static_cast<QWidget*>(Watched));
        return false;
    default:
        return false;
    }
}

bool TUiEventFilter::KeyPress(QWidget* Receiver, QKeyEvent* Event) {
    if (Event == FLastEvent && Event->timestamp() == FLastTimestamp && Event->key() == FLastKey &&
        FLastReceiver && Receiver->isAncestorOf(FLastReceiver)) {
        return false; // the same press passed on to a parent widget
    }
    TWinControl* Control = WinControlOf(Receiver);
    if (!Control || Control->Destroying()) {
        return false;
    }
    TCustomForm* Form = Control->ParentForm();
    if (!Form || Form->Destroying()) {
        return false;
    }
    // A dialog parented to the form (a message box, the input box) is a window of its own: its
    // keys are not the form's. A control's drop-down list is a popup and stays the control's.
    QWidget* Window = Receiver->window();
    if (Window != Form->Widget() && Window->windowType() != Qt::Popup) {
        return false;
    }
    auto Remember = [&] {
        FLastEvent = Event;
        FLastTimestamp = Event->timestamp();
        FLastKey = Event->key();
        FLastReceiver = Receiver;
    };
    Remember();

    uint16_t Key = VirtualKeyFromQt(Event->key(), Event->modifiers());
    if (Key == 0) {
        return false;
    }
    TShiftState Shift = ShiftStateFromQt(Event->modifiers(), Event->key());
    QPointer<QWidget> Guard(Receiver);
    if (Form->KeyPreview() && Form->OnKeyDown && Control != Form) {
        TKeyEvent Handler = Form->OnKeyDown; // the handler may replace itself
        SafeCall([&]() { Handler(Form, Key, Shift); });
        if (!Guard) {
            return true;
        }
    }
    if (Key != 0 && Control->OnKeyDown) {
        TKeyEvent Handler = Control->OnKeyDown;
        SafeCall([&]() { Handler(Control, Key, Shift); });
        if (!Guard) {
            return true;
        }
    }
    if (Key != 0 && HandleDialogKey(Form, Control, Key)) {
        return true;
    }
    // A handler may have run a modal loop whose keys passed here; this press is still the one
    // that may travel on up the parent widgets.
    Remember();
    return Key == 0;
}

void TUiEventFilter::FocusIn(QWidget* Receiver) {
    TWinControl* Control = WinControlOf(Receiver);
    if (!Control || Control->Destroying() || dynamic_cast<TCustomForm*>(Control)) {
        return;
    }
    TWinControl*& Last = LastFocusedControl();
    if (Last == Control) {
        return;
    }
    TWinControl* Previous = Last;
    Last = Control;
    if (Previous && !Previous->Destroying() && Previous->OnExit) {
        TNotifyEvent Handler = Previous->OnExit;
        SafeCall([&]() { Handler(Previous); });
    }
    if (LastFocusedControl() == Control && Control->OnEnter) {
        TNotifyEvent Handler = Control->OnEnter;
        SafeCall([&]() { Handler(Control); });
    }
}

} // namespace

void EnsureUiEventFilter() {
    auto* App = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!App || FilterInstance()) {
        return;
    }
    FilterInstance() = new TUiEventFilter(App);
    App->installEventFilter(FilterInstance());
    // The main form ends the program, not the last window: a message box closing while no
    // form is shown must not end a nested loop.
    App->setQuitOnLastWindowClosed(false);
}

void SafeCall(const std::function<void()>& Action) {
    try {
        Action();
    } catch (...) {
        if (Application) {
            Application->HandleCurrentException();
        } else {
            try {
                throw;
            } catch (const std::exception& E) {
                std::fprintf(stderr, "%s\n", E.what());
            } catch (...) {
                std::fprintf(stderr, "unknown exception\n");
            }
        }
    }
}

TApplication::TApplication() : TComponent(nullptr) {
    Application = this;
    RegisterUiClassesOnce();
    EnsureUiEventFilter();
}

TApplication::~TApplication() {
    // Forms and data modules go while the application and the screen still serve them.
    BeginDestroy();
    while (ComponentCount() > 0) {
        delete Components(ComponentCount() - 1);
    }
    Screen->SetCursor(crDefault);
    if (Application == this) {
        Application = nullptr;
    }
    if (FOwnedApp) {
        delete FOwnedApp;
        FOwnedApp = nullptr;
    }
}

void TApplication::Initialize() {
    if (!QApplication::instance()) {
        static int Argc = 1;
        static char Name[] = "sievora";
        static char* Argv[] = {Name, nullptr};
        FOwnedApp = new QApplication(Argc, Argv);
    }
    EnsureUiEventFilter();
    InstallLongOperationFeedback();
}

void TApplication::Created(TComponent* Instance) {
    if (auto* Form = dynamic_cast<TCustomForm*>(Instance); Form && !FMainForm) {
        FMainForm = Form;
    }
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMainForm) {
        FMainForm = nullptr;
    }
}

void TApplication::Run() {
    Initialize();
    if (!FMainForm) {
        return;
    }
    FMainForm->Show();
    if (!FTerminated) {
        QApplication::exec();
    }
}

void TApplication::Terminate() {
    FTerminated = true;
    QCoreApplication::quit();
}

void TApplication::HandleException(const std::exception& E) {
    try {
        if (OnException) {
            OnException(E.what());
        } else {
            MessageDlg(E.what(), mtError, {mbOK}, 0);
        }
    } catch (...) {
        std::fprintf(stderr, "error while reporting an error: %s\n", E.what());
    }
}

void TApplication::HandleCurrentException() {
    try {
        throw;
    } catch (const EOperationCancelled&) {
        // The user cancelled it with the progress window's button: there is nothing to say.
    } catch (const std::exception& E) {
        HandleException(E);
    } catch (...) {
        HandleException(std::runtime_error("Unknown exception"));
    }
}

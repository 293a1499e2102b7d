// Forms and data modules: a form is a top-level Qt window whose client area holds the controls
// at their stored places; its frame stands at Left/Top on the screen.
#include "forms.h"

#include "form_reader.h"
#include "qt_bridge.h"
#include "ui_internal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMoveEvent>
#include <QWidget>

// The window behind a form: tells the form of moves and of the close box.
class TFormWidget : public QWidget {
public:
    // FForm is a plain back pointer that the form's destructor clears. The event handlers test it
    // because events may still arrive after that.
    explicit TFormWidget(TCustomForm* Form) : FForm(Form) {}
    TCustomForm* FForm;

protected:
    void moveEvent(QMoveEvent* Event) override {
        QWidget::moveEvent(Event);
        if (FForm) {
            FForm->WidgetMoved();
        }
    }
    void resizeEvent(QResizeEvent* Event) override {
        QWidget::resizeEvent(Event);
        if (FForm) {
            FForm->WidgetMoved();
        }
    }
    // With a form attached, WidgetClosing answers false and the event is ignored, since the form
    // hides the window itself. Only a widget detached from its form accepts the close.
    void closeEvent(QCloseEvent* Event) override {
        bool Accept = true;
        if (FForm) {
            FForm->WidgetClosing(Accept);
        }
        if (Accept) {
            Event->accept();
        } else {
            Event->ignore();
        }
    }
};

// ---------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    EnsureUiEventFilter();
    auto* W = new TFormWidget(this);
    W->setAttribute(Qt::WA_DeleteOnClose, false);
    // The widget must be set before ApplyBorderStyle, which does nothing without one.
    SetWidget(W);
    W->setFocusPolicy(Qt::NoFocus);
    SetVisible(false);
    ApplyBorderStyle();
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    // OnDestroy sees the form whole, components and all.
    if (OnDestroy) {
        SafeCall([this]() { OnDestroy(this); });
    }
    BeginDestroy();
    // Deletes from the last component back and reads the count afresh each time, so it relies on a
    // deleted component leaving its owner's list.
    while (ComponentCount() > 0) {
        delete Components(ComponentCount() - 1);
    }
    Screen->RemoveForm(this);
    if (auto* W = dynamic_cast<TFormWidget*>(Widget())) {
        // Cleared before hide(), so that events raised by hiding cannot reach a form that is being
        // destroyed.
        W->FForm = nullptr;
        W->hide();
    }
    if (FModalLoop) {
        FModalLoop->quit();
    }
}

// OnCreate runs only after the file has been read and the components Loaded. An error in the file
// leaves by exception, before the tab order is updated or OnCreate is called.
void TCustomForm::LoadFromFormFile(const std::string& Path) {
    ReadFormFile(this, Path);
    UpdateTabOrder();
    if (OnCreate) {
        SafeCall([this]() { OnCreate(this); });
    }
}

void TCustomForm::SetCaption(const std::string& V) {
    TWinControl::SetCaption(V);
}

void TCustomForm::CaptionChanged() {
    if (Widget()) {
        Widget()->setWindowTitle(ToQString(Caption()));
    }
}

void TCustomForm::FontChanged() {
    TWinControl::FontChanged();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle V) {
    FBorderStyle = V;
    ApplyBorderStyle();
}

void TCustomForm::ApplyBorderStyle() {
    QWidget* W = Widget();
    if (!W) {
        return;
    }
    Qt::WindowFlags Flags;
    switch (FBorderStyle) {
    case bsNone:
        Flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case bsDialog:
        Flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        Flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case bsSingle:
    case bsSizeable:
    default:
        Flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        break;
    }
    // setWindowFlags hides a visible window, so its state is noted here and show() is called again
    // below.
    bool WasVisible = W->isVisible();
    W->setWindowFlags(Flags);
    bool Fixed = FBorderStyle == bsDialog || FBorderStyle == bsSingle || FBorderStyle == bsToolWindow;
    // Fixed styles lock the window at its current size. The other branch lifts the limits that an
    // earlier fixed style may have left.
    if (Fixed) {
        W->setFixedSize(W->size());
    } else {
        W->setMinimumSize(0, 0);
        W->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (WasVisible) {
        W->show();
    }
}

// Outer width less client width: a frame of 816 around a client of 800 gives 16. Without a widget
// it is 0.
int TCustomForm::FrameExtraWidth() const {
    QWidget* W = Widget();
    return W ? W->frameGeometry().width() - W->width() : 0;
}

int TCustomForm::FrameExtraHeight() const {
    QWidget* W = Widget();
    return W ? W->frameGeometry().height() - W->height() : 0;
}

int TCustomForm::ClientWidth() const {
    return Widget() ? Widget()->width() : 0;
}

int TCustomForm::ClientHeight() const {
    return Widget() ? Widget()->height() : 0;
}

// The frame is added here and taken off again in SetBounds: 800 with a frame extra of 16 is passed
// as 816, and the client ends at 800.
void TCustomForm::SetClientWidth(int V) {
    SetBounds(Left(), Top(), V + FrameExtraWidth(), Height());
}

void TCustomForm::SetClientHeight(int V) {
    SetBounds(Left(), Top(), Width(), V + FrameExtraHeight());
}

// Takes outer sizes and gives Qt the client size. With a frame extra of 16, a width of 300 leaves
// 284, and a width of 10 leaves 0 rather than -6.
void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    QWidget* W = Widget();
    if (!W) {
        StoreBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    int ClientW = std::max(0, AWidth - FrameExtraWidth());
    int ClientH = std::max(0, AHeight - FrameExtraHeight());
    StoreBounds(ALeft, ATop, AWidth, AHeight);
    bool Fixed = FBorderStyle == bsDialog || FBorderStyle == bsSingle || FBorderStyle == bsToolWindow;
    if (Fixed) {
        W->setFixedSize(ClientW, ClientH);
    } else {
        W->resize(ClientW, ClientH);
    }
    // A top-level widget's position is that of its frame.
    W->move(ALeft, ATop);
    // Stored a second time because resizing and moving can call WidgetMoved through the widget's
    // events, which would leave Qt's measured frame in place of the requested bounds.
    StoreBounds(ALeft, ATop, AWidth, AHeight);
}

// Brings the stored bounds in line after the window has moved or changed size. It uses
// StoreBounds, since SetBounds would move the window again from inside its own event.
void TCustomForm::WidgetMoved() {
    QWidget* W = Widget();
    // pos() is the frame's place; frameGeometry() may lag behind until the platform has
    // reported the frame's margins.
    QRect Frame = W->frameGeometry();
    StoreBounds(W->pos().x(), W->pos().y(), Frame.width(), Frame.height());
}

void TCustomForm::WidgetClosing(bool& Accept) {
    // The close box closes the form the platform's way: a modal form ends its loop with
    // mrCancel, the main form ends the application.
    Accept = false;
    Close();
}

TWinControl* TCustomForm::ActiveControl() const {
    QWidget* W = Widget();
    if (!W) {
        return nullptr;
    }
    QWidget* F = nullptr;
    // The application-wide focus counts only while this window is active; otherwise the window's
    // own remembered focus widget is used.
    if (QApplication::activeWindow() == W) {
        F = QApplication::focusWidget();
    }
    if (!F) {
        F = W->focusWidget();
    }
    if (!F) {
        return nullptr;
    }
    // The focused Qt widget may not belong directly to a TWinControl, so the walk climbs to the
    // nearest one. Reaching the form itself means that no control is active.
    for (TControl* C = TControl::FromWidget(F); C; C = C->Parent()) {
        if (auto* Win = dynamic_cast<TWinControl*>(C)) {
            return Win == this ? nullptr : Win;
        }
    }
    return nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (Control) {
        Control->SetFocus();
    }
}

void TCustomForm::Show() {
    UpdateTabOrder();
    SetVisible(true);
    Widget()->raise();
    Widget()->activateWindow();
    if (OnShow) {
        SafeCall([this]() { OnShow(this); });
    }
}

int TCustomForm::ShowModal() {
    QWidget* W = Widget();
    // Reset before Show, because OnShow may already set a result. No loop exists at that point, so
    // SetModalResult only stores it, and the while test below then skips exec().
    FModalResult = mrNone;
    FModal = true;
    W->setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop Loop;
    FModalLoop = &Loop;
    // exec() is entered again if the loop quits without a result. Termination of the application
    // also ends the wait, and the function may then return mrNone.
    while (FModalResult == mrNone && !(Application && Application->Terminated())) {
        Loop.exec();
    }
    // Loop is a local variable, so the pointer to it must not outlast this call.
    FModalLoop = nullptr;
    FModal = false;
    W->hide();
    W->setWindowModality(Qt::NonModal);
    TControl::SetVisible(false);
    return FModalResult;
}

void TCustomForm::SetModalResult(int V) {
    FModalResult = V;
    if (FModal && V != mrNone && FModalLoop) {
        FModalLoop->quit();
    }
}

// A modal form only gets mrCancel here, and ShowModal hides it once its loop has ended. Any other
// form is hidden but not deleted, so it can be shown again.
void TCustomForm::Close() {
    if (FModal) {
        SetModalResult(mrCancel);
        return;
    }
    SetVisible(false);
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
    }
}

// ---------------------------------------------------------------------------------------------
// TDataModule

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {
    // This listing is what lets Resolve find Module.Component references, so a data module must
    // exist and be named before a form file that refers to it is read.
    Screen->AddDataModule(this);
}

TDataModule::~TDataModule() {
    if (OnDestroy) {
        SafeCall([this]() { OnDestroy(this); });
    }
    BeginDestroy();
    // Components go after OnDestroy, which can still use them, and before the module leaves the
    // Screen.
    while (ComponentCount() > 0) {
        delete Components(ComponentCount() - 1);
    }
    Screen->RemoveDataModule(this);
}

void TDataModule::LoadFromFormFile(const std::string& Path) {
    ReadFormFile(this, Path);
    if (OnCreate) {
        SafeCall([this]() { OnCreate(this); });
    }
}

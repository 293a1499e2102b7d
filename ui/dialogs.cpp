// The dialog seam and its default: real Qt message boxes, the one-line input box and QMenu.
#include "dialogs.h"

#include "qt_bridge.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Carries out the program's dialog calls as modal Qt windows and turns Qt's answers back into the
// program's own values. The free functions at the end hold no dialog code: each asks DialogSeam()
// for the object to use, which is the installed one or, while CurrentSeam is null, a single shared
// TQtDialogs. That class picks title and icon by message type and uses ButtonMap in both
// directions, to build the button set before the box runs and to translate the pressed button
// afterwards. The input box keeps its line within the limit by running LimitLine on each text
// change.
const char* DialogTitle(TMsgDlgType T) {
    switch (T) {
    case mtWarning:
        return "Warning";
    case mtError:
        return "Error";
    case mtInformation:
        return "Information";
    case mtConfirmation:
        return "Confirm";
    case mtCustom:
        break;
    }
    return "";
}

QMessageBox::Icon DialogIcon(TMsgDlgType T) {
    switch (T) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

// One row ties a requested button to its Qt flag and to the modal result. MessageDlg returns the
// first row whose Qt flag matches, so a flag must not appear in two rows with different results.
struct TButtonMap {
    TMsgDlgBtn Btn;
    QMessageBox::StandardButton Qt;
    int Result;
};
constexpr TButtonMap ButtonMap[] = {
    {mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
};

constexpr int MaxInputChars = 255;

// Keeps the line at MaxInputChars characters. QLineEdit counts UTF-16 units, so its own limit
// is two units a character and the count of characters is kept here; a character is never cut
// in half.
void LimitLine(QLineEdit* Edit) {
    QString T = Edit->text();
    int Chars = 0, Units = 0;
    while (Units < T.size() && Chars < MaxInputChars) {
        // A surrogate pair is one character but two units: an emoji followed by "a" is 3 units and
        // 2 characters. An unpaired half counts as one character.
        bool Pair = T.at(Units).isHighSurrogate() && Units + 1 < T.size() && T.at(Units + 1).isLowSurrogate();
        Units += Pair ? 2 : 1;
        ++Chars;
    }
    if (Units > 0 && T.at(Units - 1).isHighSurrogate()) {
        --Units; // a lone half left by QLineEdit's own limit
    }
    // setText emits textChanged, which calls this function again once InputQuery has connected it.
    // Setting only a shortened text makes that recursion end. The cursor is read first because
    // setText moves it to the end.
    if (Units < T.size()) {
        int Cursor = std::min(Edit->cursorPosition(), static_cast<int>(Units));
        Edit->setText(T.left(Units));
        Edit->setCursorPosition(Cursor);
    }
}

class TQtDialogs : public TDialogSeam {
public:
    int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons,
                   int) override {
        QMessageBox Box(DialogIcon(DlgType), QString::fromLatin1(DialogTitle(DlgType)),
                        ToQString(Msg), QMessageBox::NoButton, QApplication::activeWindow());
        // DialogTitle gives an empty string for mtCustom, so such boxes carry the application's
        // name instead.
        if (DlgType == mtCustom) {
            Box.setWindowTitle(QApplication::applicationName());
        }
        QMessageBox::StandardButtons Set;
        for (TMsgDlgBtn B : Buttons) {
            for (const TButtonMap& M : ButtonMap) {
                if (M.Btn == B) {
                    Set |= M.Qt;
                }
            }
        }
        // An empty button list still needs a way to answer the box, so it gets OK and yields mrOk
        // when pressed.
        if (!Set) {
            Set = QMessageBox::Ok;
        }
        Box.setStandardButtons(Set);
        int Pressed = Box.exec();
        for (const TButtonMap& M : ButtonMap) {
            if (M.Qt == Pressed) {
                return M.Result;
            }
        }
        return mrCancel; // closed through the title bar or Escape
    }

    // Value supplies the starting text and is written only on acceptance, so a cancelled box
    // leaves it as it was. The widgets are children of the stack-allocated Dialog and are deleted
    // with it.
    bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) override {
        QDialog Dialog(QApplication::activeWindow());
        Dialog.setWindowTitle(ToQString(Caption));
        Dialog.setObjectName(QStringLiteral("InputQueryDialog"));
        auto* Layout = new QVBoxLayout(&Dialog);
        auto* Label = new QLabel(ToQString(Prompt), &Dialog);
        auto* Edit = new QLineEdit(&Dialog);
        Label->setBuddy(Edit);
        Edit->setMaxLength(2 * MaxInputChars);
        Edit->setText(ToQString(Value));
        LimitLine(Edit);
        // Connected after the first LimitLine, so trimming the starting text does not re-enter it.
        // Edit as context object ties the connection to the widget whose pointer the lambda holds.
        QObject::connect(Edit, &QLineEdit::textChanged, Edit, [Edit]() { LimitLine(Edit); });
        auto* Box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
        Box->button(QDialogButtonBox::Ok)->setDefault(true);
        QObject::connect(Box, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
        QObject::connect(Box, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
        Layout->addWidget(Label);
        Layout->addWidget(Edit);
        Layout->addWidget(Box);
        Edit->setFocus();
        if (Dialog.exec() != QDialog::Accepted) {
            return false;
        }
        Value = FromQString(Edit->text());
        return true;
    }

    TMenuItem* PopupMenu(TPopupMenu* Menu, int X, int Y) override {
        QMenu QtMenu;
        // Maps each action back to its menu item. Separators are not entered, and the actions
        // belong to QtMenu, so the map is of use only during this call.
        QHash<QAction*, TMenuItem*> Items;
        for (const TShownMenuEntry& E : Menu->ShownEntries()) {
            if (E.Item->IsLine()) {
                QtMenu.addSeparator();
                continue;
            }
            QAction* A = QtMenu.addAction(ToQString(E.Caption));
            A->setEnabled(E.Item->Enabled());
            Items.insert(A, E.Item);
        }
        // Blocks until the menu closes; the result is null when it is dismissed without a choice.
        QAction* Chosen = QtMenu.exec(QPoint(X, Y));
        return Chosen ? Items.value(Chosen, nullptr) : nullptr;
    }
};

TQtDialogs& QtDialogs() {
    static TQtDialogs Instance;
    return Instance;
}

// Null means the Qt dialogs. The pointer is not owned: SetDialogSeam deletes nothing, so an
// installed seam must outlive its use here.
TDialogSeam* CurrentSeam = nullptr;

} // namespace

TDialogSeam* DialogSeam() {
    return CurrentSeam ? CurrentSeam : &QtDialogs();
}

void SetDialogSeam(TDialogSeam* Seam) {
    CurrentSeam = Seam;
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons, int HelpCtx) {
    return DialogSeam()->MessageDlg(Msg, DlgType, Buttons, HelpCtx);
}

void ShowMessage(const std::string& Msg) {
    DialogSeam()->MessageDlg(Msg, mtCustom, {mbOK}, 0);
}

// Cancelling gives an empty string, not Default, so a caller cannot tell it from OK on an emptied
// line. Code that needs the difference should call InputQuery.
std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default) {
    std::string Value = Default;
    if (DialogSeam()->InputQuery(Caption, Prompt, Value)) {
        return Value;
    }
    return std::string();
}

// Helpers of the data-aware controls: the message box for a refused value and the guarded
// write that shows it, the keys a field takes, the drop-down list's rows.
#include "db_control_support.h"

#include "dialogs.h"
#include "field.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

constexpr int DropDownRows = 7;

// The application's style, except that a drop-down list is a list of DropDownRows rows.
class TDropDownStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override {
        if (Hint == SH_ComboBox_Popup) {
            return 0;
        }
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

} // namespace

bool KeyFitsField(const QKeyEvent* Event, const TField* Field) {
    const QString Text = Event->text();
    if (!Field || Text.isEmpty() || !Text.at(0).isPrint() ||
        (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        return true;
    }
    for (char32_t C : Text.toUcs4()) {
        if (!Field->IsValidChar(C)) {
            QApplication::beep();
            return false;
        }
    }
    return true;
}

int LineEditMaxLength(const TField* Field, const QString& Shown) {
    if (!Field || Field->DataType() != ftString || Field->Size() == 0) {
        return std::numeric_limits<int>::max();
    }
    return std::max<int>(Field->Size(), int(Shown.size()));
}

void UseDropDownRows(QComboBox* Combo) {
    auto* Style = new TDropDownStyle;
    Style->setParent(Combo);
    Combo->setStyle(Style);
    Combo->setMaxVisibleItems(DropDownRows);
    // A list made before the style came has the scroll bar of the style's list of choices.
    Combo->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void DbShowError(const std::exception& E, QWidget* Back) {
    MessageDlg(E.what(), mtError, {mbOK}, 0);
    QWidget* Window = Back ? Back->window() : nullptr;
    if (Window && Window->isVisible() && !Window->isActiveWindow()) {
        Window->activateWindow();
    }
}

bool WriteTextShowingRefusal(bool& InWrite, QWidget* Editor, const std::function<void()>& Write,
                             const std::function<void()>& Refused) {
    if (InWrite) {
        return false;
    }
    InWrite = true;
    bool Ok = true;
    try {
        Write();
    } catch (const std::exception& E) {
        Ok = false;
        DbShowError(E, Editor);
        if (Refused) {
            Refused();
        }
        Editor->setFocus(Qt::OtherFocusReason);
    }
    InWrite = false;
    return Ok;
}

// Helpers of the data-aware controls: the message box for a refused value.
#include "db_control_support.h"

#include "dialogs.h"

#include <QWidget>

void DbShowError(const std::exception& E, QWidget* Back) {
    MessageDlg(E.what(), mtError, {mbOK}, 0);
    QWidget* Window = Back ? Back->window() : nullptr;
    if (Window && Window->isVisible() && !Window->isActiveWindow()) {
        Window->activateWindow();
    }
}

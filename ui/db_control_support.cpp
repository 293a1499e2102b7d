// Helpers of the data-aware controls: the message box for a refused value.
#include "db_control_support.h"

#include "dialogs.h"

void DbShowError(const std::exception& E) {
    MessageDlg(E.what(), mtError, {mbOK}, 0);
}

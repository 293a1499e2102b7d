// Shared between the forms library's own files: the application's event filter and the
// bookkeeping of the focused control. Not for use outside ui/.
#pragma once

#include <cstdint>

class TWinControl;
class TCustomForm;

// Installs the application-wide key and focus filter once a QApplication exists.
void EnsureUiEventFilter();
// The control that last received the focus (for OnEnter/OnExit); cleared when it goes.
TWinControl*& LastFocusedControl();
// Enter and Escape click the form's Default or Cancel button; true when one was clicked.
bool HandleDialogKey(TCustomForm* Form, TWinControl* Focused, uint16_t Key);
// The registration behind RegisterUiClasses, called by the application object.
void RegisterUiClassesOnce();

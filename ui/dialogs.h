// Message boxes, the one-line input box and popup menus all go through one seam, so that tests
// can answer them from a script and read what was shown; the default seam shows real Qt dialogs.
#pragma once

#include "menus.h"

#include <string>
#include <vector>

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };
using TMsgDlgButtons = std::vector<TMsgDlgBtn>;

class TDialogSeam {
public:
    virtual ~TDialogSeam() = default;
    // Shows a message box; returns the modal result of the pressed button (mrOk...).
    virtual int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons,
                           int HelpCtx) = 0;
    // The one-line input box: returns true with Value set on OK, false on Cancel or close.
    virtual bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) = 0;
    // Shows a popup menu at screen point (X, Y); returns the chosen item or null.
    virtual TMenuItem* PopupMenu(TPopupMenu* Menu, int X, int Y) = 0;
};

// The seam in use; tests install their own and put the previous one back.
TDialogSeam* DialogSeam();
void SetDialogSeam(TDialogSeam* Seam); // null restores the real Qt dialogs

// The platform's calls. Captions: "Warning", "Error", "Information", "Confirm".
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons, int HelpCtx);
void ShowMessage(const std::string& Msg);
// Caption, prompt, one edit line of at most 255 characters starting with Default;
// OK returns the line, Cancel or closing returns the empty string.
std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default);

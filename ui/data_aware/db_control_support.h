// Small helpers shared by the data-aware controls: string conversion and the message box
// shown for a value that the data layer refuses.
#pragma once

#include "qt_bridge.h"

#include <exception>
#include <functional>
#include <string>

inline QString DbQ(const std::string& S) {
    return ToQString(S);
}
inline std::string DbS(const QString& S) {
    return FromQString(S);
}

class QComboBox;
class QKeyEvent;
class QWidget;
class TField;

// Whether a typed key may go into Field's text: a key that types a character the field cannot
// hold (a letter in a number field) is refused as it is typed, with a beep, as the platform's
// data-aware edits do. Keys that type nothing always fit.
bool KeyFitsField(const QKeyEvent* Event, const TField* Field);

// The maxLength of a one-line edit of Field showing Shown: a string field's Size, but never
// less than what is shown (a stored value longer than its column's length is shown whole; only
// what is typed is held to the length), and no limit for a field of any length (Size 0) or
// another type.
int LineEditMaxLength(const TField* Field, const QString& Shown);

// A data-aware drop-down list: a few rows at a time with a scroll bar (the platform's
// DropDownRows), not every entry at once as some styles show a list of choices.
void UseDropDownRows(QComboBox* Combo);

// Shows a refusal of the data layer (conversion errors and the like) through the dialog seam;
// afterwards the window of Back is active again, as it was before the message box.
void DbShowError(const std::exception& E, QWidget* Back);

// Runs Write (a text control's text into its field) and answers whether it was taken. A refusal
// is shown, Refused runs and Editor gets the focus back. InWrite is the control's flag that
// turns away a second write while the refusal's message box has the focus.
bool WriteTextShowingRefusal(bool& InWrite, QWidget* Editor, const std::function<void()>& Write,
                             const std::function<void()>& Refused = nullptr);

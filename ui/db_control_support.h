// Small helpers shared by the data-aware controls: string conversion and the message box
// shown for a value that the data layer refuses.
#pragma once

#include "qt_bridge.h"

#include <exception>
#include <string>

inline QString DbQ(const std::string& S) {
    return ToQString(S);
}
inline std::string DbS(const QString& S) {
    return FromQString(S);
}

class QWidget;

// Shows a refusal of the data layer (conversion errors and the like) through the dialog seam;
// afterwards the window of Back is active again, as it was before the message box.
void DbShowError(const std::exception& E, QWidget* Back);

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

// Shows a refusal of the data layer (conversion errors and the like) through the dialog seam.
void DbShowError(const std::exception& E);

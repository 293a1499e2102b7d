// Conversions between the forms library's value types and Qt's: colours, fonts, strings.
#pragma once

#include "ui_types.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <string>

// A plain colour (0x00BBGGRR) as is; a system colour as the desktop palette gives it.
QColor ColorToQColor(TColor Color);
// The palette role that a system colour stands for, or QPalette::NoRole for a plain colour.
QPalette::ColorRole SystemColorRole(TColor Color);
// "MS Sans Serif" and the other classic faces map to the platform's families; a negative
// Height is the character height in pixels.
QFont FontToQFont(const TFont& Font);

inline QString ToQString(const std::string& S) { return QString::fromStdString(S); }
inline std::string FromQString(const QString& S) { return S.toStdString(); }

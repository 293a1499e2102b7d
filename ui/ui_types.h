// Small value types of the forms library: colours, fonts, key shift states, cursors and
// the event signatures that handlers use.
#pragma once

#include "component.h"
#include "small_set.h"

#include <cstdint>
#include <functional>
#include <string>

using TObject = TComponent; // the sender of an event

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TShiftFlag : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

// Set of TShiftFlag, bit n for ordinal n.
using TShiftState = TSmallSet<TShiftFlag, uint8_t, 7>;

// Key handler: Key is the platform's virtual key code (VK_...); a handler may set it to 0 to
// keep the key from the control.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;

// Virtual key codes used by the forms library.
enum : uint16_t {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
    VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
    VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70
    // letters and digits are their upper-case ASCII codes
};

// Colours: 0x00BBGGRR for plain colours; system colours have the high byte 0xFF and follow the
// desktop palette (clBtnFace, clWindow, clWindowText...).
using TColor = int32_t;
constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clGreen = 0x008000, clRed = 0x0000FF,
                 clNavy = 0x800000, clSilver = 0xC0C0C0, clGray = 0x808080;
constexpr TColor clScrollBar = int32_t(0xFF000000), clBackground = int32_t(0xFF000001),
                 clWindow = int32_t(0xFF000005), clWindowText = int32_t(0xFF000008),
                 clBtnFace = int32_t(0xFF00000F), clHighlight = int32_t(0xFF00000D),
                 clHighlightText = int32_t(0xFF00000E), clBtnText = int32_t(0xFF000012);

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11; // negative: character height in pixels at 96 dpi
    uint8_t Style = 0; // bits of TFontStyle
    TColor Color = clWindowText;
    int Charset = 1; // DEFAULT_CHARSET
    bool operator==(const TFont&) const = default;
};

using TCursor = int16_t;
constexpr TCursor crDefault = 0, crArrow = -2, crHourGlass = -11;

enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7
};

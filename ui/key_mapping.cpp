// Qt key codes to the platform's virtual key codes: one table for the named keys, ASCII for
// letters and digits, the OEM codes of a US keyboard for punctuation.
#include "key_mapping.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, uint16_t>, 72> NamedKeys = {{
    {Qt::Key_Backspace, 0x08},   {Qt::Key_Tab, 0x09},        {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},       {Qt::Key_Return, 0x0D},     {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},       {Qt::Key_Control, 0x11},    {Qt::Key_Alt, 0x12},
    {Qt::Key_AltGr, 0x12},       {Qt::Key_Pause, 0x13},      {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},      {Qt::Key_Space, 0x20},      {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},    {Qt::Key_End, 0x23},        {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},        {Qt::Key_Up, 0x26},         {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},        {Qt::Key_Select, 0x29},     {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},      {Qt::Key_Delete, 0x2E},     {Qt::Key_Help, 0x2F},
    {Qt::Key_Meta, 0x5B},        {Qt::Key_Super_L, 0x5B},    {Qt::Key_Super_R, 0x5C},
    {Qt::Key_Menu, 0x5D},        {Qt::Key_NumLock, 0x90},    {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Semicolon, 0xBA},   {Qt::Key_Colon, 0xBA},      {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},        {Qt::Key_Comma, 0xBC},      {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},       {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},     {Qt::Key_Slash, 0xBF},      {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},   {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},   {Qt::Key_Backslash, 0xDC},  {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},    {Qt::Key_Exclam, '1'},      {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},   {Qt::Key_Dollar, '4'},      {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},  {Qt::Key_Ampersand, '7'},   {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},    {Qt::Key_ParenRight, '0'},  {Qt::Key_VolumeMute, 0xAD},
    {Qt::Key_VolumeDown, 0xAE},  {Qt::Key_VolumeUp, 0xAF},   {Qt::Key_MediaNext, 0xB0},
    {Qt::Key_MediaPrevious, 0xB1}, {Qt::Key_MediaStop, 0xB2}, {Qt::Key_MediaPlay, 0xB3},
}};

// The numeric keypad has codes of its own.
uint16_t KeypadKey(int QtKey) {
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) {
        return static_cast<uint16_t>(0x60 + (QtKey - Qt::Key_0));
    }
    switch (QtKey) {
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Minus:
        return 0x6D;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 0x6E;
    case Qt::Key_Slash:
        return 0x6F;
    default:
        return 0;
    }
}

} // namespace

uint16_t VirtualKeyFromQt(int QtKey, Qt::KeyboardModifiers Modifiers) {
    if (Modifiers & Qt::KeypadModifier) {
        if (uint16_t K = KeypadKey(QtKey)) {
            return K;
        }
    }
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) {
        return static_cast<uint16_t>(QtKey);
    }
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) {
        return static_cast<uint16_t>(QtKey);
    }
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) {
        return static_cast<uint16_t>(0x70 + (QtKey - Qt::Key_F1));
    }
    for (const auto& [Q, V] : NamedKeys) {
        if (Q == QtKey) {
            return V;
        }
    }
    return 0;
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, int QtKey) {
    TShiftState S;
    if ((Modifiers & Qt::ShiftModifier) || QtKey == Qt::Key_Shift) {
        S = S + ssShift;
    }
    if ((Modifiers & Qt::ControlModifier) || QtKey == Qt::Key_Control) {
        S = S + ssCtrl;
    }
    if ((Modifiers & Qt::AltModifier) || QtKey == Qt::Key_Alt) {
        S = S + ssAlt;
    }
    // AltGr is no Ctrl+Alt here. The window systems we run on report it as a key and a
    // modifier of its own, so it types @, { or [ on the layouts that need it without looking
    // like the Ctrl+Alt that opens the criteria tool's menu. (Where a window system itself
    // sends AltGr as Ctrl+Alt, Qt reports Ctrl+Alt and the two stay alike, as on Windows.)
    return S;
}

int QtKeyFromVirtualKey(uint16_t VirtualKey) {
    if ((VirtualKey >= 'A' && VirtualKey <= 'Z') || (VirtualKey >= '0' && VirtualKey <= '9')) {
        return VirtualKey;
    }
    if (VirtualKey >= 0x70 && VirtualKey <= 0x87) {
        return Qt::Key_F1 + (VirtualKey - 0x70);
    }
    for (const auto& [Q, V] : NamedKeys) {
        if (V == VirtualKey) {
            return Q;
        }
    }
    return 0;
}

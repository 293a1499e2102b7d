// Qt key codes to the platform's virtual key codes and shift states, and back.
#pragma once

#include "ui_types.h"

#include <Qt>

// The virtual key code of a Qt key (letters and digits are their upper-case ASCII codes);
// 0 for a key that has none.
uint16_t VirtualKeyFromQt(int QtKey, Qt::KeyboardModifiers Modifiers);
// The shift state of a key press. A modifier key's own press counts as held, as on the
// platform, where the state is read after the key went down.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, int QtKey);
// The Qt key that produces VirtualKey, or 0.
int QtKeyFromVirtualKey(uint16_t VirtualKey);

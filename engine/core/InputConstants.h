#pragma once

namespace bk {

/// The engine's key codes, the `key` of a chord: letters are their lower-case character codes, the
/// keypad digits '0' to '9', the other keys the values below (the main-row digits 1 to 9, the arrows and
/// the function keys are the platform's key codes, which the scripts know as KEY_PAD1..9 and KEY_UP...).
enum InputConstants : int
{
    KeyNone = 0,
    KeyEscape = 8,
    KeyTab = 9,
    KeyReturn = 13,
    KeyBackspace = 27,
    KeySpace = 32,
    KeyPeriod = '.',
    KeyPad0 = '0',
    KeyA = 'a',
    KeyZ = 'z',
    KeyF1 = 0x4000003A,
    KeyF12 = 0x40000045,
    KeyRight = 0x4000004F,
    KeyLeft = 0x40000050,
    KeyDown = 0x40000051,
    KeyUp = 0x40000052,
    KeyMainRow1 = 0x40000059,
    KeyMainRow9 = 0x40000061,
};

} // namespace bk

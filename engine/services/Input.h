#pragma once

#include <cstddef>
#include <cstdint>

namespace bk {

/// The engine's key codes, the `key` of a chord. Letters are their lower-case characters, the keypad
/// digits the digit characters '0' to '9'; the main-row digits 1 to 9 are the script constants KEY_PAD1
/// to KEY_PAD9, the arrows and function keys the platform's key codes; Escape and Backspace are 8 and
/// 27. Any other character code may be used too (a key read from a preference).
enum InputConstants : int
{
    KeyNone = 0,
    KeyEscape = 8,
    KeyTab = 9,
    KeyReturn = 13,
    KeyBackspace = 27,
    KeySpace = 0x20,
    KeyPeriod = '.',
    KeyPad0 = '0',
    KeyPad1 = '1',
    KeyPad2 = '2',
    KeyPad3 = '3',
    KeyPad4 = '4',
    KeyPad5 = '5',
    KeyPad6 = '6',
    KeyPad7 = '7',
    KeyPad8 = '8',
    KeyPad9 = '9',
    KeyA = 'a',
    KeyB = 'b',
    KeyC = 'c',
    KeyD = 'd',
    KeyE = 'e',
    KeyF = 'f',
    KeyG = 'g',
    KeyH = 'h',
    KeyI = 'i',
    KeyJ = 'j',
    KeyK = 'k',
    KeyL = 'l',
    KeyM = 'm',
    KeyN = 'n',
    KeyO = 'o',
    KeyP = 'p',
    KeyQ = 'q',
    KeyR = 'r',
    KeyS = 's',
    KeyT = 't',
    KeyU = 'u',
    KeyV = 'v',
    KeyW = 'w',
    KeyX = 'x',
    KeyY = 'y',
    KeyZ = 'z',
    KeyF1 = 0x4000003A,
    KeyF2 = 0x4000003B,
    KeyF3 = 0x4000003C,
    KeyF4 = 0x4000003D,
    KeyF5 = 0x4000003E,
    KeyF6 = 0x4000003F,
    KeyF7 = 0x40000040,
    KeyF8 = 0x40000041,
    KeyF9 = 0x40000042,
    KeyF10 = 0x40000043,
    KeyF11 = 0x40000044,
    KeyF12 = 0x40000045,
    KeyRight = 0x4000004F,
    KeyLeft = 0x40000050,
    KeyDown = 0x40000051,
    KeyUp = 0x40000052,
    KeyMainRow1 = 0x40000059,
    KeyMainRow2 = 0x4000005A,
    KeyMainRow3 = 0x4000005B,
    KeyMainRow4 = 0x4000005C,
    KeyMainRow5 = 0x4000005D,
    KeyMainRow6 = 0x4000005E,
    KeyMainRow7 = 0x4000005F,
    KeyMainRow8 = 0x40000060,
    KeyMainRow9 = 0x40000061,
};

/// The modifier values of a chord, combined with bitwise OR (so Shift alone equals Alt with Ctrl).
enum class MetaKeys : int
{
    None = 0,
    Alt = 1,
    Ctrl = 2,
    Shift = 3,
    GUI = 4,
};

/// A key chord: the held modifiers and a key code (0: no key).
struct Input
{
    int metaKey{0};
    int key{0};

    constexpr Input() = default;
    constexpr Input(int meta, int keyCode) : metaKey(meta), key(keyCode) {}
    constexpr Input(MetaKeys meta, int keyCode) : metaKey(static_cast<int>(meta)), key(keyCode) {}

    friend constexpr bool operator==(const Input& l, const Input& r) { return l.metaKey == r.metaKey && l.key == r.key; }
    friend constexpr bool operator!=(const Input& l, const Input& r) { return !(l == r); }
};

/// metaKey XOR key, as a signed 32-bit value widened to the hash width.
struct InputHash
{
    std::size_t operator()(const Input& input) const noexcept
    {
        return static_cast<std::size_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(input.metaKey ^ input.key)));
    }
};

} // namespace bk

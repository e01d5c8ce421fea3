#pragma once

#include <cstddef>
#include <cstdint>

namespace bk {

/// The engine's key codes. Letters are their lower-case characters, keypad digits the digit characters,
/// the main-row digits 1 to 9 the script constants KEY_PAD1 to KEY_PAD9; Escape and Backspace are 8 and
/// 27. Any other character code may be used too (a key read from a preference).
enum class InputConstants : int
{
    None = 0,
    Escape = 8,
    Tab = 9,
    Return = 13,
    Backspace = 27,
    Space = 0x20,
    Period = '.',
    Keypad0 = '0',
    Keypad1 = '1',
    Keypad2 = '2',
    Keypad3 = '3',
    Keypad4 = '4',
    Keypad5 = '5',
    Keypad6 = '6',
    Keypad7 = '7',
    Keypad8 = '8',
    Keypad9 = '9',
    A = 'a',
    B = 'b',
    C = 'c',
    D = 'd',
    E = 'e',
    F = 'f',
    G = 'g',
    H = 'h',
    I = 'i',
    J = 'j',
    K = 'k',
    L = 'l',
    M = 'm',
    N = 'n',
    O = 'o',
    P = 'p',
    Q = 'q',
    R = 'r',
    S = 's',
    T = 't',
    U = 'u',
    V = 'v',
    W = 'w',
    X = 'x',
    Y = 'y',
    Z = 'z',
    F1 = 0x4000003A,
    F2 = 0x4000003B,
    F3 = 0x4000003C,
    F4 = 0x4000003D,
    F5 = 0x4000003E,
    F6 = 0x4000003F,
    F7 = 0x40000040,
    F8 = 0x40000041,
    F9 = 0x40000042,
    F10 = 0x40000043,
    F11 = 0x40000044,
    F12 = 0x40000045,
    Right = 0x4000004F,
    Left = 0x40000050,
    Down = 0x40000051,
    Up = 0x40000052,
    Pad1 = 0x40000059,
    Pad2 = 0x4000005A,
    Pad3 = 0x4000005B,
    Pad4 = 0x4000005C,
    Pad5 = 0x4000005D,
    Pad6 = 0x4000005E,
    Pad7 = 0x4000005F,
    Pad8 = 0x40000060,
    Pad9 = 0x40000061,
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
    constexpr Input(int meta, InputConstants keyCode) : metaKey(meta), key(static_cast<int>(keyCode)) {}
    constexpr Input(MetaKeys meta, int keyCode) : metaKey(static_cast<int>(meta)), key(keyCode) {}
    constexpr Input(MetaKeys meta, InputConstants keyCode)
        : metaKey(static_cast<int>(meta)), key(static_cast<int>(keyCode))
    {
    }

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

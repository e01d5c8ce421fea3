#pragma once

namespace bk {

/// The input state as the scripts see it: four flags, each as a pair of bits of which exactly one is
/// set when the state is read.
enum InputStateFlags : int
{
    UI_INPUT_ON = 0x01,
    UI_INPUT_OFF = 0x02,
    UI_VERBS_ON = 0x04,
    UI_VERBS_OFF = 0x08,
    UI_HUDOBJECTS_ON = 0x10,
    UI_HUDOBJECTS_OFF = 0x20,
    UI_CURSOR_ON = 0x40,
    UI_CURSOR_OFF = 0x80,
};

} // namespace bk

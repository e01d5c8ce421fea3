#pragma once

#include <bkf/Color.h>

namespace bk::ControlConstants {

/// The colour of a control in its normal state.
inline constexpr bkf::Color NormalColor = bkf::Colors::White;
/// The colour of a disabled control.
inline constexpr bkf::Color DisabledColor{255, 255, 255, 128};
/// The colour of the control under the pointer.
inline constexpr bkf::Color HoverColor = bkf::Colors::Yellow;

} // namespace bk::ControlConstants

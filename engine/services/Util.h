#pragma once

#include "services/Facing.h"
#include "services/InterpolationMethod.h"

#include <bkf/Color.h>
#include <bkf/QZPackBufferStream.h>
#include <bkf/QZPackValue.h>
#include <bkf/Rect.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text, parsing and conversion helpers shared by the whole engine. None keeps state.

namespace bk {

/// Every byte through the C library's toupper.
[[nodiscard]] std::string str_toupper(std::string text);

/// Replaces every occurrence of `from`, resuming after each inserted replacement. An empty `from` with an
/// empty `to` leaves the text unchanged.
void replaceAll(std::string& text, const std::string& from, const std::string& to);
void replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to);

/// "(sigh) Hello" -> " Hello": a text beginning with "(" loses everything up to its first ")".
void removeFirstParenthesis(std::wstring& text);

[[nodiscard]] bool startsWith(const std::string& text, const std::string& prefix);
[[nodiscard]] bool endsWith(const std::string& text, const std::string& suffix);

/// The language the game is shown in: that of the text table in place, else the language preference. A
/// preference whose table could not be loaded leaves the texts, and with them every localised picture, in
/// the language they were in.
[[nodiscard]] std::string getShownLanguage();

/// Puts the shown language in place of "_en" at the end of a name or before a three-letter extension:
/// "Credits_en.png" -> "Credits_fr.png".
void checkLanguage(std::string& path);

/// Reads one line: bytes up to a NUL, a line feed or the end of the data (the terminator is not kept, a
/// carriage return is). True when the position is still before the end afterwards.
bool getLine(bkf::QZPackBufferStream& stream, std::string& line);
/// The same, decoded from UTF-8 (std::range_error on invalid bytes).
bool getLine(bkf::QZPackBufferStream& stream, std::wstring& line);

/// Decodes UTF-8 into `out` as `towstring` does (a sequence cut off at the end is dropped); false where
/// `towstring` would throw.
bool decodeUtf8(std::string_view text, std::wstring& out);

/// UTF-8 to one wide character per code point and back; std::range_error on what cannot be converted.
[[nodiscard]] std::wstring towstring(const std::string& text);
[[nodiscard]] std::string tostring(const std::wstring& text);
[[nodiscard]] std::string toUtf8(const std::wstring& text);

[[nodiscard]] float distanceSquared(const glm::vec2& a, const glm::vec2& b);
[[nodiscard]] float distance(const glm::vec2& a, const glm::vec2& b);
[[nodiscard]] float length(const glm::vec2& v);
[[nodiscard]] float det(float a, float b, float c, float d);
/// Orders by x, then by y, with a tolerance of 1e-9.
[[nodiscard]] bool less(const glm::vec2& a, const glm::vec2& b);

/// No direction gives FRONT; 4 FRONT, above 4 BACK, 1 RIGHT, anything else LEFT.
[[nodiscard]] Facing toFacing(std::optional<UseDirection> direction);
/// FRONT and BACK swapped, RIGHT and LEFT swapped.
[[nodiscard]] Facing getOppositeFacing(Facing facing);
/// "DIR_FRONT", "DIR_LEFT", "DIR_BACK", "DIR_RIGHT"; any other text FRONT.
[[nodiscard]] UseDirection toDirection(const std::string& text);

/// A whole number saturated to the int range.
[[nodiscard]] int saturateToInt(long long value);
/// A float truncated toward zero and saturated to the int range; NaN gives 0.
[[nodiscard]] int truncateToInt(float value);

/// "{x,y}" as floats; std::out_of_range for the empty text.
[[nodiscard]] glm::vec2 parsePos(const std::string& text);
/// Appends the points of "{x,y};{x,y};...;{x,y}"; the empty text appends nothing; a text that does not
/// end its last point with "}" throws std::out_of_range.
void parsePolygon(const std::string& text, std::vector<glm::ivec2>& points);
/// The first "{{x1,y1},{x2,y2}}" in the text; zeros when there is none.
[[nodiscard]] bkf::Rect<int> parseRect(const std::string& text);
/// A hexadecimal 0xRRGGBB text as an opaque colour.
[[nodiscard]] bkf::Color parseColor(const std::string& text);

[[nodiscard]] bkf::Color fromRgb(std::int64_t value);
[[nodiscard]] bkf::Color fromRgba(std::int64_t value);
/// 0xAARRGGBB, each component times 255 truncated.
[[nodiscard]] int toInteger(const bkf::Color& color);

/// A window position mapped into the 1280 x 720 logical screen by integer scaling; an axis of zero size
/// gives 0.
[[nodiscard]] glm::vec2 toDefaultView(const glm::ivec2& position, const glm::ivec2& screenSize);

/// A script interpolation value: ((v & 7) + 1), plus Looping for 0x100 and Swing for 0x200.
[[nodiscard]] InterpolationMethod toInterpolationMethod(std::int64_t value);

/// ("w", "h") of a hash: integers as they are, doubles truncated and saturated, anything else 0.
[[nodiscard]] glm::ivec2 toSize(const bkf::QZPackValue& value);
/// ("x", "y", "w", "h") of a hash as the rectangle (x, y)-(x + w, y + h), saturated at the int range.
[[nodiscard]] bkf::Rect<int> toRect(const bkf::QZPackValue& value);

} // namespace bk

#pragma once

#include <bkf/QZPackValue.h>

#include <string>

namespace bk {

/// The text form of a preference store ("Prefs.json", the private preferences): one line per entry in
/// key order, the key, ": ", the value and a line feed. Every line reads back through the JSON-dialect
/// reader as its own entry: keys that are not all ASCII letters are quoted, strings are cut at their
/// first double quote or NUL, doubles never take the exponent form (non-finite ones are written null),
/// and entries that have no line form (null, hash and array values, keys holding a quote or NUL) are
/// left out.
[[nodiscard]] std::string toPreferenceLines(const bkf::QZPackValue& store);

/// A double as written in a preference line: six significant digits, "0.33", "1", "0.00001".
[[nodiscard]] std::string toPreferenceNumber(double value);

} // namespace bk

#pragma once

#include <bkf/QZPackValue.h>

#include <map>
#include <ostream>
#include <string>

namespace bkf {

/// Writes a value tree whose root is a hash as a binary dictionary: a tree of type bytes, counts and
/// string indexes, followed by a table of every distinct string (keys, string values, number texts).
class QZPackHashWriter
{
public:
    /// Writes `value` to `stream`, which must be seekable and at position 0. Throws std::logic_error
    /// "trying to write a non-hash" when the value is not a hash.
    static void write(const QZPackValue& value, std::ostream& stream);

private:
    QZPackHashWriter() = default;

    void writeHash(const QZPackValue& value, std::ostream& stream);
    void writeArray(const QZPackValue& value, std::ostream& stream);
    void writeValue(const QZPackValue& value, std::ostream& stream);
    void writeString(const std::string& value, std::ostream& stream);

    int m_index{0};
    std::map<std::string, int> m_strings;
};

} // namespace bkf

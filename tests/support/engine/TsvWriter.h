#pragma once

#include <string>
#include <vector>

namespace brelk::testing {

/// Builds the bytes of a ".tsv" text table: one "id<TAB>text" line per entry, raw lines as given, lines
/// of invalid UTF-8 on request, with LF or CR LF line ends.
class TsvWriter
{
public:
    TsvWriter& add(int id, const std::string& text);
    /// A line as it stands (headers, comments, damaged lines).
    TsvWriter& addLine(const std::string& line);
    /// A line holding a byte that is not UTF-8.
    TsvWriter& addInvalidUtf8(int id);

    /// The table; `crlf` ends each line with CR LF; `finalNewline` false leaves the last line open.
    [[nodiscard]] std::string build(bool crlf = false, bool finalNewline = true) const;

private:
    std::vector<std::string> m_lines;
};

} // namespace brelk::testing

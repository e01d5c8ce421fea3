/*
 * Collects table lines in order through chained add calls and joins them only in build, which
 * reads m_lines without changing them, so one writer can be built several times with different
 * line ends.
 */
#include "TsvWriter.h"

namespace brelk::testing {

TsvWriter& TsvWriter::add(int id, const std::string& text)
{
    return addLine(std::to_string(id) + "\t" + text);
}

TsvWriter& TsvWriter::addLine(const std::string& line)
{
    m_lines.push_back(line);
    return *this;
}

TsvWriter& TsvWriter::addInvalidUtf8(int id)
{
    return addLine(std::to_string(id) + "\tbad \xff\xfe byte");
}

std::string TsvWriter::build(bool crlf, bool finalNewline) const
{
    std::string text;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
    {
        text += m_lines[i];
        // A line end follows every line except the last, which gets one only when finalNewline is
        // set: three lines give two or three line ends, and no lines give an empty string.
        if (i + 1 < m_lines.size() || finalNewline)
            text += crlf ? "\r\n" : "\n";
    }
    return text;
}

} // namespace brelk::testing

#include "world/Lip.h"

#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Util.h"

#include <bkf/QZPackBufferStream.h>

#include <cctype>
#include <stdexcept>

namespace bk {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

/// Reads a line of the form "<digits[.digits]> <letter>" (the seconds may be empty or lack either
/// side of the point; one or more blanks; exactly one letter, digit or underscore, then the end).
/// False for any other line and for a time that is no number of seconds a time span holds.
bool parseLipLine(const std::string& line, BKLipData& entry)
{
    std::size_t i = 0;
    bool point = false;
    while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) != 0 || (line[i] == '.' && !point))) {
        point = point || line[i] == '.';
        ++i;
    }
    const std::string seconds = line.substr(0, i);
    const std::size_t blanks = i;
    while (i < line.size() && isSpace(line[i]))
        ++i;
    if (i == blanks || i + 1 != line.size() || !isWordCharacter(line[i]))
        return false;
    try {
        entry.time = bkf::TimeSpan::seconds(seconds.empty() ? 0.0f : std::stof(seconds));
    } catch (const std::exception&) {
        return false; // a bare point, or more seconds than a time span holds
    }
    entry.letter = line[i];
    return true;
}

} // namespace

void Lip::load(const std::string& path)
{
    std::vector<char> bytes = Locator<EngineSettings>::get()->readBuffer(path);
    bkf::QZPackBufferStream stream(std::move(bytes));
    m_data.clear();
    m_path = path;
    std::string line;
    for (;;) {
        const bool more = getLine(stream, line);
        if (!more && line.empty())
            break;
        BKLipData entry;
        if (parseLipLine(line, entry))
            m_data.push_back(entry);
        if (!more)
            break;
    }
}

} // namespace bk

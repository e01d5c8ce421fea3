#pragma once

// Writes ".bvorn" dialog scripts for tests, fuzz seeds and benchmarks: line by line, with helpers for
// the common statements, as bytes, a loose file or a pack entry.

#include "PackWriter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace brelk::testing {

class VornWriter
{
public:
    /// A line as it stands (a newline is appended).
    VornWriter& line(const std::string& text)
    {
        m_text += text;
        m_text += '\n';
        return *this;
    }
    VornWriter& label(const std::string& name) { return line(":" + name); }
    VornWriter& say(const std::string& actor, const std::string& text, const std::string& conditions = "")
    {
        return line(actor + ": \"" + text + "\"" + suffix(conditions));
    }
    VornWriter& choice(int number, const std::string& text, const std::string& target,
                       const std::string& conditions = "")
    {
        return line(std::to_string(number) + " \"" + text + "\" -> " + target + suffix(conditions));
    }
    VornWriter& gotoLabel(const std::string& target, const std::string& conditions = "")
    {
        return line("-> " + target + suffix(conditions));
    }
    VornWriter& code(const std::string& code, const std::string& conditions = "")
    {
        return line("!" + code + suffix(conditions));
    }

    /// The bytes written so far, without the last newline when `finalNewLine` is false.
    std::string bytes(bool finalNewLine = true) const
    {
        if (!finalNewLine && !m_text.empty() && m_text.back() == '\n')
            return m_text.substr(0, m_text.size() - 1);
        return m_text;
    }
    std::vector<char> buffer() const { return {m_text.begin(), m_text.end()}; }

    /// Writes "<name>.bvorn" into `directory` as a loose file.
    void writeFile(const std::filesystem::path& directory, const std::string& name) const
    {
        PackWriter::writeFile(directory / (name + ".bvorn"), m_text);
    }
    /// Adds the dialog to a pack as "<name>.bvorn".
    void addTo(PackWriter& pack, const std::string& name) const { pack.add(name + ".bvorn", m_text); }

    /// A dialog of `labels` labels, each with says, a code line, choices with once-conditions and a
    /// goto, as a conversation of the game would have (benchmarks, fuzz seeds).
    static VornWriter generated(int labels)
    {
        VornWriter writer;
        writer.line("# a generated conversation");
        for (int i = 0; i < labels; ++i)
        {
            const std::string name = "label" + std::to_string(i);
            const std::string next = "label" + std::to_string((i + 1) % labels);
            writer.label(name)
                .say("kestrel", "@" + std::to_string(20000 + i))
                .say("wren", "Line " + std::to_string(i) + " of the talk", "[showonce]")
                .code("setFlag(" + std::to_string(i) + ")", "[flagged " + std::to_string(i) + "]")
                .line("pause 0.5")
                .choice(1, "@" + std::to_string(30000 + i), next, "[once]")
                .choice(2, "Tell me more", name, "[onceever]")
                .line("2 $pickLine(" + std::to_string(i) + ") -> " + next + " [temponce]")
                .choice(3, "Goodbye", "exit")
                .gotoLabel(next);
        }
        writer.label("exit").line("shutup");
        return writer;
    }

private:
    static std::string suffix(const std::string& conditions) { return conditions.empty() ? "" : " " + conditions; }

    std::string m_text;
};

} // namespace brelk::testing

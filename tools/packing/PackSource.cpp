/*
 * Turns source files into pack entries. entryName maps a file name to its entry name. convert
 * reads a file and either compiles a .jdict JSON source into binary dictionary bytes through
 * hashBytes, or scrambles a .nut script with the scrambler the caller injected. collect expands
 * files and folders into an ordered file list, converts each one, and rejects entry names that
 * clash when letter case is ignored.
 */
#include "packing/PackSource.h"

#include "packing/PackWriter.h"

#include <bkf/Json.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

namespace brelk::packing {

namespace {

constexpr const char* DictionarySuffix = ".jdict";

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        throw std::runtime_error("cannot read " + file.string());
    return bytes.str();
}

bool isHidden(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string PackSource::entryName(const std::string& fileName)
{
    std::string name = fileName;
    // The dictionary suffix is stripped first, so rooms.klemp.jdict becomes rooms.klemp.
    if (endsWith(name, DictionarySuffix))
        name.resize(name.size() - std::char_traits<char>::length(DictionarySuffix));
    if (!endsWith(name, ".nut"))
        return name;
    // Every occurrence is replaced, not only the suffix: a.nut.nut becomes a.bnut.bnut. The search
    // resumes at at + 5, just past the inserted .bnut, so the new text is never matched again.
    for (std::size_t at = name.find(".nut"); at != std::string::npos; at = name.find(".nut", at + 5))
        name.replace(at, 4, ".bnut");
    return name;
}

PackEntry PackSource::convert(const std::filesystem::path& file) const
{
    const std::string fileName = file.filename().string();
    PackEntry entry{entryName(fileName), readFile(file)};
    // The name is empty only for a file named exactly .jdict, which can reach here when it is
    // given directly as a source.
    if (entry.name.empty())
        throw std::runtime_error(file.string() + ": no entry name");
    if (endsWith(fileName, DictionarySuffix))
    {
        const bkf::QZPackValue value = bkf::Json::parse(entry.bytes);
        if (!value.isHash())
            throw std::runtime_error(file.string() + ": the source of a binary dictionary must hold a hash");
        entry.bytes = hashBytes(value);
    }
    else if (endsWith(fileName, ".nut"))
    {
        // The script is scrambled in place over its full length, so the entry keeps its size.
        m_scrambler(entry.bytes.data(), entry.bytes.size());
    }
    return entry;
}

std::vector<PackEntry> PackSource::collect(const std::vector<std::filesystem::path>& sources) const
{
    std::vector<std::filesystem::path> files;
    for (const auto& source : sources)
    {
        // Files named directly as sources are packed even when hidden; only files found while
        // walking folders are filtered.
        if (std::filesystem::is_regular_file(source))
        {
            files.push_back(source);
            continue;
        }
        if (!std::filesystem::is_directory(source))
            throw std::runtime_error("no such file or folder: " + source.string());
        std::vector<std::filesystem::path> found;
        for (auto it = std::filesystem::recursive_directory_iterator(source); it != std::filesystem::recursive_directory_iterator(); ++it)
        {
            if (isHidden(it->path()))
            {
                // Disabling pending recursion skips everything inside a hidden folder, not just
                // the folder entry itself.
                if (it->is_directory())
                    it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file())
                found.push_back(it->path());
        }
        // Sorting within each source makes the order independent of directory iteration; the
        // sources themselves keep the order they were given in.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }

    std::vector<PackEntry> entries;
    std::map<std::string, std::filesystem::path> seen;
    for (const auto& file : files)
    {
        PackEntry entry = convert(file);
        // Keys are lowercased, so Room.bnut and room.bnut clash. The map keeps the first file's
        // path so the error can name both files.
        const auto [it, inserted] = seen.emplace(lowered(entry.name), file);
        if (!inserted)
            throw std::runtime_error("two sources give the entry '" + entry.name + "': " + it->second.string() + " and " +
                                     file.string());
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace brelk::packing

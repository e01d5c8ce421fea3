// Opens arbitrary bytes as a pack archive and reads every entry. The first byte picks the form of the
// rest: 0, a whole archive as stored; otherwise a plain directory dictionary that is scrambled here and
// placed in an archive after some entry bytes, so that mutations reach the directory's structure.

#include <bkf/QZPack.h>

#include "PackWriter.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

const std::filesystem::path& packPath()
{
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("brelk_fuzz_pack_" + std::to_string(::getpid()) + ".qzpack");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string archive;
    if (data[0] == 0)
    {
        archive = std::move(rest);
    }
    else
    {
        const int method = (data[0] & 1) ? 3 : 2;
        brelk::testing::PackWriter writer(method);
        writer.add("Boot.nut", "print(1)\n").add("empty", "");
        archive = writer.buildWithDirectoryBytes(std::move(rest));
    }
    brelk::testing::PackWriter::writeFile(packPath(), archive);
    try
    {
        bkf::QZPack pack(packPath());
        for (const auto& [name, entry] : pack.getEntries())
        {
            const auto bytes = pack.readEntry(name);
            if (bytes.empty() || bytes.back() != '\0')
                __builtin_trap();
            try
            {
                pack.readHashEntry(name);
            }
            catch (const std::logic_error&)
            {
            }
        }
    }
    catch (const std::logic_error&)
    {
    }
    return 0;
}

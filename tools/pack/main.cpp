// brelk-pack: packs files and folders into one ".qzpack" data pack.
//
//   brelk-pack [--key QZPackKey.json] [--variant 2|3] OUTPUT.qzpack SOURCE...
//
// Scripts ".nut" are stored scrambled as ".bnut", JSON-dialect sources "<entry>.jdict" as binary
// dictionaries, everything else as it is. Without --key the pack and the scripts are scrambled with the
// engine's built-in stand-in keys; with it, with the keys of that file (the file the engine reads from
// its data path). Keys are never printed.

#include "packing/PackSource.h"
#include "packing/PackWriter.h"

#include "scripting/BnutTable.h"
#include "services/KeyFile.h"

#include <bkf/Json.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: brelk-pack [--key QZPackKey.json] [--variant 2|3] OUTPUT.qzpack SOURCE...\n";
    return 2;
}

/// The members of the key file that the tool uses, each checked so that a damaged key never gives a
/// pack scrambled with keys other than the ones asked for.
struct Keys
{
    bkf::QZPackKey pack;
    bk::BnutTable scripts;
};

Keys readKeys(const std::filesystem::path& keyFile)
{
    if (keyFile.filename() != bk::KeyFile::FileName)
        throw std::runtime_error(std::string("the key file must be named ") + bk::KeyFile::FileName);
    if (!std::filesystem::is_regular_file(keyFile))
        throw std::runtime_error("no key file " + keyFile.string());
    if (!bkf::Json::load(keyFile).isHash())
        throw std::runtime_error(keyFile.string() + " cannot be read");
    const std::filesystem::path folder = keyFile.has_parent_path() ? keyFile.parent_path() : ".";
    const bk::KeyFile file(folder);
    std::uint8_t byte = 0;
    std::vector<std::uint8_t> bytes(bk::BnutTable::Size);
    const auto check = [](const char* name, bk::KeyFile::Member member) {
        if (member == bk::KeyFile::Member::Malformed)
            throw std::runtime_error(std::string(bk::KeyFile::FileName) + ": the member \"" + name + "\" is malformed");
    };
    check("table", file.readHex("table", bytes.data(), 16));
    for (const char* name : {"chainMask", "step", "step2", "pairMask"})
        check(name, file.readByte(name, byte));
    check(bk::BnutTable::MemberName, file.readHex(bk::BnutTable::MemberName, bytes.data(), bytes.size()));
    return Keys{file.readPackKey(), bk::BnutTable::fromKeyFile(folder)};
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path keyFile;
    int variant = 3;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& a = arguments[i];
        if ((a == "--key" || a == "--variant") && i + 1 < arguments.size())
        {
            if (a == "--key")
                keyFile = arguments[++i];
            else if (arguments[++i] == "2" || arguments[i] == "3")
                variant = std::stoi(arguments[i]);
            else
                return usage();
        }
        else if (a.rfind("--", 0) == 0)
        {
            return usage();
        }
        else
        {
            positional.push_back(a);
        }
    }
    if (positional.size() < 2)
        return usage();

    try
    {
        const Keys keys = keyFile.empty() ? Keys{} : readKeys(keyFile);
        const brelk::packing::PackSource source([&keys](char* data, std::size_t size) {
            keys.scripts.apply(data, size, size);
        });
        const std::vector<std::filesystem::path> sources(positional.begin() + 1, positional.end());
        brelk::packing::PackWriter writer(variant, keys.pack);
        for (auto& entry : source.collect(sources))
            writer.add(std::move(entry.name), std::move(entry.bytes));
        writer.write(positional.front());
        std::cout << "brelk-pack: " << positional.front() << ": " << writer.entries().size() << " entries\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "brelk-pack: " << e.what() << "\n";
        return 1;
    }
}

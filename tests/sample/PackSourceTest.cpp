// What the packing tool makes of source files: names, scrambled scripts, dictionary sources, folders.

#include "packing/PackSource.h"
#include "packing/PackWriter.h"

#include "FileText.h"
#include "ScopedWorkingDirectory.h"

#include <bkf/QZPack.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using brelk::packing::PackEntry;
using brelk::packing::PackSource;
namespace fs = std::filesystem;

using brelk::testing::writeFileText;

/// A stand-in scrambler that shows it ran and with which length.
PackSource xorSource()
{
    // XORs every byte with the low byte of the length, so running it again over the same length
    // gives the text back: a 9-byte script is XORed with 9.
    return PackSource([](char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            data[i] = static_cast<char>(data[i] ^ static_cast<char>(size));
    });
}

TEST(PackSource, EntryNames)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Boot.nut", "Boot.bnut"},
        {"a.nut.nut", "a.bnut.bnut"},
        {"Quay.klemp.jdict", "Quay.klemp"},
        {"WrenCostume.json.jdict", "WrenCostume.json"},
        {"GameSheet.json", "GameSheet.json"},
        {"notes.nutmeg", "notes.nutmeg"},
        {"WREN_20100.ogg", "WREN_20100.ogg"},
        {".jdict", ""},
    };
    // Every .nut part becomes .bnut (a.nut.nut gives a.bnut.bnut) while .nutmeg stays; a trailing
    // .jdict is dropped, so a bare .jdict leaves an empty name.
    for (const auto& [file, entry] : cases)
        EXPECT_EQ(PackSource::entryName(file), entry) << file;
}

TEST(PackSource, ConvertsScriptsDictionariesAndPlainFiles)
{
    brelk::testing::ScopedWorkingDirectory folder;
    writeFileText("src/Boot.nut", "print(1)\n");
    writeFileText("src/Quay.klemp.jdict", "sheet: \"QuaySheet\"\nheight: 180\nroomsize: \"{320,180}\"\n");
    writeFileText("src/Art/GameSheet.json", "{\"frames\": {}}");
    writeFileText("src/.hidden", "left out");
    writeFileText("src/.git/config", "left out");

    // collect walks the source folder and names each entry with entryName; the XOR check below
    // shows that scripts pass through the scrambler.
    const std::vector<PackEntry> entries = xorSource().collect({"src"});
    // Only three entries: the dot file and everything under the dot folder are left out.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "GameSheet.json"); // folders walked in name order: Art/ first
    EXPECT_EQ(entries[0].bytes, "{\"frames\": {}}");
    EXPECT_EQ(entries[1].name, "Boot.bnut");
    std::string script = entries[1].bytes;
    ASSERT_EQ(script.size(), 9u);
    for (char& c : script)
        c = static_cast<char>(c ^ 9);
    EXPECT_EQ(script, "print(1)\n");
    EXPECT_EQ(entries[2].name, "Quay.klemp");

    // the dictionary reads back through the pack reader as the source's tree
    brelk::packing::PackWriter writer;
    for (const auto& e : entries)
        writer.add(e.name, e.bytes);
    writer.write("out.qzpack");
    bkf::QZPack pack("out.qzpack");
    // The source's key: value lines come back as a hash; roomsize stays a string and is not split
    // into numbers.
    const bkf::QZPackValue room = pack.readHashEntry("Quay.klemp");
    EXPECT_EQ(room["sheet"].getString(), "QuaySheet");
    EXPECT_EQ(room["height"].getInt(), 180);
    EXPECT_EQ(room["roomsize"].getString(), "{320,180}");
}

TEST(PackSource, RefusesAmbiguousOrBrokenSources)
{
    brelk::testing::ScopedWorkingDirectory folder;
    writeFileText("a/Boot.nut", "x");
    writeFileText("b/BOOT.nut", "y");
    // Boot.nut and BOOT.nut give entry names that differ only in case, which collect refuses; a
    // source path that does not exist is refused too.
    EXPECT_THROW(xorSource().collect({"a", "b"}), std::runtime_error);
    EXPECT_THROW(xorSource().collect({"missing"}), std::runtime_error);
    // a single file is a source too
    const auto entries = xorSource().collect({"a/Boot.nut"});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Boot.bnut");
}

} // namespace

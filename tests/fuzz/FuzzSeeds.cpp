// Writes the seed inputs of the fuzz targets into <dir>/dictionary, <dir>/pack and <dir>/json, and
// creates the empty corpus folders beside them.

#include <bkf/QZPackHashWriter.h>
#include <bkf/QZPackValue.h>

#include "PackWriter.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using bkf::QZPackValue;

namespace {

// Creates the folder on every call, so each seed set can go to a fresh root, and truncates so a
// rerun overwrites a seed of the same name.
void writeSeed(const fs::path& dir, const std::string& name, const std::string& bytes)
{
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Serializes the value with the hash writer into the binary dictionary bytes that dictionary seeds
// hold as they are and pack seeds hold after a mode byte.
std::string dictionary(const QZPackValue& value)
{
    std::stringstream stream;
    bkf::QZPackHashWriter::write(value, stream);
    return stream.str();
}

// Three trees: an empty hash, a room mixing string, integer, float, a mixed array and a nested
// hash, and a chain nested 20 levels deep.
std::vector<QZPackValue> sampleTrees()
{
    std::vector<QZPackValue> trees;
    trees.emplace_back(bkf::detail::QZPackValueType::Hash);
    QZPackValue room;
    room["name"] = "Hall";
    room["fullscreen"] = 1;
    room["scale"] = 0.75;
    room["layers"] = QZPackValue{QZPackValue{{"name", "back"}, {"zsort", 100}}, "front", QZPackValue()};
    room["walkboxes"]["polygon"] = "{10,20};{30,40}";
    trees.push_back(room);
    QZPackValue deep;
    QZPackValue* level = &deep;
    // Each pass moves level to the value under "n" of the one before, so after 20 passes it points
    // 20 levels down, where the array goes.
    for (int i = 0; i < 20; ++i)
        level = &(*level)["n"];
    *level = QZPackValue{1, 2, 3};
    trees.push_back(deep);
    return trees;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: brelk_fuzz_seeds <dir>\n";
        return 2;
    }
    const fs::path root = argv[1];
    // The corpus folders sit beside root, not inside it: for root "x/seeds" they go under
    // "x/corpus".
    const fs::path corpus = root.parent_path() / "corpus";
    for (const char* name : {"dictionary", "pack", "json"})
        fs::create_directories(corpus / name);

    const auto trees = sampleTrees();
    for (std::size_t i = 0; i < trees.size(); ++i)
    {
        const std::string bytes = dictionary(trees[i]);
        writeSeed(root / "dictionary", "tree" + std::to_string(i), bytes);
        // Pack seeds: mode byte 1 is a plain directory that the target scrambles itself.
        writeSeed(root / "pack", "directory" + std::to_string(i), std::string(1, '\1') + bytes);
    }

    // Each method value yields one archive seed (mode byte 0) and one seed of that archive's
    // directory (mode byte 1).
    for (int method : {2, 3})
    {
        brelk::testing::PackWriter writer(method);
        writer.add("Boot.nut", "print(1)\n").add("empty", "").add("Hall.klemp", dictionary(trees[1]));
        // Added after Boot.nut under a name that differs only in letter case.
        writer.add("boot.NUT", "shadowed");
        writeSeed(root / "pack", "archive" + std::to_string(method), std::string(1, '\0') + writer.build());
        writeSeed(root / "pack", "directory_of_archive" + std::to_string(method),
                  std::string(1, '\1') + dictionary(writer.directory()));
    }

    // Valid, unquoted-key, newline-separated, unterminated, CRLF-ended and deeply bracketed texts.
    const std::vector<std::string> texts = {
        "{\"a\": 1, \"b\": [1, 2.5, \"x\"], c: {d: null}}",
        "musicVolume: 0.5\nlanguage: \"en\"\nkeys: [1 2 3]\n",
        "a: [1, 2\n",
        "key1: 5, my_key: -7.25, t: true\r\n",
        "[[[{\"deep\": [[]]}]]]",
    };
    for (std::size_t i = 0; i < texts.size(); ++i)
        writeSeed(root / "json", "text" + std::to_string(i), texts[i]);
    return 0;
}

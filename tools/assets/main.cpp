// brelk-sample-assets: draws and records the sample game's generated assets into one folder.
//
//   brelk-sample-assets --out FOLDER --text MarrowfenText_en.tsv --fonts FONT_FOLDER [--espeak PROGRAM]
//
// Pictures, fonts, sounds and speech go to FOLDER/art, the generated script "Verbs.nut" to FOLDER.
// FONT_FOLDER holds DejaVuSans-Bold.ttf and DejaVuSansMono-Bold.ttf. Every line of the text table written
// "<id> (<SPEAKER>) <text>" is spoken: <SPEAKER>_<id>.ogg and <SPEAKER>_<id>.lip.

#include "assets/FontMaker.h"
#include "assets/SampleArt.h"
#include "assets/SoundEffects.h"
#include "assets/SpeechMaker.h"
#include "assets/VerbLayout.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Voice
{
    const char* espeak;
    int wordsPerMinute;
};

const std::map<std::string, Voice> Voices = {
    {"WREN", {"en+f3", 155}},
    {"ODO", {"en+m3", 130}},
};

int usage()
{
    std::cerr << "usage: brelk-sample-assets --out FOLDER --text TABLE.tsv --fonts FONT_FOLDER [--espeak PROGRAM]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options{{"--espeak", "/usr/bin/espeak-ng"}};
    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    if (argc % 2 == 0 || !options.count("--out") || !options.count("--text") || !options.count("--fonts"))
        return usage();
    try
    {
        namespace fs = std::filesystem;
        const fs::path root = options["--out"];
        const fs::path out = root / "art";
        fs::create_directories(out);
        const fs::path fonts = options["--fonts"];
        const brelk::assets::FontMaker sans(fonts / "DejaVuSans-Bold.ttf");
        const brelk::assets::FontMaker mono(fonts / "DejaVuSansMono-Bold.ttf");

        // the game's two fonts and the menus' ".fnt" fonts
        sans.writeSheetFont(out, "FontModernSheet", {30.0f, 2, 1});
        mono.writeSheetFont(out, "FontRetroSheet", {30.0f, 2, 3});
        sans.writeFntFont(out, "UIFontLarge", {44.0f, 2, 1});
        sans.writeFntFont(out, "UIFontMedium", {32.0f, 2, 1});
        sans.writeFntFont(out, "UIFontSmallBold", {24.0f, 1, 1});
        sans.writeFntFont(out, "HeadingFont", {56.0f, 3, 1});

        // the text table: every "<id> <text>" line (the speech below reads the spoken ones)
        std::ifstream table(options["--text"]);
        if (!table)
            throw std::runtime_error("cannot read " + options["--text"]);
        std::vector<std::string> lines;
        std::map<int, std::string> texts;
        const std::regex entry(R"(^(\d+)\t(.*)$)");
        for (std::string line; std::getline(table, line);)
        {
            std::smatch m;
            if (std::regex_match(line, m, entry))
                texts[std::stoi(m[1].str())] = m[2].str();
            lines.push_back(line);
        }

        const brelk::assets::SampleArt art(out, sans, texts);
        art.writeInterface();
        art.writeHelpScreens();
        art.writeRooms();
        art.writeCostumes();
        std::ofstream(root / "Verbs.nut", std::ios::trunc) << brelk::assets::VerbLayout::script();
        brelk::assets::SoundEffects::write(out);

        // speech for every spoken line of the text table
        const brelk::assets::SpeechMaker speech(options["--espeak"], root / "scratch");
        const std::regex spoken(R"(^(\d+)\s+\(([A-Z]+)\)\s*(.*)$)");
        const std::regex parts(R"(\{[^}]*\})");
        int spokenLines = 0;
        for (const std::string& line : lines)
        {
            std::smatch m;
            if (!std::regex_match(line, m, spoken))
                continue;
            const auto voice = Voices.find(m[2].str());
            const Voice v = voice != Voices.end() ? voice->second : Voice{"en", 150};
            speech.say(out, m[2].str() + "_" + m[1].str(), std::regex_replace(m[3].str(), parts, ""), v.espeak,
                       v.wordsPerMinute);
            ++spokenLines;
        }
        fs::remove_all(root / "scratch");
        std::cout << "brelk-sample-assets: " << root.string() << ": art, fonts and " << spokenLines << " spoken lines\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "brelk-sample-assets: " << e.what() << "\n";
        return 1;
    }
}

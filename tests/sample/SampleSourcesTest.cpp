// The sample game's sources agree with each other and with what the generator draws and records: the
// scripts compile, every text they, the rooms and the dialog refer to is in the text table, every frame
// the rooms, the costumes and the engine name is in its sheet, and every spoken line has its voice.

#include "ScriptTestHost.h"

#include <bkf/FntFont.h>
#include <bkf/Image.h>
#include <bkf/Json.h>
#include <bkf/QZPackValue.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Build-time folders: Sources holds the scripts, dialogs, dictionaries and text table; Assets
// holds Verbs.nut and the art folder with sheets, images, sounds and fonts.
const fs::path Sources = BRELK_SAMPLE_SOURCE_DIR;
const fs::path Assets = BRELK_SAMPLE_ASSETS_DIR;

// Reads a whole file as bytes; a file that cannot be opened gives an empty string, so the checks
// on it fail instead of throwing.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lists the files directly in the folder, not in subfolders, whose names end in the suffix, in
// directory order; a.json.jdict does not end in .json, and Boot.bnut does not end in .nut.
std::vector<fs::path> sourcesEndingIn(const fs::path& folder, const std::string& suffix)
{
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(entry.path());
    }
    return out;
}

/// Text ids of the table, and which of them are spoken (by whom).
struct TextTable
{
    // Every id the table defines.
    std::set<int> ids;
    // Ids whose text starts with an upper-case speaker in parentheses, paired with that speaker.
    std::vector<std::pair<int, std::string>> spoken;
};

TextTable textTable()
{
    TextTable t;
    std::istringstream lines(readText(Sources / "MarrowfenText_en.tsv"));
    // A table line is a decimal id, whitespace, then the text; every other line, such as a blank
    // one, is skipped.
    const std::regex entry(R"(^(\d+)\s+(.*)$)");
    // A spoken text starts with capital letters in parentheses: (ODO) followed by the line is
    // spoken by ODO.
    const std::regex speaker(R"(^\(([A-Z]+)\).*)");
    std::string line;
    while (std::getline(lines, line))
    {
        std::smatch m;
        if (!std::regex_match(line, m, entry))
            continue;
        const int id = std::stoi(m[1].str());
        // insert reports false for an id seen before, so a repeated id fails the test, but its
        // text is still examined for a speaker.
        EXPECT_TRUE(t.ids.insert(id).second) << "text id twice: " << id;
        std::smatch s;
        const std::string text = m[2].str();
        if (std::regex_match(text, s, speaker))
            t.spoken.emplace_back(id, s[1].str());
    }
    return t;
}

std::set<std::string> framesOf(const std::string& sheet)
{
    std::set<std::string> names;
    // The frame names are the keys of the frames object in art/<sheet>.json.
    const bkf::QZPackValue value = bkf::Json::parse(readText(Assets / "art" / (sheet + ".json")));
    const bkf::QZPackValue frames = value["frames"];
    for (const auto& item : bkf::detail::HashIterator(frames))
        names.insert(item.key());
    return names;
}

TEST(SampleSources, ScriptsCompile)
{
    // The sample's .nut scripts plus Verbs.nut from the assets: at least six in all.
    auto scripts = sourcesEndingIn(Sources, ".nut");
    scripts.push_back(Assets / "Verbs.nut");
    ASSERT_GE(scripts.size(), 6u);
    for (const auto& script : scripts)
    {
        // A new host for each script, so each one compiles on its own.
        bktest::ScriptTestHost host;
        EXPECT_TRUE(host.compile(readText(script), script.filename().string())) << host.compileError();
    }
}

TEST(SampleSources, EveryTextReferenceIsInTheTextTable)
{
    const TextTable table = textTable();
    // Matches a quoted reference such as "@20210" and captures 20210.
    const std::regex reference(R"("@(\d+)\")");
    int found = 0;
    std::vector<fs::path> files = sourcesEndingIn(Sources, ".nut");
    for (const auto& more : {".bvorn", ".jdict"})
        for (const auto& f : sourcesEndingIn(Sources, more))
            files.push_back(f);
    files.push_back(Assets / "Verbs.nut");
    for (const auto& file : files)
    {
        const std::string text = readText(file);
        // found counts every reference in every file, whether or not the table has it.
        for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it, ++found)
            EXPECT_TRUE(table.ids.count(std::stoi((*it)[1].str()))) << file.filename() << " names text " << (*it)[1];
    }
    // More than 50 references must be found, so a pattern that matched nothing would fail.
    EXPECT_GT(found, 50);
    // the engine's own texts: joiners, menus, slots, pause sign, the options' language switch (the
    // play-through opens every page and finds no missing text in the log)
    for (int id : {10000, 10001, 10002, 10003, 99901, 99904, 99907, 99908, 99909, 99910, 99911, 99912, 99913, 99915,
                   99916, 99917, 99918, 99919, 99927, 99929, 99933, 99934, 99935, 99937, 99938, 99939, 99940, 99941,
                   99942, 99943, 99944, 99945, 99946, 99947, 99948, 99949, 99950, 99951, 99955, 99960, 99961, 99962,
                   99963, 99964, 99965, 99966, 99967, 99968, 99969, 99970, 99971, 98001, 98003, 98005, 98007, 98009})
        EXPECT_TRUE(table.ids.count(id)) << "engine text " << id;
}

TEST(SampleSources, EveryVerbsShortcutKeyIsATextOfOneCharacter)
{
    // a verb's key names a text whose one byte is the key; any other text leaves the verb without a key
    std::map<int, std::string> texts;
    std::istringstream lines(readText(Sources / "MarrowfenText_en.tsv"));
    // Here the id and the text must be split by one tab, and the text up to the end of the line is
    // kept whole so that its length can be measured.
    const std::regex entry(R"(^(\d+)\t(.*)$)");
    for (std::string line; std::getline(lines, line);)
    {
        std::smatch m;
        if (std::regex_match(line, m, entry))
            texts[std::stoi(m[1].str())] = m[2].str();
    }
    const std::string script = readText(Assets / "Verbs.nut");
    // Captures each key = "..." value in Verbs.nut, which must be empty or an @ followed by a text
    // id.
    const std::regex key(R"re(key = "([^"]*)")re");
    int keys = 0;
    for (std::sregex_iterator it(script.begin(), script.end(), key), end; it != end; ++it)
    {
        const std::string text = (*it)[1].str();
        if (text.empty())
            continue; // walk to has no key
        ASSERT_EQ(text.front(), '@') << text;
        const int id = std::stoi(text.substr(1));
        ASSERT_TRUE(texts.count(id)) << text;
        // The text must be exactly one byte, so a two-byte UTF-8 letter fails.
        EXPECT_EQ(texts[id].size(), 1u) << text << ": " << texts[id];
        ++keys;
    }
    // Exactly nine verbs carry a key.
    EXPECT_EQ(keys, 9);
}

TEST(SampleSources, EverySpokenLineHasItsVoiceAndLipSync)
{
    const TextTable table = textTable();
    ASSERT_GT(table.spoken.size(), 20u);
    for (const auto& [id, speaker] : table.spoken)
    {
        // A line with id 20221 spoken by ODO needs art/ODO_20221.ogg of more than 100 bytes and
        // art/ODO_20221.lip.
        const std::string name = speaker + "_" + std::to_string(id);
        EXPECT_GT(fs::file_size(Assets / "art" / (name + ".ogg")), 100u) << name;
        const std::string lip = readText(Assets / "art" / (name + ".lip"));
        // Some line of the lip file must be a number (digits with an optional point), then
        // whitespace and one word character at the end of that line, as in 0.25 A.
        EXPECT_TRUE(std::regex_search(lip, std::regex(R"(^\d*\.?\d*\s+\w$)", std::regex::multiline))) << name;
    }
}

TEST(SampleSources, EverySaidLineIsRecordedInItsSpeakersVoice)
{
    // the engine plays SPEAKER_id.ogg of the actor who says a line: a line given to another actor is silent
    // and logged as missing
    std::map<int, std::string> voiceOf;
    for (const auto& [id, speaker] : textTable().spoken)
        voiceOf[id] = speaker;
    // Actors as the scripts and dialogs name them, such as wren, are compared upper-cased, as
    // WREN, with the table's speakers.
    const auto upper = [](std::string name) {
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name;
    };
    const auto expectVoice = [&](const std::string& actor, int id, const std::string& where) {
        // An ASSERT in the lambda returns from the lambda only: a text with no speaker skips the
        // voice comparison, but the walk goes on.
        ASSERT_TRUE(voiceOf.count(id)) << where << ": text " << id << " has no speaker";
        EXPECT_EQ(voiceOf[id], upper(actor)) << where << ": " << actor << " says text " << id;
    };
    int said = 0;
    // sayLine(odo, "@20221", "@20222") gives the actor odo and the arguments up to the first
    // closing parenthesis, and each reference in them is checked.
    const std::regex sayLine(R"(sayLine\((\w+),([^)]*)\))");
    const std::regex reference(R"("@(\d+)\")");
    for (const auto& file : sourcesEndingIn(Sources, ".nut"))
    {
        const std::string text = readText(file);
        for (std::sregex_iterator it(text.begin(), text.end(), sayLine), end; it != end; ++it)
        {
            const std::string lines = (*it)[2].str();
            // Reuses end, the outer loop's end-of-sequence iterator; said counts every reference
            // checked.
            for (std::sregex_iterator r(lines.begin(), lines.end(), reference); r != end; ++r, ++said)
                expectVoice((*it)[1].str(), std::stoi((*r)[1].str()), file.filename().string());
        }
    }
    // the dialog: an actor's lines, and the choices the player (Wren) says
    const std::regex actorLine(R"(^(\w+):\s*"@(\d+)\")");
    // Matched from the start of a dialog line: actorLine (odo: "@20221") is said by that actor,
    // and choice (a number, then a quoted reference) is said by wren, the player.
    const std::regex choice(R"(^\d+\s+"@(\d+)\")");
    for (const auto& file : sourcesEndingIn(Sources, ".bvorn"))
    {
        std::istringstream lines(readText(file));
        std::string line;
        while (std::getline(lines, line))
        {
            std::smatch m;
            // The comma operator counts the line after checking it.
            if (std::regex_search(line, m, actorLine))
                expectVoice(m[1].str(), std::stoi(m[2].str()), file.filename().string()), ++said;
            else if (std::regex_search(line, m, choice))
                expectVoice("wren", std::stoi(m[1].str()), file.filename().string()), ++said;
        }
    }
    EXPECT_GT(said, 30);
}

TEST(SampleSources, EverySoundTheScriptsDefineIsAmongTheAssets)
{
    // defineSound("name") must name a file art/name of more than 100 bytes.
    const std::regex defineSound(R"re(defineSound\("([^"]+)"\))re");
    int defined = 0;
    for (const auto& file : sourcesEndingIn(Sources, ".nut"))
    {
        const std::string text = readText(file);
        for (std::sregex_iterator it(text.begin(), text.end(), defineSound), end; it != end; ++it, ++defined)
        {
            const fs::path sound = Assets / "art" / (*it)[1].str();
            EXPECT_TRUE(fs::exists(sound) && fs::file_size(sound) > 100u) << (*it)[1];
        }
    }
    EXPECT_GE(defined, 5);
}

TEST(SampleSources, EveryFrameTheRoomsNameIsInTheirSheet)
{
    int named = 0;
    for (const auto& room : sourcesEndingIn(Sources, ".klemp.jdict"))
    {
        SCOPED_TRACE(room.filename().string());
        // A room dictionary names its sheet, a background frame, and objects whose animations list
        // frames; every one of these must be a key of that sheet's frames.
        const bkf::QZPackValue value = bkf::Json::parse(readText(room));
        const auto frames = framesOf(value["sheet"].getString());
        EXPECT_TRUE(frames.count(value["background"].getString()));
        for (const auto& object : value["objects"])
            for (const auto& animation : object["animations"])
                for (const auto& frame : animation["frames"])
                {
                    EXPECT_TRUE(frames.count(frame.getString())) << frame.getString();
                    // named counts only the object frames, not the backgrounds.
                    ++named;
                }
    }
    EXPECT_GT(named, 15);
}

TEST(SampleSources, EveryFrameTheCostumesNameIsInTheirSheet)
{
    for (const char* costume : {"WrenCostume", "OdoCostume"})
    {
        SCOPED_TRACE(costume);
        // Each costume is read from art/<costume>.json.jdict and checked against the sheet it
        // names.
        const bkf::QZPackValue value = bkf::Json::parse(readText(Assets / "art" / (std::string(costume) + ".json.jdict")));
        const auto frames = framesOf(value["sheet"].getString());
        std::set<std::string> names;
        for (const auto& animation : value["animations"])
        {
            names.insert(animation["name"].getString());
            for (const auto& frame : animation["frames"])
                EXPECT_TRUE(frames.count(frame.getString())) << frame.getString();
            // A layer's frame may be the word null, which names no frame; every other name must be
            // in the sheet.
            for (const auto& layer : animation["layers"])
                for (const auto& frame : layer["frames"])
                    EXPECT_TRUE(frame.getString() == "null" || frames.count(frame.getString())) << frame.getString();
        }
        // Eighteen animations must exist, each state with each facing, such as stand_front or
        // reach_low_right.
        for (const char* facing : {"front", "back", "right"})
            for (const char* state : {"stand_", "walk_", "talk_", "reach_high_", "reach_med_", "reach_low_"})
                EXPECT_TRUE(names.count(std::string(state) + facing)) << state << facing;
    }
}

TEST(SampleSources, EveryFrameTheEngineNamesIsInItsSheet)
{
    const auto game = framesOf("GameSheet");
    for (const char* name : {"cursor", "cursor_left", "cursor_right", "cursor_back", "cursor_front", "hotspot_cursor",
                             "hotspot_cursor_left", "hotspot_cursor_right", "hotspot_cursor_back",
                             "hotspot_cursor_front", "cursor_pause", "icon_no", "hotspot_marker", "ui_backing",
                             "ui_backing_tall", "inventory_background", "scroll_up", "scroll_down", "scroll_up_retro",
                             "scroll_down_retro", "icon_background", "icon_frame", "icon_gear", "icon_wren", "icon_odo"})
        EXPECT_TRUE(game.count(name)) << name;
    const auto menus = framesOf("SaveLoadSheet");
    for (const char* name : {"pause_dialog", "saveload", "saveload_slot", "saveload_slot_frame", "error_dialog_small",
                             "options_background", "option_checked", "option_unchecked", "slider", "slider_handle"})
        EXPECT_TRUE(menus.count(name)) << name;
    const auto verbs = framesOf("VerbSheet");
    const std::string script = readText(Assets / "Verbs.nut");
    // For each image = "name" in Verbs.nut, the verb sheet needs both name_en and name_retro_en.
    const std::regex image(R"(image = "([a-z_]+)\")");
    for (std::sregex_iterator it(script.begin(), script.end(), image), end; it != end; ++it)
    {
        EXPECT_TRUE(verbs.count((*it)[1].str() + "_en")) << (*it)[1];
        EXPECT_TRUE(verbs.count((*it)[1].str() + "_retro_en")) << (*it)[1];
    }
    EXPECT_TRUE(framesOf("InventoryItems").count("oilcan"));
    for (const char* font : {"UIFontLarge.fnt", "UIFontMedium.fnt", "UIFontSmallBold.fnt", "HeadingFont.fnt"})
        EXPECT_TRUE(fs::exists(Assets / "art" / font)) << font;
    const auto modern = framesOf("FontModernSheet");
    const auto retro = framesOf("FontRetroSheet");
    // The sheet fonts name each frame by its decimal character code, covering the printable ASCII
    // codes 32 to 126, so A is frame 65.
    for (int code = 32; code < 127; ++code)
    {
        EXPECT_TRUE(modern.count(std::to_string(code))) << code;
        EXPECT_TRUE(retro.count(std::to_string(code))) << code;
    }
    // The help screen files are checked under these exact names, with no extension.
    EXPECT_TRUE(fs::exists(Assets / "art" / "HelpScreen_bg"));
    EXPECT_TRUE(fs::exists(Assets / "art" / "HelpScreen_16_en"));
}

TEST(SampleSources, TheGameFontsKeepTheDialogsLinesApart)
{
    // The dialog shows its choices in the game font, each line two thirds of the previous line's height
    // below it (from the top of its cells to the bottom of its lowest letter), and lights the first line
    // whose box holds the pointer: the highest letter of a line must start below the whole box of the line
    // above, clear of its lowest letter.
    for (const char* sheet : {"FontModernSheet", "FontRetroSheet"})
    {
        SCOPED_TRACE(sheet);
        const bkf::QZPackValue frames = bkf::Json::parse(readText(Assets / "art" / (std::string(sheet) + ".json")))["frames"];
        // top starts far below any real offset so that the first letter sets it; top becomes the
        // smallest letter offset from the cell top, and bottom the largest offset plus height.
        int top = 1 << 20;
        int bottom = 0;
        for (const auto& item : bkf::detail::HashIterator(frames))
        {
            if (item.key() == "32") // the blank has no letter
                continue;
            const bkf::QZPackValue placed = item.value()["spriteSourceSize"];
            top = std::min(top, placed["y"].getInt());
            bottom = std::max(bottom, placed["y"].getInt() + placed["h"].getInt());
        }
        // At least one letter with height must have been found, or the check below would mean
        // nothing.
        ASSERT_GT(bottom, 0);
        // Rearranged, top must be at least bottom / 3 + 2: with letters ending 30 pixels down, the
        // highest letter may start no higher than 12.
        EXPECT_GE(bottom * 2.0 / 3.0 + top, bottom + 2.0) << "highest letter at " << top << ", lowest ends at " << bottom;
    }
}

TEST(SampleSources, EverySheetFrameLiesInsideItsDecodedImage)
{
    int sheets = 0;
    // Each sheet's .json in art pairs with the .png of the same stem; the costume .json.jdict
    // files do not end in .json and are not counted.
    for (const auto& json : sourcesEndingIn(Assets / "art", ".json"))
    {
        SCOPED_TRACE(json.filename().string());
        const std::string sheet = json.stem().string();
        const std::string png = readText(Assets / "art" / (sheet + ".png"));
        bkf::Image image;
        // The image must decode, and its size bounds every frame rectangle.
        ASSERT_TRUE(image.loadFromMemory(png.data(), png.size()));
        const bkf::QZPackValue frames = bkf::Json::parse(readText(json))["frames"];
        for (const auto& item : bkf::detail::HashIterator(frames))
        {
            const bkf::QZPackValue f = item.value()["frame"];
            EXPECT_GE(f["x"].getInt(), 0) << item.key();
            EXPECT_GE(f["y"].getInt(), 0) << item.key();
            EXPECT_GT(f["w"].getInt(), 0) << item.key();
            EXPECT_LE(f["x"].getInt() + f["w"].getInt(), static_cast<int>(image.getSize().x)) << item.key();
            EXPECT_LE(f["y"].getInt() + f["h"].getInt(), static_cast<int>(image.getSize().y)) << item.key();
        }
        ++sheets;
    }
    // Exactly eleven sheets.
    EXPECT_EQ(sheets, 11);
}

TEST(SampleSources, FontsReadWithTheirReaders)
{
    for (const char* font : {"UIFontLarge", "UIFontMedium", "UIFontSmallBold", "HeadingFont"})
    {
        SCOPED_TRACE(font);
        bkf::FntFont fnt;
        std::istringstream text(readText(Assets / "art" / (std::string(font) + ".fnt")));
        ASSERT_TRUE(fnt.parse(std::string(font) + ".fnt", text));
        // W must advance further than i, the space must advance at all, and the whole font must
        // sit on one page.
        EXPECT_GT(fnt.getCharSet().getChar('W').advance, fnt.getCharSet().getChar('i').advance);
        EXPECT_GT(fnt.getCharSet().getChar(' ').advance, 0.0f);
        EXPECT_EQ(fnt.getCharSet().pages.size(), 1u);
    }
    // the game's sheet fonts: the engine advances by the cell width less the left offset less 4
    for (const char* sheet : {"FontModernSheet", "FontRetroSheet"})
    {
        const bkf::QZPackValue frames = bkf::Json::parse(readText(Assets / "art" / (std::string(sheet) + ".json")))["frames"];
        const auto advance = [&frames](int code) {
            const bkf::QZPackValue f = frames[std::to_string(code)];
            // A cell 16 pixels wide whose letter starts 2 pixels in advances 16 - 2 - 4 = 10.
            return f["sourceSize"]["w"].getInt() - f["spriteSourceSize"]["x"].getInt() - 4;
        };
        // The character literals convert to their codes, so 'i' reads frame 105 and ' ' reads
        // frame 32.
        EXPECT_GT(advance('i'), 4) << sheet;
        EXPECT_GT(advance(' '), 4) << sheet;
        if (std::string(sheet) == "FontModernSheet") // proportional; the retro font is monospaced
            EXPECT_GT(advance('W'), advance('i'));
        else
            EXPECT_EQ(advance('W'), advance('i'));
    }
}

} // namespace

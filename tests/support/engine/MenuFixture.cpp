/*
 * Supplies menu fixtures: default frame sizes and colours for "SaveLoadSheet", a writer that puts
 * the four fixture fonts and that sheet into a folder, and the text ids of the menus.
 */
#include "MenuFixture.h"

#include "FontFixture.h"

namespace brelk::testing {

std::map<std::string, MenuFrame> defaultMenuFrames()
{
    return {
        {"option_checked", {{8, 8}, {0, 255, 0, 255}}},
        {"option_unchecked", {{8, 8}, {0, 0, 255, 255}}},
        {"slider", {{40, 4}, {255, 255, 255, 255}}},
        {"slider_handle", {{3, 6}, {255, 0, 255, 255}}},
        {"error_dialog_small", {{101, 51}, {0, 128, 255, 255}}},
        {"saveload", {{120, 20}, {90, 60, 30, 255}}},
        {"saveload_slot", {{30, 17}, {200, 100, 0, 255}}},
        {"saveload_slot_frame", {{32, 19}, {255, 200, 0, 255}}},
        {"options_background", {{100, 60}, {40, 40, 80, 255}}},
    };
}

void writeMenuAssets(const std::filesystem::path& folder, const std::map<std::string, MenuFrame>& frames)
{
    // All four fonts come from the same fixture font, each written under its own name.
    for (const char* font : {"UIFontLarge", "UIFontMedium", "UIFontSmallBold", "HeadingFont"})
        writeFixtureFont(folder, font);
    // Caller frames override defaults of the same name and add any new ones. std::map then feeds
    // the frames to the sheet in name order.
    std::map<std::string, MenuFrame> all = defaultMenuFrames();
    for (const auto& [name, frame] : frames)
        all[name] = frame;
    SpriteSheetWriter sheet;
    for (const auto& [name, frame] : all)
        sheet.add(name, frame.size.x, frame.size.y, frame.color);
    // Written as loose SaveLoadSheet.json and .png files in the folder, next to the fonts.
    sheet.write(folder, "SaveLoadSheet");
}

std::vector<std::pair<int, std::string>> menuTexts()
{
    // Each id appears once, but some words repeat under different ids, e.g. "AUTO" as 6 and 99901,
    // and "SOUND" as 3 and 99916.
    return {{99904, "BACK"},  {99907, "YES"},   {99908, "NO"},     {99909, "QUIT?"},
            {99962, "NEXT"},  {99963, "PREV"},  {1, "PLAY"},       {2, "MUSIC"},
            {3, "SOUND"},     {4, "ON"},        {5, "OFF"},        {6, "AUTO"},
            {99901, "AUTO"},  {99910, "LOAD"},  {99911, "SAVE"},   {99955, "(EASY) EASY"},
            {99913, "OPTIONS"}, {99915, "QUIT"},   {99916, "SOUND"},  {99917, "VIDEO"},
            {99918, "CONTROLS"}, {99919, "TEXT"},  {99961, "HELP"},   {99937, "SFX"},
            {99938, "MUSIC"}, {99939, "VOICE"},    {99927, "FULL"},   {99929, "SAFE"},
            {99965, "TP"},    {99971, "JOKES"},    {99940, "PAD"},    {99960, "SYNC"},
            {99964, "INVERT"}, {99933, "RFONTS"},  {99934, "RVERBS"}, {99935, "CLASSIC"},
            {99941, "SPEED"}, {99942, "SHOW"},     {99943, "HEAR"},   {98001, "EN"},
            {98003, "FR"},    {98005, "IT"},       {98007, "DE"},     {98009, "ES"},
            {99966, "INTRO"}, {99967, "MOUSE"},    {99968, "PADTIPS"}, {99969, "PADMAP"},
            {99970, "KEYS"},  {99912, "NEW"}};
}

} // namespace brelk::testing

// The tables of the tool windows (threads, sounds, textures) opened while they hold no rows, then given
// rows: every header and every cell can be read whole. Textures are made on a GL context.

#include <FileText.h>
#include <GlTestContext.h>
#include <ImGuiFrame.h>
#include <ToolsGame.h>

#include <core/Engine.h>
#include <services/Locator.h>
#include <services/SoundManager.h>
#include <tools/DebugTools.h>
#include <tools/TextureTools.h>
#include <world/ResourceManager.h>

#include <bkf/Texture.h>
#include <bkf/TimeSpan.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

class ToolTablesGlTest : public GlTest
{
};

TEST_F(ToolTablesGlTest, EachTableOpenedEmptyShowsTheRowsThatComeLaterWhole)
{
    struct Case
    {
        const char* window;
        std::function<bool&(bk::DebugTools&)> open;
        std::vector<std::string> headers;
        std::function<void(ToolsGame&)> addRows;
        /// What the rows show, once they came.
        std::function<std::vector<std::string>()> cells;
    };
    std::shared_ptr<bkf::Texture> texture;
    const auto textureEntry = [] {
        return bk::Locator<bk::ResourceManager>::get()->getTextureMap().at("CostumeSheet.png");
    };
    const Case cases[] = {
        {"Threads",
         [](bk::DebugTools& tools) -> bool& { return tools.getThreadTools().open(); },
         {"# threads: 0", "Id", "Name", "Type", "State"},
         [](ToolsGame& game) {
             game.host().run("::startglobalthread(function() { ::suspend(); }); "
                             "::startthread(function() { ::suspend(); })");
         },
         [] {
             return std::vector<std::string>{"# threads: 2", "resume stop", "anonymous test(1)", "global", "local",
                                             "suspended"};
         }},
        {"Sounds",
         [](bk::DebugTools& tools) -> bool& { return tools.getSoundTools().open(); },
         {"# sounds: 0/32", "Id", "Name", "Loops", "Category", "Volume", "Status"},
         [](ToolsGame& game) {
             bk::SoundManager& sounds = game.engine().getSoundManager();
             sounds.playMusic(sounds.defineSound("Hum.wav"), -1, bkf::TimeSpan::Zero);
         },
         [] {
             return std::vector<std::string>{"# sounds: 1/32", "stop", "Hum.wav", "Inf.", "music", "1.0", "Playing"};
         }},
        {"Textures",
         [](bk::DebugTools& tools) -> bool& { return tools.getTextureTools().open(); },
         {"Total memory: 0.00 B", "Name", "Size", "Refs"},
         [&texture](ToolsGame&) { texture = bk::Locator<bk::ResourceManager>::get()->getTexture("CostumeSheet.png"); },
         [&] {
             // held by the resource manager and by this test
             const std::string size = bk::TextureTools::convertSize(textureEntry().size);
             return std::vector<std::string>{"Total memory: " + size, "CostumeSheet.png " + size + " 2"};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.window);
        ToolsGame game(ToolsGame::Size{1, 1, 1, 1, 0});
        // the music the game starts with is stopped: the sound manager clears its slot at the next update
        game.engine().getSoundManager().stopAllSounds();
        game.host().step();
        ImGuiFrame ui;
        // where the tools open the windows, at the size they give them
        ui.fillDisplay(false);
        bk::DebugTools tools(game.engine());
        tools.visible = true;
        c.open(tools) = true;
        const auto frames = [&] {
            for (int i = 0; i < 10; ++i)
                ui.frame([&] { tools.render(); });
        };

        frames();
        const std::string empty = ui.windowText(c.window);
        for (const std::string& header : c.headers)
            EXPECT_TRUE(contains(empty, header)) << header << " in:\n" << empty;

        c.addRows(game);
        frames();
        const std::string rows = ui.windowText(c.window);
        for (const std::string& cell : c.cells())
            EXPECT_TRUE(contains(rows, cell)) << cell << " in:\n" << rows;
        texture.reset();
    }
}

} // namespace
} // namespace brelk::testing

#pragma once

// A small running game for the debug tools on the engine test host: rooms with walkboxes (one unnamed and
// disabled) and lights, actors in costumes carrying inventory objects, objects with animations, a text
// object, sounds playing on SDL's mixer (dummy driver), and script threads both suspended and running.
//
//     ToolsGame game;                               // the default size: two rooms, two actors...
//     bk::DebugTools tools(game.engine());
//     ToolsGame big(ToolsGame::Size{2, 200, 250, 32, 100});   // 200 actors, 500 objects...

#include "EngineTestHost.h"

#include <memory>
#include <string>
#include <vector>

namespace bkf {
class AudioSystem;
}

namespace bk {
class Actor;
class DebugTools;
class Object;
class Room;
class TextObject;
} // namespace bk

namespace brelk::testing {

class ImGuiFrame;

class ToolsGame
{
public:
    struct Size
    {
        int rooms{2};
        int actors{2};
        /// In each room, the text object besides.
        int objectsPerRoom{3};
        int sounds{1};
        int threads{3};
    };

    ToolsGame();
    explicit ToolsGame(Size size);
    ~ToolsGame();
    ToolsGame(const ToolsGame&) = delete;
    ToolsGame& operator=(const ToolsGame&) = delete;

    [[nodiscard]] EngineTestHost& host() { return *m_host; }
    [[nodiscard]] bk::Engine& engine() { return m_host->engine(); }

    /// Shows the tools with every window open, the first actor and the second object selected, every
    /// header and tree node open (the "Globals table" tree down to "g.nested.nested"). Runs frames of `ui` to click its way there.
    void openEverything(ImGuiFrame& ui, bk::DebugTools& tools);

    /// "Room0", "Room1"...; the first is current.
    std::vector<bk::Room*> rooms;
    /// "Actor0" (the current actor, in the first room), "Actor1"...; their costume is "<key>Animation". The pack
    /// also holds "Actor0GhostAnimation.json" and "Actor0BrokenAnimation.json" (no costume).
    std::vector<bk::Actor*> actors;
    /// "Object<room>_<n>" of each room; the first of each room is held by the first actor.
    std::vector<bk::Object*> objects;
    /// A text object of the first room.
    bk::TextObject* text{nullptr};

private:
    std::unique_ptr<EngineTestHost> m_host;
    std::unique_ptr<bkf::AudioSystem> m_audio;
};

} // namespace brelk::testing

#pragma once

#include <string>
#include <vector>

namespace bk {

class Engine;
class Room;

/// The "Room" header of the "Debug" window: chooses the current room, switches the walkbox drawing,
/// lists the walkboxes, and edits the room's rotation, colours, lights, shader effect and its
/// parameters; starts fades.
class RoomTools
{
public:
    /// `roomTableOpen` is the frame's flag of the "Room table" window, set by "Table...".
    RoomTools(Engine& engine, bool& roomTableOpen);

    void render();
    /// Rebuilds the walkbox texts of the room (none without one).
    void updateWalkboxInfos(Room* pRoom);

    [[nodiscard]] const std::vector<std::string>& getWalkboxTexts() const { return m_walkboxTexts; }

private:
    void renderContent();

    Engine& m_engine;
    bool& m_roomTableOpen;
    int m_selectedWalkbox{0};
    int m_fadeEffect{0};
    float m_fadeDuration{3.0f};
    std::vector<std::string> m_walkboxTexts;
    std::vector<std::string> m_roomNames;
};

} // namespace bk

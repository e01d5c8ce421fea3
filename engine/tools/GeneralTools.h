#pragma once

#include <string>
#include <vector>

namespace bk {

class Engine;

/// The block at the top of the "Debug" window: the script stack, cutscene and dialog state, cursor
/// positions, game speed, debug switches and the checkboxes that open the tool windows.
class GeneralTools
{
public:
    /// The open flags of the windows, in this order: textures, console, globals table, sounds, threads,
    /// actors, objects.
    GeneralTools(Engine& engine, bool& textures, bool& console, bool& globals, bool& sounds, bool& threads,
                 bool& actors, bool& objects);

    void render();
    /// One line per value of the script VM's stack, the top first ("#1: ...").
    void getStack(std::vector<std::string>& stack);

private:
    Engine& m_engine;
    int m_selectedStack{0};
    bool& m_textures;
    bool& m_console;
    bool& m_globals;
    bool& m_sounds;
    bool& m_threads;
    bool& m_actors;
    bool& m_objects;
    std::vector<std::string> m_stack;
};

} // namespace bk

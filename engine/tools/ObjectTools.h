#pragma once

#include <imgui.h>

namespace bk {

class Engine;
class Object;
struct Animation;

/// The "Objects" window (the objects of the current room, filtered by text) and the selected object's
/// windows "Object Properties" and "Object Animations". The selection is kept by id and looked up each
/// frame, so a deleted object simply stops being shown.
class ObjectTools
{
public:
    explicit ObjectTools(Engine& engine);

    void render();

    [[nodiscard]] bool& open() { return m_open; }
    [[nodiscard]] int getSelectedObjectId() const { return m_selectedObjectId; }

private:
    void showProperties(Object& object);
    void showAnimations(Object& object);
    void showAnimationNode(const Animation& animation);

    bool m_open{false};
    Engine& m_engine;
    int m_selectedObjectId{0};
    ImGuiTextFilter m_filter;
    bool m_propertiesOpen{false};
    bool m_animationsOpen{false};
};

} // namespace bk

#pragma once

#include <bkf/Color.h>
#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>
#include <bkf/Transform.h>

#include <glm/vec2.hpp>

#include <string>
#include <tuple>
#include <vector>

namespace bk {

class Engine;
class Entity;

/// The spoken line of an entity (or of the engine, for lines said at a room position): the text
/// shown above the speaker for the length of the line, and the lines said meanwhile, queued.
class TalkingState : public bkf::Drawable
{
public:
    TalkingState() = default;
    ~TalkingState() override;

    void setEngine(Engine* engine) { m_engine = engine; }
    [[nodiscard]] Engine* getEngine() const { return m_engine; }

    /// Says a line for the entity: at once when idle, else after the lines before it.
    void loadLip(const std::string& text, Entity* entity, bool mumble);
    /// The anchor of the text in the 1280 x 720 view (the point above which it is centred).
    void setPosition(const glm::vec2& position);
    [[nodiscard]] glm::vec2 getPosition() const { return m_transform.getPosition(); }
    void setTalkColor(const bkf::Color& color) { m_color = color; }
    [[nodiscard]] const bkf::Color& getTalkColor() const { return m_color; }
    void setText(const std::wstring& text) { m_text = text; }
    [[nodiscard]] const std::wstring& getText() const { return m_text; }
    /// Shows the current text for that long, from now.
    void setDuration(const bkf::TimeSpan& duration);
    [[nodiscard]] const bkf::TimeSpan& getDuration() const { return m_duration; }

    /// Ends the current line when it is over and starts the next one.
    void update(const bkf::TimeSpan& elapsed);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;
    /// Drops the queue and ends the line at once.
    void stop();
    [[nodiscard]] bool isTalking() const { return m_talking; }
    [[nodiscard]] Entity* getEntity() const { return m_entity; }

private:
    void loadId(int id, const std::string& text, bool mumble);

    Engine* m_engine{nullptr};
    Entity* m_entity{nullptr};
    bool m_talking{false};
    std::wstring m_text;
    bkf::Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    bkf::TimeSpan m_elapsed;
    bkf::TimeSpan m_duration;
    int m_soundId{0};
    std::vector<std::tuple<int, std::string, bool>> m_lines;
    bkf::Transform m_transform;
};

} // namespace bk

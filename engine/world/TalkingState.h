#pragma once

#include "world/LipAnimation.h"

#include <bkf/Color.h>
#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>
#include <bkf/Transform.h>

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace bk {

class Engine;
class Entity;

/// The spoken line of an entity (or of the engine, for lines said at a room position): the text
/// shown above the speaker, the recorded voice and the mouth shapes of a line with a text id, and the
/// lines said meanwhile, queued. A line with a voice ends with its voice; any other line lasts a time
/// that grows with its length.
class TalkingState : public bkf::Drawable
{
public:
    /// A line waiting for the one before it. Its speaker is kept by id: a line whose speaker is
    /// gone when its turn comes is dropped.
    struct QueuedLine
    {
        int id{0};
        std::string text;
        bool mumble{false};
        int speakerId{0};
    };

    TalkingState() = default;
    ~TalkingState() override;
    TalkingState(const TalkingState&) = delete;
    TalkingState& operator=(const TalkingState&) = delete;

    void setEngine(Engine* engine) { m_engine = engine; }
    [[nodiscard]] Engine* getEngine() const { return m_engine; }

    /// Says a line ("@" + a text id, or literal text) for the entity: at once when idle, else after
    /// the lines before it. A mumbled line moves no mouth.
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
    [[nodiscard]] const bkf::TimeSpan& getElapsed() const { return m_elapsed; }

    /// Ends the current line when it is over and starts the next; moves the mouth on.
    void update(const bkf::TimeSpan& elapsed);
    /// The text of the current line, kept inside the screen (the given states are not used).
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;
    /// Drops the queue and ends the line and its voice at once.
    void stop();
    [[nodiscard]] bool isTalking() const { return m_talking; }
    /// The id of the speaker of the current line (0 before the first line).
    [[nodiscard]] int getEntityId() const { return m_entityId; }
    [[nodiscard]] const std::vector<QueuedLine>& getLines() const { return m_lines; }
    [[nodiscard]] const LipAnimation& getLipAnimation() const { return m_lipAnimation; }
    /// The id of the voice last started (0: none).
    [[nodiscard]] int getSoundId() const { return m_soundId; }

    /// The number after the first character of a line ("@42" gives 42); 0 when none follows, also
    /// when it does not fit an int.
    [[nodiscard]] static int readLineId(const std::string& text);
    /// The top-left corner of a text of that size above the anchor, kept 20 pixels inside the 1280 x 720
    /// view (a text too close to the top starts its own height below the margin).
    [[nodiscard]] static glm::vec2 placeText(const glm::vec2& anchor, const glm::vec2& size);
    /// The speaker's key in upper case, "_" and the id: the base name of a line's ".lip" and ".ogg".
    [[nodiscard]] static std::string getSpeechName(const Entity& speaker, int id);

private:
    void loadId(Entity& speaker, int id, const std::string& text, bool mumble);
    void loadActorSpeech(const Entity& speaker, const std::string& name, bool voice);
    /// Whether the voice of the line (or, without one, its duration) has ended.
    [[nodiscard]] bool isLineOver() const;

    Engine* m_engine{nullptr};
    int m_entityId{0};
    bool m_talking{false};
    std::wstring m_text;
    bkf::Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    bkf::TimeSpan m_elapsed;
    bkf::TimeSpan m_duration;
    LipAnimation m_lipAnimation;
    int m_soundId{0};
    std::vector<QueuedLine> m_lines;
    bkf::Transform m_transform;
};

} // namespace bk

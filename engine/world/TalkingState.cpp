/*
 * Plays the spoken lines of entities one at a time. loadLip starts a line at once through loadId
 * when idle and otherwise queues it with its speaker's id. loadId chooses the shown text, the
 * costume state, the mouth shapes, the duration and the voice, and setDuration marks the line as
 * running. update adds the frame time; once isLineOver reports the voice finished or the duration
 * passed, it loads the next queued line whose speaker still exists, or ends talking. draw shows
 * the current text in a fixed 1280 x 720 view at the point placeText gives, and stop drops the
 * queue and the voice.
 */
#include "world/TalkingState.h"

#include "core/Engine.h"
#include "scripting/ScriptEngine.h"
#include "services/EngineSettings.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/Preferences.h"
#include "services/SoundId.h"
#include "services/SoundManager.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Costume.h"
#include "world/EntityRef.h"
#include "world/QZFont.h"
#include "world/ResourceManager.h"
#include "world/ScriptTable.h"
#include "world/Text.h"

#include <bkf/RenderTarget.h>
#include <bkf/View.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace bk {

namespace {

// The fixed view every line is drawn in, the gap kept from its edges and the width at which the
// text wraps.
constexpr float ViewWidth = 1280.0f;
constexpr float ViewHeight = 720.0f;
constexpr float Margin = 20.0f;
constexpr float TextMaxWidth = 960.0f;

/// The speaker's key: the raw "_talkieKey" when it holds a string or null, else the raw "_key"; a
/// slot that is null or holds no string gives "".
std::string getTalkieKey(const Entity& speaker)
{
    const HSQOBJECT& table = speaker.getTable();
    HSQOBJECT key = ScriptTable::getRaw(table, "_talkieKey");
    // A _talkieKey slot that exists and holds null is kept and gives "", while an absent one (also
    // read as null) falls back to _key, as does one of any other non-string type.
    if (sq_type(key) != OT_STRING && sq_type(key) != OT_NULL)
        key = ScriptTable::getRaw(table, "_key");
    else if (sq_type(key) == OT_NULL && !ScriptTable::hasRaw(table, "_talkieKey"))
        key = ScriptTable::getRaw(table, "_key");
    // A key that is no string, such as an integer _key, gives the empty key.
    return sq_type(key) == OT_STRING ? std::string(sq_objtostring(&key)) : std::string();
}

/// The shown text splits at its first "{name}" part: the name, and what follows the part (what
/// precedes it is dropped).
bool takeAnimationPart(std::wstring& text, std::string& animation)
{
    const std::size_t open = text.find(L'{');
    if (open == std::wstring::npos)
        return false;
    // The search starts after the brace, so "{}" gives an empty name, and an unclosed brace leaves
    // the text untouched; "Hi {wave}Hello" gives "wave" and leaves "Hello".
    const std::size_t close = text.find(L'}', open + 1);
    if (close == std::wstring::npos)
        return false;
    animation = toUtf8(text.substr(open + 1, close - open - 1));
    text.erase(0, close + 1);
    return true;
}

/// A line's length as a time span; a length no time span holds (from preferences that make no
/// sense) is logged and gives 0.
bkf::TimeSpan toTimeSpan(float seconds)
{
    // Catching here keeps a nonsensical preference from aborting the line.
    try {
        return bkf::TimeSpan::seconds(seconds);
    } catch (const std::exception&) {
        logError("Talk duration {} is out of range", seconds);
        return bkf::TimeSpan::Zero;
    }
}

HSQOBJECT rootTable()
{
    HSQOBJECT root;
    sq_resetobject(&root);
    // Without a virtual machine the reset (null) object is returned.
    HSQUIRRELVM vm = ScriptEngine::m_vm;
    if (vm == nullptr)
        return root;
    // The root table is pushed, read into the handle and popped again, leaving the stack as it
    // was.
    sq_pushroottable(vm);
    sq_getstackobj(vm, -1, &root);
    sq_pop(vm, 1);
    return root;
}

} // namespace

TalkingState::~TalkingState() = default;

int TalkingState::readLineId(const std::string& text)
{
    // The first character (the "@" of "@42") is skipped unchecked, so a string of under two
    // characters has no number.
    if (text.size() < 2)
        return 0;
    const char* begin = text.c_str() + 1;
    // strtol skips leading blanks, as a stream read of a number does
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    // No digits, an overflow of long or a value outside int all give 0; trailing characters are
    // ignored, so "@42abc" gives 42 and "@abc" gives 0.
    if (end == begin || errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return 0;
    return static_cast<int>(value);
}

std::string TalkingState::getSpeechName(const Entity& speaker, int id)
{
    // A key "bob" and id 42 give "BOB_42".
    return str_toupper(getTalkieKey(speaker)) + "_" + std::to_string(id);
}

void TalkingState::loadLip(const std::string& text, Entity* entity, bool mumble)
{
    if (entity == nullptr)
        return;
    const int id = readLineId(text);
    // Id 0 marks literal text; "@0" counts as literal too.
    if (id == 0) {
        // a literal line must be text: refused here rather than when its turn comes
        std::wstring wide;
        if (!decodeUtf8(text, wide))
            throw std::range_error("wstring_convert::from_bytes");
    }
    // An idle state starts the line now; otherwise it waits with its speaker's id, which update
    // checks again when its turn comes.
    if (!m_talking)
        loadId(*entity, id, text, mumble);
    else
        m_lines.push_back({id, text, mumble, entity->getId()});
}

void TalkingState::loadId(Entity& speaker, int id, const std::string& text, bool mumble)
{
    // The speaker and its talk colour are taken when the line starts, not when it was queued.
    m_entityId = speaker.getId();
    m_color = speaker.getTalkColor();

    // the scripts may choose another recording for the line
    if (ScriptEngine::m_vm != nullptr) {
        int talkieId = 0;
        // When onTalkieID of the root table succeeds with the speaker's table and the id, its
        // result replaces the id; a result of 0 makes the line literal text.
        if (ScriptEngine::callFunc(talkieId, rootTable(), "onTalkieID", speaker.getTable(), id))
            id = talkieId;
    }

    // Literal text that fails to decode shows nothing.
    if (id != 0)
        m_text = Engine::getText(id);
    else if (!decodeUtf8(text, m_text))
        m_text.clear();

    // The base name uses the id after onTalkieID, so the .lip and .ogg follow the script's choice.
    const std::string name = getSpeechName(speaker, id);
    const std::string lipPath = name + ".lip";
    auto* actor = dynamic_cast<Actor*>(&speaker);
    if (actor != nullptr)
        m_lipAnimation.setActor(actor);

    std::string animation;
    bool mouth = true;
    // Only actors take a costume state from a "{name}" part; a non-actor or "{notalk}" clears the
    // mouth shapes instead. The animation stays empty when no part is found.
    if (takeAnimationPart(m_text, animation)) {
        if (actor == nullptr || animation == "notalk") {
            m_lipAnimation.clear();
            mouth = false;
        } else {
            actor->getCostume().setState(animation, false);
        }
    }
    if (mouth) {
        const auto* settings = Locator<EngineSettings>::get();
        // Mouth shapes are read only for an unmumbled actor line whose .lip is an entry of the
        // engine settings; otherwise they are cleared so the previous line's shapes do not carry
        // over.
        if (!mumble && actor != nullptr && settings != nullptr && settings->hasEntry(lipPath))
            m_lipAnimation.load(lipPath);
        else
            m_lipAnimation.clear();
    }

    bool voice = false;
    // The engine's preferences when an engine is set, else the located service.
    Preferences* preferences = m_engine != nullptr ? &m_engine->getPreferences() : Locator<Preferences>::get();
    // A line with a text id is voiced when forceTalkieText is nonzero or talkiesHearVoice is on
    // (default). Its duration then comes from the lip animation, while isLineOver follows the
    // voice as long as it exists.
    if (id != 0 && preferences != nullptr &&
        (preferences->getTempPreference<int>("forceTalkieText", 0) != 0 ||
         preferences->getUserPreference<bool>("talkiesHearVoice", true))) {
        voice = true;
        setDuration(m_lipAnimation.getDuration());
    } else {
        float baseTime = 1.5f;
        float charTime = 0.025f;
        float minTime = 0.2f;
        float speed = 0.5f;
        if (preferences != nullptr) {
            baseTime = preferences->getUserPreference<float>("sayLineBaseTime", baseTime);
            charTime = preferences->getUserPreference<float>("sayLineCharTime", charTime);
            minTime = preferences->getUserPreference<float>("sayLineMinTime", minTime);
            speed = preferences->getUserPreference<float>("sayLineSpeed", speed);
        }
        const auto characters = static_cast<float>(m_text.size());
        // With the defaults and 40 characters: (40 * 0.025 + 1.5) / (0.5 + 0.2) = 2.5 / 0.7, about
        // 3.57 seconds; sayLineMinTime is the floor.
        const float seconds = std::max(minTime, (characters * charTime + baseTime) / (speed + 0.2f));
        setDuration(toTimeSpan(seconds));
    }

    if (ScriptEngine::m_vm != nullptr) {
        int ignored = 0;
        // The speaker's own sayingLine gets the animation name (empty when none) and the shown
        // text as UTF-8; its result is ignored.
        ScriptEngine::rawCallFunc(ignored, speaker.getTable(), "sayingLine", animation, toUtf8(m_text));
    }

    loadActorSpeech(speaker, name, voice);
}

void TalkingState::loadActorSpeech(const Entity& speaker, const std::string& name, bool voice)
{
    if (!voice || m_engine == nullptr)
        return;
    SoundManager& sounds = m_engine->getSoundManager();
    auto definition = sounds.defineSound(name + ".ogg");
    if (!definition) {
        logError("File {}.ogg not found", name);
        return;
    }
    // The voice's id is kept so isLineOver can wait for it and stop can silence it.
    if (auto sound = sounds.playTalkSound(definition, 1, bkf::TimeSpan::Zero, speaker.getId()))
        m_soundId = sound->getId();
}

void TalkingState::setPosition(const glm::vec2& position)
{
    m_transform.setPosition(position);
}

void TalkingState::setDuration(const bkf::TimeSpan& duration)
{
    // Setting a duration is what starts a line: it marks talking and restarts the elapsed time.
    m_talking = true;
    m_duration = duration;
    m_elapsed = bkf::TimeSpan::Zero;
    logTrace("Talk duration: {}", duration.getTotalSeconds());
}

bool TalkingState::isLineOver() const
{
    const auto* entities = Locator<EntityManager>::get();
    // While the voice still resolves to a sound, its playing state alone decides; once it is gone,
    // the line ends when the elapsed time passes the duration.
    if (m_soundId != 0 && entities != nullptr) {
        if (const auto* voice = dynamic_cast<const SoundId*>(entities->getSoundFromId(m_soundId)))
            return !voice->isPlaying();
    }
    return m_elapsed > m_duration;
}

void TalkingState::update(const bkf::TimeSpan& elapsed)
{
    if (!m_talking)
        return;
    m_elapsed += elapsed;
    if (isLineOver()) {
        // the next line whose speaker still exists
        Entity* speaker = nullptr;
        QueuedLine line;
        // Queued lines whose speaker no longer exists are discarded one by one.
        while (speaker == nullptr && !m_lines.empty()) {
            line = std::move(m_lines.front());
            m_lines.erase(m_lines.begin());
            speaker = EntityRef::find(line.speakerId);
        }
        if (speaker == nullptr) {
            m_talking = false;
            m_lipAnimation.end();
            return;
        }
        loadId(*speaker, line.id, line.text, line.mumble);
    }
    // The mouth moves on by the frame's time, also on the frame a new line starts.
    m_lipAnimation.update(elapsed);
}

void TalkingState::stop()
{
    m_lines.clear();
    m_talking = false;
    const auto* entities = Locator<EntityManager>::get();
    if (m_soundId != 0 && entities != nullptr) {
        if (auto* voice = dynamic_cast<SoundId*>(entities->getSoundFromId(m_soundId)))
            voice->stop(bkf::TimeSpan::Zero);
    }
    // Reset so isLineOver no longer waits on the stopped voice.
    m_soundId = 0;
}

void TalkingState::draw(bkf::RenderTarget& target, bkf::RenderStates) const
{
    if (!m_talking || m_engine == nullptr)
        return;
    Preferences& preferences = m_engine->getPreferences();
    // This preference hides only the text; the line and its voice go on.
    if (!preferences.getUserPreference<bool>("talkiesShowText", true))
        return;
    const bool retro = preferences.getUserPreference<bool>("retroFonts", false);
    const QZFont* font = m_engine->getResourceManager().tryGetFont(retro ? "FontRetroSheet" : "FontModernSheet");
    if (font == nullptr)
        return;

    // The caller's view is saved and restored, so the fixed view applies only to this text.
    const bkf::View previousView = target.getView();
    target.setView(bkf::View(bkf::Rect<float>({0.0f, 0.0f}, {ViewWidth, ViewHeight})));

    Text text;
    text.setFont(*font);
    text.setColor(m_color);
    text.setMaxWidth(TextMaxWidth);
    text.setWideString(m_text);
    // Measured after the max width wraps the text, so placement uses the wrapped size.
    const bkf::Rect<float> bounds = text.getLocalBounds();
    text.getTransform().setPosition(placeText(getPosition(), {bounds.getWidth(), bounds.getHeight()}));
    text.draw(target, bkf::RenderStates());

    target.setView(previousView);
}

glm::vec2 TalkingState::placeText(const glm::vec2& anchor, const glm::vec2& size)
{
    const float w = size.x;
    const float h = size.y;
    float x = anchor.x - w / 2.0f;
    if (anchor.x + w / 2.0f > ViewWidth - Margin)
        x = ViewWidth - Margin - w;
    else if (anchor.x - w / 2.0f < Margin)
        x = Margin;
    // Anchor (1250, 400) and size (200, 50) give x = 1260 - 200 = 1060 and y = 350. An anchor y of
    // 40 gives -10, above the margin, so y becomes 20 + 50 = 70.
    float y = anchor.y - h;
    if (anchor.y + h > ViewHeight - Margin)
        y = ViewHeight - Margin - h;
    else if (anchor.y - h < Margin)
        y = Margin + h;
    return {x, y};
}

} // namespace bk

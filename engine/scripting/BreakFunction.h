#pragma once

#include "core/Function.h"

#include <cstdint>
#include <string>

namespace bk {

class Engine;
struct Animation;

/// A script thread's wait: the engine steps it once per update; the first step at which its test holds
/// resumes the waiting thread, found again by its id (a thread that is gone is not resumed). The wait
/// counts as elapsed, and is deleted, only once it has resumed: a test that turns true later in the
/// same pass is seen at the next step.
///
/// The waits on an actor, object or entity keep its id and look it up at every test: one that is no
/// longer there ends the wait.
class BreakFunction : public Function
{
public:
    BreakFunction(Engine& engine, int threadId) : m_engine(engine), m_threadId(threadId) {}

    [[nodiscard]] bool isElapsed() override { return m_done; }
    void operator()(const bkf::TimeSpan& elapsed) override;
    [[nodiscard]] virtual std::string getName() const = 0;

    [[nodiscard]] int getThreadId() const { return m_threadId; }

protected:
    /// Whether the wait is over.
    [[nodiscard]] virtual bool isOver() = 0;

    Engine& m_engine;

private:
    int m_threadId;
    bool m_done{false};
};

/// Over once the engine's frame counter reached the start frame plus the frames.
class BreakHereFunction final : public BreakFunction
{
public:
    BreakHereFunction(Engine& engine, int threadId, std::int64_t frames);
    [[nodiscard]] std::string getName() const override { return "_BreakHereFunction"; }

protected:
    [[nodiscard]] bool isOver() override;

private:
    std::int64_t m_startFrame;
    std::int64_t m_frames;
};

/// Over once the actor's costume plays another animation than the one it played at the start, or plays
/// none.
class BreakWhileAnimatingFunction final : public BreakFunction
{
public:
    /// The animation is only compared, never read.
    BreakWhileAnimatingFunction(Engine& engine, int threadId, int actorId, std::string animationName,
                                const Animation* animation);
    [[nodiscard]] std::string getName() const override { return "_BreakWhileAnimatingFunction " + m_animationName; }

protected:
    [[nodiscard]] bool isOver() override;

private:
    int m_actorId;
    std::string m_animationName;
    const Animation* m_animation;
};

/// Over once the object's animation no longer plays.
class BreakWhileAnimatingObjectFunction final : public BreakFunction
{
public:
    BreakWhileAnimatingObjectFunction(Engine& engine, int threadId, int objectId)
        : BreakFunction(engine, threadId), m_objectId(objectId)
    {
    }
    [[nodiscard]] std::string getName() const override { return "_BreakWhileAnimatingObjectFunction"; }

protected:
    [[nodiscard]] bool isOver() override;

private:
    int m_objectId;
};

/// Over once the camera stands still.
class BreakWhileCameraFunction final : public BreakFunction
{
public:
    using BreakFunction::BreakFunction;
    [[nodiscard]] std::string getName() const override { return "_BreakWhileCameraFunction"; }

protected:
    [[nodiscard]] bool isOver() override;
};

/// Over once no cutscene runs.
class BreakWhileCutsceneFunction final : public BreakFunction
{
public:
    using BreakFunction::BreakFunction;
    [[nodiscard]] std::string getName() const override { return "_BreakWhileCutsceneFunction"; }

protected:
    [[nodiscard]] bool isOver() override;
};

/// Over once no dialog runs.
class BreakWhileDialogFunction final : public BreakFunction
{
public:
    using BreakFunction::BreakFunction;
    [[nodiscard]] std::string getName() const override { return "_BreakWhileDialogFunction"; }

protected:
    [[nodiscard]] bool isOver() override;
};

/// Over once the input is on.
class BreakWhileInputOffFunction final : public BreakFunction
{
public:
    using BreakFunction::BreakFunction;
    [[nodiscard]] std::string getName() const override { return "_BreakWhileInputOffFunction"; }

protected:
    [[nodiscard]] bool isOver() override;
};

/// Over once no started sound with that id plays (a definition's id, or 0, is over at once).
class BreakWhileSoundFunction final : public BreakFunction
{
public:
    BreakWhileSoundFunction(Engine& engine, int threadId, int soundId)
        : BreakFunction(engine, threadId), m_soundId(soundId)
    {
    }
    [[nodiscard]] std::string getName() const override { return "_BreakWhileSoundFunction"; }

protected:
    [[nodiscard]] bool isOver() override;

private:
    int m_soundId;
};

/// Over once the actor or object stopped talking.
class BreakWhileTalkingFunction final : public BreakFunction
{
public:
    BreakWhileTalkingFunction(Engine& engine, int threadId, int entityId)
        : BreakFunction(engine, threadId), m_entityId(entityId)
    {
    }
    [[nodiscard]] std::string getName() const override { return "_BreakWhileTalkingFunction"; }

protected:
    [[nodiscard]] bool isOver() override;

private:
    int m_entityId;
};

/// Over once none of the engine's actors talks.
class BreakWhileAnyActorTalkingFunction final : public BreakFunction
{
public:
    using BreakFunction::BreakFunction;
    [[nodiscard]] std::string getName() const override { return "_BreakWhileAnyActorTalkingFunction"; }

protected:
    [[nodiscard]] bool isOver() override;
};

/// Over once the actor stopped walking.
class BreakWhileWalkingFunction final : public BreakFunction
{
public:
    BreakWhileWalkingFunction(Engine& engine, int threadId, int actorId)
        : BreakFunction(engine, threadId), m_actorId(actorId)
    {
    }
    [[nodiscard]] std::string getName() const override { return "_BreakWhileWalkingFunction"; }

protected:
    [[nodiscard]] bool isOver() override;

private:
    int m_actorId;
};

} // namespace bk

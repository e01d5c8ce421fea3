#pragma once

#include "core/Function.h"

namespace bk {

class Engine;

/// The last step of a sentence: the verb bar goes back to its default verb.
class SetDefaultVerb : public Function
{
public:
    explicit SetDefaultVerb(Engine& engine) : m_engine(engine) {}

    [[nodiscard]] bool isElapsed() override { return m_elapsed; }
    void operator()(const bkf::TimeSpan& elapsed) override;

private:
    Engine& m_engine;
    bool m_elapsed{false};
};

} // namespace bk

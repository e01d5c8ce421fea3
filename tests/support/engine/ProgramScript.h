#pragma once

// The steps of a run of the real program (`EngineTestHost::runProgram`): each acts once its condition
// holds, at a clock reading of its own.
//
//     ProgramScript script;
//     script.then([&] { return inKitchen(); }, [] { PushedInput::click(); }).wait(3);
//     host.runProgram([&] { return script(); });
//     ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace brelk::testing {

class ProgramScript
{
public:
    ProgramScript& then(std::function<bool()> ready, std::function<void()> act = {})
    {
        m_steps.emplace_back(std::move(ready), std::move(act));
        return *this;
    }
    /// Waits that many readings (the clock moves a step at each, so some updates run).
    ProgramScript& wait(int readings)
    {
        auto left = std::make_shared<int>(readings);
        return then([left] { return --*left <= 0; });
    }

    /// The driver: false once every step has acted.
    bool operator()()
    {
        if (m_next < m_steps.size() && m_steps[m_next].first())
        {
            if (m_steps[m_next].second)
                m_steps[m_next].second();
            ++m_next;
        }
        return m_next < m_steps.size();
    }
    [[nodiscard]] bool done() const { return m_next == m_steps.size(); }
    /// The number of steps that acted.
    [[nodiscard]] std::size_t reached() const { return m_next; }

private:
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> m_steps;
    std::size_t m_next{0};
};

} // namespace brelk::testing

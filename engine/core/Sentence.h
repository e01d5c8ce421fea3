#pragma once

#include "core/Function.h"

#include <memory>
#include <vector>

namespace bk {

/// The steps of one verb sentence (walk to the object, turn, run the verb's script...). Only the front
/// step runs in an update; a finished front step is removed and the next one first runs one update
/// later. Stopping deletes the remaining steps at the next run.
class Sentence : public Function
{
public:
    Sentence() = default;
    ~Sentence() override;

    /// Appends a step; the sentence owns it.
    void push_back(std::unique_ptr<Function> step);
    /// Gives the sentence up: its next run deletes every step.
    void stop() { m_stopped = true; }

    [[nodiscard]] bool isElapsed() override { return m_steps.empty(); }
    void operator()(const bkf::TimeSpan& elapsed) override;

    [[nodiscard]] bool isStopped() const { return m_stopped; }
    [[nodiscard]] std::size_t size() const { return m_steps.size(); }

private:
    std::vector<std::unique_ptr<Function>> m_steps;
    bool m_stopped{false};
};

} // namespace bk

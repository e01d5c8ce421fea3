#pragma once

// A verb executor that records the verbs and objects it is handed instead of building sentences.

#include <core/VerbExecute.h>

namespace bk {
class Engine;
}

#include <memory>
#include <string>
#include <vector>

namespace brelk::testing {

class RecordingVerbExecute final : public bk::VerbExecute
{
public:
    struct Call
    {
        int verbId;
        bk::Entity* pObject1;
        bk::Entity* pObject2;

        bool operator==(const Call& other) const
        {
            return verbId == other.verbId && pObject1 == other.pObject1 && pObject2 == other.pObject2;
        }
    };

    /// Installs a recorder in the engine and returns its call list (which lives as long as the recorder).
    static std::shared_ptr<std::vector<Call>> install(bk::Engine& engine);

    explicit RecordingVerbExecute(std::shared_ptr<std::vector<Call>> calls) : m_calls(std::move(calls)) {}

    void execute(const bk::Verb* pVerb, bk::Entity* pObject1, bk::Entity* pObject2) override;

private:
    std::shared_ptr<std::vector<Call>> m_calls;
};

} // namespace brelk::testing

/*
 * Records each verb execution the engine hands over as a Call, in a list the installed recorder
 * shares with the test.
 */
#include "RecordingVerbExecute.h"

#include <core/Engine.h>
#include <core/Verb.h>

namespace brelk::testing {

std::shared_ptr<std::vector<RecordingVerbExecute::Call>> RecordingVerbExecute::install(bk::Engine& engine)
{
    auto calls = std::make_shared<std::vector<Call>>();
    engine.setVerbExecute(std::make_unique<RecordingVerbExecute>(calls));
    return calls;
}

void RecordingVerbExecute::execute(const bk::Verb* pVerb, bk::Entity* pObject1, bk::Entity* pObject2)
{
    // A null verb is recorded with id 0.
    m_calls->push_back({pVerb != nullptr ? pVerb->id : 0, pObject1, pObject2});
}

} // namespace brelk::testing

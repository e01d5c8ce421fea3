#pragma once

namespace bk {

class Entity;
struct Verb;

/// Carries out a verb on one or two entities: builds the verb sentence and installs it with
/// `Engine::setSentence`. The world installs the implementation through the script bridge.
class VerbExecute
{
public:
    virtual ~VerbExecute() = default;
    virtual void execute(const Verb* pVerb, Entity* pObject1, Entity* pObject2) = 0;
};

} // namespace bk

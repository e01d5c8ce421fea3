#pragma once

namespace bk {

class Actor;

/// One of the six selectable-actor slots (numbered 1 to 6 by the scripts, 0 to 5 here).
struct ActorIconSlot
{
    bool selectable{false};
    Actor* pActor{nullptr};
};

} // namespace bk

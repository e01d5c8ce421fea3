#include "scripting/ActorPack.h"

namespace bk {

void ActorPack::registerPack() const
{
    registerNatives({});
}

} // namespace bk

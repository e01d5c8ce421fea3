#include "scripting/RoomPack.h"

namespace bk {

void RoomPack::registerPack() const
{
    registerNatives({});
}

} // namespace bk

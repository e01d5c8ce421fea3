#include "scripting/ObjectPack.h"

namespace bk {

void ObjectPack::registerPack() const
{
    registerNatives({});
}

} // namespace bk

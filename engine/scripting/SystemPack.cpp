#include "scripting/SystemPack.h"

namespace bk {

void SystemPack::registerPack() const
{
    registerNatives({});
}

} // namespace bk

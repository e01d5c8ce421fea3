#include "scripting/GeneralPack.h"

namespace bk {

void GeneralPack::registerPack() const
{
    registerNatives({});
}

} // namespace bk

#include "scripting/SoundPack.h"

namespace bk {

void SoundPack::registerPack() const
{
    registerNatives({});
}

} // namespace bk

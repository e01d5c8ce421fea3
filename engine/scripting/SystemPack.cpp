#include "scripting/SystemPack.h"

namespace bk {

void SystemPack::registerPack() const
{
    registerNatives({
        {"breakhere", &SystemPack::breakhere},
        {"breaktime", &SystemPack::breaktime},
        {"breakwhilecamera", &SystemPack::breakwhilecamera},
        {"breakwhilecutscene", &SystemPack::breakwhilecutscene},
        {"breakwhiledialog", &SystemPack::breakwhiledialog},
        {"breakwhileinputoff", &SystemPack::breakwhileinputoff},
        {"breakwhilesound", &SystemPack::breakwhilesound},
        {"breakwhilerunning", &SystemPack::breakwhilerunning},
        {"breakwhiletalking", &SystemPack::breakwhiletalking},
        {"breakwhilewalking", &SystemPack::breakwhilewalking},
        {"startglobalthread", &SystemPack::startglobalthread},
        {"startthread", &SystemPack::startthread},
        {"stopthread", &SystemPack::stopthread},
        {"threadid", &SystemPack::threadid},
        {"threadpauseable", &SystemPack::threadpauseable},
    });
}

} // namespace bk

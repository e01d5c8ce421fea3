/*
 * Registers the system pack's script functions: registerPack passes registerNatives one list that
 * pairs each script-visible name with a static SystemPack native, whose bodies live in the
 * SystemPack source files named in the header.
 */
#include "scripting/SystemPack.h"

namespace bk {

void SystemPack::registerPack() const
{
    // A script calls a native by the string on the left; changing a string renames the function
    // for every script, while the member pointer on the right can be renamed freely along with its
    // declaration.
    registerNatives({
        {"activeController", &SystemPack::activeController},
        {"addFolder", &SystemPack::addFolder},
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
        {"chr", &SystemPack::chr},
        {"dumpvar", &SystemPack::dumpvar},
        {"dumprt", &SystemPack::dumprt},
        {"exCommand", &SystemPack::exCommand},
        {"getPrivatePref", &SystemPack::getPrivatePref},
        {"getUserPref", &SystemPack::getUserPref},
        {"include", &SystemPack::include},
        {"is_string", &SystemPack::is_string},
        {"is_table", &SystemPack::is_table},
        {"ord", &SystemPack::ord},
        {"inputController", &SystemPack::inputController},
        {"logEvent", &SystemPack::logEvent},
        {"logInfo", &SystemPack::logInfo},
        {"logWarning", &SystemPack::logWarning},
        {"moveCursorTo", &SystemPack::moveCursorTo},
        {"setPrivatePref", &SystemPack::setPrivatePref},
        {"setUserPref", &SystemPack::setUserPref},
        {"startglobalthread", &SystemPack::startglobalthread},
        {"startthread", &SystemPack::startthread},
        {"stopthread", &SystemPack::stopthread},
        {"threadid", &SystemPack::threadid},
        {"threadpauseable", &SystemPack::threadpauseable},
    });
}

} // namespace bk

/*
 * Builds DialogFiles whose two functions look up the EngineSettings service on every call rather
 * than once.
 */
#include "dialogs/DialogFiles.h"

#include "services/EngineSettings.h"
#include "services/Locator.h"

namespace bk {

DialogFiles DialogFiles::fromEngineSettings()
{
    return DialogFiles{[](const std::string& name) {
                           const auto* settings = Locator<EngineSettings>::get();
                           // Missing settings count as a missing entry, the same case in which
                           // hasEntry answers false.
                           if (settings == nullptr)
                               throwEntryNotFound(name);
                           return settings->readBuffer(name);
                       },
                       [](const std::string& name) {
                           const auto* settings = Locator<EngineSettings>::get();
                           return settings != nullptr && settings->hasEntry(name);
                       }};
}

} // namespace bk

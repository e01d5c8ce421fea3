/*
 * Publishes services for one test and resets their locators in reverse order when destroyed;
 * logText reads the logger's file.
 */
#include "ScopedServices.h"

#include "FileText.h"

#include <services/Logger.h>


namespace brelk::testing {

ScopedServices::ScopedServices()
{
    install<bk::Logger>();
}

ScopedServices::ScopedServices(NoLogger) {}

ScopedServices::~ScopedServices()
{
    while (!m_resets.empty())
    {
        m_resets.back()();
        m_resets.pop_back();
    }
}

std::string ScopedServices::logText() const
{
    auto* logger = bk::Locator<bk::Logger>::get();
    if (logger == nullptr)
        return {};
    // Buffered lines reach "log.txt" only after this flush, so reading first could miss recent
    // entries.
    logger->getLogger()->flush();
    return readFileText("log.txt");
}

} // namespace brelk::testing

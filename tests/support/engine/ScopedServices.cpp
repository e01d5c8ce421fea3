#include "ScopedServices.h"

#include <services/Logger.h>

#include <fstream>
#include <iterator>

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
    logger->getLogger()->flush();
    std::ifstream input("log.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

} // namespace brelk::testing

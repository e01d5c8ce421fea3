#pragma once

#include "services/Locator.h"

#include <stdexcept>
#include <string>

namespace bk {

/// The service a native needs, from its locator. Start-up publishes every service before any script
/// runs; should one be missing all the same, the native fails with a std::logic_error naming it, which
/// the native adapter turns into a script error.
template <typename T>
T& requireService(const char* name)
{
    if (auto* service = Locator<T>::get())
        return *service;
    throw std::logic_error(std::string("no ") + name + " available");
}

} // namespace bk

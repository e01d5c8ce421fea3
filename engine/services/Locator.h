#pragma once

#include <memory>

namespace bk {

/// The process-wide home of one service: every user reads the service through `m_pService`, and a
/// service is published by assigning a new shared pointer to it (the previous object, if any, is
/// released). The locator alone owns the service; everybody else keeps plain pointers.
template <typename T>
class Locator
{
public:
    static inline std::shared_ptr<T> m_pService;

    static T* get() { return m_pService.get(); }
    static void set(std::shared_ptr<T> service) { m_pService = std::move(service); }
    static void reset() { m_pService.reset(); }
};

} // namespace bk

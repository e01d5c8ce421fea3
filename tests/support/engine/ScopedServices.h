#pragma once

#include <services/Locator.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brelk::testing {

/// Publishes services in their locators for one test and empties those locators again when it ends, the
/// last published first (so the engine, published last, goes first, then the script engine, then the
/// services in reverse order of creation). By default it starts with a logger, which writes "log.txt" in
/// the working directory: create a ScopedWorkingDirectory before it. One thread only.
///
///     ScopedWorkingDirectory folder;
///     ScopedServices services;                        // logger
///     auto& preferences = services.install<bk::Preferences>();
///     ...
///     EXPECT_NE(services.logText().find("Invalid savegame"), std::string::npos);
class ScopedServices
{
public:
    struct NoLogger
    {
    };

    ScopedServices();
    explicit ScopedServices(NoLogger);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

    /// Creates T from the arguments and publishes it in Locator<T>.
    template <typename T, typename... Args>
    T& install(Args&&... args)
    {
        return publish(std::make_shared<T>(std::forward<Args>(args)...));
    }

    /// Publishes an existing service in Locator<T>.
    template <typename T>
    T& publish(std::shared_ptr<T> service)
    {
        T& result = *service;
        bk::Locator<T>::set(std::move(service));
        m_resets.emplace_back([] { bk::Locator<T>::reset(); });
        return result;
    }

    /// What the logger has written to "log.txt" so far (flushed first); empty without a logger.
    [[nodiscard]] std::string logText() const;

private:
    std::vector<std::function<void()>> m_resets;
};

} // namespace brelk::testing

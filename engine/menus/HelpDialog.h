#pragma once

#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace bk {

class Engine;

/// Pages through the help pictures of a topic: the background, the page centred on the screen, back
/// in the top-left corner, previous and next in the bottom corners.
class HelpDialog : public bkf::Drawable
{
public:
    using Callback = std::function<void()>;

    HelpDialog();
    ~HelpDialog() override;

    /// Opens the topic's pages (numbers 0 to 99) at the first; back calls `onClose`. Without pages
    /// the background shows alone and only back works.
    void init(Engine* pEngine, Callback onClose, std::initializer_list<int> pages);
    void init(Engine* pEngine, Callback onClose, const std::vector<int>& pages);
    void update(const bkf::TimeSpan& elapsed);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    struct Impl;
    [[nodiscard]] Impl& getImpl() { return *m_pImpl; }

private:
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk

#pragma once

#include "menus/Control.h"
#include "menus/SaveLoadDialog.h"
#include "world/SpriteSheet.h"
#include "world/Text.h"

#include <bkf/Rect.h>
#include <bkf/Sprite.h>
#include <bkf/Transform.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bkf {
class FntFont;
class Texture;
} // namespace bkf

namespace bk {

struct SavegameSlot;

struct SaveLoadDialog::Impl
{
    /// One savegame of the grid: its picture and frame, its two texts; its click is the dialog's.
    class Slot final : public Control
    {
    public:
        static constexpr float Width = 312.0f;
        static constexpr float Height = 176.0f;
        /// The widest line of a notice: the slot less a margin on each side.
        static constexpr float NoticeWidth = Width - 32.0f;

        Slot();
        ~Slot() override;

        /// Fills the slot from the savegame's record and its thumbnail file.
        void init(const SavegameSlot& savegame, const SpriteSheet& sheet, Engine& engine);
        [[nodiscard]] bool contains(const glm::vec2& point) const override;
        void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

        /// The centre of slot index 0 to 8 in the grid.
        [[nodiscard]] static glm::vec2 centre(int index);

        /// Whether the slot shows a savegame that cannot be loaded.
        [[nodiscard]] bool isUnreadable() const { return !problem.empty(); }
        /// Chosen to load while unreadable: says why in the slot (and in the log).
        void explainProblem();
        /// Shows the text in the slot in place of its own texts, over its dimmed picture: in lines that fit
        /// within the slot, each centred, the lines centred on the slot.
        void showNotice(const std::wstring& text);

        int index{0};
        bool empty{true};
        /// Why the slot's savegame cannot be loaded; empty when it can, or when there is none.
        std::string problem;
        std::unique_ptr<bkf::Texture> thumbnail;
        bkf::Sprite frame;
        bkf::Sprite picture;
        Text gameTime;
        Text saveTime;
        /// What the slot says in place of its texts (empty: nothing), and its laid-out lines.
        std::wstring notice;
        std::vector<Text> noticeLines;
        /// The font of the slot's texts.
        const bkf::FntFont* pFont{nullptr};
        bkf::Transform placement;
        bkf::Rect<float> hitArea{{0.0f, 0.0f}, {Width, Height}};
        /// The sheet's image the frame and the empty picture show.
        std::shared_ptr<bkf::Texture> sheetTexture;

    private:
        void showEmptyPicture(const SpriteSheet& sheet);
    };

    /// The back text centred on (640, 660).
    class BackButton final : public Control
    {
    public:
        BackButton();
        ~BackButton() override;

        void update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer) override;
        [[nodiscard]] bool contains(const glm::vec2& point) const override;
        void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

        std::function<void()> callback;
        Text text;

    protected:
        void onClick() override;
        void onStateChanged() override;
        void onEngineSet() override;
    };

    /// The heading of the mode, centred at the top.
    void layoutHeading();
    void updateState();

    Engine* pEngine{nullptr};
    SpriteSheet spriteSheet;
    Text heading;
    BackButton backButton;
    Callback backCallback;
    SlotCallback slotCallback;
    std::array<Slot, 9> slots;
    bool buttonDown{false};
    bool saveMode{false};
};

} // namespace bk

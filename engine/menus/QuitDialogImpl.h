#pragma once

#include "menus/BackButton.h"
#include "menus/QuitDialog.h"
#include "world/SpriteSheet.h"
#include "world/Text.h"

#include <optional>
#include <vector>

namespace bk {

struct QuitDialog::Impl
{
    struct Ids
    {
        static constexpr int Yes = 99907;
        static constexpr int No = 99908;
    };
    static constexpr int QuestionId = 99909;

    /// Builds the question and both answers anew.
    void updateState();

    Engine* pEngine{nullptr};
    SpriteSheet spriteSheet;
    Text question;
    std::vector<BackButton> buttons;
    QuitDialog::Callback callback;
    /// The answer clicked in the running update.
    std::optional<bool> answer;
};

} // namespace bk

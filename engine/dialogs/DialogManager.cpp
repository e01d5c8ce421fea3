#include "dialogs/DialogManager.h"

namespace bk {

// Stays in state None until the dialog player arrives.
DialogManager::DialogManager() = default;

DialogManager::~DialogManager() = default;

void DialogManager::start(const std::string&, const std::string&, const std::string&) {}

void DialogManager::choose(int) {}

void DialogManager::update(const bkf::TimeSpan&) {}

void DialogManager::draw(bkf::RenderTarget&, bkf::RenderStates) const {}

} // namespace bk

#include "menus/StartScreenDialog.h"

namespace bk {

// The buttons and drawing come with the in-game menus.
StartScreenDialog::StartScreenDialog() = default;

StartScreenDialog::~StartScreenDialog() = default;

void StartScreenDialog::update(const bkf::TimeSpan&) {}

void StartScreenDialog::draw(bkf::RenderTarget&, bkf::RenderStates) const {}

} // namespace bk

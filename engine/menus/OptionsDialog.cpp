#include "menus/OptionsDialog.h"

namespace bk {

// The pages, controls and drawing come with the in-game menus.
OptionsDialog::OptionsDialog() = default;

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::update(const bkf::TimeSpan&) {}

void OptionsDialog::draw(bkf::RenderTarget&, bkf::RenderStates) const {}

} // namespace bk

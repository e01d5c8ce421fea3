#pragma once

#include <bkf/Color.h>

namespace bk {

/// The interface colours of one actor slot; a default set is opaque black throughout.
struct VerbUiColors
{
    bkf::Color sentence;
    bkf::Color verbNormal;
    bkf::Color verbNormalTint;
    bkf::Color verbHighlight;
    bkf::Color verbHighlightTint;
    bkf::Color dialogNormal;
    bkf::Color dialogHighlight;
    bkf::Color inventoryFrame;
    bkf::Color inventoryBackground;
    bkf::Color retroNormal;
    bkf::Color retroHighlight;
};

} // namespace bk

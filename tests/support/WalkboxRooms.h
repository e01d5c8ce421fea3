#pragma once

#include <bkf/Walkbox.h>

#include <vector>

namespace brelk::test {

/// The walkboxes of a made-up room of about 2160 x 900 units: a 24 x 10 grid of overlapping, slightly
/// skewed quadrilaterals with fifteen interior cells left out. Merged, it gives a ragged outline and
/// nine holes, about 200 vertices in all.
std::vector<bkf::Walkbox> makeGridRoomWalkboxes();

/// `bkf::Walkbox::merge` of `makeGridRoomWalkboxes`.
std::vector<bkf::Walkbox> makeMergedGridRoom();

} // namespace brelk::test

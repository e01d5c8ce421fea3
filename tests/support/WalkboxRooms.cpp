/*
 * Builds a test room as a 24 x 10 grid of walkboxes, one quadrilateral per kept cell, and a merged
 * form of it. Each cell of 90 units becomes a square of 110 units that spills 10 past every side,
 * so neighbours overlap. Its corners are then moved by a fixed pseudo-random sequence, so every
 * run builds the same room. `makeMergedGridRoom` passes the same list through
 * `bkf::Walkbox::merge`.
 */
#include "WalkboxRooms.h"

#include <cstdint>

namespace brelk::test {

std::vector<bkf::Walkbox> makeGridRoomWalkboxes()
{
    constexpr int Columns = 24;
    constexpr int Rows = 10;
    constexpr int Cell = 90;
    // The skipped cells all lie in columns 2 to 22 and rows 2 to 7. None touches the border, so
    // each gap leaves a hole rather than a notch in the outline.
    const auto isLeftOut = [](int column, int row) {
        return (column == 2 && row == 2) || (column == 3 && row == 2) || (column == 3 && row == 3) ||
               (column == 6 && row == 6) || (column == 7 && row == 2) || (column == 10 && row == 4) ||
               (column == 11 && row == 4) || (column == 11 && row == 5) || (column == 14 && row == 2) ||
               (column == 15 && row == 7) || (column == 16 && row == 7) || (column == 17 && row == 4) ||
               (column == 19 && row == 3) || (column == 21 && row == 6) || (column == 22 && row == 6);
    };

    // A fixed linear congruential sequence keeps the room the same on every run.
    std::uint32_t state = 12345u;
    // Yields 0 to range - 1 from bits 16 and up of the state. Each call advances the shared state,
    // so the order of calls fixes the room's shape.
    const auto random = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(range));
    };

    std::vector<bkf::Walkbox> walkboxes;
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            if (isLeftOut(column, row))
                continue;
            // Example: column 0 spans x -10 to 100 and column 1 spans 80 to 190, a 20-unit
            // overlap. Inner jitter of at most 7 per corner still leaves at least 6.
            const int x0 = column * Cell - 10;
            const int y0 = row * Cell - 10;
            const int x1 = x0 + Cell + 20;
            const int y1 = y0 + Cell + 20;
            // Corners inside the room move a little (the cells still overlap); corners on the
            // room's border move outward by up to 40 units, which makes the outline ragged.
            const auto inner = [&](int v) { return v + random(15) - 7; };
            // `random(41)` moves a border corner outward by 0 to 40. `inner` moves an inner one by
            // `random(15) - 7`, which is -7 to 7.
            const auto low = [&](int v, bool border) { return border ? v - random(41) : inner(v); };
            const auto high = [&](int v, bool border) { return border ? v + random(41) : inner(v); };
            const bool left = column == 0;
            const bool right = column == Columns - 1;
            const bool bottom = row == 0;
            const bool top = row == Rows - 1;
            // Braced initializers are evaluated left to right, so the random calls come in a fixed
            // order. Each vertex draws its own jitter, so the four corners move independently and
            // the quad comes out skewed.
            std::vector<glm::ivec2> vertices{
                {low(x0, left), low(y0, bottom)},
                {high(x1, right), low(y0, bottom)},
                {high(x1, right), high(y1, top)},
                {low(x0, left), high(y1, top)},
            };
            walkboxes.emplace_back(std::move(vertices));
        }
    }
    return walkboxes;
}

std::vector<bkf::Walkbox> makeMergedGridRoom()
{
    return bkf::Walkbox::merge(makeGridRoomWalkboxes());
}

} // namespace brelk::test

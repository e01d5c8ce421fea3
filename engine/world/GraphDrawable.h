#pragma once

#include <bkf/Drawable.h>

namespace bkf {
class Graph;
}

namespace bk {

/// Draws the path finder's graph over the room: its edges as lines and a dot per node, room
/// coordinates (y up) flipped against the given height.
class GraphDrawable : public bkf::Drawable
{
public:
    GraphDrawable(const bkf::Graph& graph, int height);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

private:
    const bkf::Graph& m_graph;
    int m_height;
};

} // namespace bk

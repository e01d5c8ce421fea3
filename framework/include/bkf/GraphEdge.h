#pragma once

#include <iosfwd>

namespace bkf {

/// A directed edge of the path-finding graph, between node indices.
struct GraphEdge
{
    int from{-1};
    int to{-1};
    float cost{0.0f};

    GraphEdge() = default;
    GraphEdge(int fromNode, int toNode, float edgeCost) : from(fromNode), to(toNode), cost(edgeCost) {}
};

/// "(from,to,cost)"
std::ostream& operator<<(std::ostream& os, const GraphEdge& edge);

} // namespace bkf

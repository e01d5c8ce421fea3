/*
 * Writes an edge as "(from,to,cost)", e.g. "(0,3,1.5)".
 */
#include <bkf/GraphEdge.h>

#include <ostream>

namespace bkf {

std::ostream& operator<<(std::ostream& os, const GraphEdge& edge)
{
    return os << "(" << edge.from << "," << edge.to << "," << edge.cost << ")";
}

} // namespace bkf

#pragma once

#include <bkf/Graph.h>

#include <memory>
#include <vector>

namespace bkf {

/// A* over a `Graph` with the Euclidean distance to the target as heuristic.
class AStarAlgorithm
{
public:
    explicit AStarAlgorithm(const Graph& graph);
    ~AStarAlgorithm();
    AStarAlgorithm(const AStarAlgorithm&) = delete;
    AStarAlgorithm& operator=(const AStarAlgorithm&) = delete;

    void search(int source, int target);

    /// Node indices from source to target. An unreachable target gives [target]; a negative or
    /// unknown index gives an empty list.
    static std::vector<int> getPath(const Graph& graph, int source, int target);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace bkf

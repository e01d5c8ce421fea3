#pragma once

#include <vector>

namespace bkf {

/// Node indices kept in ascending order of their keys (a sorted vector, not a heap). The keys live
/// outside the queue and may be lowered between calls, followed by `reorderUp`.
class IndexedPriorityQueue
{
public:
    explicit IndexedPriorityQueue(const std::vector<float>& keys) : m_keys(keys) {}

    /// Among equal keys the earlier insertion stays first.
    void insert(int index);
    /// Removes and returns the first element; requires a non-empty queue. The last element takes
    /// the first place and sinks past every strictly smaller key.
    int pop();
    /// Restores the order after keys have decreased (a stable insertion sort).
    void reorderUp();
    /// Sinks the first element past every strictly smaller key.
    void reorderDown();
    bool isEmpty() const { return m_data.empty(); }

private:
    float key(int index) const { return m_keys[static_cast<std::size_t>(index)]; }
    void sinkFirst();

    const std::vector<float>& m_keys;
    std::vector<int> m_data;
};

} // namespace bkf

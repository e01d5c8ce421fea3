/*
 * Keeps a list of indices sorted by ascending key, with the smallest key at the front, where pop
 * takes it. insert places a new index by shifting the rest. The reorder calls restore the order
 * after keys change outside the queue.
 */
#include <bkf/IndexedPriorityQueue.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace bkf {

void IndexedPriorityQueue::insert(int index)
{
    // Where the new element would stop moving toward the front, then one shift of the rest.
    const float k = key(index);
    std::size_t position = m_data.size();
    // Stops at the first key not greater than k, so equal keys keep their insertion order: keys
    // [1,3,5] with k=4 give position 2 and then [1,3,4,5].
    while (position > 0 && k < key(m_data[position - 1]))
        --position;
    m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(position), index);
}

int IndexedPriorityQueue::pop()
{
    // Needs a non-empty queue. The last element takes the front slot and is sunk back into order:
    // popping from keys [1,3,4,5] leaves [5,3,4], which sinks to [3,4,5].
    const int result = m_data.front();
    m_data.front() = m_data.back();
    m_data.pop_back();
    sinkFirst();
    return result;
}

void IndexedPriorityQueue::reorderUp()
{
    // Insertion sort over the whole list, for keys that have decreased anywhere in it.
    for (std::size_t position = 1; position < m_data.size(); ++position) {
        for (std::size_t i = position; i > 0 && key(m_data[i]) < key(m_data[i - 1]); --i)
            std::swap(m_data[i], m_data[i - 1]);
    }
}

void IndexedPriorityQueue::reorderDown()
{
    // Only the front element moves, so this restores order only after the key at the front has
    // risen.
    sinkFirst();
}

void IndexedPriorityQueue::sinkFirst()
{
    if (m_data.empty())
        return;
    const int moving = m_data.front();
    const float k = key(moving);
    std::size_t position = 0;
    while (position + 1 < m_data.size() && key(m_data[position + 1]) < k)
        ++position;
    // Shifts the smaller-keyed entries one place forward, then drops the moved index into the gap.
    std::move(m_data.begin() + 1, m_data.begin() + static_cast<std::ptrdiff_t>(position) + 1, m_data.begin());
    m_data[position] = moving;
}

} // namespace bkf

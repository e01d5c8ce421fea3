#pragma once

#include "world/Lip.h"

#include <bkf/TimeSpan.h>

#include <string>

namespace bk {

class Actor;

/// Moves an actor's mouth through the shapes of a lip-sync file while a line is said.
class LipAnimation
{
public:
    void setActor(Actor* actor) { m_actor = actor; }
    [[nodiscard]] Actor* getActor() const { return m_actor; }

    /// Reads the file and shows its first shape at once.
    void load(const std::string& path);
    void clear();
    /// Moves on by at most one shape; after the last one the neutral head shows.
    void update(const bkf::TimeSpan& elapsed);
    /// The neutral head.
    void end();
    /// The time of the last shape; 0 without shapes.
    [[nodiscard]] bkf::TimeSpan getDuration() const;
    [[nodiscard]] const Lip& getLip() const { return m_lip; }
    [[nodiscard]] int getIndex() const { return m_index; }

    /// The head index a mouth shape letter selects.
    [[nodiscard]] static int toHeadIndex(char letter);

private:
    void updateHead();
    void setHeadIndex(int index);

    Actor* m_actor{nullptr};
    Lip m_lip;
    int m_index{0};
    bkf::TimeSpan m_elapsed;
};

} // namespace bk

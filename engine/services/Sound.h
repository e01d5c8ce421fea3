#pragma once

#include "services/ScriptObject.h"

namespace bk {

/// Base of the two kinds of sound object scripts see, sound definitions and playing sounds. Both take
/// their id from the entity manager's one sound counter (200000 + n), so no definition ever has the id
/// of a playing sound.
class Sound : public ScriptObject
{
public:
    ~Sound() override;

protected:
    /// Takes the next sound id; throws std::logic_error when no entity manager is published.
    Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
};

} // namespace bk

#pragma once

namespace bk {

/// What a playing sound is: it chooses the volume that applies to it.
enum class SoundCategory : int
{
    Music = 0,
    Sound = 1,
    Talk = 2,
};

/// The category's word in the log ("music", "sound", "talk"); empty for any other value.
constexpr const char* toLogWord(SoundCategory category)
{
    switch (category)
    {
    case SoundCategory::Music:
        return "music";
    case SoundCategory::Sound:
        return "sound";
    case SoundCategory::Talk:
        return "talk";
    }
    return "";
}

} // namespace bk

#pragma once

// Recorded speech for the sample game: each line is synthesised with espeak-ng, encoded as Ogg Vorbis
// and given a lip-sync file whose mouth shapes follow the loudness of the voice.

#include <filesystem>
#include <string>
#include <vector>

namespace brelk::assets {

class SpeechMaker
{
public:
    /// `espeak` is the espeak-ng program; `scratch` a folder for its temporary files.
    SpeechMaker(std::filesystem::path espeak, std::filesystem::path scratch);

    /// Writes "<name>.ogg" and "<name>.lip" into `folder` for `text` said with the espeak-ng voice
    /// `voice` (e.g. "en+f3") at `wordsPerMinute`. Throws std::runtime_error when espeak-ng fails.
    void say(const std::filesystem::path& folder, const std::string& name, const std::string& text,
             const std::string& voice, int wordsPerMinute) const;

    /// Mono samples (-1..1) at `rate` Hz of a WAV file's bytes (16-bit PCM, first channel).
    static std::vector<float> readWav(const std::string& bytes, int& rate);
    /// The lip-sync text of a voice: one line "<seconds> <letter>" per stretch of equal loudness; the
    /// last time is the length of the voice.
    static std::string lipSync(const std::vector<float>& samples, int rate);

private:
    std::filesystem::path m_espeak;
    std::filesystem::path m_scratch;
};

} // namespace brelk::assets

#pragma once

#include "services/Sound.h"

#include <bkf/SoundBuffer.h>

#include <string>

namespace bk {

/// A sound file of the data packs (or a loose file), decoded the first time it is played. Shared by
/// the sound manager's list, the sounds playing it, sound triggers, the hover sound and speech.
class SoundDefinition : public Sound
{
public:
    /// Takes the path and a new sound id; nothing is read yet.
    explicit SoundDefinition(std::string path);
    ~SoundDefinition() override;

    /// Reads and decodes the file once. A decode that fails leaves the buffer empty and is not tried
    /// again. A file that is gone throws the engine settings' not-found error and leaves the
    /// definition unloaded.
    void load();

    [[nodiscard]] const std::string& getPath() const { return m_path; }
    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    [[nodiscard]] bkf::SoundBuffer& getBuffer() { return m_buffer; }

private:
    std::string m_path;
    bool m_loaded{false};
    bkf::SoundBuffer m_buffer;
};

} // namespace bk

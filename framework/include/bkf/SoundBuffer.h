#pragma once

#include <cstddef>
#include <filesystem>

struct Mix_Chunk;

namespace bkf {

/// A sound decoded by the mixer. A failed decode leaves the buffer empty and reports nothing;
/// playing an empty buffer fails in the mixer.
class SoundBuffer
{
public:
    SoundBuffer() = default;
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;
    ~SoundBuffer();

    void loadFromFile(const std::filesystem::path& path);
    /// Decodes the bytes completely; the caller may release them afterwards. Forgets the file path.
    void loadFromMemory(const void* data, std::size_t size);
    void free();

    /// The file the sound was loaded from; empty when it came from memory.
    const std::filesystem::path& getPath() const { return m_path; }
    Mix_Chunk* getHandle() const { return m_chunk; }

private:
    std::filesystem::path m_path;
    Mix_Chunk* m_chunk{nullptr};
};

} // namespace bkf

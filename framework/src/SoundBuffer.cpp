#include <bkf/SoundBuffer.h>

#include <SDL.h>
#include <SDL_mixer.h>

namespace bkf {

SoundBuffer::~SoundBuffer()
{
    free();
}

void SoundBuffer::loadFromFile(const std::filesystem::path& path)
{
    m_path = path;
    free();
    m_chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
}

void SoundBuffer::loadFromMemory(const void* data, std::size_t size)
{
    m_path.clear();
    free();
    // SDL_RWFromConstMem takes an int size; a larger block cannot be a sound the mixer decodes.
    if (size > static_cast<std::size_t>(SDL_MAX_SINT32))
        return;
    m_chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
}

void SoundBuffer::free()
{
    if (m_chunk != nullptr)
        Mix_FreeChunk(m_chunk);
    m_chunk = nullptr;
}

} // namespace bkf

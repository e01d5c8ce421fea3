#include "StreamBytes.h"

#include <array>

namespace bkf {

std::vector<char> readStreamBytes(std::istream& input)
{
    std::vector<char> bytes;
    std::array<char, 64 * 1024> chunk{};
    // a read that fails (a folder gives "Is a directory") ends the bytes as the end of the stream would
    while (input.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || input.gcount() > 0)
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + input.gcount());
    return bytes;
}

} // namespace bkf

// Reads arbitrary bytes as a binary dictionary. A dictionary that reads must write and read back.

#include <bkf/MemoryStream.h>
#include <bkf/QZPackHashReader.h>
#include <bkf/QZPackHashWriter.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> bytes(data, data + size);
    bkf::MemoryStream stream(bytes.data(), bytes.data() + bytes.size());
    bkf::QZPackValue value;
    try
    {
        value = bkf::QZPackHashReader::read(stream);
    }
    catch (const std::logic_error&)
    {
        return 0;
    }
    std::stringstream written;
    bkf::QZPackHashWriter::write(value, written);
    try
    {
        bkf::QZPackHashReader::read(written);
    }
    catch (const std::logic_error&)
    {
        std::abort(); // the reader refused what the writer wrote
    }
    return 0;
}

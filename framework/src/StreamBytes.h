#pragma once

#include <istream>
#include <vector>

namespace bkf {

/// The bytes from the stream's position to its end, as many as it gives. The length a seek to the end
/// reports is not trusted: a folder opened as a file reports an absurd one and then gives no byte.
std::vector<char> readStreamBytes(std::istream& input);

} // namespace bkf

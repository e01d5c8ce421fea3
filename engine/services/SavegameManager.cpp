/*
 * Turns a savegame tree into a fixed-size sealed file and back. Saving runs the tree through the
 * hash writer, zero-fills the dictionary to PayloadSize, seals it with the tree's own save time
 * under the current key and writes it atomically. Loading reads the file through SealedFile,
 * deciphers it, checks the payload checksum and hands the bytes to the hash reader. Failures are
 * logged: saving returns false with a reason, and loading returns a null tree.
 */
#include "services/SavegameManager.h"

#include "services/AtomicFile.h"
#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/SealedFile.h"

#include <bkf/QZPackHashReader.h>
#include <bkf/QZPackHashWriter.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

namespace bk {

namespace {

/// The tree's "savetime" as seconds since 1970, low 32 bits; 0 when it has none.
std::uint32_t saveTime(const bkf::QZPackValue& tree)
{
    const bkf::QZPackValue time = tree["savetime"];
    if (time.isInteger())
        return static_cast<std::uint32_t>(time.getInt());
    if (time.isDouble())
    {
        const double seconds = std::trunc(time.getDouble());
        // The bound keeps the int64 cast defined. Because the comparison is negated, NaN and
        // infinity also give 0.
        if (!(std::fabs(seconds) < 9.2e18))
            return 0;
        // The value goes through int64 so that negative seconds wrap as integers do: -1.7
        // truncates to -1 and becomes 4294967295.
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(seconds));
    }
    return 0;
}

void warnInvalid(const std::string& name)
{
    logWarn("Invalid savegame: {}", name);
}

} // namespace

int SavegameManager::computeHash(const std::vector<char>& bytes, std::size_t length)
{
    // The length is clamped to the vector, so asking for more than it holds sums only what is
    // there. The unsigned sum is reinterpreted as int.
    return static_cast<int>(SealedFile::computeHash(bytes.data(), std::min(length, bytes.size())));
}

CipherKey SavegameManager::currentKey()
{
    if (const auto* settings = Locator<EngineSettings>::get())
        return settings->getSavegameKey();
    return EngineSettings::defaultSavegameKey();
}

std::optional<std::vector<char>> SavegameManager::sealGame(const bkf::QZPackValue& tree, const CipherKey& key,
                                                           std::string* reason)
{
    // Every refusal logs, fills reason when it is given and yields an empty optional, so callers
    // only need to check the result.
    const auto refuse = [reason](const std::string& why) {
        logError("The game cannot be saved: {}", why);
        if (reason != nullptr)
            *reason = why;
        return std::nullopt;
    };
    std::stringstream dictionary;
    try
    {
        // Any exception from the writer, such as one for a tree it cannot encode, becomes a
        // refusal carrying the exception's text.
        bkf::QZPackHashWriter::write(tree, dictionary);
    }
    catch (const std::exception& e)
    {
        return refuse(e.what());
    }
    std::string payload = std::move(dictionary).str();
    if (payload.size() > PayloadSize)
        return refuse("its data takes " + std::to_string(payload.size()) + " bytes, more than " +
                      std::to_string(PayloadSize));
    // Zero-filling makes every savegame the same size. A 1200-byte dictionary gets 498800 zero
    // bytes, and sealing then adds 16 bytes to reach FileSize.
    payload.resize(PayloadSize, '\0');
    return SealedFile::seal(payload, saveTime(tree), key);
}

bool SavegameManager::saveGame(const std::filesystem::path& path, const bkf::QZPackValue& tree, std::string* reason)
{
    const auto bytes = sealGame(tree, currentKey(), reason);
    if (!bytes)
    {
        logError("Savegame {} not written", path.string());
        return false;
    }
    std::string why;
    if (writeFileAtomically(path, std::string_view(bytes->data(), bytes->size()), &why))
        return true;
    // sealGame has already filled reason for its own failures, so only a write failure is worded
    // here.
    if (reason != nullptr)
        *reason = "its file cannot be written (" + why + ")";
    return false;
}

bkf::QZPackValue SavegameManager::openGame(std::vector<char> bytes, const CipherKey& key, const std::string& name)
{
    // Sizes outside SealedFile's bounds are rejected before deciphering, which also guarantees
    // that the 16 trailing bytes exist.
    if (bytes.size() < SealedFile::MinimumSize || bytes.size() > SealedFile::MaximumSize)
    {
        warnInvalid(name);
        return {};
    }
    SealedFile::decipher(bytes, key);
    // For a file sealed from a PayloadSize payload the padding count is 7. The trailer is then 4
    // checksum, 4 time and 8 padding bytes, so the checksum starts at 500016 - 16 = 500000.
    const std::size_t length = bytes.size() - 16;
    // A wrong key or damaged bytes make the stored checksum disagree with the sum of the first
    // length bytes.
    if (SealedFile::readUInt32(bytes, length) != SealedFile::computeHash(bytes.data(), length))
    {
        warnInvalid(name);
        return {};
    }
    try
    {
        // The whole deciphered buffer, including the zero fill and the trailer, goes to the
        // reader. Any throw from the reader counts as an invalid savegame.
        std::istringstream input(std::string(bytes.data(), bytes.size()));
        return bkf::QZPackHashReader::read(input);
    }
    catch (const std::exception&)
    {
        warnInvalid(name);
        return {};
    }
}

bkf::QZPackValue SavegameManager::loadGame(const std::filesystem::path& path)
{
    std::vector<char> bytes;
    std::string reason;
    if (!SealedFile::readFile(path, bytes, reason))
    {
        // The reason from readFile is dropped; the warning names only the path.
        warnInvalid(path.string());
        return {};
    }
    return openGame(std::move(bytes), currentKey(), path.string());
}

} // namespace bk

// Sealed files: the fuzzer's bytes are opened as a savegame and as private preferences both as they are
// (damaged files) and sealed (so that the payload reaches the dictionary and preference readers).

#include <services/AchievementManager.h>
#include <services/EngineSettings.h>
#include <services/SavegameManager.h>
#include <services/SealedFile.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto savegameKey = bk::EngineSettings::defaultSavegameKey();
    const std::vector<char> raw(data, data + size);

    (void)bk::SavegameManager::openGame(raw, savegameKey, "fuzz.save");
    bk::AchievementManager raws;
    raws.open(raw, "fuzz.dat");

    // A payload of a whole number of blocks puts the checksum where the savegame reader looks for it.
    std::string payload(raw.begin(), raw.end());
    payload.resize((payload.size() + 7) / 8 * 8, '\0');
    (void)bk::SavegameManager::openGame(bk::SealedFile::seal(payload, 0, savegameKey), savegameKey, "fuzz.save");

    bk::AchievementManager sealed;
    sealed.open(bk::SealedFile::seal(std::string_view(raw.data(), raw.size()), 0,
                                     bk::EngineSettings::defaultPrivateKey()),
                "fuzz.dat");
    (void)sealed.seal();
    return 0;
}

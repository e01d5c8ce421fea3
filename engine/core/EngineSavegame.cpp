// Savegames: saving into a slot, loading from one, and the slots' summaries.

#include "core/BrelkApplication.h"
#include "core/EngineImpl.h"
#include "core/SaveGameSystem.h"
#include "scripting/Cutscene.h"
#include "scripting/ThreadBase.h"
#include "services/AtomicFile.h"
#include "services/Logger.h"
#include "services/SavegameManager.h"
#include "services/TextDatabase.h"

#include <bkf/Image.h>
#include <bkf/RenderTexture.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace bk {
namespace {

constexpr int SlotCount = 9;
/// The formatted texts hold at most this many wide characters, the terminator included.
constexpr std::size_t TextBufferSize = 120;
/// The largest buffer tried for a save-time text before it counts as empty.
constexpr std::size_t MaxTimeTextSize = 1 << 16;

/// The thumbnail is drawn here first, and takes its place only once the savegame is written.
std::filesystem::path pendingThumbnail(const std::filesystem::path& thumbnail)
{
    std::filesystem::path pending = thumbnail;
    pending.replace_filename(thumbnail.stem().string() + ".new.png");
    return pending;
}

/// Whether a text of the game's text table is safe as a format for `count` int arguments: "%d" and "%i"
/// (no flags, width or precision), at most `count` of them, and "%%"; any other '%' makes it none.
bool isIntegerFormat(const std::wstring& format, int count)
{
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != L'%')
            continue;
        ++i;
        if (i < format.size() && format[i] == L'%')
            continue;
        if (i >= format.size() || (format[i] != L'd' && format[i] != L'i'))
            return false;
        if (++conversions > count)
            return false;
    }
    return true;
}

/// The text formatted with the arguments into at most 119 wide characters; a text that is no safe
/// format for them is shown as it stands.
template <typename... Args>
std::wstring formatText(const std::wstring& format, Args... args)
{
    if (!isIntegerFormat(format, static_cast<int>(sizeof...(Args))))
        return format.substr(0, TextBufferSize - 1);
    wchar_t buffer[TextBufferSize] = {};
    const int written = std::swprintf(buffer, TextBufferSize, format.c_str(), args...);
    buffer[TextBufferSize - 1] = L'\0';
    if (written < 0)
        return std::wstring(buffer); // too long: what fits
    return std::wstring(buffer, static_cast<std::size_t>(written));
}

} // namespace

std::string Engine::saveGame(int slot)
{
    const std::filesystem::path path = Impl::SaveGameSystem::getSlotPath(slot);
    std::filesystem::path thumbnail = path;
    thumbnail.replace_extension(".png");
    const std::filesystem::path pending = pendingThumbnail(thumbnail);
    std::error_code error;
    std::filesystem::remove(pending, error);
    m_pImpl->captureScreen(pending.string());

    Impl::SaveGameSystem system(*m_pImpl);
    std::string reason;
    const bool saved = system.saveGame(path, &reason);
    // the picture and the savegame change together: a failed save keeps the old picture
    if (saved && std::filesystem::is_regular_file(pending, error))
    {
        std::filesystem::rename(pending, thumbnail, error);
        if (error)
            logError("Cannot write the savegame picture {}: {}", thumbnail.string(), error.message());
    }
    std::filesystem::remove(pending, error);
    if (saved)
        return {};
    return "The game was not saved: " + (reason.empty() ? std::string("its file cannot be written") : reason);
}

void Engine::Impl::captureScreen(const std::string& file) const
{
    if (screenCapture)
    {
        screenCapture(file);
        return;
    }
    if (SDL_GL_GetCurrentContext() == nullptr)
        return; // no window, no picture
    bkf::RenderTexture texture({320, 180});
    engine.draw(texture, true);
    texture.display();
    // flushed like every file the engine writes; the save renames it into place
    const std::string png = texture.captureFramebuffer(texture.getHandle()).encodePng();
    if (png.empty())
        logError("Cannot encode the savegame picture {}", file);
    else
        (void)writeFileAtomically(file, png); // a failure is logged
}

void Engine::saveAutomatically()
{
    Impl& impl = *m_pImpl;
    if (!impl.autoSave)
        return;
    if (!impl.takesClicks())
    {
        if (!impl.autoSavePending)
            logInfo("The automatic save waits for the game to take clicks again");
        impl.autoSavePending = true;
        return;
    }
    impl.autoSavePending = false;
    (void)saveGame(1); // a failed automatic save is in the log; the game goes on
}

bool Engine::Impl::cutsceneRuns() const
{
    return std::any_of(threads.begin(), threads.end(), [](const std::unique_ptr<ThreadBase>& thread) {
        const auto* pCutsceneThread = dynamic_cast<const Cutscene*>(thread.get());
        return pCutsceneThread != nullptr && !pCutsceneThread->isStopped();
    });
}

bool Engine::Impl::takesClicks() const
{
    return inputActive && !cutsceneRuns();
}

void Engine::Impl::onInputChanged()
{
    updateSaveEnabled();
    if (!autoSavePending || !takesClicks())
        return;
    autoSavePending = false;
    // the auto-save flag may have been cleared meanwhile
    if (autoSave)
        (void)engine.saveGame(1);
}

void Engine::loadGame(int slot)
{
    (void)m_pImpl->loadSlot(slot);
}

bool Engine::Impl::loadSlot(int slot)
{
    const std::filesystem::path path = SaveGameSystem::getSlotPath(slot);
    const bkf::QZPackValue tree = SavegameManager::loadGame(path);
    // a readable copy beside the savegame
    std::ostringstream dump;
    bkf::QZPackValue::_dumpValue(dump, tree, 0);
    (void)writeFileAtomically(path.string() + ".json", dump.str()); // a failure is logged; the load goes on
    if (!SaveGameSystem(*this).loadGame(tree))
        return false;
    // the loaded game runs once the menus over it close
    if (state == EngineState::StartScreen)
        state = EngineState::Game;
    if (optionsReturnState == EngineState::StartScreen)
    {
        optionsReturnState = EngineState::Game;
        updateSaveEnabled();
    }
    return true;
}

void Engine::Impl::stopGameInProgress()
{
    dialogManager.stop();
    engine.stopSentence();
    engine.stopTalking();
    talkingState.stop();

    // a cutscene would hand its old input state and its waiting thread back to the loaded game
    for (const auto& thread : threads)
    {
        const auto* pCutsceneThread = dynamic_cast<const Cutscene*>(thread.get());
        if (pCutsceneThread == nullptr || pCutsceneThread->getParentId() == 0)
            continue;
        if (ThreadBase* pParent = ThreadBase::fromId(pCutsceneThread->getParentId()))
            pParent->stop();
    }
    threads.erase(std::remove_if(threads.begin(), threads.end(),
                                 [](const std::unique_ptr<ThreadBase>& thread) {
                                     return dynamic_cast<const Cutscene*>(thread.get()) != nullptr;
                                 }),
                  threads.end());
    pCutscene = nullptr;
    replacedCutsceneIds.clear();
    // an automatic save asked for by the game being replaced is not the loaded game's
    autoSavePending = false;
    updateSaveEnabled();

    // as when the room is left: only global threads go on
    for (const auto& thread : threads)
    {
        if (thread != nullptr && !thread->isGlobal())
            thread->stop();
    }
}

void Engine::getSlotSavegames(std::vector<SavegameSlot>& slots)
{
    for (int n = 1; n <= SlotCount; ++n)
    {
        SavegameSlot record;
        record.slot = n;
        record.path = Impl::SaveGameSystem::getSlotPath(n);
        std::error_code error;
        if (std::filesystem::exists(record.path, error))
            Impl::SaveGameSystem::readSlot(SavegameManager::loadGame(record.path), record);
        slots.push_back(record);
    }
}

void Engine::Impl::SaveGameSystem::readSlot(const bkf::QZPackValue& tree, SavegameSlot& record)
{
    // what the load would refuse shows no times of a game
    if (!tree.isHash())
    {
        record.problem = "The file is damaged or cut short";
        return;
    }
    if (const int version = readInt(tree["version"], "\"version\""); version != Version)
    {
        record.problem = "It was saved by another version (" + std::to_string(version) + ")";
        return;
    }
    record.easyMode = readBool(tree["easy_mode"], "\"easy_mode\"");
    record.savetime = static_cast<std::time_t>(readInt(tree["savetime"], "\"savetime\""));
    // a play time out of range reads as none
    record.gameTime = readGameTime(tree).value_or(bkf::TimeSpan());
}

std::wstring SavegameSlot::getSaveTimeString() const
{
    std::tm local{};
    const std::time_t time = savetime;
    if (localtime_r(&time, &local) == nullptr)
        return {};
    const std::wstring format = Engine::getText(99944);
    // wcsftime writes nothing when the text does not fit: a larger buffer, then the text is cut
    std::vector<wchar_t> buffer(TextBufferSize);
    std::size_t length = 0;
    while ((length = std::wcsftime(buffer.data(), buffer.size(), format.c_str(), &local)) == 0 &&
           !format.empty() && buffer.size() < MaxTimeTextSize)
        buffer.resize(buffer.size() * 2);
    return std::wstring(buffer.data(), std::min(length, TextBufferSize - 1));
}

std::wstring SavegameSlot::getGameTimeString() const
{
    // whole minutes counted on the ticks (a float of the seconds loses them: 3600 s gave 59 minutes)
    constexpr std::int64_t TicksPerMinute = 60LL * 10000000LL;
    const std::int64_t wholeMinutes = gameTime.getTicks() / TicksPerMinute;
    const int minutes = static_cast<int>(std::clamp<std::int64_t>(wholeMinutes, -2147483647, 2147483647));
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    int id = 99950;
    if (minutes <= 1)
        id = 99945;
    else if (minutes <= 59)
        id = 99946;
    else if (minutes <= 119)
        id = rest <= 1 ? 99947 : 99948;
    else if (rest <= 1)
        id = 99949;
    // the game's texts take the minutes alone, or hours and minutes
    const std::wstring format = Engine::getText(id);
    return id <= 99946 ? formatText(format, minutes) : formatText(format, hours, rest);
}

} // namespace bk

// Reads arbitrary bytes as a dialog: lexes and parses them, then plays the tree with a recording
// script whose waits end at once, taking the first choice whenever choices are offered, for a bounded
// number of updates; a script line "again" starts the dialog anew from inside the step. The same
// bytes, cut at newlines, are read as savegame state keys. Only std::domain_error may leave parsing
// and starting; nothing may leave the steps.

#include "dialogs/DialogPlayer.h"
#include "dialogs/DialogStateCodec.h"
#include "dialogs/VornParser.h"

#include "RecordingDialogScript.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

constexpr int Updates = 200;

void play(const std::string& bytes)
{
    std::unique_ptr<bk::Ast::CompilationUnit> unit;
    try
    {
        bk::VornTokenReader reader;
        reader.setBuffer("fuzz.bvorn", {bytes.begin(), bytes.end()});
        unit = bk::VornParser(reader).parse();
    }
    catch (const std::domain_error&)
    {
        return;
    }
    if (unit->labels.empty())
        return;
    const std::string label = unit->labels.front()->name;

    brelk::testing::DialogFileSet files;
    files.add("fuzz.bvorn", bytes);
    brelk::testing::RecordingDialogScript script;
    script.waitsEndAtOnce = true;
    bk::DialogPlayer player(script, files.files());
    script.onExecute = [&](const std::string& code) {
        if (code.rfind("again", 0) == 0)
            player.start("wren", "fuzz", label);
    };
    script.conditions["no"] = false;

    player.start("kestrel", "fuzz", label);
    for (int i = 0; i < Updates && player.getState() != bk::DialogState::None; ++i)
    {
        if (player.getState() == bk::DialogState::WaitingForChoice)
            player.choose(1 + i % 3);
        player.update();
        if (script.calls.size() > 10000)
            script.calls.clear();
    }
}

void readKeys(const std::string& bytes)
{
    const auto hasEntry = [](const std::string& name) {
        return name == "fuzz.bvorn" || name == "room2.bvorn" || name == "a.bvorn";
    };
    bkf::QZPackValue hash(bkf::detail::QZPackValueType::Hash);
    std::size_t start = 0;
    while (start <= bytes.size())
    {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        hash[bytes.substr(start, end - start)] = 1;
        start = end + 1;
    }
    const auto states = bk::DialogStateCodec::read(hash, hasEntry);
    // what was read writes back to keys that read as the same records
    const auto again = bk::DialogStateCodec::read(bk::DialogStateCodec::write(states), hasEntry);
    std::size_t saved = 0;
    for (const auto& state : states)
        saved += state.mode != bk::DialogConditionMode::TempOnce ? 1 : 0;
    if (again.size() > saved)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    play(bytes);
    readKeys(bytes);
    return 0;
}

// Reads arbitrary bytes as lip-sync text: the mouth shapes are read and stepped on an actor, and the
// same file is said as a voiced line of the actor and stepped. Nothing may be thrown once a file is
// read, and the shapes read keep to what a lip-sync line can hold.

#include "FuzzEngine.h"

#include "world/Costume.h"
#include "world/Lip.h"
#include "world/LipAnimation.h"
#include "world/TalkingState.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& fuzz = brelk::fuzz::FuzzEngine::get();
    {
        std::ofstream file(fuzz.folder() / "FUZZ_1.lip", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    bk::Actor& actor = fuzz.actor();

    bk::LipAnimation lip;
    lip.setActor(&actor);
    lip.load("FUZZ_1.lip");
    for (const bk::BKLipData& entry : lip.getLip().data()) {
        const auto letter = static_cast<unsigned char>(entry.letter);
        if (entry.time < bkf::TimeSpan::Zero || !(std::isalnum(letter) != 0 || letter == '_'))
            __builtin_trap();
    }
    for (int step = 0; step < 200; ++step)
        lip.update(bkf::TimeSpan(170000 * (step % 5)));
    (void)lip.getDuration();
    lip.end();

    actor.say("@1", size % 3 == 0);
    for (int step = 0; step < 50 && actor.isTalking(); ++step)
        actor.update(bkf::TimeSpan(170000));
    actor.stopTalking();
    return 0;
}

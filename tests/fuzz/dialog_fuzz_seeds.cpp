// Writes the seed dialogs of the dialog fuzz target into <dir>, made with the tests' dialog writer.

#include "VornWriter.h"

#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // Truncating replaces any seed from an earlier run. Binary mode keeps the bytes exact.
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };

    write("generated", brelk::testing::VornWriter::generated(3).bytes());
    // A single label holds many instruction kinds, bracketed conditions and weighted choices.
    write("instructions", brelk::testing::VornWriter()
                              .label("start")
                              .line("parrot no")
                              .line("limit 4")
                              .line("dialog wren")
                              .line("allowobjects YES")
                              .line("override done")
                              .line("waitfor kestrel")
                              .line("waitwhile busy() [no]")
                              .line("pause 1.5")
                              .code("again()", "[once]")
                              .say("kestrel", "^(wave)")
                              .choice(1, "$pick()", "done", "[temponce]")
                              .choice(10, "ten", "start")
                              .label("done")
                              .line("shutup")
                              .gotoLabel("start", "[showonce]")
                              .bytes(false));
    // Labels a and b jump to each other forever, so only the fuzz target's update bound ends this
    // dialog.
    write("cycle", brelk::testing::VornWriter().label("a").gotoLabel("b").label("b").gotoLabel("a").bytes());
    // One key per newline-terminated line, the form in which the fuzz target splits its input into
    // keys.
    write("keys", "?fuzz12kestrel\n#room23wren\n&a1\n$fuzz7\n^fuzz5x\n?nothing1\n");
    return 0;
}

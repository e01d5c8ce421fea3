#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bk {

/// How the dialogs reach their files: the bytes of a file, and whether a file exists. The engine uses
/// the mounted packs and loose files of the engine settings; tests and fuzzers give their own.
struct DialogFiles
{
    /// The bytes of a file; throws std::logic_error when there is none.
    std::function<std::vector<char>(const std::string& name)> readBuffer;
    /// Whether a file of that name exists.
    std::function<bool(const std::string& name)> hasEntry;

    /// The loose files and mounted packs of the engine settings published when a file is asked for
    /// (none published: no file exists).
    static DialogFiles fromEngineSettings();
};

} // namespace bk

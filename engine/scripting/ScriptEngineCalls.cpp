// Calls into script functions by name and the running of script files.
#include "scripting/ScriptEngine.h"

#include "services/Logger.h"
#include "services/EngineSettings.h"
#include "services/Locator.h"

#include <sqstdaux.h>
#include <sqstdio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace bk {

namespace {

/// Prints "An error occured in the script" with the VM's last error and the call stack through the
/// VM's error print function.
void printLastError(HSQUIRRELVM v)
{
    const SQPRINTFUNCTION print = sq_geterrorfunc(v);
    if (!print)
        return;
    ScriptStackGuard guard(v);
    sq_getlasterror(v);
    const SQChar* text = nullptr;
    if (!ScriptArgs::get(v, -1, text))
        text = "unknown";
    print(v, "\nAn error occured in the script: %s\n", text);
    sqstd_printcallstack(v);
}

/// The whole content of a file of the file system; false when it does not open as a regular file.
bool readLooseFile(const std::string& name, std::vector<char>& bytes)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error))
        return false;
    std::ifstream file(name, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

bool ScriptEngine::prepareCall(Lookup lookup, const char* name)
{
    sq_pushstring(m_vm, name, -1);
    const SQRESULT found = lookup == Lookup::Raw ? sq_rawget(m_vm, -2) : sq_get(m_vm, -2);
    if (SQ_FAILED(found))
    {
        logTrace("can't find {} function", name);
        return false;
    }
    // table, function -> function, table
    sq_push(m_vm, -2);
    sq_remove(m_vm, -3);
    return true;
}

bool ScriptEngine::invoke(const char* name, SQInteger paramCount, bool keepResult)
{
    if (SQ_FAILED(sq_call(m_vm, paramCount, keepResult ? SQTrue : SQFalse, SQTrue)))
    {
        sqstd_printcallstack(m_vm);
        logError("function {} call failed", name);
        return false;
    }
    return true;
}

int ScriptEngine::parameterCountOnTop(const char* name)
{
    sq_pushstring(m_vm, name, -1);
    if (SQ_FAILED(sq_get(m_vm, -2)))
    {
        logTrace("can't find {} function", name);
        return 0;
    }
    SQUnsignedInteger paramCount = 0;
    SQUnsignedInteger freeVarCount = 0;
    if (SQ_FAILED(sq_getclosureinfo(m_vm, -1, &paramCount, &freeVarCount)))
        paramCount = 0;
    logTrace("{} function found with {} parameters", name, paramCount);
    return static_cast<int>(paramCount);
}

void ScriptEngine::executeScript(const std::string& path)
{
    ScriptStackGuard guard(m_vm);
    sq_pushroottable(m_vm);
    if (SQ_FAILED(sqstd_dofile(m_vm, path.c_str(), SQFalse, SQTrue)))
    {
        logError("failed to execute {}", path);
        printLastError(m_vm);
    }
}

void ScriptEngine::executeNutScript(const std::string& name)
{
    std::vector<char> text;
    if (readLooseFile(name, text))
    {
        logTrace("Load local file file {}", name);
    }
    else
    {
        // a game script lives scrambled in the packs, or as a loose ".bnut" file in the working
        // directory; only pack entries come with an added zero byte
        const std::string entry = std::regex_replace(name, std::regex("\\.nut"), ".bnut");
        std::error_code error;
        const bool loose = std::filesystem::is_regular_file(entry, error);
        auto* settings = Locator<EngineSettings>::get();
        if (!settings)
            throwEntryNotFound(entry);
        text = settings->readBuffer(entry);
        if (!loose && !text.empty())
            text.pop_back();
        m_bnutTable.apply(text.data(), text.size(), text.size());
    }
    runScriptBuffer(text.data(), text.size(), name);
}

void ScriptEngine::runScriptBuffer(const char* text, std::size_t size, const std::string& sourceName)
{
    ScriptStackGuard guard(m_vm);
    if (size == 0)
        text = "";
    if (SQ_FAILED(sq_compilebuffer(m_vm, text, static_cast<SQInteger>(size), sourceName.c_str(), SQTrue)))
    {
        logError("Error compiling {}", sourceName);
        return;
    }
    sq_pushroottable(m_vm);
    if (SQ_FAILED(sq_call(m_vm, 1, SQFalse, SQTrue)))
    {
        logError("Error calling {}", sourceName);
        sqstd_printcallstack(m_vm);
    }
}

} // namespace bk

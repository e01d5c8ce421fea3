#pragma once

#include <squirrel.h>

#include <functional>
#include <string>
#include <vector>

namespace brelk::testing {

/// One row of a table of script natives: a script snippet and what it must give.
struct NativeCase
{
    /// An expression, or else statements ("return" gives their value).
    std::string code;
    /// The value as `NativeCases::toText` writes it (`"A"`, `5`, `1.5`, `null`, `[1, 2]`, `{x=1, y=2}`),
    /// or "error: " followed by the exact text of the script error the snippet must raise.
    std::string expected;
    /// When not empty: a text the log must gain while the snippet runs, e.g.
    /// "[error] TODO: markStat: not implemented".
    std::string log{};
};

/// Runs tables of script snippets on the main VM (`bk::ScriptEngine::m_vm`) of whatever host the test
/// set up, and reports every row whose value, error or log line differs as a test failure naming the
/// snippet.
///
///     NativeCases cases([&] { return services.logText(); });
///     cases.run({
///         {"chr(65)", "\"A\""},
///         {"chr(\"x\")", "error: Failed to get number"},
///         {"markStat()", "null", "[error] TODO: markStat: not implemented"},
///     });
class NativeCases
{
public:
    /// The whole log so far; needed only by rows that name a log line.
    using LogText = std::function<std::string()>;

    explicit NativeCases(LogText logText = {});

    void run(const std::vector<NativeCase>& cases) const;

    /// Runs the snippet with the root table as `this`: its value as text, or "error: " + the script
    /// error's text (a compile error gives "compile error"). The stack top is kept.
    static std::string evaluate(const std::string& code);

    /// A script value as text: null, true, false, integers in decimal, reals in their shortest form with
    /// a decimal point (1.5, 2.0), strings in double quotes (bytes below 32 or from 127 escaped as \n, \r,
    /// \t, \0 or \xHH; quotes and backslashes escaped), arrays as [a, b], tables as {key=value, ...} with
    /// the keys sorted, anything else by its kind (function, class, instance...). Containers nested
    /// deeper than 8 levels show as "...".
    static std::string toText(HSQUIRRELVM v, SQInteger index);

private:
    LogText m_logText;
};

} // namespace brelk::testing

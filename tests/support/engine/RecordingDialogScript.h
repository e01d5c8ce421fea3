#pragma once

// A dialog script that records every call as a line of text and whose waits end when the test says
// so. Header-only: the fuzz target and the benchmark use it too.

#include "dialogs/DialogScriptAbstract.h"
#include "dialogs/DialogFiles.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelk::testing {

class RecordingDialogScript : public bk::DialogScriptAbstract
{
public:
    /// Every call, in order: "pause 2500", "say kestrel: Hi", "shutup", "waitfor kestrel",
    /// "waitwhile x", "execute x", "condition x".
    std::vector<std::string> calls;
    /// The results of conditions by code; codes not listed give `defaultCondition`.
    std::map<std::string, bool> conditions;
    bool defaultCondition{true};
    /// When set, every wait is over at its first poll.
    bool waitsEndAtOnce{false};
    /// Called after recording an "execute" or a condition (a script that starts another dialog...).
    std::function<void(const std::string&)> onExecute;
    std::function<void(const std::string&)> onCondition;
    /// When set, the next waiting call returns this wait function instead of one of its own.
    std::function<bool()> nextWait;

    std::function<bool()> pause(bkf::TimeSpan time) override
    {
        record("pause " + std::to_string(time.getTicks() / bkf::TimeSpan::TicksPerMillisecond));
        return makeWait();
    }
    std::function<bool()> say(const std::string& actor, const std::string& text) override
    {
        record("say " + actor + ": " + text);
        return makeWait();
    }
    void shutup() override { record("shutup"); }
    std::function<bool()> waitFor(const std::string& actor) override
    {
        record("waitfor " + actor);
        return makeWait();
    }
    std::function<bool()> waitWhile(const std::string& condition) override
    {
        record("waitwhile " + condition);
        return makeWait();
    }
    void execute(const std::string& code) override
    {
        record("execute " + code);
        if (onExecute)
            onExecute(code);
    }
    bool executeCondition(const std::string& code) const override
    {
        const_cast<RecordingDialogScript*>(this)->record("condition " + code);
        if (onCondition)
            onCondition(code);
        const auto it = conditions.find(code);
        return it != conditions.end() ? it->second : defaultCondition;
    }

    /// Ends every wait handed out so far.
    void endWaits()
    {
        for (auto& wait : m_waits)
            *wait = true;
    }
    /// How many waits handed out are still running.
    int runningWaits() const
    {
        int count = 0;
        for (const auto& wait : m_waits)
            count += *wait ? 0 : 1;
        return count;
    }
    /// The calls recorded so far, and forgets them.
    std::vector<std::string> takeCalls()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

private:
    void record(std::string call) { calls.push_back(std::move(call)); }

    std::function<bool()> makeWait()
    {
        if (nextWait)
        {
            auto wait = std::move(nextWait);
            nextWait = nullptr;
            return wait;
        }
        auto over = std::make_shared<bool>(waitsEndAtOnce);
        m_waits.push_back(over);
        return [over] { return *over; };
    }

    std::vector<std::shared_ptr<bool>> m_waits;
};

/// Dialog files held in memory by name ("intro.bvorn").
class DialogFileSet
{
public:
    DialogFileSet& add(const std::string& name, const std::string& bytes)
    {
        (*m_files)[name] = bytes;
        return *this;
    }

    bk::DialogFiles files() const
    {
        auto files = m_files;
        return bk::DialogFiles{
            [files](const std::string& name) {
                const auto it = files->find(name);
                if (it == files->end())
                    throw std::logic_error("File '" + name + "' not found in qzpack files.");
                return std::vector<char>(it->second.begin(), it->second.end());
            },
            [files](const std::string& name) { return files->count(name) != 0; }};
    }

private:
    std::shared_ptr<std::map<std::string, std::string>> m_files =
        std::make_shared<std::map<std::string, std::string>>();
};

} // namespace brelk::testing

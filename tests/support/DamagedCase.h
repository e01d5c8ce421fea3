#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace brelk::testing {

/// A damaged input for a table of cases: its bytes and the error reading them must raise.
struct DamagedCase
{
    const char* name;
    std::string bytes;
    const char* text; // nullptr: any std::logic_error text
    bool lengthError; // a std::length_error instead (its text is not checked)
};

/// Names the case in test output instead of dumping its bytes.
inline void PrintTo(const DamagedCase& c, std::ostream* out)
{
    *out << '"' << c.name << "\" (" << c.bytes.size() << " bytes)";
}

/// Runs `read` on the case's input and checks that it raises the case's error.
template <typename Read>
void expectDamagedFails(const DamagedCase& c, Read&& read)
{
    try
    {
        read();
        ADD_FAILURE() << c.name << ": no exception";
    }
    catch (const std::length_error& e)
    {
        EXPECT_TRUE(c.lengthError) << c.name << ": " << e.what();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_FALSE(c.lengthError) << c.name;
        if (c.text != nullptr)
        {
            EXPECT_STREQ(e.what(), c.text) << c.name;
        }
    }
}

} // namespace brelk::testing

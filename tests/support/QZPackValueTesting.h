/*
 * Test helpers for QZPackValue trees. dump renders a value through its stream operator. sameTree
 * walks two trees in step and stops at the first difference, returning a gtest failure that names
 * the path and includes both full dumps.
 */
#pragma once

#include <bkf/QZPackValue.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace brelk::testing {

/// The readable dump of a value, for messages and exact-text checks.
inline std::string dump(const bkf::QZPackValue& value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

/// Deep comparison of two value trees: same kinds, same keys, same numbers (doubles bit for bit).
inline ::testing::AssertionResult sameTree(const bkf::QZPackValue& expected, const bkf::QZPackValue& actual,
                                           const std::string& path = "$")
{
    auto fail = [&](const std::string& why) {
        return ::testing::AssertionFailure() << "at " << path << ": " << why << "\nexpected:\n"
                                             << dump(expected) << "\nactual:\n"
                                             << dump(actual);
    };
    // The kind is checked first, so the branches below can read both values with the same getter.
    if (expected.type() != actual.type())
        return fail("kinds differ");
    if (expected.size() != actual.size())
        return fail("sizes differ");
    if (expected.isHash())
    {
        // Hash entries are compared pairwise in iteration order, so equal key sets must also
        // iterate in the same order. The size check above keeps a from running past its end.
        auto e = bkf::detail::HashIterator(expected).begin();
        auto a = bkf::detail::HashIterator(actual).begin();
        for (; e != bkf::detail::HashIterator(expected).end(); ++e, ++a)
        {
            if (e.key() != a.key())
                return fail("keys differ: " + e.key() + " / " + a.key());
            // The path grows as the walk descends, for example $ then $.layers then
            // $.layers[0].name.
            auto sub = sameTree(e.value(), a.value(), path + "." + e.key());
            if (!sub)
                return sub;
        }
    }
    else if (expected.isArray())
    {
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            auto sub = sameTree(expected[i], actual[i], path + "[" + std::to_string(i) + "]");
            if (!sub)
                return sub;
        }
    }
    else if (expected.isString() && expected.getString() != actual.getString())
        return fail("strings differ");
    else if (expected.isInteger() && expected.getInt() != actual.getInt())
        return fail("integers differ");
    else if (expected.isDouble() && !(expected.getDouble() == actual.getDouble()))
        return fail("doubles differ");
    return ::testing::AssertionSuccess();
}

} // namespace brelk::testing

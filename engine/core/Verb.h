#pragma once

#include <string>

namespace bk {

/// One verb of an actor slot, as the scripts define it.
struct Verb
{
    /// The verb id (walk to 1 ... use 10 and the others); 0 is an unset verb.
    int id{0};
    /// Base name of the verb's sprite in the sheet "VerbSheet".
    std::string image;
    /// The script function the verb runs on an object.
    std::string func;
    /// The label the sentence line shows.
    std::string text;
    /// The keyboard shortcut that selects the verb.
    std::string key;
};

} // namespace bk

#pragma once

namespace bk {

/// The word that joins the two objects of a sentence in the sentence line.
enum class UseFlag
{
    None = 0,
    UseWith = 1,
    UseOn = 2,
    UseIn = 3,
    GiveTo = 4,
};

} // namespace bk

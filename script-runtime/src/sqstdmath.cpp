// Math library: single-precision functions, absolute values, the C library's random generator and
// the constants RAND_MAX and PI.
#include <squirrel.h>
#include <sqstdmath.h>

#include "sqstdregister.h"

#include <cmath>
#include <cstdlib>

namespace {

// Reads the number at stack slot 2 (slot 1 being this) and calls F on it. The .n check admits
// integers, which sq_getfloat converts. The value passes through float, so results have single
// precision.
template <float (*F)(float)>
SQInteger unaryFloat(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    sq_pushfloat(v, F(f));
    return 1;
}

// The same for two arguments, taken from slots 2 and 3.
template <float (*F)(float, float)>
SQInteger binaryFloat(HSQUIRRELVM v)
{
    SQFloat a = 0, b = 0;
    sq_getfloat(v, 2, &a);
    sq_getfloat(v, 3, &b);
    sq_pushfloat(v, F(a, b));
    return 1;
}

// Plain float(float) functions give the templates one exact signature through which to reach the
// overloaded std functions.
float fsqrt(float x) { return std::sqrt(x); }
float fsin(float x) { return std::sin(x); }
float fcos(float x) { return std::cos(x); }
float fasin(float x) { return std::asin(x); }
float facos(float x) { return std::acos(x); }
float flog(float x) { return std::log(x); }
float flog10(float x) { return std::log10(x); }
float ftan(float x) { return std::tan(x); }
float fatan(float x) { return std::atan(x); }
float ffloor(float x) { return std::floor(x); }
float fceil(float x) { return std::ceil(x); }
float fexp(float x) { return std::exp(x); }
float ffabs(float x) { return std::fabs(x); }
float fatan2(float y, float x) { return std::atan2(y, x); }
float fpow(float x, float y) { return std::pow(x, y); }

SQInteger math_srand(HSQUIRRELVM v)
{
    SQInteger i = 0;
    if (SQ_FAILED(sq_getinteger(v, 2, &i))) return sq_throwerror(v, "invalid param");
    // The seed is converted to unsigned int, so a large integer is reduced to that type's range
    // before it reaches srand.
    std::srand(static_cast<unsigned int>(i));
    return 0;
}

SQInteger math_rand(HSQUIRRELVM v)
{
    // Returns a value from 0 up to the C library's RAND_MAX.
    sq_pushinteger(v, std::rand());
    return 1;
}

SQInteger math_abs(HSQUIRRELVM v)
{
    SQInteger n = 0;
    sq_getinteger(v, 2, &n);
    // two's-complement negation: the most negative integer stays as it is
    const SQUnsignedInteger u = static_cast<SQUnsignedInteger>(n);
    // Example: -5 gives 0 - u, which wraps around to 5.
    sq_pushinteger(v, static_cast<SQInteger>(n < 0 ? SQUnsignedInteger(0) - u : u));
    return 1;
}

const SQRegFunction mathlib_funcs[] = {
    {"sqrt", unaryFloat<fsqrt>, 2, ".n"},
    {"sin", unaryFloat<fsin>, 2, ".n"},
    {"cos", unaryFloat<fcos>, 2, ".n"},
    {"asin", unaryFloat<fasin>, 2, ".n"},
    {"acos", unaryFloat<facos>, 2, ".n"},
    {"log", unaryFloat<flog>, 2, ".n"},
    {"log10", unaryFloat<flog10>, 2, ".n"},
    {"tan", unaryFloat<ftan>, 2, ".n"},
    {"atan", unaryFloat<fatan>, 2, ".n"},
    {"atan2", binaryFloat<fatan2>, 3, ".nn"},
    {"pow", binaryFloat<fpow>, 3, ".nn"},
    {"floor", unaryFloat<ffloor>, 2, ".n"},
    {"ceil", unaryFloat<fceil>, 2, ".n"},
    {"exp", unaryFloat<fexp>, 2, ".n"},
    {"srand", math_srand, 2, ".n"},
    {"rand", math_rand, 1, nullptr},
    {"fabs", unaryFloat<ffabs>, 2, ".n"},
    {"abs", math_abs, 2, ".n"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

// Adds the functions and two constants as slots of the table on top of the stack, which stays
// there.
extern "C" SQRESULT sqstd_register_mathlib(HSQUIRRELVM v)
{
    registerNativeFunctions(v, mathlib_funcs);
    sq_pushstring(v, "RAND_MAX", -1);
    sq_pushinteger(v, 2147483647);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "PI", -1);
    sq_pushfloat(v, static_cast<SQFloat>(3.14159265358979323846));
    sq_newslot(v, -3, SQFalse);
    return SQ_OK;
}

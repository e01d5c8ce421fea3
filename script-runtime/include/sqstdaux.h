/* Auxiliary library of the script runtime: call-stack dumps and ready-made error handlers. */
#ifndef SQSTD_AUX_H
#define SQSTD_AUX_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

SQUIRREL_API void sqstd_seterrorhandlers(HSQUIRRELVM v);
SQUIRREL_API void sqstd_printcallstack(HSQUIRRELVM v);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTD_AUX_H */

// Common includes of the runtime's sources.
#ifndef SQPCHEADER_H
#define SQPCHEADER_H

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "squirrel.h"
#include "squtils.h"
#include "sqobject.h"

#endif // SQPCHEADER_H

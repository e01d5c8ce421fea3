// Shared by the base and standard libraries: fills a table or class with native functions.
#ifndef SQSTDREGISTER_H
#define SQSTDREGISTER_H

#include <squirrel.h>

// Puts each function of the list (ended by an entry without a name) into the table or class on top
// of the stack, under its own name and with its parameter check.
inline void registerNativeFunctions(HSQUIRRELVM v, const SQRegFunction* funcs)
{
    for (const SQRegFunction* f = funcs; f->name; ++f) {
        sq_pushstring(v, f->name, -1);
        sq_newclosure(v, f->f, 0);
        sq_setparamscheck(v, f->nparamscheck, f->typemask);
        sq_setnativeclosurename(v, -1, f->name);
        sq_newslot(v, -3, SQFalse);
    }
}

#endif // SQSTDREGISTER_H

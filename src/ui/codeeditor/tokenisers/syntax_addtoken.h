/*
** syntax_addtoken: how plug-in object classes add function names to the colouring of script documents.
** ".js" names go to the JavaScript lists, ".expr" names to the expression language's (which colour documents
** of the syntax ".kolvoexpr"), ".lua" names to the Lua lists; any other syntax stores nothing. A flag of 0
** (its low 32 bits) chooses the core list, any other the object or user list. Main thread, or before any
** editor tokenises: the lists take no lock.
*/
#ifndef PLIX_UI_CODEEDITOR_TOKENISERS_SYNTAX_ADDTOKEN_H
#define PLIX_UI_CODEEDITOR_TOKENISERS_SYNTAX_ADDTOKEN_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void syntax_addtoken(symbol *syntax, const char *name, long flag);

PLIX_EXTERN_C_END

#endif

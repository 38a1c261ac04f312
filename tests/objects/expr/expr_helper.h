// Helpers of the expression tests: compile and evaluate a text on a bare expression object, and small tables
// of a class of the tests' own that answers as the outside "tabledata" class does.
#pragma once

#include "objects/expr/expr_private.h"

#include <string>
#include <vector>

/* What one text gave: "int 3", "float 3.5", "symbol t", "nocompile" or "noeval", and the posted error lines
** joined with " | " (without the "error: " prefix); extra holds every other posted line. */
struct ExprOutcome {
    std::string result;
    std::string errors;
    std::string others;
};

/* Compiles the text on a fresh object, sets the variables given (as "i 3", "f 2.5", "s name"; index 0 is
** variable 1), evaluates, frees the object. */
ExprOutcome expr_run(const std::string &text, const std::vector<std::string> &vars = {});

/* A row of a table of texts: the text, the result it gives and the error lines it posts (as ExprOutcome). */
struct ExprCase {
    const char *text;
    const char *result;
    const char *errors;
};

/* Binds a table of those elements to the name (replacing one made before); tab_free unbinds and frees it.
** The modified notices the table's clients heard are counted. */
void tab_set(const char *name, const std::vector<t_atom_long> &values);
std::vector<t_atom_long> tab_values(const char *name);
void tab_free(const char *name);
long tab_modified_count(const char *name);

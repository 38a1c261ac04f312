// Atom builders and text views shared by the kernel tests: one-letter builders for inline lists
// ({S("set"), L(5)}), lists written with plain literals (atoms({1, 2.5, "x"})), and the text forms the
// tests compare against. Builders intern through gensym, so they are used only after the kernel is up.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/text/binbuf.h"
#include "kernel/types.h"

/* A number, a float, a symbol, any type with a raw long word (A_COMMA, A_SEMI, A_DOLLAR n...), and a
** "$" symbol (text after the "$"). */
atom L(t_atom_long v);
atom F(double v);
atom S(const char *s);
inline atom S(const std::string &s) { return S(s.c_str()); }
atom T(short type, t_atom_long v = 0);
atom DS(const char *s);

/* One atom of an inline list: a number or a symbol. */
struct AtomArg {
    atom a;
    AtomArg(int v);
    AtomArg(double v);
    AtomArg(const char *s);
};
std::vector<atom> atoms(std::initializer_list<AtomArg> args);
/* Words as a message receives them from text: whole integers become longs, every other word a symbol. */
std::vector<atom> word_atoms(const std::vector<std::string> &words);

/* Atoms as text, numbers in %g, separated by one space, for comparisons: "0 0 1 0 hh:mm:ss". */
std::string atoms_text(long ac, const atom *av);

/* Atoms as the kernel writes them (atom_gettext with those flags); "" when it wrote nothing. */
std::string gettext_of(long ac, atom *av, long flags = 0);

/* One atom as "type:text" (3:foo, 12:$1), and every atom of a message buffer so, space-separated. */
std::string coded(const atom &a);
std::string binbuf_coded(t_binbuf *b);

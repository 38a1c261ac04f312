/*
** The tokeniser's number test, shared with the writer of atom text: a symbol is quoted exactly when this
** test would read its text back as a number, so text written by one reads back through the other as the
** same atoms. Not part of the plug-in interface.
*/
#ifndef PLIX_KERNEL_READATOM_PRIVATE_H
#define PLIX_KERNEL_READATOM_PRIVATE_H

#include <cstddef>

namespace readatom_private {

enum number_kind { NOT_A_NUMBER = 0, LONG_NUMBER, FLOAT_NUMBER };

/* What the n characters at s read as: decimal integers, one-point floats and 0x hexadecimal integers,
** each with an optional leading "-"; no exponent, no plus. */
number_kind number_kind_of(const char *s, size_t n);

} // namespace readatom_private

#endif

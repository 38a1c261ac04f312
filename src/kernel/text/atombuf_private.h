/*
** The text form of atoms, shared by atom buffers and message buffers: one writer for every atom code,
** with the blank rules of message text, and the one conversion of symbols set into either. Not part of the
** plug-in interface.
*/
#ifndef PLIX_KERNEL_ATOMBUF_PRIVATE_H
#define PLIX_KERNEL_ATOMBUF_PRIVATE_H

#include "kernel/types.h"

#include <string>

namespace atomtext {

/* Where the next atom stands: first of the text, just after a ";", or anywhere else. */
enum Place { FIRST, AFTER_SEMI, OTHER };

/* Appends the separating blank (when due) and the text of one atom; a, type and value given apart so
** message-buffer cells can be written without building atoms. Throws std::bad_alloc. */
void append(std::string &out, short type, const word &w, long flags, Place &place);

/* The symbol conversion of text set into a buffer: a "$" symbol becomes its argument atom (dollarprocess), ","
** and ";" become separators, and any other symbol loses its escaping backslashes (unslash). Other atoms stay. */
void convert_symbol(atom *a);

/* "%f" text of a double with its zeros eaten, into buf (at least 400 bytes for any double). */
void float_text(char *buf, size_t size, double f);

} // namespace atomtext

#endif

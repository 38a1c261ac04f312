/*
** Atoms as a C++ string, for the C++ code of every layer: atom_gettext's text (with its flags) copied into a
** std::string, "" for no atoms or when the text cannot be made. The string is the caller's; nothing is kept.
*/
#ifndef PLIX_KERNEL_TEXT_ATOMTEXT_H
#define PLIX_KERNEL_TEXT_ATOMTEXT_H

#include "kernel/types.h"

#include <string>

std::string atoms_text(long ac, atom *av, long flags);

#endif

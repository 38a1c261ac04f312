/*
** What the registry and the sniffing code share inside the format module.
*/
#pragma once

#include "files/formats/fileformat.h"

#include <vector>

namespace fileformat_private {

/* Entries whose suffix equals the text without case, in registration order; empty without a registry. */
std::vector<const t_fileformat_entry *> entries_for_suffix(const char *suffix);
/* Installs the built-in sniffers (each only once). */
void install_builtin_sniffers();

} // namespace fileformat_private

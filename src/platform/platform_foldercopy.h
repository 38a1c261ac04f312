/*
** Whole-folder copy and removal for the native helpers. A copy is made under a temporary name beside the
** destination and put in place only when it is complete, so a failed copy leaves an existing destination
** as it was; a destination inside the source is refused; left-out names match whole path components.
** Names are full POSIX names; answers are 0 or a platform file code (platform_fileio.h).
*/
#ifndef PLIX_PLATFORM_FOLDERCOPY_H
#define PLIX_PLATFORM_FOLDERCOPY_H

#include <string>
#include <vector>

/* Copies the folder src to the name dst, replacing whatever dst held once the copy is complete. An entry
   whose name (any component of its path below src) equals one of excluded is not copied, nor anything
   inside it. PLATFORM_FILE_NOTFOUND when src is not a folder; PLATFORM_FILE_PARAM when dst is src or lies
   inside it; otherwise the code of the first failure, with dst untouched and no temporary left behind. */
short platform_foldercopy(const char *src, const char *dst, const std::vector<std::string> &excluded);

/* Removes the folder and everything in it (links themselves, never their targets). PLATFORM_FILE_NOTFOUND
   when there is nothing of that name, PLATFORM_FILE_PARAM when the name is not a folder. */
short platform_folderremove(const char *name);

/* true when the full name child is parent or lies inside it, compared by whole components after both are
   made absolute and their existing parts resolved (links followed); false when either cannot be read. */
bool platform_folder_within(const char *child, const char *parent);

#endif

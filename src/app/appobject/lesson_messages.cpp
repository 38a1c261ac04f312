/*
** The application's "openlesson" message: the lesson file named is looked for along the search path with any
** file type and opened through the file layer's lesson seam (the lessons live in the browser layer above).
** Main thread only.
*/
#include "app/appobject/appobject.h"

#include "files/files.h"
#include "files/load/seams.h"
#include "files/search/search.h"
#include "kernel/symbols/atom.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstring>

void plix_openlesson(t_plix *, symbol *, long ac, atom *av)
{
    assert(systhread_ismainthread());
    if (ac < 1 || !av || atom_gettype(av) != A_SYM)
        return;
    const char *given = atom_getsym(av)->s_name;
    char name[MAX_PATH_CHARS < 2048 ? 2048 : MAX_PATH_CHARS];
    if (std::strlen(given) > 2047 || std::strlen(given) >= MAX_PATH_CHARS)
        return;
    std::strcpy(name, given);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return;
    g_files_documentseams.lesson_open(name, path, 1);
}

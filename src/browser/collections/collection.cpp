/*
** Collections, until they are built: every source reads as holding none, and says so once.
*/
#include "browser/collections/collection.h"

#include "kernel/services/post.h"

static void collection_not_available(void)
{
    static bool told = false;
    if (!told) {
        told = true;
        post("collections: not available yet");
    }
}

long collection_getall(t_atomarray **out, long flags)
{
    (void)flags;
    collection_not_available();
    *out = atomarray_new(0, NULL);
    return 0;
}

long collection_getallnames(t_atomarray **out, long flags)
{
    (void)flags;
    collection_not_available();
    *out = NULL;
    return -1;
}

long collection_getnamesinvol(const char *listfile, short folder, long *count, struct symbol ***names)
{
    (void)listfile;
    (void)folder;
    collection_not_available();
    *count = 0;
    *names = NULL;
    return -1;
}

t_atomarray *collection_getatomarrayforvol(const char *listfile, short folder)
{
    (void)listfile;
    (void)folder;
    collection_not_available();
    return NULL;
}

/*
** The collections' and the category registry's rows of the interface classes' set-up. Invariant: each row
** is filled once, by this start-up alone.
*/
#include "browser/collections/collections_startup.h"

#include "browser/collections/collection.h"
#include "browser/registry/categoryowner.h"
#include "patcher/document/jpatcher_apiinit.h"

#include <cassert>

PLIX_EXTERN_C_BEGIN

void collections_startup(void)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    const t_plixerr classes = jpatcher_api_fill("collection_initclass", collection_initclass);
    const t_plixerr owners = jpatcher_api_fill("browsercategories_initclass", browsercategories_initclass);
    assert(classes == PLIX_ERR_NONE && owners == PLIX_ERR_NONE);
    (void)classes;
    (void)owners;
}

PLIX_EXTERN_C_END

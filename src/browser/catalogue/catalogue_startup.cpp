/*
** The object catalogue's start (catalogue_startup.h). Invariant: each row and seam is filled once, by this
** start-up alone.
*/
#include "browser/catalogue/catalogue_startup.h"

#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"
#include "browser/catalogue/finder.h"
#include "browser/catalogue/objdata.h"
#include "browser/catalogue/objectsearch.h"
#include "browser/catalogue/querykind.h"
#include "patcher/document/jpatcher_apiinit.h"

#include <cassert>

namespace {

void finder_add(symbol *category, symbol *classname)
{
    (void)finder_symaddclass(category, classname);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void catalogue_startup(void)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // The catalogue is loaded by the browser's own start-up, once the packages (whose look-up files it reads
    // too) are on the search path: after the interface classes' set-up.
    const t_plixerr load = jpatcher_api_fill("objdata_init", nullptr);
    const t_plixerr kinds = jpatcher_api_fill("querykind_initclass", querykind_initclass);
    const t_plixerr search = jpatcher_api_fill("objectsearch_initclass", objectsearch_initclass);
    assert(load == PLIX_ERR_NONE && kinds == PLIX_ERR_NONE && search == PLIX_ERR_NONE);
    (void)load;
    (void)kinds;
    (void)search;
}

void catalogue_fill_seams(void)
{
    g_appobject_seams.finder_symaddclass = finder_add;
    g_appobject_seams.finder_test = finder_test;
    g_appobject_seams.objdata_exportobjects = objdata_exportobjects;
    g_appsettings_seams.objdata_addobjecttocategory = objdata_addobjecttocategory;
    g_appsettings_seams.objdata_setcategorybadge = objdata_setcategorybadge;
}

PLIX_EXTERN_C_END

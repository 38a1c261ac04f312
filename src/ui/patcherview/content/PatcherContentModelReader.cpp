/*
** The patcher's attributes as the content component needs them. Values are read afresh for every paint, so
** nothing here caches.
*/
#include "ui/patcherview/content/PatcherContentModelReader.h"

#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

void readPatcherContentModel(struct _jpatcher *patcher, PatcherContentModel &m)
{
    if (patcher == nullptr)
        return;
    m.openInPresentation = object_attr_getchar(patcher, csym_openinpresentation);
    // The backgrounds read through the style chain (the patcher's own colour, its named style's, the global
    // style's); the patcher's field answers only should the attribute not.
    t_jrgba locked = patcher->p_locked_bgcolor, editing = patcher->p_editing_bgcolor;
    jpatcher_get_bgcolor(patcher, &locked);
    jpatcher_get_editing_bgcolor(patcher, &editing);
    m.lockedBackground = juce_color_from_jrgba(locked);
    m.editingBackground = juce_color_from_jrgba(editing);
    m.deviceWidth = object_attr_getfloat(patcher, psym_devicewidth);
    m.deviceHeight = object_attr_getfloat(patcher, psym_deviceheight);
    double r[4] = {0, 0, 0, 0};
    if (object_attr_getdouble_array(patcher, csym_openrect, 4, r) == 4)
        m.openRect = {r[0], r[1], r[2], r[3]};
    else
        m.openRect = {};
    double g[2] = {0, 0};
    if (object_attr_getdouble_array(patcher, csym_gridsize, 2, g) == 2)
        m.gridSize = std::make_pair(g[0], g[1]);
    else
        m.gridSize.reset();
}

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

void readPatcherContentModel(struct _jpatcher *patcher, PatcherContentModel &m)
{
    if (patcher == nullptr)
        return;
    m.openInPresentation = object_attr_getchar(patcher, csym_openinpresentation);
    // The background colours are fields of the patcher (read from its file as "bgcolor" and
    // "editing_bgcolor"), not attributes, so they are always there to read.
    m.lockedBackground = juce_color_from_jrgba(patcher->p_locked_bgcolor);
    m.editingBackground = juce_color_from_jrgba(patcher->p_editing_bgcolor);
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

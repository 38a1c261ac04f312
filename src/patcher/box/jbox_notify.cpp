/*
** What the box header does with the notices a box sends itself (a box built from its dictionary is attached
** to itself): attribute changes that the patcher or the box's drawing must hear of, and the contained-view
** notices the patcher passes to its views. Notices from anything but the box itself are ignored; "free" is
** not passed on, as the box tells its patcher of it as it goes. Main thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/box/textfield.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>

namespace {

symbol *attribute_name(void *attr)
{
    return attr && zgetfn(static_cast<object *>(attr), csym_getname)
               ? static_cast<symbol *>(object_method(attr, csym_getname))
               : nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void *jbox_notify(t_jbox *b, symbol *, symbol *msg, void *sender, void *data)
{
    if (!b || sender != b || !msg)
        return nullptr;
    t_jpatcher *p = b->b_patcher;
    if (msg == psym_freecontainedview || msg == psym_rebuildcontainedview) {
        jpatcher_boxnotify(p, b, msg);
        return nullptr;
    }
    if (msg != csym_attr_modified)
        return nullptr;
    symbol *attr = attribute_name(data);
    if (!attr)
        return nullptr;
    if (attr == psym_viewvisibility) {
        jpatcher_boxnotify(p, b, psym_viewvisibilitychanged);
    } else if (attr == psym_locked_bgcolor || attr == csym_bgmode) {
        // The embedded view's background follows with the view itself; the box is drawn anew meanwhile.
        jbox_redraw(b);
        return nullptr;
    } else if (attr == csym_border) {
        jpatcher_boxnotify(p, b, csym_inletoutlet);   // the ports sit on the border
        jbox_redraw(b);
        return nullptr;
    } else if (attr == csym_textcolor && b->b_textfield && textfield_isediting(b->b_textfield)) {
        jpatcher_boxnotify(p, b, csym_textchanged);
    }
    if (object_attr_attr_getlong(b, attr, csym_paint))
        jbox_redraw(b);
    return nullptr;
}

PLIX_EXTERN_C_END

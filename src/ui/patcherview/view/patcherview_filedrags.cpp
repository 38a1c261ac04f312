/*
** Files dragged over a view go to the view's owner, so that an object embedding a patcher view (or a window
** hosting one) takes files dropped on it. The view answers for itself only the interest of an owner that
** has "dropfiles" but no "isinterestedinfiledrag". Invariants: nothing here reads the files or edits the
** patcher; an owner's answer is passed back unchanged. Main thread only.
*/
#include "ui/patcherview/view/patcherview_private.h"

#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>

namespace {

long patcherview_filedrag_toowner(t_patcherview *x, symbol *message, t_pt *point, long count, atom *files)
{
    assert(systhread_ismainthread());
    if (!x || !x->v_owner || !patcherview_ownerhas(x, message))
        return 0;
    return (long)(t_ptr_int)object_method(x->v_owner, message, x, point, (void *)(t_ptr_int)count, files);
}

} // namespace

PLIX_EXTERN_C_BEGIN

long patcherview_isinterestedinfiledrag(t_patcherview *x, t_pt *point, long count, atom *files)
{
    if (!x || !x->v_owner)
        return 0;
    if (patcherview_ownerhas(x, gensym("isinterestedinfiledrag")))
        return patcherview_filedrag_toowner(x, gensym("isinterestedinfiledrag"), point, count, files);
    return patcherview_ownerhas(x, csym_dropfiles) ? 1 : 0;
}

long patcherview_dragenter(t_patcherview *x, t_pt *point, long count, atom *files)
{
    return patcherview_filedrag_toowner(x, csym_dragenter, point, count, files);
}

long patcherview_dragmove(t_patcherview *x, t_pt *point, long count, atom *files)
{
    return patcherview_filedrag_toowner(x, csym_dragmove, point, count, files);
}

long patcherview_dragexit(t_patcherview *x, t_pt *point, long count, atom *files)
{
    return patcherview_filedrag_toowner(x, csym_dragexit, point, count, files);
}

long patcherview_dropfiles(t_patcherview *x, t_pt *point, long count, atom *files)
{
    return patcherview_filedrag_toowner(x, csym_dropfiles, point, count, files);
}

PLIX_EXTERN_C_END

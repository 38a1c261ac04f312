/*
** The view object's Edit-menu messages and in-place edit messages: each hands its work to the view's canvas.
** A view without a canvas (not shown yet) does nothing and answers an error, so a caller never mistakes a
** command that did nothing for one that ran.
*/
#include "ui/patcherview/view/patcherview_private.h"

#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/editmenu/BoxScalingComponent.h"

#include <cassert>

namespace {

PatcherComponent *canvasOf(t_patcherview *x)
{
    assert(systhread_ismainthread());
    return x ? patcherview_getcanvas(x) : nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr patcherview_cut(t_patcherview *x, symbol *, long, atom *, atom *)
{
    PatcherComponent *c = canvasOf(x);
    if (!c)
        return PLIX_ERR_GENERIC;
    c->menu_cut();
    return PLIX_ERR_NONE;
}

t_plixerr patcherview_copy(t_patcherview *x, symbol *, long, atom *, atom *)
{
    PatcherComponent *c = canvasOf(x);
    if (!c)
        return PLIX_ERR_GENERIC;
    c->menu_copy(false);
    return PLIX_ERR_NONE;
}

t_plixerr patcherview_copycompressed(t_patcherview *x, symbol *, long, atom *, atom *)
{
    PatcherComponent *c = canvasOf(x);
    if (!c)
        return PLIX_ERR_GENERIC;
    c->menu_copy(true);
    return PLIX_ERR_NONE;
}

t_plixerr patcherview_paste(t_patcherview *x, symbol *, long argc, atom *argv, atom *)
{
    PatcherComponent *c = canvasOf(x);
    if (!c)
        return PLIX_ERR_GENERIC;
    // Pasting lands where the mouse went down only when asked with "contextualpaste": a menu or shortcut
    // sends its command's number, which is not a request to paste at the mouse.
    c->menu_paste(argc > 0 && argv && atom_gettype(argv) == A_SYM && atom_getsym(argv) == csym_contextualpaste);
    return PLIX_ERR_NONE;
}

t_plixerr patcherview_contextualpaste(t_patcherview *x, symbol *s, long, atom *, atom *rv)
{
    atom a;
    atom_setsym(&a, csym_contextualpaste);
    return patcherview_paste(x, s, 1, &a, rv);
}

t_plixerr patcherview_pastereplace(t_patcherview *x, symbol *, long, atom *, atom *)
{
    PatcherComponent *c = canvasOf(x);
    if (!c)
        return PLIX_ERR_GENERIC;
    c->menu_pastereplace();
    return PLIX_ERR_NONE;
}

t_plixerr patcherview_clr(t_patcherview *x, symbol *, long, atom *, atom *)
{
    PatcherComponent *c = canvasOf(x);
    if (!c)
        return PLIX_ERR_GENERIC;
    c->menu_clear();
    return PLIX_ERR_NONE;
}

t_plixerr patcherview_dup(t_patcherview *x, symbol *, long, atom *, atom *)
{
    PatcherComponent *c = canvasOf(x);
    if (!c)
        return PLIX_ERR_GENERIC;
    c->menu_dup();
    return PLIX_ERR_NONE;
}

namespace {

/* The overlay mode a scaling command names, or -1. */
int scaleModeOf(symbol *s)
{
    using M = BoxScalingComponent::Mode;
    if (s == gensym("scale"))
        return (int)M::objects;
    if (s == gensym("scalespacing"))
        return (int)M::spacing;
    if (s == gensym("makespace"))
        return (int)M::makeSpace;
    return -1;
}

} // namespace

t_plixerr patcherview_scale(t_patcherview *x, symbol *s, long, atom *, atom *)
{
    PatcherComponent *c = canvasOf(x);
    const int mode = scaleModeOf(s);
    if (!c || mode < 0 || c->getLocked())
        return PLIX_ERR_GENERIC;
    c->handle_scale_menu(mode);
    return PLIX_ERR_NONE;
}

long patcherview_scale_enable(t_patcherview *x, symbol *s)
{
    PatcherComponent *c = canvasOf(x);
    const int mode = scaleModeOf(s);
    if (!c || mode < 0 || c->getLocked())
        return 0;
    const BoxScalingComponent *shown = c->getScalingComponent();
    if (shown && (int)shown->getScaleMode() == mode)
        return 1;
    return mode == (int)BoxScalingComponent::Mode::makeSpace ? c->getNumBoxComponents() > 0 : c->boxselectcount() > 0;
}

void patcherview_begineditbox(t_patcherview *x, symbol *, long argc, atom *argv)
{
    PatcherComponent *c = canvasOf(x);
    if (!c || argc < 1 || !argv)
        return;
    // The box as an object atom, or named as the patcher names its boxes (an id or a moniker).
    t_jbox *b = atom_gettype(argv) == A_OBJ ? static_cast<t_jbox *>(atom_getobj(argv))
                                            : jpatcher_boxfromatom(x->v_patcher, argv);
    if (!b)
        return;
    const char *text = argc > 1 && atom_gettype(argv + 1) == A_SYM ? atom_getsym(argv + 1)->s_name : nullptr;
    c->beginEditBox(b, text);
}

void patcherview_endeditbox(t_patcherview *x, symbol *, long, atom *)
{
    if (PatcherComponent *c = canvasOf(x))
        c->endEditBox();
}

void patcherview_seteditboxhighlightedregion(t_patcherview *x, symbol *, long argc, atom *argv)
{
    if (PatcherComponent *c = canvasOf(x); c && argc >= 2 && argv)
        c->setEditBoxHighlightedRegion((int)atom_getlong(argv), (int)atom_getlong(argv + 1));
}

void patcherview_seteditboxcaretposition(t_patcherview *x, symbol *, long argc, atom *argv)
{
    if (PatcherComponent *c = canvasOf(x); c && argc >= 1 && argv)
        c->setEditBoxCaretPosition((int)atom_getlong(argv));
}

void *patcherview_reference(t_patcherview *x)
{
    if (PatcherComponent *c = canvasOf(x))
        c->menu_reference();
    return nullptr;
}

PLIX_EXTERN_C_END

/*
** "themecolor": a box that reads, sets and follows one named interface colour. It listens to the colour
** table for its whole life (attached at creation, detached when freed) and outputs only for its own id, or,
** with no id, bangs once per change of "toolbar_background_active" (once per theme load). Main thread only.
*/
#include "graphics/themes/jcolor.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstddef>
#include <cstdio>

namespace {

typedef struct _themecolor {
    object t_ob;
    void *t_obex;
    symbol *t_color;      /* the followed id; the empty symbol when none */
    t_outlet *t_listout;  /* left */
    t_outlet *t_bangout;  /* right */
} t_themecolor;

plixclass *s_themecolor_class = nullptr;

bool has_id(const t_themecolor *x)
{
    return x->t_color && x->t_color != csym_emptyname;
}

void report(t_themecolor *x, symbol *id)
{
    t_jrgba c;
    if (jcolor_getcolor(id, &c, nullptr))
        return;
    atom av[4];
    atom_setfloat(av, c.red);
    atom_setfloat(av + 1, c.green);
    atom_setfloat(av + 2, c.blue);
    atom_setfloat(av + 3, c.alpha);
    outlet_list(x->t_listout, nullptr, 4, av);
}

void set_from_atoms(symbol *id, long ac, atom *av)
{
    t_jrgba c = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    (void)ac;
    assert(ac == 4);
    jcolor_setcolor(id, &c, nullptr);
}

void themecolor_list(t_themecolor *x, symbol *, long ac, atom *av)
{
    if (ac == 4 && av && has_id(x))
        set_from_atoms(x->t_color, ac, av);
}

void themecolor_anything(t_themecolor *x, symbol *s, long ac, atom *av)
{
    if (!s)
        return;
    if (ac == 4 && av)
        set_from_atoms(s, ac, av);
    else if (ac == 0)
        report(x, s);
}

void themecolor_bang(t_themecolor *x)
{
    if (has_id(x))
        report(x, x->t_color);
}

void *themecolor_notify(t_themecolor *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg || !data || sender != (void *)jcolor_table())
        return nullptr;
    auto *id = (symbol *)data;
    bool ours = has_id(x) ? id == x->t_color : id == psym_toolbar_background_active;
    if (!ours)
        return nullptr;
    outlet_bang(x->t_bangout);
    if (has_id(x))
        report(x, x->t_color);
    return nullptr;
}

void themecolor_assist(t_themecolor *, void *, long io, long index, char *text)
{
    const char *s = io == 1 ? "list Sets Color, bang Reports Color"
                            : (index == 0 ? "(list) Color Value" : "bang When Color Changes");
    std::snprintf(text, 512, "%s", s);
}

void *themecolor_new(symbol *, long ac, atom *av)
{
    auto *x = (t_themecolor *)object_alloc(s_themecolor_class);
    if (!x)
        return nullptr;
    long first = ac > 0 && av ? attr_args_offset((short)ac, av) : 0;
    x->t_color = first > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av) : csym_emptyname;
    // Made right to left: the bang outlet first, so the list outlet is the left one.
    x->t_bangout = bangout(x);
    x->t_listout = listout(x);
    if (ac > 0 && av)
        attr_args_process(x, (short)ac, av);
    object_attach_byptr_register(x, jcolor_table(), csym_nobox);
    return x;
}

void themecolor_free(t_themecolor *x)
{
    if (jcolor_table())
        object_detach_byptr(x, jcolor_table());
}

} // namespace

extern "C" void themecolor_setup(void)
{
    if (s_themecolor_class)
        return;
    jcolor_initclass();
    plixclass *c = class_new("themecolor", PLIX_METHOD(themecolor_new), PLIX_METHOD(themecolor_free),
                             (long)sizeof(t_themecolor), nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_obexoffset_set(c, (long)offsetof(t_themecolor, t_obex));
    class_addmethod(c, PLIX_METHOD(themecolor_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(themecolor_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(themecolor_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(themecolor_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(themecolor_assist), "assist", A_CANT, 0);
    object *a = attr_offset_new("color", csym_symbol, 0, nullptr, nullptr,
                                (long)offsetof(t_themecolor, t_color));
    if (a && class_addattr(c, a) == 0) {
        class_attr_addattr_parse(c, "color", "label", csym_symbol, 0, "\"Color Name\"");
        class_attr_addattr_parse(c, "color", "basic", csym_long, 0, "1");
    } else if (a) {
        object_free(a);
    }
    class_register(csym_box, c);
    s_themecolor_class = c;
}

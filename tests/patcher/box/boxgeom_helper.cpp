// The hand-built boxes of the inlet, outlet and geometry tests.
#include "boxgeom_helper.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/textfield.h"
#include "patcher/patcher_boxes.h"

#include <cstddef>

std::vector<std::string> g_geomlog;

namespace {

plixclass *s_plain, *s_oksize;

void geombox_int(t_geombox *x, t_atom_long)
{
    g_geomlog.push_back(std::string(x->g_tag ? x->g_tag : "?") + ":" + std::to_string(proxy_getinlet(&x->g_box.b_ob)));
}

long geombox_oksize(t_geombox *x, t_rect *, symbol *)
{
    x->g_oksizecalls++;
    return x->g_oksize;
}

void geombox_freefn(t_geombox *x)
{
    if (x->g_box.b_textfield)
        object_free(x->g_box.b_textfield);
    for (long i = 0; i < x->g_nproxies; i++)
        object_free(x->g_proxies[i]);
}

plixclass *make_class(const char *name, bool oksize)
{
    plixclass *c = class_new(name, nullptr, PLIX_METHOD(geombox_freefn), static_cast<long>(sizeof(t_geombox)),
                             nullptr, 0, 0);
    class_obexoffset_set(c, static_cast<long>(offsetof(t_jbox, b_obex)));
    class_addmethod(c, PLIX_METHOD(geombox_int), "int", A_LONG, 0);
    // What the box header gives classes with text.
    class_addmethod(c, PLIX_METHOD(jbox_measuretext), "measuretext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jbox_fontfixwidth), "fontfixwidth", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jbox_fontchanged), "fontchanged", A_CANT, 0);
    if (oksize)
        class_addmethod(c, PLIX_METHOD(geombox_oksize), "oksize", A_CANT, 0);
    class_set_ui(c);
    class_register(gensym("box"), c);
    return c;
}

} // namespace

geom_patcher geom_patcher_new()
{
    geom_patcher gp = {nullptr, false};
    gp.p = static_cast<t_jpatcher *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    if (gp.p)
        return gp;
    gp.fake = true;
    gp.p = reinterpret_cast<t_jpatcher *>(sysmem_newptrclear(sizeof(t_jpatcher)));
    t_jpatcher *p = gp.p;
    p->p_inlettargetwidth = 7;
    p->p_inletscaleratio = 0.85;
    p->p_inletinset = 6;
    p->p_inletparam = 3;
    p->p_inletheight = p->p_outletheight = 8;
    p->p_borderthickness = 1;
    p->p_bordercolor = t_jrgba{146. / 255., 146. / 255., 146. / 255., 1.};
    p->p_boxfillcolor = t_jrgba{1, 1, 1, 0};
    p->p_fileversion = 1;
    return gp;
}

void geom_patcher_free(geom_patcher &gp)
{
    if (gp.fake)
        sysmem_freeptr(gp.p);
    else if (gp.p)
        object_free(gp.p);
    gp.p = nullptr;
}

t_geombox *geombox_new(t_jpatcher *p, const char *tag, double x, double y, double w, double h, long inlets,
                       long outlets, const char *text, bool withoksize)
{
    if (!s_plain) {
        s_plain = make_class("geomtestbox", false);
        s_oksize = make_class("geomtestbox_oksize", true);
        textfield_standin_setup();
    }
    t_geombox *g = static_cast<t_geombox *>(object_alloc(withoksize ? s_oksize : s_plain));
    t_jbox *b = &g->g_box;
    g->g_tag = tag;
    b->b_patcher = p;
    b->b_firstin = &b->b_ob;
    b->b_drawfirstin = 1;
    b->b_outline = 1;
    b->b_patching_rect = t_rect{x, y, w, h};
    b->b_fontname = gensym("Arial");
    b->b_fontsize = 12;
    b->b_varname = gensym("");
    b->b_prototypename = gensym("");
    g->g_nproxies = inlets > 1 ? (inlets - 1 > 8 ? 8 : inlets - 1) : 0;
    for (long i = g->g_nproxies; i > 0; i--)   // made right to left: each goes to the head of the list
        g->g_proxies[i - 1] = proxy_new(g, i, &g->g_stuff);
    for (long i = 0; i < outlets && i < 8; i++)
        outlet_append(&b->b_ob, nullptr, nullptr);
    if (text) {
        // These boxes are headless: they measure with the stand-in even where the ui installed its field.
        b->b_textfield = textfield_standin_new(b);
        textfield_settext(b->b_textfield, text);
    }
    b->b_state = JBOX_STATE_READY;
    jbox_io(b);
    return g;
}

void geombox_free(t_geombox *b)
{
    if (b)
        object_free(b);
}

/*
** The colour panel and colour proxy objects (colorpanel.h).
** Invariants: the panel is registered for its whole run (clients attach to it); the mouse-track timer is made
** on first use and never deleted; notifications go from the panel to its attached proxy, whose state machine
** alone calls its owner; a selection's colour is worked out at most once an event turn per canvas: the
** canvas's notices only queue it (s_pending, in the order of their last notice) and set s_selectionqueue.
*/
#include "ui/windows/colours/colorpanel.h"

#include "app/appobject/dialogsuppress.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/native/native_utils.h"
#include "ui/windows/colours/colorselectorbox.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cassert>
#include <vector>

struct _colorproxy {
    object ob;
    colorproxy_callback callback;
    void *client;
    long state;
};

namespace {

class ColorPanelMouseTrackTimer;

struct t_colorpanel {
    object ob;
    object *client;
    t_jrgba colour;
    char shown;
    char tracking;
    ColorPanelMouseTrackTimer *timer;
};

plixclass *s_colorpanel_class, *s_colorproxy_class;
t_colorpanel *s_colorpanel;
symbol *s_cp_colorchanged, *s_cp_paneldetaching, *s_cp_panelattaching, *s_cp_colormouseup;
/* The canvases whose selection changed this turn, the last told last; a canvas freed meanwhile reads null. */
std::vector<juce::Component::SafePointer<PatcherComponent>> s_pending;
t_qelem *s_selectionqueue;
long s_selectionreads;

/* Tells the panel when the mouse button is up again after a gesture began. */
class ColorPanelMouseTrackTimer : public juce::Timer {
public:
    explicit ColorPanelMouseTrackTimer(t_colorpanel *p) : panel(p) {}
    void arm()
    {
        armed = true;
        if (!isTimerRunning())
            startTimer(100);
    }
    void timerCallback() override
    {
        if (armed && !juce::ModifierKeys::getCurrentModifiersRealtime().isLeftButtonDown()) {
            armed = false;
            object_notify(panel, s_cp_colormouseup, nullptr);
        }
    }

private:
    t_colorpanel *panel;
    bool armed = false;
};

void colorpanel_arm(t_colorpanel *x)
{
    if (!x->timer)
        x->timer = new ColorPanelMouseTrackTimer(x);
    x->timer->arm();
    x->tracking = 1;
}

void colorpanel_toplatform(const t_jrgba *c, bool show)
{
    const double rgba[4] = {c->red, c->green, c->blue, c->alpha};
    if (show)
        cocoa_utils_colorpanel_show(rgba, 1);
    else
        cocoa_utils_colorpanel_setcolor(rgba);
}

void colorpanel_detachclient(t_colorpanel *x)
{
    if (!x->client)
        return;
    object_notify(x, s_cp_paneldetaching, nullptr);
    object_detach_byptr(x->client, x);
    x->client = nullptr;
}

void colorpanel_enable(object *client, const t_jrgba *colour, long show)
{
    t_colorpanel *x = s_colorpanel;
    if (!x)
        return;
    if (colour) {
        if (client != x->client) {
            colorpanel_detachclient(x);
            x->client = client;
            if (client) {
                object_attach_byptr(client, x);
                object_notify(x, s_cp_panelattaching, nullptr);
            }
        }
        x->colour = *colour;
        if (!show) {
            colorpanel_toplatform(colour, false);
            return;
        }
        cocoa_utils_colorpanel_init(x);
        colorpanel_toplatform(colour, true);
        x->shown = 1;
        return;
    }
    if (x->tracking) {
        if (x->timer)
            x->timer->stopTimer();
        x->tracking = 0;
    }
    if (client && client == x->client)
        colorpanel_detachclient(x);
}

/* A colour with no client: the selection of the front patcher window, as one transaction. */
void colorpanel_colourselection(const t_jrgba *c)
{
    t_jwind *w = jwind_gettopwindow();
    if (!w || object_classname(w) != gensym("jwind"))
        return;
    object *owner = (object *)object_method(w, gensym("getowner"));
    if (!owner || object_classname(owner) != gensym("patcherview"))
        return;
    colorpanel_colourview(owner, c);
}

} // namespace

void colorpanel_colourview(object *owner, const t_jrgba *c)
{
    if (!owner || !c || object_classname(owner) != gensym("patcherview"))
        return;
    std::vector<atom> targets;
    for (const char *which : {"selectedboxes", "selectedlines"}) {
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(owner, gensym(which), &ac, &av) == 0)
            for (long i = 0; i < ac; i++)
                if (atom_gettype(&av[i]) == A_OBJ && atom_getobj(&av[i]))
                    targets.push_back(av[i]);
        sysmem_freeptr(av);
    }
    if (targets.empty())
        return;
    t_jpatcher *patcher = reinterpret_cast<t_patcherview *>(owner)->v_patcher;
    auto *controller = patcher ? (t_jpatchercontroller *)patcher->p_controller : nullptr;
    if (!controller)
        return;
    symbol *editactive = gensym("editactive");
    for (atom &a : targets)
        object_attr_setchar(atom_getobj(&a), editactive, 1);
    jpatchercontroller_begintransaction_localized(controller, gensym("colorchange"));
    atom rgba[4];
    atom_setfloat(&rgba[0], c->red);
    atom_setfloat(&rgba[1], c->green);
    atom_setfloat(&rgba[2], c->blue);
    atom_setfloat(&rgba[3], c->alpha);
    symbol *colorattrname = gensym("colorattrname");
    for (atom &a : targets) {
        object *o = static_cast<object *>(atom_getobj(&a));
        symbol *name = csym_color;
        if (object_attr_get(o, colorattrname))
            if (symbol *s = object_attr_getsym(o, colorattrname); s && s != csym_emptyname)
                name = s;
        // A class that keeps its colour under another name gives that name in its style map.
        if (!object_attr_get(o, name))
            if (symbol *mapped = object_attr_attrname_forstylemap(o, csym_color); mapped && mapped != csym_emptyname)
                name = mapped;
        jpatchercontroller_setattr(controller, 1, &a, name, -1, 4, rgba);
    }
    for (atom &a : targets)
        object_attr_setchar(atom_getobj(&a), editactive, 0);
    jpatchercontroller_endtransaction(controller);
}

namespace {

void colorpanel_colorchanged(t_colorpanel *x, double *rgba)
{
    if (!rgba)
        return;
    const t_jrgba c = {rgba[0], rgba[1], rgba[2], rgba[3]};
    if (x->client) {
        object_notify(x, s_cp_colorchanged, (void *)&c);
        return;
    }
    colorpanel_colourselection(&c);
}

void colorpanel_panelclosing(t_colorpanel *x)
{
    if (!x->shown)
        return;
    cocoa_utils_colorpanel_init(nullptr);
    if (x->client)
        colorpanel_enable(x->client, nullptr, 0);
    x->shown = 0;
}

void *colorpanel_notify(t_colorpanel *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg == csym_free && sender && sender == x->client) {
        // The client goes: it is detached already by its free; forget it without notifying it.
        x->client = nullptr;
        colorpanel_panelclosing(x);
    }
    return nullptr;
}

void proxy_call(t_colorproxy *p, long code, const t_jrgba *c)
{
    if (p->callback)
        p->callback(p->client, code, c);
}

void *colorproxy_notify(t_colorproxy *p, symbol *, symbol *msg, void *sender, void *data)
{
    if (!s_colorpanel || sender != s_colorpanel)
        return nullptr;
    if (msg == s_cp_panelattaching) {
        p->state = 1;
    } else if (msg == s_cp_colorchanged) {
        const auto *c = static_cast<const t_jrgba *>(data);
        if (p->state == 2) {
            proxy_call(p, 2, c);
        } else {
            p->state = 1;
            proxy_call(p, 1, c);
            colorpanel_arm(s_colorpanel);
            p->state = 2;
        }
    } else if (msg == s_cp_colormouseup) {
        if (p->state == 1 || p->state == 2) {
            proxy_call(p, 3, nullptr);
            p->state = 3;
        }
    } else if (msg == s_cp_paneldetaching) {
        if (p->state == 2) {
            proxy_call(p, 3, nullptr);
            p->state = 3;
        }
        proxy_call(p, 4, nullptr);
    }
    return nullptr;
}

void colorproxy_enable_method(t_colorproxy *p, t_jrgba *c, long show) { colorproxy_enable(p, c, show); }

void colorproxy_free(t_colorproxy *p)
{
    if (s_colorpanel && s_colorpanel->client == &p->ob) {
        object_detach_byptr(p, s_colorpanel);
        s_colorpanel->client = nullptr;
    }
}

/* The canvas's selection changed: with the panel shown for nobody, it shows the selection's colour. */
void colorpanel_selectionhook(PatcherComponent &canvas) { colorpanel_notify_selection_changed(&canvas); }

/* Shown for nobody. The system panel can go without closing (freed with the GUI library's session): it is then
   shown no more, and nothing of later selections is read. */
bool panel_follows_selection(t_colorpanel *x)
{
    if (!x || !x->shown || x->client)
        return false;
    if (!cocoa_utils_colorpanel_isvisible()) {
        x->shown = 0;
        return false;
    }
    return true;
}

/* The queued work of the turn's selection notices: each canvas told, in the order of its last notice, as
   each notice would have left the panel. */
void colorpanel_showselections(void *)
{
    std::vector<juce::Component::SafePointer<PatcherComponent>> canvases;
    canvases.swap(s_pending);
    for (auto &canvas : canvases) {
        t_colorpanel *x = s_colorpanel;
        if (!canvas || !panel_follows_selection(x))
            continue;
        s_selectionreads++;
        t_jrgba c{0, 0, 0, -1};   // an alpha no colour has: the canvas found none
        if (!canvas->getColorOfSelection(&c) || c.alpha < 0)
            continue;
        x->colour = c;
        colorpanel_toplatform(&c, false);
    }
}

} // namespace

void colorpanel_notify_selection_changed(PatcherComponent *canvas)
{
    assert(systhread_ismainthread());
    if (!canvas || !panel_follows_selection(s_colorpanel) || !s_selectionqueue)
        return;
    auto last = std::find_if(s_pending.begin(), s_pending.end(), [canvas](const auto &p) { return p == canvas; });
    if (last == s_pending.end()) {
        s_pending.emplace_back();
        s_pending.back() = canvas;   // assigned: the pointer-taking constructor trips -Wshadow on the kernel's object
    } else
        std::rotate(last, last + 1, s_pending.end());   // the canvases told are few: this is short
    qelem_set(s_selectionqueue);
}

long colorpanel_selectionreads(void) { return s_selectionreads; }

void colorpanel_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_colorpanel_class)
        return;
    s_cp_colorchanged = gensym("colorchanged");
    s_cp_paneldetaching = gensym("paneldetaching");
    s_cp_panelattaching = gensym("panelattaching");
    s_cp_colormouseup = gensym("colormouseup");
    plixclass *c = class_new("colorpanel", nullptr, nullptr, (long)sizeof(t_colorpanel), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(colorpanel_colorchanged), "colorchanged", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorpanel_panelclosing), "panelclosing", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(colorpanel_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_colorpanel_class = c;
    plixclass *k = class_new("colorproxy", nullptr, PLIX_METHOD(colorproxy_free), (long)sizeof(t_colorproxy),
                             nullptr, 0);
    class_addmethod(k, PLIX_METHOD(colorproxy_notify), "notify", A_CANT, 0);
    class_addmethod(k, PLIX_METHOD(colorproxy_enable_method), "enable", A_CANT, 0);
    class_register(csym_nobox, k);
    s_colorproxy_class = k;
    colorselector_initclass();
    PatcherComponent::selectionChangedHook = colorpanel_selectionhook;
    s_selectionqueue = qelem_new(nullptr, PLIX_METHOD(colorpanel_showselections));
    s_colorpanel = static_cast<t_colorpanel *>(object_alloc(c));
    if (s_colorpanel) {
        s_colorpanel->client = nullptr;
        s_colorpanel->colour = {0, 0, 0, 1};
        s_colorpanel->shown = 0;
        s_colorpanel->tracking = 0;
        s_colorpanel->timer = nullptr;
        object_register(csym_nobox, symbol_unique(), s_colorpanel);
    }
}

object *colorpanel_get(void) { return s_colorpanel ? &s_colorpanel->ob : nullptr; }

t_colorproxy *colorproxy_new(colorproxy_callback callback, void *client)
{
    if (!s_colorproxy_class)
        return nullptr;
    auto *p = static_cast<t_colorproxy *>(object_alloc(s_colorproxy_class));
    if (!p)
        return nullptr;
    p->callback = callback;
    p->client = client;
    p->state = 1;
    return p;
}

void colorproxy_enable(t_colorproxy *proxy, const t_jrgba *colour, long show)
{
    if (!proxy || g_plix_testing_dialogsuppress)
        return;
    colorpanel_enable(&proxy->ob, colour, show);
}

void colorproxy_setcolor(t_colorproxy *proxy, const t_jrgba *colour)
{
    if (!proxy || !colour || !s_colorpanel || s_colorpanel->client != &proxy->ob)
        return;
    s_colorpanel->colour = *colour;
    colorpanel_toplatform(colour, false);
}

long colorproxy_state(t_colorproxy *proxy) { return proxy ? proxy->state : 0; }

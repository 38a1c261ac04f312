/*
** print: every message it receives becomes one console row attributed to the object, optionally prefixed with
** the scheduler time and the time since the previous row, and optionally shown in a bubble at its box. Rows come
** from any thread; the bubble is shown on the main thread. Invariants: the popup and its queue element exist
** only while "popup" is on; the kept text is touched under s_textlock; the previous time changes by exchange.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/seams.h"
#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/text/atomtext.h"
#include "patcher/patcher_services.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>


namespace {

using objects_private::ASSIST_SIZE;
using objects_private::box_of;

constexpr t_atom_long PRECISION_REGULAR = 0, PRECISION_LOW = 1, PRECISION_HIGH = 2;

typedef struct _print {
    object p_ob;
    void *p_obex;
    atom p_name;                    /* a symbol or a number */
    char p_popup;
    char p_time;
    char p_deltatime;
    t_atom_long p_floatprecision;   /* PRECISION_... */
    void *p_popupobj;               /* while "popup" is on, when the windows can make one */
    t_qelem *p_qelem;               /* while "popup" is on */
    char *p_text;                   /* the last text posted while "popup" was on (sysmem), or null */
    double p_prevtime;              /* scheduler time of the previous timed row, ms; changed by atomic exchange */
} t_print;

plixclass *s_print_class;
/* Rows come from any thread while the bubble reads the kept text on the main thread. */
std::mutex s_textlock;

const char *tr(const char *text)
{
    const char *t = g_print_seams.translate(text);
    return t ? t : text;
}

/* Formats into a string of whatever length the text needs. */
std::string strf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string strf(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    char small[128];
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string out;
    if (n >= 0 && (size_t)n < sizeof small) {
        out = small;
    } else if (n >= 0) {
        out.resize((size_t)n + 1);
        std::vsnprintf(&out[0], out.size(), fmt, again);
        out.resize((size_t)n);
    }
    va_end(again);
    return out;
}

long gettext_flags(const t_print *x)
{
    long flags = ATOM_GETTEXT_NOQUOTE;
    if (x->p_floatprecision == PRECISION_LOW)
        flags |= ATOM_GETTEXT_2DECIMALS;
    else if (x->p_floatprecision == PRECISION_HIGH)
        flags |= ATOM_GETTEXT_12DECIMALS;
    return flags;
}

/* The queue element's work, on the main thread: the last kept text at the box in the patcher's first view. */
void print_showpopup(t_print *x)
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(s_textlock);
        if (!x->p_text)
            return;
        text = x->p_text;
    }
    object *box = box_of(x);
    object *patcher = nullptr;
    if (!box || object_obex_lookup(x, csym_pound_P, &patcher) != PLIX_ERR_NONE || !patcher)
        return;
    object *view = jpatcher_get_firstview((t_jpatcher *)patcher);
    if (view && x->p_popupobj)
        g_print_seams.popup_show(x->p_popupobj, box, view, text.c_str());
}

void print_post(t_print *x, const std::string &text)
{
    std::string line;
    if (x->p_time || x->p_deltatime) {
        double now = 0, prev = 0;
        clock_getftime(&now);
        // Rows may come from several threads at once: each takes the time the row before it left, and leaves
        // its own, in one step.
        __atomic_exchange(&x->p_prevtime, &now, &prev, __ATOMIC_ACQ_REL);
        const double delta = now - prev;
        if (x->p_time && x->p_deltatime)
            line = strf("%.1f ms %.1f ms - ", now, delta);
        else
            line = strf("%.1f ms - ", x->p_time ? now : delta);
    }
    line += text;
    seam_object_poststring(&x->p_ob, POSTLINE_POST, POSTLINE_FLAGS_LINE, line.c_str());
    if (x->p_popup && x->p_qelem) {
        char *copy = (char *)sysmem_newptr((t_ptr_size)text.size() + 1);
        if (copy)
            std::snprintf(copy, text.size() + 1, "%s", text.c_str());
        {
            std::lock_guard<std::mutex> lock(s_textlock);
            sysmem_freeptr(x->p_text);
            x->p_text = copy;
        }
        qelem_set(x->p_qelem);
    }
}

void print_bang(t_print *x)
{
    print_post(x, "bang");
}

void print_int(t_print *x, t_atom_long n)
{
    print_post(x, strf("%lld", (long long)n));
}

/* A single float keeps its zeros; its text grows as long as the number needs (1e300 has 301 digits). */
void print_float(t_print *x, double f)
{
    const char *fmt = x->p_floatprecision == PRECISION_LOW ? "%.2f" : x->p_floatprecision == PRECISION_HIGH ? "%.12f" : "%f";
    print_post(x, strf(fmt, f));
}

void print_list(t_print *x, symbol *, long ac, atom *av)
{
    print_post(x, " " + atoms_text(ac, av, gettext_flags(x)));
}

void print_anything(t_print *x, symbol *s, long ac, atom *av)
{
    std::string text = s ? s->s_name : "";
    if (ac > 0)
        text += " " + atoms_text(ac, av, gettext_flags(x));
    print_post(x, text);
}

void print_dictionary(t_print *x, symbol *name)
{
    if (!name)
        name = csym_emptyname;
    print_post(x, strf("dictionary %s", name->s_name));
    if (t_dictionary *d = dictobj_findregistered_retain(name)) {
        object_postdictionary(&x->p_ob, d);
        dictobj_release(d);
    }
}

void print_dblclick(t_print *)
{
    g_print_seams.showconsole();
}

void print_assist(t_print *, void *, long kind, long n, char *text)
{
    if (kind == 1 && n == 0)
        std::snprintf(text, ASSIST_SIZE, "%s", " Anything to be Printed in Plix Window");
}

symbol *print_postname(t_print *x)
{
    if (x->p_name.a_type == A_SYM)
        return x->p_name.a_w.w_sym == csym_print ? csym_emptyname : x->p_name.a_w.w_sym;
    return gensym(atoms_text(1, &x->p_name, ATOM_GETTEXT_NOQUOTE).c_str());
}

void print_enumerate(t_print *, long *count, symbol ***items)
{
    *count = 0;
    *items = nullptr;
    auto **a = (symbol **)sysmem_newptr((t_ptr_size)sizeof(symbol *));
    if (!a)
        return;
    a[0] = gensym(tr("Show Output"));
    *items = a;
    *count = 1;
}

void print_itemchosen(t_print *x, long)
{
    g_print_seams.showoutput(&x->p_ob);
}

void popup_off(t_print *x)
{
    if (x->p_qelem)
        qelem_free(x->p_qelem);
    x->p_qelem = nullptr;
    if (x->p_popupobj)
        g_print_seams.popup_free(x->p_popupobj);
    x->p_popupobj = nullptr;
}

t_plixerr print_popup_set(t_print *x, void *, long ac, atom *av)
{
    x->p_popup = ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0;
    if (x->p_popup) {
        if (!x->p_popupobj)
            x->p_popupobj = g_print_seams.popup_new();
        if (!x->p_qelem)
            x->p_qelem = qelem_new(x, PLIX_METHOD(print_showpopup));
    } else {
        popup_off(x);
    }
    return PLIX_ERR_NONE;
}

/* Only the three named precisions exist; anything else is the nearest of them. */
t_plixerr print_floatprecision_set(t_print *x, void *, long ac, atom *av)
{
    t_atom_long v = ac > 0 && av ? atom_getlong(av) : 0;
    x->p_floatprecision = v < PRECISION_REGULAR ? PRECISION_REGULAR : v > PRECISION_HIGH ? PRECISION_HIGH : v;
    return PLIX_ERR_NONE;
}

void print_free(t_print *x)
{
    popup_off(x);
    std::lock_guard<std::mutex> lock(s_textlock);
    sysmem_freeptr(x->p_text);
    x->p_text = nullptr;
}

void *print_new(symbol *, long ac, atom *av)
{
    auto *x = (t_print *)object_alloc(s_print_class);
    if (!x)
        return nullptr;
    long first = ac > 0 && av ? attr_args_offset((short)ac, av) : 0;
    if (first > 0 && (av[0].a_type == A_SYM || av[0].a_type == A_LONG || av[0].a_type == A_FLOAT))
        x->p_name = av[0];
    else
        atom_setsym(&x->p_name, csym_print);
    if (ac > 0 && av)
        attr_args_process(x, (short)ac, av);
    return x;
}

void add_attr(plixclass *c, const char *name, const char *type, method set, long offset, const char *style,
              const char *label)
{
    object *a = attr_offset_new(name, gensym(type), 0, nullptr, set, offset);
    if (!a || class_addattr(c, a)) {
        if (a)
            object_free(a);
        return;
    }
    class_attr_addattr_parse(c, name, "style", csym_symbol, 0, style);
    std::string quoted = std::string("\"") + tr(label) + "\"";
    class_attr_addattr_parse(c, name, "label", csym_symbol, 0, quoted.c_str());
    class_attr_addattr_parse(c, name, "category", csym_symbol, 0, tr("Behavior"));
    class_attr_addattr_parse(c, name, "basic", csym_long, 0, "1");
}

} // namespace

extern "C" void print_setup(void)
{
    if (s_print_class)
        return;
    plixclass *c = class_new("print", PLIX_METHOD(print_new), PLIX_METHOD(print_free), (long)sizeof(t_print),
                             nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_obexoffset_set(c, (long)offsetof(t_print, p_obex));
    class_addmethod(c, PLIX_METHOD(print_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(print_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(print_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(print_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(print_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(print_dictionary), "dictionary", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(print_dblclick), "dblclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(print_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(print_postname), "postname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(print_enumerate), "objectspecific_enumerate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(print_itemchosen), "objectspecific_itemchosen", A_CANT, 0);
    add_attr(c, "popup", "char", PLIX_METHOD(print_popup_set), (long)offsetof(t_print, p_popup), "onoff",
             "Popup When Message Received");
    add_attr(c, "time", "char", nullptr, (long)offsetof(t_print, p_time), "onoff", "Print Message Time");
    add_attr(c, "deltatime", "char", nullptr, (long)offsetof(t_print, p_deltatime), "onoff",
             "Print Time Between Messages");
    add_attr(c, "floatprecision", "long", PLIX_METHOD(print_floatprecision_set),
             (long)offsetof(t_print, p_floatprecision), "enumindex", "Float Precision");
    class_attr_addattr_parse(c, "floatprecision", "enumvals", csym_atom, 0, "regular low high");
    class_register(csym_box, c);
    s_print_class = c;
}

/*
** send and receive: thin clients of the kernel's named channels. A send holds one channel reference for its
** life; a receive holds one while attached, with its outlet connected to the channel (or to the channel's
** peer of its scheduler), so what it outputs always fires on its own scheduler's thread.
** Invariant: a receive's r_chan is null exactly when its outlet is connected to no channel.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/newest.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/channels.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/strutils.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstddef>
#include <cstring>

namespace {

using objects_private::add_label;
using objects_private::box_of;

/* Texts of the context menu and of the partner's box are made in buffers of this size. */
const size_t PARTNER_TEXT_SIZE = 512;
/* A collected preset message is rebuilt in an array of this many atoms. */
const long PRESET_MAXATOMS = 256;

typedef struct _send {
    object s_ob;
    void *s_obex;
    t_through *s_chan;       /* never null once made */
    t_scheduler *s_sched;
    object *s_device;        /* the host-sequencer device of the patcher, or null */
} t_send;

typedef struct _receive {
    object r_ob;
    void *r_obex;
    t_outlet *r_out;
    t_through *r_chan;       /* null while detached */
    t_scheduler *r_sched;
    char r_unnamed;          /* made without a name */
} t_receive;

plixclass *s_send_class;
plixclass *s_receive_class;

object *patcher_of(object *x)
{
    object *p = nullptr;
    if (object_obex_lookup(x, csym_pound_P, &p) == PLIX_ERR_NONE && p)
        return p;
    return newest_constructionpatcher();
}

/* Formats one partner text from a format with one "%s"; a name too long for the buffer is cut, and said so. */
void partner_text(char *buf, const char *format, symbol *name, const char *who)
{
    const char *t = g_sendreceive_seams.translate(format);
    const char *fmt = t ? t : format;
    int n = snprintf_zero(buf, PARTNER_TEXT_SIZE, fmt, name->s_name);
    if (n < 0 || (size_t)n >= PARTNER_TEXT_SIZE)
        post("%s: channel name too long, its text was cut to %d bytes", who, (int)PARTNER_TEXT_SIZE - 1);
}

/* One item for the context menu, in a new array the caller frees. */
void enumerate_one(long *count, symbol ***items, const char *format, symbol *name, const char *who)
{
    *count = 0;
    *items = nullptr;
    char text[PARTNER_TEXT_SIZE];
    partner_text(text, format, name, who);
    auto **a = (symbol **)sysmem_newptr((t_ptr_size)sizeof(symbol *));
    if (!a)
        return;
    a[0] = gensym(text);
    *items = a;
    *count = 1;
}

/* The partner box, 25 to the right of and 25 below this box in the patcher's first view. */
void make_partner(object *x, const char *format, symbol *name, const char *who)
{
    auto *p = (t_jpatcher *)patcher_of(x);
    auto *b = (t_jbox *)box_of(x);
    if (!p || !b)
        return;
    object *view = jpatcher_get_firstview(p);
    if (!view)
        return;
    t_rect r = {0, 0, 0, 0};
    jbox_get_rect_for_view(b, view, &r);
    char text[PARTNER_TEXT_SIZE];
    partner_text(text, format, name, who);
    atom av[5];
    atom_setfloat(av, r.x + 25.);
    atom_setfloat(av + 1, r.y + 25.);
    atom_setsym(av + 2, csym_newobj);
    atom_setsym(av + 3, psym__text);
    atom_setsym(av + 4, gensym(text));
    atom rv;
    object_method_typed(view, psym_insertobj, 5, av, &rv);
}

/* ---------------------------------------------------------------- send */

void *send_new(symbol *name)
{
    auto *x = (t_send *)object_alloc(s_send_class);
    if (!x)
        return nullptr;
    x->s_device = nullptr;
    if (object *p = patcher_of(&x->s_ob)) {
        object *dev = nullptr;
        if (object_obex_lookup(p, psym_pound_plugdevice, &dev) == PLIX_ERR_NONE)
            x->s_device = dev;
    }
    x->s_sched = scheduler_fromobject(x);
    x->s_chan = through_new(name);
    if (!x->s_chan) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void send_free(t_send *x)
{
    if (x->s_chan)
        through_detach(x->s_chan);
    x->s_chan = nullptr;
}

void send_bang(t_send *x)
{
    through_scheduler_bang(x->s_chan, x->s_sched, x->s_device, 0);
}

void send_int(t_send *x, t_atom_long n)
{
    through_scheduler_int(x->s_chan, x->s_sched, x->s_device, 0, n);
}

void send_float(t_send *x, double f)
{
    through_scheduler_float(x->s_chan, x->s_sched, x->s_device, 0, f);
}

void send_list(t_send *x, symbol *s, long ac, atom *av)
{
    through_scheduler_list(x->s_chan, x->s_sched, x->s_device, 0, s, ac, av);
}

void send_anything(t_send *x, symbol *s, long ac, atom *av)
{
    through_scheduler_anything(x->s_chan, x->s_sched, x->s_device, 0, s, ac, av);
}

/* Copies each message of from into to, its first two atoms replaced by x and "send". */
void preset_copy(t_send *x, t_binbuf *from, t_binbuf *to)
{
    atom msg[PRESET_MAXATOMS];
    long n = 0, typeidx = 0, dataoff = 0;
    bool cut = false;
    auto flush = [&]() {
        if (cut)
            post("send: preset message longer than %ld atoms, cut", PRESET_MAXATOMS);
        if (n >= 2) {
            atom_setobj(msg, x);
            atom_setsym(msg + 1, csym_send);
            binbuf_insert(to, nullptr, n, msg);
        }
        n = 0;
        cut = false;
    };
    atom a;
    while (binbuf_getatom(from, &typeidx, &dataoff, &a) == 0) {
        if (a.a_type == A_SEMI) {
            flush();
            continue;
        }
        if (n < PRESET_MAXATOMS)
            msg[n++] = a;
        else
            cut = true;
    }
    if (n)
        flush();   // the last message counts without its semicolon
}

void send_preset(t_send *x)
{
    symbol *key = csym__preset;
    object *prev = key->s_thing;
    t_binbuf *mine = binbuf_new();
    if (!mine)
        return;
    key->s_thing = (object *)mine;
    through_scheduler_sendit(x->s_chan, x->s_sched, nullptr, THROUGH_FLAG_NOCROSS, csym_preset, 0, nullptr);
    if (prev)
        preset_copy(x, mine, (t_binbuf *)prev);
    key->s_thing = prev;
    object_free(mine);
}

void send_dblclick(t_send *) {}

void send_assist(t_send *x, void *, long, long, char *s)
{
    snprintf_zero(s, PARTNER_TEXT_SIZE, "Message to Send to receive %s", x->s_chan->t_name->s_name);
}

long send_checkin(t_send *)
{
    return 0;
}

void send_enumerate(t_send *x, long *count, symbol ***items)
{
    enumerate_one(count, items, "Create receive %s", x->s_chan->t_name, "send");
}

void send_itemchosen(t_send *x, long)
{
    make_partner(&x->s_ob, "receive %s", x->s_chan->t_name, "send");
}

/* ---------------------------------------------------------------- receive */

void *receive_new(symbol *name)
{
    auto *x = (t_receive *)object_alloc(s_receive_class);
    if (!x)
        return nullptr;
    const bool named = name && name != csym_emptyname;
    x->r_chan = nullptr;
    x->r_unnamed = named ? 0 : 1;
    if (named && !(x->r_chan = through_new(name))) {
        object_free(x);
        return nullptr;
    }
    // The box reads the flag right after this constructor: only an unnamed receive shows an inlet.
    object_class(x)->c_noinlet = named ? 1 : 0;
    x->r_out = (t_outlet *)outlet_new(x, nullptr);
    // Taken even without a name, so that a later "set" still delivers on this object's scheduler.
    x->r_sched = scheduler_fromobject(x);
    if (x->r_chan)
        through_add(x->r_chan, x->r_sched, (object *)x->r_out);
    return x;
}

void receive_detach(t_receive *x)
{
    if (!x->r_chan)
        return;
    through_rm(x->r_chan, x->r_sched, (object *)x->r_out);
    through_detach(x->r_chan);
    x->r_chan = nullptr;
}

void receive_free(t_receive *x)
{
    receive_detach(x);
}

void receive_doset(t_receive *x, symbol *name, short, atom *)
{
    assert(systhread_ismainthread());
    if (!name)
        name = csym_emptyname;
    symbol *current = x->r_chan ? x->r_chan->t_name : csym_emptyname;
    if (name == current)
        return;
    if (name == csym_emptyname) {
        receive_detach(x);
        return;
    }
    t_through *next = through_new(name);
    if (!next)
        return;   // the old channel stays
    receive_detach(x);
    x->r_chan = next;
    through_add(next, x->r_sched, (object *)x->r_out);
}

void receive_set(t_receive *x, symbol *name)
{
    defer(x, PLIX_METHOD(receive_doset), name ? name : csym_emptyname, 0, nullptr);
}

void receive_dblclick(t_receive *) {}

void receive_assist(t_receive *x, void *, long m, long, char *s)
{
    if (m == 1)
        snprintf_zero(s, PARTNER_TEXT_SIZE, "set Changes Receive Source (currently %s)",
                      x->r_chan ? x->r_chan->t_name->s_name : "not assigned");
    else
        snprintf_zero(s, PARTNER_TEXT_SIZE, "Message Received from send %s",
                      x->r_chan ? x->r_chan->t_name->s_name : "");
}

void receive_enumerate(t_receive *x, long *count, symbol ***items)
{
    if (!x->r_chan) {
        *count = 0;
        *items = nullptr;
        return;
    }
    enumerate_one(count, items, "Create send %s", x->r_chan->t_name, "receive");
}

void receive_itemchosen(t_receive *x, long)
{
    if (x->r_chan)
        make_partner(&x->r_ob, "send %s", x->r_chan->t_name, "receive");
}

} // namespace

extern "C" void send_initclass(void)
{
    if (s_send_class)
        return;
    plixclass *c = class_new("send", PLIX_METHOD(send_new), PLIX_METHOD(send_free), (long)sizeof(t_send), nullptr,
                             A_SYM, 0);
    class_obexoffset_set(c, (long)offsetof(t_send, s_obex));
    class_addmethod(c, PLIX_METHOD(send_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(send_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(send_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(send_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(send_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(send_preset), "preset", 0);
    class_addmethod(c, PLIX_METHOD(send_dblclick), "dblclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(send_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(send_checkin), "checkin", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(send_enumerate), "objectspecific_enumerate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(send_itemchosen), "objectspecific_itemchosen", A_CANT, 0);
    add_label(c, "dblclick", "\"Show Others\"");
    class_register(csym_box, c);
    class_alias(c, psym_s);
    s_send_class = c;

    plixclass *r = class_new("receive", PLIX_METHOD(receive_new), PLIX_METHOD(receive_free),
                             (long)sizeof(t_receive), nullptr, A_DEFSYM, 0);
    class_obexoffset_set(r, (long)offsetof(t_receive, r_obex));
    class_addmethod(r, PLIX_METHOD(receive_set), "set", A_DEFSYM, 0);
    class_addmethod(r, PLIX_METHOD(receive_dblclick), "dblclick", A_CANT, 0);
    class_addmethod(r, PLIX_METHOD(receive_assist), "assist", A_CANT, 0);
    class_addmethod(r, PLIX_METHOD(receive_enumerate), "objectspecific_enumerate", A_CANT, 0);
    class_addmethod(r, PLIX_METHOD(receive_itemchosen), "objectspecific_itemchosen", A_CANT, 0);
    add_label(r, "dblclick", "\"Show Others\"");
    class_register(csym_box, r);
    class_alias(r, psym_r);
    s_receive_class = r;
}

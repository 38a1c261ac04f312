/*
** The patcher event objects: loadbang, closebang, freebang and savebang bang when their patcher is loaded,
** closed, freed or saved; active reports its window becoming active (1) or inactive (0); opened reports files
** that reach the application without being opened as documents. Main thread. Invariants: every opened
** object is in s_opened exactly once, from construction to free; its output runs from its queue element.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "app/prefs/prefs.h"
#include "files/files.h"
#include "files/load/load.h"
#include "files/load/seams.h"
#include "files/search/search.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysinfo.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdio>
#include <cstring>


namespace {

using objects_private::ASSIST_SIZE;
using objects_private::add_label;


/* ==== loadbang, closebang, freebang, savebang, active ==================================================== */

typedef struct _eventbang {
    object e_ob;
    t_outlet *e_out;
} t_eventbang;

plixclass *s_loadbang_class, *s_closebang_class, *s_freebang_class, *s_savebang_class, *s_active_class;

void *eventbang_make(plixclass *c, const char *type)
{
    auto *x = c ? (t_eventbang *)object_alloc(c) : nullptr;
    if (x)
        x->e_out = outlet_new(x, type);
    return x;
}

void *loadbang_new(void) { return eventbang_make(s_loadbang_class, "bang"); }
void *closebang_new(void) { return eventbang_make(s_closebang_class, "bang"); }
void *freebang_new(void) { return eventbang_make(s_freebang_class, "bang"); }
void *savebang_new(void) { return eventbang_make(s_savebang_class, "bang"); }
void *active_new(void) { return eventbang_make(s_active_class, "int"); }

void eventbang_bang(t_eventbang *x)
{
    outlet_bang(x->e_out);
}

long cmdshift_down()
{
    return g_events_seams.cmdshift_down();
}

/* Holding Command and Shift while a patcher opens keeps its load-bangs quiet, unless the application says
   otherwise. */
void loadbang_loadbang(t_eventbang *x)
{
    if (cmdshift_down() && !noloadbangdisable_get())
        return;
    outlet_bang(x->e_out);
}

void active_int(t_eventbang *x, t_atom_long n)
{
    outlet_int(x->e_out, n != 0 ? 1 : 0);
}

/* One label serves the inlet and the outlet; other ports have none. */
template <const char *Text> void eventbang_assist(t_eventbang *, void *, long, long n, char *text)
{
    if (n == 0)
        std::snprintf(text, ASSIST_SIZE, "%s", Text);
}

const char k_loadbang_assist[] = " Outputs bang When Patcher Window is Loaded";
const char k_closebang_assist[] = " Sends bang When Patcher Window Is Closed";
const char k_freebang_assist[] = " Sends bang When Patcher Is Freed";
const char k_savebang_assist[] = " Sends bang When Patcher Is Saved";
const char k_active_assist[] = " 1 When Window Active, O When Window Inactive";

/* A bang class: "bang", its own event message (callable by message or not) and "dblclick" labelled
   "Retrigger". */
plixclass *bang_class(const char *name, method make, method onevent, bool eventcallable, method assist)
{
    plixclass *c = class_new(name, make, nullptr, (long)sizeof(t_eventbang), nullptr, 0);
    if (!c)
        return nullptr;
    class_addmethod(c, PLIX_METHOD(eventbang_bang), "bang", 0);
    if (eventcallable)
        class_addmethod(c, onevent, name, 0);
    else
        class_addmethod(c, onevent, name, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(eventbang_bang), "dblclick", 0);
    add_label(c, "dblclick", "Retrigger");
    class_addmethod(c, assist, "assist", A_CANT, 0);
    class_register(csym_box, c);
    return c;
}

/* ==== opened ============================================================================================= */

const t_fourcc ANYTYPE = PLIX_FOURCC('-', '-', '-', '-');

typedef struct _opened {
    object o_ob;
    t_outlet *o_pathout;
    t_outlet *o_fileout;
    t_outlet *o_typeout;
    t_qelem *o_qelem;
    t_fourcc o_type;           /* ANYTYPE: every file */
    symbol *o_patcherfile;     /* the empty symbol: none */
    symbol *o_path;
    symbol *o_file;
    symbol *o_typename;
    struct _opened *o_next;    /* s_opened, newest first */
} t_opened;

plixclass *s_opened_class;
t_opened *s_opened;

symbol *typename_of(t_fourcc type)
{
    char s[5] = {(char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type, 0};
    return gensym(s);
}

void opened_output(t_opened *x)
{
    atom a;
    atom_setsym(&a, x->o_typename);
    outlet_anything(x->o_typeout, csym_symbol, 1, &a);
    atom_setsym(&a, x->o_file);
    outlet_anything(x->o_fileout, csym_symbol, 1, &a);
    atom_setsym(&a, x->o_path);
    outlet_anything(x->o_pathout, csym_symbol, 1, &a);
}

void opened_assist(t_opened *, void *, long kind, long n, char *text)
{
    static const char *const outlets[3] = {" Pathname", " Filename", " Four-character Type Code"};
    if (kind == 1 && n == 0)
        std::snprintf(text, ASSIST_SIZE, "%s", " bang Reports Opened Filename and Type");
    else if (kind == 2 && n >= 0 && n < 3)
        std::snprintf(text, ASSIST_SIZE, "%s", outlets[n]);
}

void opened_free(t_opened *x)
{
    for (t_opened **p = &s_opened; *p; p = &(*p)->o_next)
        if (*p == x) {
            *p = x->o_next;
            break;
        }
    if (x->o_qelem)
        qelem_free(x->o_qelem);
    x->o_qelem = nullptr;
}

/* The file the object waits for arrived: remember it, open the patcher it names, output it later. */
void opened_take(t_opened *x, const char *name, short path, t_fourcc type)
{
    x->o_file = gensym(name);
    char full[MAX_PATH_CHARS] = "";
    x->o_path = path_topathname(path, name, full) == 0 ? gensym(full) : csym_emptyname;
    x->o_typename = typename_of(type);
    if (x->o_patcherfile->s_name[0]) {
        // Patcher files here are JSON before the binary and text kinds.
        static const t_fourcc types[3] = {PLIX_FOURCC('J', 'S', 'O', 'N'), PLIX_FOURCC('p', 'l', 'x', 'b'),
                                          PLIX_FOURCC('T', 'E', 'X', 'T')};
        char found[MAX_PATH_CHARS];
        std::snprintf(found, sizeof found, "%s", x->o_patcherfile->s_name);
        short foundpath = 0;
        t_fourcc foundtype = 0;
        if (std::strlen(x->o_patcherfile->s_name) >= MAX_FILENAME_CHARS ||
            locatefile_extended(found, &foundpath, &foundtype, types, 3)) {
            object_error(&x->o_ob, "can't open %s", x->o_patcherfile->s_name);
        } else if (void *p = fileload(found, foundpath)) {
            object_method(p, csym_front);
        }
    }
    qelem_set(x->o_qelem);
}

void files_opened_seam(void)
{
    g_files_loadbangseams.opened_load = opened_load;
}

} // namespace

extern "C" {

plixclass *c_opened(void)
{
    if (s_opened_class)
        return s_opened_class;
    plixclass *c = class_new("opened", PLIX_METHOD(opened_new), PLIX_METHOD(opened_free), (long)sizeof(t_opened),
                             nullptr, A_DEFSYM, A_DEFSYM, 0);
    if (!c)
        return nullptr;
    class_addmethod(c, PLIX_METHOD(opened_output), "bang", 0);
    class_addmethod(c, PLIX_METHOD(opened_assist), "assist", A_CANT, 0);
    s_opened_class = c;
    return c;
}

void *opened_new(symbol *type, symbol *patcherfile)
{
    if (!c_opened())
        return nullptr;
    auto *x = (t_opened *)object_alloc(s_opened_class);
    if (!x)
        return nullptr;
    x->o_qelem = qelem_new(x, PLIX_METHOD(opened_output));
    if (!x->o_qelem) {
        object_free(x);
        return nullptr;
    }
    x->o_typeout = outlet_new(x, nullptr);   // right to left
    x->o_fileout = outlet_new(x, nullptr);
    x->o_pathout = outlet_new(x, nullptr);
    if (!type || !type->s_name[0]) {
        x->o_type = ANYTYPE;
    } else {
        // The first four characters, first in the high byte; a shorter name is padded with zero bytes.
        unsigned char c[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < 4 && type->s_name[i]; i++)
            c[i] = (unsigned char)type->s_name[i];
        x->o_type = PLIX_FOURCC(c[0], c[1], c[2], c[3]);
    }
    x->o_patcherfile = patcherfile ? patcherfile : csym_emptyname;
    x->o_path = x->o_file = x->o_typename = csym_emptyname;
    x->o_next = s_opened;
    s_opened = x;
    return x;
}

long opened_load(const char *name, short path, t_fourcc type)
{
    assert(systhread_ismainthread());
    if (!name)
        return 0;
    long taken = 0;
    t_opened *next = nullptr;
    // An object may open a patcher that makes or frees opened objects: the next one is read first, and
    // objects made meanwhile (at the head) are not offered this file.
    for (t_opened *x = s_opened; x; x = next) {
        next = x->o_next;
        if (x->o_type != type && x->o_type != ANYTYPE)
            continue;
        opened_take(x, name, path, type);
        taken = 1;
    }
    return taken;
}

void events_setup(void)
{
    if (s_loadbang_class)
        return;
    s_loadbang_class = bang_class("loadbang", PLIX_METHOD(loadbang_new), PLIX_METHOD(loadbang_loadbang), true,
                                  PLIX_METHOD(eventbang_assist<k_loadbang_assist>));
    s_closebang_class = bang_class("closebang", PLIX_METHOD(closebang_new), PLIX_METHOD(eventbang_bang), true,
                                   PLIX_METHOD(eventbang_assist<k_closebang_assist>));
    s_freebang_class = bang_class("freebang", PLIX_METHOD(freebang_new), PLIX_METHOD(eventbang_bang), false,
                                  PLIX_METHOD(eventbang_assist<k_freebang_assist>));
    s_savebang_class = bang_class("savebang", PLIX_METHOD(savebang_new), PLIX_METHOD(eventbang_bang), false,
                                  PLIX_METHOD(eventbang_assist<k_savebang_assist>));
    plixclass *c = class_new("active", PLIX_METHOD(active_new), nullptr, (long)sizeof(t_eventbang), nullptr, 0);
    if (c) {
        class_addmethod(c, PLIX_METHOD(active_int), "int", A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(eventbang_assist<k_active_assist>), "assist", A_CANT, 0);
        class_register(csym_box, c);
        s_active_class = c;
    }
    files_opened_seam();
}

} // extern "C"

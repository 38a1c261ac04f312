/*
** Classic class set-up: install records on a stack (newest on top), collected method entries in a handle
** grown 10 at a time, and c_install building the method table (header entry, entries in order, end entry).
** Invariant: every describing call acts on the top record; calls without a set-up in progress do nothing.
*/
#include "kernel/objects/classic.h"
#include "platform/platform_log.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/memory/memoryheap.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"

#include <cstdarg>
#include <cstring>

extern "C" {
short g_plix_version = 0;
}

namespace {

struct alias_node {
    symbol *name;
    alias_node *next;
};

// Everything one set-up has gathered. tmpl is the class record as c_install will copy it; entries
// holds the described methods without marker or end entry.
struct install_record {
    t_handle entries;     /* messlist entries */
    plixclass tmpl;
    long capacity, count;
    alias_node *aliases;
    messlist *newmess;
    short loadingpath;
    messlist **ident;
    install_record *next;
    method ctor;
    char ctor_types[8];
    // Set when the class can no longer be made whole: add_entry then ignores further methods, and
    // c_install drops the record without touching the class variable.
    char failed;
};

install_record *s_top = nullptr;
short s_noworry = 0;
t_atom_long s_evnum_main = 0;
t_atom_long s_evnum_other = 100000;

void out_of_memory()
{
    hate("out of memory while creating a class");
}

// Appends in call order without looking for an earlier entry of the same selector, so a repeated
// name gives two entries. With ten stored, count equals capacity and the eleventh first grows the
// handle to twenty.
void add_entry(symbol *s, method f, const char *types, int ntypes)
{
    install_record *r = s_top;
    if (!r || r->failed)
        return;
    if (r->count == r->capacity) {
        if (sysmem_resizehandle(r->entries, (r->capacity + 10) * sizeof(messlist)) != 0) {
            out_of_memory();
            r->failed = 1; // the class cannot be made whole: give it up rather than install it short
            return;
        }
        r->capacity += 10;
    }
    // The address is taken from the handle after the resize, because growing may move the block.
    messlist *e = reinterpret_cast<messlist *>(*r->entries) + r->count++;
    // Clears the type codes past ntypes, so a list shorter than eight ends in 0.
    std::memset(e, 0, sizeof *e);
    e->m_sym = s;
    e->m_fun = f;
    for (int i = 0; i < ntypes && i < 8; i++)
        e->m_type[i] = types[i];
}

// Gathers codes up to the closing 0. The first arrives as a named argument, so the list starts at
// the second: for A_LONG, A_FLOAT, 0 it stores A_LONG, fetches and stores A_FLOAT, fetches the 0
// and returns 2. The 0 is not stored, so callers pass a cleared array.
int read_codes(char *out, int max, short first, va_list ap)
{
    int n = 0;
    long code = first;
    while (code && n < max) {
        out[n++] = static_cast<char>(code);
        // Once max codes are stored nothing more is fetched, so a full list needs no closing 0.
        if (n < max)
            code = va_arg(ap, int);
    }
    return n;
}

symbol *strip(symbol *name)
{
    if (!name)
        return nullptr;
    // The seam edits the text in place, so it gets a copy: a symbol's own text is shared by all
    // its holders. A name without a suffix comes back as the original symbol.
    char buf[512];
    std::strncpy(buf, name->s_name, sizeof buf - 1);
    buf[sizeof buf - 1] = 0;
    return g_obex_seams.stripsuffix(buf) ? gensym(buf) : name;
}

void add_alias(symbol *name)
{
    if (!s_top || !name)
        return;
    alias_node *a = reinterpret_cast<alias_node *>(sysmem_newptrclear(sizeof(alias_node)));
    if (!a)
        return;
    a->name = name;
    a->next = s_top->aliases;
    s_top->aliases = a;
}

// Frees the record, its aliases and its entry handle, but not the class record or method table
// c_install has made. The static failed record must not come here, since its memory is not from
// the allocator.
void pop_record()
{
    install_record *r = s_top;
    if (!r)
        return;
    s_top = r->next;
    for (alias_node *a = r->aliases; a;) {
        alias_node *n = a->next;
        sysmem_freeptr(a);
        a = n;
    }
    sysmem_freehandle(r->entries);
    sysmem_freeptr(r);
}

void make_aliases(plixclass *c, install_record *r, symbol *ns)
{
    g_classic_seams.nametab_makealiases(c->c_filename, c);
    // Each alias is a shallow copy of the class under another name, sharing its method table and
    // class data, so the class must be complete before this runs. A copy that class_doregister
    // refuses was stored nowhere and can be freed.
    for (alias_node *a = r->aliases; a; a = a->next) {
        plixclass *copy = reinterpret_cast<plixclass *>(sysmem_newptr(sizeof(plixclass)));
        if (!copy)
            continue;
        std::memcpy(copy, c, sizeof(plixclass));
        copy->c_sym = a->name;
        copy->c_flags |= CLASS_FLAG_ALIAS;
        if (class_doregister(ns, copy) != PLIX_ERR_NONE)
            sysmem_freeptr(copy);
    }
}

void nosetup(void)
{
}

// The class variable is the run-once mark: while *ident is null the set-up runs between c_setup
// and c_install, and afterwards objects are made straight from the stored table. A failed install
// leaves *ident null, so the next call tries again.
void *make_instance(messlist **ident, method setupfn, bool box)
{
    if (!ident)
        return nullptr;
    if (!*ident) {
        c_setup(nullptr, nullptr, 0, nullptr);
        if (setupfn)
            reinterpret_cast<void (*)(void)>(setupfn)();
        // Set after the set-up function has run, because c_new clears the whole template, flags
        // included.
        if (box && s_top)
            s_top->tmpl.c_flags |= CLASS_FLAG_BOX;
        c_install(ident);
        if (!*ident)
            return nullptr;
    }
    return c_newobject(*ident);
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- describing */

void c_setup(messlist *newmess, symbol *name, short path, symbol *filename)
{
    install_record *r = reinterpret_cast<install_record *>(sysmem_newptrclear(sizeof(install_record)));
    t_handle h = r ? sysmem_newhandleclear(10 * sizeof(messlist)) : nullptr;
    if (!h) {
        sysmem_freeptr(r);
        out_of_memory();
        // Push a failed record all the same, so the matching c_install pops exactly one.
        static install_record s_failed_record;
        std::memset(&s_failed_record, 0, sizeof s_failed_record);
        s_failed_record.failed = 1;
        s_failed_record.next = s_top;
        s_top = &s_failed_record;
        return;
    }
    r->entries = h;
    r->capacity = 10;
    r->tmpl.c_sym = name;
    r->tmpl.c_filename = filename;
    r->newmess = newmess;
    r->loadingpath = path;
    r->next = s_top;
    s_top = r;
}

void c_new(symbol *name, method freefun, long size, short tiny, short noinlet)
{
    if (!s_top)
        return;
    plixclass &t = s_top->tmpl;
    // Discards the names set by c_setup or class_setname, so class_setname has to follow this
    // call. Methods, aliases and the loading path sit outside the template and are kept.
    std::memset(&t, 0, sizeof t);
    t.c_sym = name;
    t.c_filename = name;
    t.c_freefun = freefun;
    t.c_size = static_cast<t_ptr_size>(size);
    t.c_tiny = tiny ? 1 : 0;
    t.c_noinlet = noinlet ? 1 : 0;
}

/* The three calls below keep their 16-bit type argument before the "...": callers pass it promoted to int, as
** every argument list does, so va_start finds the codes after it on every ABI we build for. */
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
void setup(messlist **ident, method makefun, method freefun, long size, method menufun, short type, ...)
{
    using namespace obex_private;
    install_record *r = s_top;
    if (!r)
        return;
    if (menufun) {
        error("%s: old user interface objects not supported", name_of(r->tmpl.c_sym));
        r->failed = 1;
        return;
    }
    if (!r->newmess) {
        bug("extern class install: no newmess defined");
        return;
    }
    va_list ap;
    va_start(ap, type);
    char codes[8] = {0};
    read_codes(codes, 6, type, ap);
    va_end(ap);
    r->newmess->m_fun = makefun;
    std::memcpy(r->newmess->m_type, codes, sizeof codes);
    r->ctor = makefun;
    std::memcpy(r->ctor_types, codes, sizeof codes);

    symbol *name = r->tmpl.c_sym;
    std::memset(&r->tmpl, 0, sizeof r->tmpl);
    r->tmpl.c_sym = name;
    r->tmpl.c_freefun = freefun;
    r->tmpl.c_size = static_cast<t_ptr_size>(size);
    r->tmpl.c_filename = name;
    r->tmpl.c_flags = CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES;
    // The class gets its own copy of the constructor entry and does not depend on the caller's. If
    // the copy cannot be allocated, c_newmess stays null and c_install points it at the method
    // table.
    messlist *copy = reinterpret_cast<messlist *>(sysmem_newptr(sizeof(messlist)));
    if (copy)
        *copy = *r->newmess;
    r->tmpl.c_newmess = copy;
    r->ident = ident;
}

void addmess(method f, const char *s, short type, ...)
{
    va_list ap;
    va_start(ap, type);
    char codes[8] = {0};
    int n = read_codes(codes, 8, type, ap);
    va_end(ap);
    add_entry(gensym(s), f, codes, n);
}

void c_addmess(method f, symbol *s, short type, ...)
{
    va_list ap;
    va_start(ap, type);
    char codes[8] = {0};
    int n = read_codes(codes, 8, type, ap);
    va_end(ap);
    add_entry(s, f, codes, n);
}
#ifdef __clang__
#pragma clang diagnostic pop
#endif

void addbang(method f)
{
    add_entry(csym_bang, f, nullptr, 0);
}

void addint(method f)
{
    const char t = A_LONG;
    add_entry(csym_int, f, &t, 1);
}

void addfloat(method f)
{
    const char t = A_FLOAT;
    add_entry(csym_float, f, &t, 1);
}

void addinx(method f, short n)
{
    // The name has room for one digit: n = 3 gives '0' + 3 and so "in3", whereas 10 would give the
    // character after '9'.
    if (n < 1 || n > 9) {
        error("inlet method out of range");
        n = 1;
    }
    char name[4] = {'i', 'n', static_cast<char>('0' + n), 0};
    const char t = A_LONG;
    add_entry(gensym(name), f, &t, 1);
}

void addftx(method f, short n)
{
    if (n < 1 || n > 9) {
        error("inlet method out of range");
        n = 1;
    }
    char name[4] = {'f', 't', static_cast<char>('0' + n), 0};
    const char t = A_FLOAT;
    add_entry(gensym(name), f, &t, 1);
}

void alias(const char *s)
{
    if (s)
        add_alias(gensym(s));
}

// Makes a class reachable under its file's name too. If the stripped file name is "foo" and the
// class is "bar", "foo" becomes an alias; if stripping leaves "bar", nothing is added.
void check_alias(const char *filename, const char *classname)
{
    if (!filename || !classname || !std::strcmp(filename, classname))
        return;
    symbol *stripped = strip(gensym(filename));
    if (stripped && std::strcmp(stripped->s_name, classname))
        add_alias(stripped);
}

void class_setname(const char *obname, const char *filename)
{
    if (!s_top)
        return;
    if (obname)
        s_top->tmpl.c_sym = gensym(obname);
    if (filename)
        s_top->tmpl.c_filename = gensym(filename);
}

void class_noinlet(messlist *m)
{
    // In entry 0 the selector field holds the class address. Passing entry 1, where objects point,
    // would write into a symbol instead.
    if (m && m->m_sym)
        reinterpret_cast<plixclass *>(m->m_sym)->c_noinlet = 1;
}

void class_setnoinlet(plixclass *c)
{
    if (c)
        c->c_noinlet = 1;
}

short install_loadingpath(void)
{
    // class_doregister asks for this path, so the record has to stay on the stack until the class
    // is registered.
    return s_top ? s_top->loadingpath : 0;
}

/* ---------------------------------------------------------------- installing */

void c_install(messlist **ident)
{
    using namespace obex_private;
    // Copies the template into a class record, builds the table, settles the namespace, registers
    // the class and its aliases, then pops. Each exit below takes exactly one record off the
    // stack, which keeps nested set-ups paired.
    install_record *r = s_top;
    if (!r)
        return;
    if (r->failed) {
        if (r->entries)
            pop_record();
        else
            s_top = r->next; // the static stand-in of a record that could not be allocated
        return;
    }
    if (!ident)
        ident = r->ident;
    if (!ident) {
        // The plug-in made its classes itself: only its aliases remain to be made.
        symbol *name = strip(r->tmpl.c_filename);
        plixclass *c = class_getifloaded(csym_box, name);
        if (c)
            make_aliases(c, r, csym_box);
        pop_record();
        return;
    }

    plixclass *c = reinterpret_cast<plixclass *>(sysmem_newptrclear(sizeof(plixclass)));
    if (!c) {
        g_plix_memislow = 1;
        c = reinterpret_cast<plixclass *>(sysmem_newptrclear(sizeof(plixclass)));
    }
    if (!c) {
        out_of_memory();
        pop_record();
        return;
    }
    *c = r->tmpl;
    if ((c->c_flags & CLASS_FLAG_BOX) || r->loadingpath) {
        const char t = A_GIMME;
        // Added before the entries are counted, so the table has room for it. Adding may have to
        // grow the handle, hence the second look at failed.
        add_entry(csym_sendbox, PLIX_METHOD(object_sendbox), &t, 1);
        if (r->failed) {
            sysmem_freeptr(c);
            pop_record();
            return;
        }
    }
    const long n = r->count;
    // Two more than the methods: the marker in front and a cleared entry behind, whose null
    // selector ends searches. Three methods plus "sendbox" make n = 4 and a table of 6, and
    // c_messcount counts all 6.
    messlist *table = reinterpret_cast<messlist *>(sysmem_newptrclear((n + 2) * sizeof(messlist)));
    if (!table) {
        out_of_memory();
        sysmem_freeptr(c);
        pop_record();
        return;
    }
    table[0].m_sym = reinterpret_cast<symbol *>(c); // marker 0: a classic table
    std::memcpy(table + 1, *r->entries, n * sizeof(messlist));
    *ident = table;
    c->c_messcount = n + 2;
    c->c_messlist = table;
    obex_private::method_tables_changed();
    if (!c->c_newmess)
        c->c_newmess = table;

    if (r->loadingpath)
        class_setpath(c, r->loadingpath);
    if (r->loadingpath) {
        c->c_flags |= CLASS_FLAG_BOX;
        // Adds to the record still on top of the stack, so it must come before make_aliases reads
        // the list.
        if (c->c_filename && c->c_sym)
            check_alias(c->c_filename->s_name, c->c_sym->s_name);
    } else {
        object *maker = csym_pound_N->s_thing;
        if (valid(maker) && maker->o_messlist) {
            // Without a loading path, a class also becomes a box class if the pseudo-object has a
            // method of its name. o_messlist already points past the marker, so i counts methods
            // from 0, and the last match supplies the constructor entry.
            messlist *m = maker->o_messlist;
            for (int i = 0; m->m_sym; m++, i++)
                if (i >= 3 && m->m_sym == c->c_sym) {
                    c->c_flags |= CLASS_FLAG_BOX;
                    c->c_newmess = m;
                }
        }
    }
    symbol *ns = (c->c_flags & CLASS_FLAG_BOX) ? csym_box : csym_nobox;
    // A refusal does not undo the install: *ident already holds the table, and objects can be made
    // from it.
    if (class_doregister(ns, c) != PLIX_ERR_NONE && ns == csym_nobox)
        bug("c_install: class %s already exists", name_of(c->c_sym));
    make_aliases(c, r, ns);
    pop_record();
}

void box_class_register(plixclass *c)
{
    if (!c)
        return;
    if (s_top) {
        c->c_filename = strip(s_top->tmpl.c_filename ? s_top->tmpl.c_filename : c->c_sym);
        class_setpath(c, s_top->loadingpath);
    }
    class_doregister(csym_box, c);
}

/* ---------------------------------------------------------------- objects */

void *obj_new(messlist **ident, method setupfn)
{
    return make_instance(ident, setupfn, false);
}

void *box_obj_new(messlist **ident, method setupfn)
{
    return make_instance(ident, setupfn, true);
}

void *c_newobject(messlist *m)
{
    if (!m || !m->m_sym)
        return nullptr;
    plixclass *c = reinterpret_cast<plixclass *>(m->m_sym);
    // Ports, clocks and queue elements are made on every thread: store only a list that moved, so the
    // common case writes nothing that another thread's making reads.
    if (c->c_messlist != m) {
        c->c_messlist = m;
        obex_private::method_tables_changed();
    }
    return object_alloc(c);
}

void *newobject(messlist *m)
{
    messlist *v = m;
    return obj_new(&v, PLIX_METHOD(nosetup));
}

void *newinstance(symbol *s, short argc, atom *argv)
{
    using namespace obex_private;
    object *maker = csym_pound_N->s_thing;
    if (!valid(maker))
        return nullptr;
    return typedmess(maker, s, argc, argv);
}

/* ---------------------------------------------------------------- small calls */

short defvolume(void)
{
    return g_classic_seams.path_getdefault();
}

short lockout_set(short)
{
    return 0;
}

void wind_noworrymove(short n)
{
    s_noworry = n;
}

short plixversion(void)
{
    return g_plix_version;
}

void evnum_incr(void)
{
    if (systhread_ismainthread())
        s_evnum_main++;
    else
        __atomic_add_fetch(&s_evnum_other, 1, __ATOMIC_RELAXED);
    csym_emptyname->s_thing = nullptr;
}

t_atom_long evnum_get(void)
{
    // Must choose by thread as evnum_incr does. Values read on the main thread and on others come
    // from separate counts and cannot be compared.
    return systhread_ismainthread() ? s_evnum_main : __atomic_load_n(&s_evnum_other, __ATOMIC_RELAXED);
}

} // extern "C"

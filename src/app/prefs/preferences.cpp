/*
** Preferences as attributes of the application object: defining them, the typed accessors, the preferences
** file (restore, save), its clients and the watcher that saves once per main-queue run after any number of
** changes. Invariants: clients hear 2 only after a save whose file reached the disk whole; a file that is
** there but unreadable is set aside as "<name>.bad" before the defaults apply, never overwritten.
*/
#include "app/prefs/prefs.h"
#include "app/translation/translation_hook.h"
#include "app/prefs/userhistory.h"
#include "app/prefs/prefs_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_fileio.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

t_dictionary *s_restored_dictionary = nullptr;   // the whole file read at start-up; ours until shutdown
t_dictionary *s_restored_preferences = nullptr;  // its "preferences" entry (owned by the dictionary)
std::vector<preferences_clientfn> *s_preferences_clientlist = nullptr;  // made on first use, never freed
object *s_preferences_watcher_instance = nullptr;
plixclass *s_watcher_class = nullptr;
long s_savecount = 0;
long s_saving = 0;   // preferences_savetohandle is writing the file's text

/* The watcher: its queue element collapses any number of changes into one save. */
struct t_preferences_watcher {
    object ob;
    t_qelem *qelem;
};

bool given(const char *s)
{
    return s && *s;
}

void watcher_qfn(void *)
{
    preferences_savenow();
}

void *watcher_notify(t_preferences_watcher *x, symbol *, symbol *msg, void *, void *data)
{
    if (msg != csym_attr_modified || !data || !x->qelem)
        return nullptr;
    // data is the attribute; its "save" attribute-attribute says whether the file holds it
    if (object_attr_getlong(data, csym_save))
        qelem_set(x->qelem);
    return nullptr;
}

void watcher_free(t_preferences_watcher *x)
{
    object *prefs = prefs_object();
    if (prefs)
        object_detach_byptr(x, prefs);
    if (x->qelem)
        qelem_free(x->qelem);
    x->qelem = nullptr;
}

void *watcher_new(void)
{
    return nullptr; // made only through preferences_watcher_new
}

object *preferences_watcher_new(void)
{
    if (!s_watcher_class) {
        plixclass *c = class_new("preferences_watcher", PLIX_METHOD(watcher_new), PLIX_METHOD(watcher_free),
                                 sizeof(t_preferences_watcher), nullptr, 0);
        if (!c)
            return nullptr;
        class_addmethod(c, PLIX_METHOD(watcher_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, c);
        s_watcher_class = c;
    }
    object *prefs = prefs_object();
    if (!prefs)
        return nullptr;
    auto *x = static_cast<t_preferences_watcher *>(object_alloc(s_watcher_class));
    if (!x)
        return nullptr;
    x->qelem = qelem_new(x, PLIX_METHOD(watcher_qfn));
    object_attach_byptr_register(x, prefs, csym_nobox);
    return &x->ob;
}

/* Tells every client, in the order they came; a client added meanwhile waits for the next time. */
void tell_clients(long code, short path)
{
    assert(code == PREFERENCES_CLIENT_RESTORED || code == PREFERENCES_CLIENT_SAVED);
    if (!s_preferences_clientlist)
        return;
    std::vector<preferences_clientfn> list = *s_preferences_clientlist;
    for (preferences_clientfn fn : list)
        if (fn)
            fn(code, path);
}

/* A label holding blanks is quoted so that the attribute-attribute text reads as one symbol. */
std::string quoted_label(const char *text)
{
    std::string s = text;
    if (s.find_first_of(" \t") == std::string::npos)
        return s;
    std::string q = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\')
            q += '\\';
        q += ch;
    }
    return q + "\"";
}

/* One saved key that no definition knows yet: it keeps the file's atoms as they are, hidden and saved. */
object *restored_attribute(const char *name)
{
    // No type: the kernel's attributes read that as "atom", which holds any value the file gives
    object *a = attribute_new(name, csym_atom, 0, nullptr, nullptr);
    return a;
}

/* The temporary files that saves killed half-way left in the folders the system writes for itself (the
   preferences folder and those inside it: package lists, installs). A leftover's writer has gone when it
   holds no lock on it any more (platform_fileio_sweepfolder). */
void sweep_leftovers(short path)
{
    char native[MAX_PATH_CHARS] = "";
    if (path_toabsolutesystempath(path, "", native) == 0 && native[0])
        platform_fileio_sweepfolder(native, 4);
}

} // namespace

/* Moves a file that is there but cannot be read aside, so that the next save does not replace it. */
void prefs_set_aside(const char *filename, short path, const char *why)
{
    std::string bad = std::string(filename) + ".bad";
    if (bad.size() >= MAX_FILENAME_CHARS) {
        error("preferences: %s %s; it is kept and the defaults apply", filename, why);
        return;
    }
    if (path_exists(path, bad.c_str()))
        path_deletefile(bad.c_str(), path);
    if (path_renamefile(filename, path, bad.c_str()) == 0)
        error("preferences: %s %s; kept as %s, the defaults apply", filename, why, bad.c_str());
    else
        error("preferences: %s %s and could not be set aside; the defaults apply", filename, why);
}

object *prefs_object(void)
{
    object *x = csym_plix->s_thing;
    return x && x->o_magic == OB_MAGIC ? x : nullptr;
}

long preferences_savecount(void)
{
    return s_savecount;
}

long preferences_saving(void)
{
    return s_saving;
}

extern "C" {

/* ---- Attribute-attributes ---------------------------------------------------------------------------- */

t_plixerr class_attr_addattr_pointer(plixclass *c, const char *attrname, const char *attrattrname, void *ptr)
{
    if (!c || !given(attrname) || !given(attrattrname))
        return PLIX_ERR_GENERIC;
    object *a = attribute_new(attrattrname, csym_pointer, 0, nullptr, nullptr);
    if (!a)
        return PLIX_ERR_GENERIC;
    atom v;
    atom_setobj(&v, ptr);
    attribute_method_set(nullptr, reinterpret_cast<t_attribute *>(a), 1, &v);
    if (class_attr_addattr(c, gensym(attrname), a)) {
        object_free(a);
        return PLIX_ERR_GENERIC;
    }
    return PLIX_ERR_NONE;
}

void preferences_addattrattrs(plixclass *c, const char *name, const char *label, const char *category,
                              const char *style, char *option, preferences_notifyfn notifier, long flags)
{
    if (!c || !given(name))
        return;
    if (given(category))
        class_attr_addattr_parse(c, name, "category", csym_symbol, 0, prefs_tr(category));
    if (given(label))
        class_attr_addattr_parse(c, name, "label", csym_symbol, 0, quoted_label(prefs_tr(label)).c_str());
    if (given(style))
        class_attr_addattr_parse(c, name, "style", csym_symbol, 0, style);
    if (option)
        class_attr_addattr_pointer(c, name, "optionpointer", option);
    if (notifier)
        class_attr_addattr_pointer(c, name, "notifier", reinterpret_cast<void *>(notifier));
    if (flags & PREFERENCES_FLAG_INVISIBLE) {
        class_attr_addattr_parse(c, name, "invisible", csym_long, 0, "1");
    } else if (class_attr_attr_get(c, gensym(name), csym_invisible)) {
        // a restored key hidden so far becomes visible once its owner defines it
        atom zero;
        atom_setlong(&zero, 0);
        class_attr_attr_setvalueof(c, gensym(name), csym_invisible, 1, &zero);
    }
    if (!(flags & PREFERENCES_FLAG_DONTSAVE))
        class_attr_addattr_parse(c, name, "save", csym_long, 0, "1");
}

/* ---- Defining preferences ---------------------------------------------------------------------------- */

object *preferences_class_define(plixclass *c, const char *name, const char *type, const char *label,
                                 const char *style, const char *category, long, method getter, method setter,
                                 long flags)
{
    if (!c || !given(name))
        return nullptr;
    object *a = attribute_new(name, gensym(type), flags, getter, setter);
    if (!a)
        return nullptr;
    if (class_addattr(c, a)) {
        object_free(a);
        return nullptr;
    }
    preferences_addattrattrs(c, name, label, category, style, nullptr, nullptr, flags);
    return a;
}

object *preferences_class_defineoption(plixclass *c, const char *name, const char *label, const char *category,
                                       char *option, preferences_notifyfn notifier, long flags)
{
    if (!c || !given(name))
        return nullptr;
    object *a = attribute_new(name, csym_char, flags, option ? PLIX_METHOD(preferences_attr_getoption) : nullptr,
                              option ? PLIX_METHOD(preferences_attr_setoption) : nullptr);
    if (!a)
        return nullptr;
    if (class_addattr(c, a)) {
        object_free(a);
        return nullptr;
    }
    preferences_addattrattrs(c, name, label, category, "onoff", option, notifier, flags);
    return a;
}

/* Hands an existing attribute's value to a new setter, then installs the setter; the value restored from the
** file before the definition arrived reaches its owner this way. */
static void install_accessors(object *attr, method getter, method setter)
{
    object *prefs = prefs_object();
    if (setter) {
        long ac = 0;
        atom *av = nullptr;
        if (prefs && object_attr_getvalueof(prefs, attr_getname(reinterpret_cast<t_attr *>(attr)), &ac, &av) == 0 &&
            ac > 0 && av)
            reinterpret_cast<attr_setfn>(reinterpret_cast<void *>(setter))(prefs, attr, ac, av);
        sysmem_freeptr(av);
        object_method(attr, csym_setmethod, csym_set, setter);
    }
    if (getter)
        object_method(attr, csym_setmethod, csym_get, getter);
}

object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                           const char *category, long attrflags, method getter, method setter, long flags)
{
    plixclass *c = preferences_class();
    if (!c || !given(name))
        return nullptr;
    object *a = class_attr_get(c, gensym(name));
    if (!a) {
        a = attribute_new(name, gensym(type), attrflags, getter, setter);
        if (!a)
            return nullptr;
        if (class_addattr(c, a)) {
            object_free(a);
            return nullptr;
        }
        preferences_addattrattrs(c, name, label, category, style, nullptr, nullptr, flags);
        return a;
    }
    preferences_addattrattrs(c, name, label, category, style, nullptr, nullptr, flags);
    install_accessors(a, getter, setter);
    return a;
}

object *preferences_defineoption(const char *name, const char *label, const char *category, char *option,
                                 preferences_notifyfn notifier, long flags)
{
    plixclass *c = preferences_class();
    if (!c || !given(name))
        return nullptr;
    object *a = class_attr_get(c, gensym(name));
    if (!a) {
        a = attribute_new(name, csym_char, 0, option ? PLIX_METHOD(preferences_attr_getoption) : nullptr,
                          option ? PLIX_METHOD(preferences_attr_setoption) : nullptr);
        if (!a)
            return nullptr;
        if (class_addattr(c, a)) {
            object_free(a);
            return nullptr;
        }
        preferences_addattrattrs(c, name, label, category, "onoff", option, notifier, flags);
        return a;
    }
    // the option pointer must be in place before the restored value goes through the option setter
    preferences_addattrattrs(c, name, label, category, "onoff", option, notifier, flags);
    if (option)
        install_accessors(a, PLIX_METHOD(preferences_attr_getoption), PLIX_METHOD(preferences_attr_setoption));
    return a;
}

t_plixerr preferences_attr_getoption(void *, void *attr, long *ac, atom **av)
{
    if (!attr || !ac || !av)
        return PLIX_ERR_INVALID_PTR;
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return PLIX_ERR_OUT_OF_MEM;
    auto *p = reinterpret_cast<char *>(object_attr_getobj(attr, psym_optionpointer));
    atom_setlong(*av, p ? static_cast<t_atom_long>(static_cast<signed char>(*p)) : 0);
    return PLIX_ERR_NONE;
}

t_plixerr preferences_attr_setoption(void *, void *attr, long ac, atom *av)
{
    if (!attr)
        return PLIX_ERR_INVALID_PTR;
    auto *p = reinterpret_cast<char *>(object_attr_getobj(attr, psym_optionpointer));
    auto notifier = reinterpret_cast<preferences_notifyfn>(object_attr_getobj(attr, psym_notifier));
    if (!p)
        return PLIX_ERR_NONE;
    t_atom_long v = (ac > 0 && av) ? atom_getlong(av) : 0;
    *p = static_cast<char>(static_cast<unsigned char>(v & 0xff));
    if (notifier)
        notifier(attr, static_cast<long>(static_cast<signed char>(*p)));
    return PLIX_ERR_NONE;
}

/* ---- Typed access ------------------------------------------------------------------------------------- */

plixclass *preferences_class(void)
{
    object *x = prefs_object();
    return x ? object_class(x) : nullptr;
}

symbol *preferences_getsym(const char *name)
{
    return object_attr_getsym(prefs_object(), gensym(name));
}

t_plixerr preferences_setsym(const char *name, symbol *value)
{
    return object_attr_setsym(prefs_object(), gensym(name), value);
}

t_atom_long preferences_getlong(const char *name)
{
    return object_attr_getlong(prefs_object(), gensym(name));
}

t_plixerr preferences_setlong(const char *name, t_atom_long value)
{
    return object_attr_setlong(prefs_object(), gensym(name), value);
}

float preferences_getfloat(const char *name)
{
    return static_cast<float>(object_attr_getfloat(prefs_object(), gensym(name)));
}

char preferences_getchar(const char *name)
{
    return static_cast<char>(object_attr_getlong(prefs_object(), gensym(name)));
}

t_plixerr preferences_setchar(const char *name, char value)
{
    return object_attr_setlong(prefs_object(), gensym(name), static_cast<signed char>(value));
}

t_plixerr preferences_getatoms(const char *name, long *ac, atom **av)
{
    object *x = prefs_object();
    if (!x)
        return PLIX_ERR_GENERIC;
    return object_attr_getvalueof(x, gensym(name), ac, av);
}

t_plixerr preferences_setatoms(const char *name, long ac, atom *av)
{
    return object_attr_setvalueof(prefs_object(), gensym(name), ac, av);
}

t_plixerr preferences_readrect(const char *name, long ac, const atom *av, double rect[4])
{
    double r[4] = {0, 0, 0, 0};
    bool good = ac >= 4 && av;
    for (int i = 0; good && i < 4; i++) {
        r[i] = atom_getfloat(av + i);
        good = std::isfinite(r[i]) && std::fabs(r[i]) <= 1e6;
    }
    if (!good) {
        object_error(nullptr, "%s: refused, not four numbers giving a place and a size", name ? name : "rect");
        return PLIX_ERR_GENERIC;
    }
    std::copy(r, r + 4, rect);
    return PLIX_ERR_NONE;
}

t_plixerr preferences_getatomforkey(const char *key, atom *value)
{
    if (!s_restored_preferences || !value)
        return PLIX_ERR_GENERIC;
    return dictionary_getatom(s_restored_preferences, gensym(key), value);
}

symbol *preferences_getdefaultfontname(void)
{
    return psym_Arial;
}

symbol *preferences_getsystemfontname_style(long bold, long italic)
{
    if (bold == 1 && italic == 1)
        return psym_Lato_Heavy_Italic;
    if (bold == 1)
        return psym_Lato_Heavy;
    if (italic == 1)
        return psym_Lato_Italic;
    return psym_Lato_Regular;
}

symbol *preferences_getsystemfontname(void)
{
    return preferences_getsystemfontname_style(0, 0);
}

double preferences_getdefaultfontsize(void)
{
    return 12.0;
}

/* ---- Restore and save --------------------------------------------------------------------------------- */

long preferences_obsolete(symbol *key)
{
    static const char *const obsolete[] = {"fallback_fontname", "objectpalette_bgcolor", "setmixerasyncmode",
                                           "politeautocompletion"};
    if (!key)
        return 0;
    for (const char *o : obsolete)
        if (key == gensym(o))
            return 1;
    return 0;
}

t_plixerr preferences_restore(object *x, const char *filename, symbol *key, short path, t_dictionary **readdict,
                              t_dictionary **subdict)
{
    if (readdict)
        *readdict = nullptr;
    if (subdict)
        *subdict = nullptr;
    if (!x || !given(filename) || !key)
        return PLIX_ERR_GENERIC;
    // no file is the ordinary first start: the defaults apply without a word
    uint64_t size = 0;
    if (path_getfilesize(filename, path, &size) != 0)
        return PLIX_ERR_GENERIC;
    t_dictionary *d = nullptr;
    t_plixerr err = dictionary_read(filename, path, &d);
    if (err || !d) {
        if (d)
            object_free(d);
        prefs_set_aside(filename, path, size ? "could not be read" : "is empty");
        return PLIX_ERR_GENERIC;
    }
    object *subobj = nullptr;
    if (dictionary_getdictionary(d, key, &subobj) != 0 || !subobj) {
        object_free(d);
        prefs_set_aside(filename, path, "holds no preferences");
        return PLIX_ERR_GENERIC;
    }
    auto *sub = reinterpret_cast<t_dictionary *>(subobj);
    long numkeys = 0;
    symbol **keys = nullptr;
    dictionary_getkeys(sub, &numkeys, &keys);
    const bool isprefs = x == prefs_object();
    plixclass *c = object_class(x);
    for (long i = 0; i < numkeys; i++) {
        symbol *k = keys[i];
        if (preferences_obsolete(k))
            continue;
        if (isprefs && c && !class_attr_get(c, k)) {
            object *a = restored_attribute(k->s_name);
            if (a && class_addattr(c, a) == 0) {
                class_attr_addattr_parse(c, k->s_name, "save", csym_long, 0, "1");
                class_attr_addattr_parse(c, k->s_name, "invisible", csym_long, 0, "1");
            } else if (a) {
                object_free(a);
            }
        } else if (!isprefs && !object_attr_get(x, k)) {
            object *a = restored_attribute(k->s_name);
            if (a && object_addattr(x, a) == 0) {
                object_attr_addattr_parse(x, k->s_name, "save", csym_long, 0, "1");
                object_attr_addattr_parse(x, k->s_name, "invisible", csym_long, 0, "1");
            } else if (a) {
                object_free(a);
            }
        }
        dictionary_getattribute(sub, k, k, x);
    }
    dictionary_freekeys(sub, numkeys, keys);
    // Values such as nested dictionaries reach the attributes as pointers into the read dictionary: when the
    // caller does not keep it, the object does, until it is freed.
    if (readdict)
        *readdict = d;
    else if (object_obex_storeflags(x, psym_restoredfile, &d->ob, OBJ_FLAG_OBJ | OBJ_FLAG_NOLOOKUP) != 0)
        object_free(d);
    if (subdict)
        *subdict = readdict ? sub : nullptr;
    return PLIX_ERR_NONE;
}

t_plixerr preferences_savetohandle(object *x, symbol *key, t_handle h, long flags)
{
    if (!x || !key || !h)
        return PLIX_ERR_GENERIC;
    struct Writing {
        Writing() { s_saving++; }
        ~Writing() { s_saving--; }
    } writing;
    t_dictionary *top = dictionary_new();
    t_dictionary *inner = dictionary_new();
    if (!top || !inner) {
        if (top)
            object_free(top);
        if (inner)
            object_free(inner);
        return PLIX_ERR_OUT_OF_MEM;
    }
    dictionary_appenddictionary(top, key, &inner->ob);
    t_dictionary *proto = dictionary_prototypefromclass(object_class(x));
    long n = 0;
    symbol **names = nullptr;
    object_attr_getnames(x, &n, &names);   // the class's table, then the object's own names
    // In byte order: the tables' order follows the symbols' addresses, which differ from launch to launch,
    // and the file must not change when nothing in it did.
    if (names && n > 1)
        std::sort(names, names + n, [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    for (long i = 0; i < n; i++) {
        symbol *name = names[i];
        if (!(flags & 1) && !object_attr_attr_getlong(x, name, csym_save))
            continue;
        if (flags & 2) {
            long ac = 0, pc = 0;
            atom *av = nullptr, *pv = nullptr;
            object_attr_getvalueof(x, name, &ac, &av);
            bool same = proto && dictionary_getatoms(proto, name, &pc, &pv) == 0 && pc == ac;
            for (long j = 0; same && j < ac; j++)
                same = atom_equal(av + j, pv + j) != 0;
            sysmem_freeptr(av);
            if (same)
                continue;
        }
        dictionary_appendattribute(inner, name, name, x);
    }
    sysmem_freeptr(names);
    t_jsonwriter *w = jsonwriter_new();
    t_plixerr err = w ? PLIX_ERR_NONE : PLIX_ERR_OUT_OF_MEM;
    if (w) {
        t_handle out = nullptr;
        err = jsonwriter_writedictionary(w, top);
        if (!err)
            err = jsonwriter_getoutput(w, &out);
        // the text without its zero byte, in the caller's handle
        size_t len = out && *out ? std::strlen(*out) : 0;
        if (err) {
            // memory ran out: no text at all rather than part of one
        } else if (sysmem_resizehandle(h, static_cast<t_ptr_size>(len)) == 0) {
            if (len)
                std::memcpy(*h, *out, len);
        } else {
            err = PLIX_ERR_OUT_OF_MEM;
        }
        object_free(w);
    }
    object_free(top);
    return err;
}

t_plixerr preferences_savefile(object *x, symbol *key, const char *filename, short path, long flags)
{
    if (!x || !key || !given(filename))
        return PLIX_ERR_GENERIC;
    t_handle h = sysmem_newhandle(0);
    if (!h)
        return PLIX_ERR_OUT_OF_MEM;
    t_plixerr err = preferences_savetohandle(x, key, h, flags);
    if (err) {
        sysmem_freehandle(h);
        return err;
    }
    t_filehandle fh = nullptr;
    err = path_createsysfile(filename, path, PLIX_FOURCC('J', 'S', 'O', 'N'), &fh);
    if (!err) {
        // the file is staged beside the old one and replaces it only when the close succeeds
        t_plixerr werr = sysfile_writetextfile(fh, h, TEXT_LB_NATIVE);
        t_plixerr cerr = sysfile_close(fh);
        err = werr ? werr : cerr;
    }
    sysmem_freehandle(h);
    if (err) {
        object_error(nullptr, "error %d writing %s: %s", static_cast<int>(err), filename,
                     platform_fileio_reason(err));
        return err;
    }
    s_savecount++;
    return PLIX_ERR_NONE;
}

t_plixerr preferences_savenow(void)
{
    assert(systhread_ismainthread());
    object *x = prefs_object();
    short path = 0;
    short perr = preferences_path(nullptr, 1, &path);
    if (perr)
        return perr;
    if (!x)
        return PLIX_ERR_GENERIC;
    t_plixerr err = preferences_savefile(x, csym_preferences, PREFERENCES_FILENAME, path, 0);
    if (err)
        return err;   // the clients hear of saves that happened, and of no other
    tell_clients(PREFERENCES_CLIENT_SAVED, path);
    return PLIX_ERR_NONE;
}

t_plixerr preferences_startup(void)
{
    assert(systhread_ismainthread());
    short path = 0;
    short perr = preferences_path(nullptr, 1, &path);
    if (perr)
        return perr;
    sweep_leftovers(path);
    object *x = prefs_object();
    if (!x || preferences_restore(x, PREFERENCES_FILENAME, csym_preferences, path, &s_restored_dictionary,
                                  &s_restored_preferences) != 0)
        preferences_defaults();
    tell_clients(PREFERENCES_CLIENT_RESTORED, path);
    // made last, so the restore and the clients' answers to it schedule no save
    if (!s_preferences_watcher_instance)
        s_preferences_watcher_instance = preferences_watcher_new();
    return PLIX_ERR_NONE;
}

void preferences_shutdown(void)
{
    if (s_preferences_watcher_instance) {
        object_free(s_preferences_watcher_instance);   // its pending save is dropped: the save below covers it
        s_preferences_watcher_instance = nullptr;
    }
    preferences_savenow();
    userhistory_save();
    if (s_restored_dictionary)
        object_free(s_restored_dictionary);
    s_restored_dictionary = nullptr;
    s_restored_preferences = nullptr;
}

void preferences_addclient(preferences_clientfn fn)
{
    if (!s_preferences_clientlist)
        s_preferences_clientlist = new std::vector<preferences_clientfn>();
    s_preferences_clientlist->push_back(fn);
}

t_plixerr preferences_writedictionary(t_dictionary *d, const char *filename)
{
    short path = 0;
    short perr = preferences_path(nullptr, 1, &path);
    if (perr)
        return perr;
    return dictionary_write(d, filename, path);
}

t_plixerr preferences_readdictionary(const char *filename, t_dictionary **d)
{
    short path = 0;
    short perr = preferences_path(nullptr, 1, &path);
    if (perr) {
        if (d)
            *d = nullptr;
        return perr;
    }
    return dictionary_read(filename, path, d);
}

void preferences_preload(void)
{
    translation_initpreferences();
    short path = 0;
    preferences_path(nullptr, 1, &path);
}

} // extern "C"

void preferences_reset_for_tests(void)
{
    if (s_preferences_watcher_instance)
        object_free(s_preferences_watcher_instance);
    s_preferences_watcher_instance = nullptr;
    if (s_restored_dictionary)
        object_free(s_restored_dictionary);
    s_restored_dictionary = nullptr;
    s_restored_preferences = nullptr;
    if (s_preferences_clientlist)
        s_preferences_clientlist->clear();
}

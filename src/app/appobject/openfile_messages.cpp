/*
** Documents opened by name for patchers and scripts (see openfile_messages.h). The application object is
** attached to every patcher it bound or entered in the open-front table, so the patcher's "free" reaches
** "notify", which clears the symbol's thing and the table entry before the memory goes; "closefile" and later
** look-ups then find nothing instead of a freed object.
*/
#include "app/appobject/openfile_messages.h"

#include "app/reveal/reveal.h"
#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_open.h"

#include <cassert>
#include <unordered_map>

namespace {

// The kinds "openfile" looks for, in this order.
const t_fourcc kOpenTypes[] = {
    PLIX_FOURCC('p', 'l', 'x', 'b'), PLIX_FOURCC('T', 'E', 'X', 'T'), PLIX_FOURCC('J', 'S', 'O', 'N'),
    PLIX_FOURCC('m', 'P', 'r', 'j'), PLIX_FOURCC('m', 'Z', 'i', 'p'), PLIX_FOURCC('m', 'L', 's', 'n'),
    PLIX_FOURCC('m', 'P', 'a', 'k'),
};

// Files the drop loader opens as a whole (lessons, packages, projects, archives): nothing is bound.
bool opens_by_drop(t_fourcc type)
{
    return type == PLIX_FOURCC('m', 'L', 's', 'n') || type == PLIX_FOURCC('m', 'P', 'a', 'k') ||
           type == PLIX_FOURCC('m', 'P', 'r', 'j') || type == PLIX_FOURCC('m', 'Z', 'i', 'p');
}

const long kNameBytes = 2048;

t_hashtab *s_openfront = nullptr;                       // open-front name -> patcher; made on first use
std::unordered_map<object *, symbol *> s_bound;         // patcher -> the symbol "openfile" bound it to

symbol *openfrontname_sym() { return gensym("openfrontname"); }

// Watches p so that its free is heard; an unregistered patcher is registered under a unique name first.
void watch(t_plix *x, object *p)
{
    if (object_attach_byptr(x, p) != 0) {
        object_register(csym_nobox, symbol_unique(), p);
        object_attach_byptr(x, p);
    }
}

// Opens the file and answers the object loaded, or null; *bindable is 0 when the drop loader took it.
object *open_document(t_plix *x, symbol *name, t_atom_long path, bool *bindable)
{
    char filename[kNameBytes];
    strncpy_zero(filename, name ? name->s_name : "", kNameBytes);
    *bindable = true;
    if (path != 0)
        return (object *)fileload(filename, (short)path);
    short found = 0;
    t_fourcc type = 0;
    if (locatefile_extended(filename, &found, &type, kOpenTypes, (short)(sizeof kOpenTypes / sizeof kOpenTypes[0]))) {
        object_error(&x->p_ob, "openfile: %s: file not found", name ? name->s_name : "");
        return nullptr;
    }
    if (opens_by_drop(type)) {
        *bindable = false;
        dropload(filename, found);
        return nullptr;
    }
    return (object *)fileload(filename, found);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void plix_openfile(t_plix *x, symbol *bind, symbol *name, t_atom_long path)
{
    assert(systhread_ismainthread());   // the table defers it here
    if (!bind || !name) {
        object_error(&x->p_ob, "openfile: needs a name to bind and a file name");
        return;
    }
    if (bind->s_thing) {
        object_error(&x->p_ob, "openfile: %s: symbol in use", bind->s_name);
        return;
    }
    bool bindable = true;
    object *o = open_document(x, name, path, &bindable);
    if (!o || !bindable)
        return;
    object_method(o, csym_front);
    bind->s_thing = o;
    if (object_classname(o) == csym_jpatcher) {
        s_bound[o] = bind;
        watch(x, o);
    }
}

void plix_openfilefront(t_plix *x, symbol *bind, symbol *name, t_atom_long path)
{
    if (!bind)
        return;
    if (object *p = plix_openfront_lookup(bind)) {
        object_method(p, csym_vis);
        return;
    }
    if (!s_openfront)
        s_openfront = hashtab_new(0);
    if (!s_openfront)
        return;
    // From another thread the open is only queued: nothing to enter yet.
    if (!systhread_ismainthread()) {
        atom av[3];
        atom_setsym(av, bind);
        atom_setsym(av + 1, name ? name : csym_emptyname);
        atom_setlong(av + 2, path);
        object_method_typed(x, gensym("openfile"), 3, av, nullptr);
        return;
    }
    plix_openfile(x, bind, name, path);
    object *p = (object *)bind->s_thing;
    if (!p)
        return;
    // The open-front table holds it now; the bind symbol serves again.
    s_bound.erase(p);
    hashtab_storeflags(s_openfront, bind, p, OBJ_FLAG_REF);
    atom a;
    atom_setsym(&a, bind);
    object_addattr_atoms(p, "openfrontname", csym_symbol, 512, 1, &a);
    watch(x, p);
    bind->s_thing = nullptr;
}

object *plix_openfront_lookup(symbol *name)
{
    object *p = nullptr;
    if (!s_openfront || !name || hashtab_lookup(s_openfront, name, &p) != 0)
        return nullptr;
    return p;
}

void plix_tinge(t_plix *, symbol *s, long ac, atom *av)
{
    if (ac < 2 || !av || !s_openfront || atom_gettype(av) != A_SYM)
        return;
    object *p = plix_openfront_lookup(atom_getsym(av));
    if (!p)
        return;
    const long kMaxBoxes = 256;
    object *boxes[kMaxBoxes];
    long count = 0;
    symbol *getnamedbox = gensym("getnamedbox");
    for (long i = 1; i < ac && count < kMaxBoxes; i++) {
        if (atom_gettype(av + i) != A_SYM)
            continue;
        if (auto *box = static_cast<object *>(object_method(p, getnamedbox, atom_getsym(av + i))))
            boxes[count++] = box;
    }
    if (count == 0)
        return;
    if (s == gensym("showtinge"))
        g_appobject_seams.object_show(count, boxes, nullptr);
    else
        g_appobject_seams.object_show_ifvisible(count, boxes, nullptr);
}

// A plug-in scan notice: the scan state reads "in scan" while the notice reports progress (0 or more).
void scan_notice(t_plix *x, void *data)
{
    auto *o = static_cast<object *>(data);
    t_atom_long progress = -1;
    if (o && o->o_magic == OB_MAGIC && object_classname(o) == csym_dictionary)
        dictionary_getdeflong(reinterpret_cast<t_dictionary *>(o), gensym("progress"), &progress, -1);
    object_attr_setsym(x, gensym("vstscan"), progress >= 0 ? psym_inscan : csym_emptyname);
}

void *plix_notify(t_plix *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg == gensym("scanstatus") || msg == gensym("scanstatus_complete")) {
        scan_notice(x, data);
        return nullptr;
    }
    if (msg != csym_free || !sender)
        return nullptr;
    auto *p = static_cast<object *>(sender);
    if (p == x->activewindow)
        x->activewindow = nullptr;
    const auto bound = s_bound.find(p);
    if (bound != s_bound.end()) {
        if (bound->second->s_thing == p)
            bound->second->s_thing = nullptr;
        s_bound.erase(bound);
    }
    if (s_openfront) {
        symbol *name = object_attr_getsym(p, openfrontname_sym());
        if (name && plix_openfront_lookup(name) == p)
            hashtab_chuckkey(s_openfront, name);
    }
    object_detach_byptr(x, p);
    return nullptr;
}

void plix_launchbrowser(t_plix *x, symbol *, long ac, atom *av)
{
    if (ac < 1 || atom_gettype(av) != A_SYM)
        return;
    const char *url = atom_getsym(av)->s_name;
    if (platform_open(url) != 0)
        object_error(&x->p_ob, "Plix could not launch URL. err = %d", -1);
}

void plix_openrefbar(t_plix *, symbol *)
{
    // The reference sidebar's hook: there is no sidebar to hand the topic to.
}

void plix_reveal_file(t_plix *x, symbol *name)
{
    const char *text = name ? name->s_name : "";
    symbol *full = nullptr;
    char file[MAX_PATH_CHARS];
    short path = 0;
    if (!text[0] || path_absolutepath(&full, text, nullptr, 0) != 0 || !full ||
        path_frompathname(full->s_name, &path, file) != 0) {
        object_warn(&x->p_ob, "Could not locate file at path %s", text);
        return;
    }
    if (object *w = (object *)object_new(csym_nobox, gensym("workspace"))) {
        object_method(w, gensym("revealinfinder"), (void *)(t_ptr_int)path, file);
        object_free(w);
    }
}

void plix_reveal_resources(t_plix *, symbol *, long, atom *)
{
    const short path = path_getsupportpath();
    if (path == 0)
        return;
    if (object *w = (object *)object_new(csym_nobox, gensym("workspace"))) {
        object_method(w, gensym("revealinfinder"), (void *)(t_ptr_int)path, "");
        object_free(w);
    }
}

PLIX_EXTERN_C_END

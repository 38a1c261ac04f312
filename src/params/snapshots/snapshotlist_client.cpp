/*
** The messages and attributes a snapshot list installs on its owner: taking, restoring, adding, deleting,
** renaming, moving, exporting and importing snapshots by message (one at a time, or every snapshot
** into a folder and several files at once), the queries the windows and menus ask, the
** application of a snapshot dictionary and the proposal of new names.
** Invariants: the deferred messages run on the main thread (at once when sent there); an edit goes to the
** owner's editing controller only when snapshotlist_undoable says so; a message the list cannot satisfy
** changes nothing.
*/
#include "params/snapshots/snapshot_file.h"
#include "params/snapshots/snapshotlist.h"
#include "params/snapshots/snapshots_private.h"

#include "data/regex/plixpcre.h"
#include "files/dialogs/typelist.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "data/translate/translate.h"
#include "params/params_seams.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace snapshotlist_client {

using namespace snapshots_private;


t_snapshotlist *owner_list(object *owner)
{
    object *l = nullptr;
    if (!owner || object_obex_lookup(owner, gensym("snapshotlist"), &l) != 0)
        return nullptr;
    return (t_snapshotlist *)l;
}

symbol *id_at(t_snapshotlist *x, long position)
{
    if (position < 0 || position >= snapshotlist_count(x))
        return empty();
    return snapshotlist_getcontainerid(x, (*x->containers)[(size_t)position]);
}

t_jpatchercontroller *controller(t_snapshotlist *x)
{
    object *o = x->owner;
    object *p = object_classname(o) == gensym("jpatcher") ? o : nullptr;
    if (!p)
        object_obex_lookup(o, gensym("#P"), &p);
    return p ? (t_jpatchercontroller *)jpatcher_get_controller((t_jpatcher *)p) : nullptr;
}

bool is_long(const atom *a) { return a->a_type == A_LONG; }
bool is_sym(const atom *a) { return a->a_type == A_SYM; }

/* ---- the owner's attributes */

t_plixerr autosave_get(object *owner, void *, long *ac, atom **av)
{
    t_snapshotlist *x = owner_list(owner);
    return atom_answer_long(ac, av, x ? x->autosave : 0);
}

t_plixerr autosave_set(object *owner, void *, long ac, atom *av)
{
    if (t_snapshotlist *x = owner_list(owner))
        if (ac > 0 && av)
            x->autosave = atom_getlong(av) != 0;
    return 0;
}

t_plixerr valid_get(object *owner, void *, long *ac, atom **av)
{
    t_snapshotlist *x = owner_list(owner);
    return atom_answer_long(ac, av, x ? x->snapshot_valid : 1);
}

t_plixerr valid_set(object *owner, void *, long ac, atom *av)
{
    if (t_snapshotlist *x = owner_list(owner))
        if (ac > 0 && av)
            x->snapshot_valid = atom_getlong(av) != 0;
    return 0;
}

/* ---- the public messages (those that defer run here on the main thread) */

void take(object *owner, short ac, atom *av, bool adding)
{
    t_snapshotlist *x = owner_list(owner);
    if (!x)
        return;
    const long count = snapshotlist_count(x);
    long position = adding ? count : (long)x->current;
    long replace = adding ? 0 : 1;
    symbol *name = nullptr, *file = nullptr;
    short i = 0;
    if (i < ac && is_sym(av + i))
        file = atom_getsym(av + i++);
    if (i < ac && is_long(av + i)) {
        position = (long)atom_getlong(av + i++);
        if (adding) {
            if (position > count || position < 0)
                position = count;
        } else if (position >= count) {
            position = count;
            replace = 0;
        }
    }
    if (i < ac && is_sym(av + i))
        name = atom_getsym(av + i);
    snapshotlist_takesnapshot(x, position, name, replace, 0, file);
    snapshotlist_changed(x);
}

void snapshot_deferred(object *owner, symbol *, short ac, atom *av)
{
    take(owner, ac, av, false);
}

void addsnapshot_deferred(object *owner, symbol *, short ac, atom *av)
{
    take(owner, ac, av, true);
}

void restore_deferred(object *owner, symbol *, short ac, atom *av)
{
    t_snapshotlist *x = owner_list(owner);
    if (!x)
        return;
    long position = -1;
    short i = 0;
    if (i < ac && is_long(av + i))
        position = (long)atom_getlong(av + i++);
    if (i < ac && is_sym(av + i)) {
        symbol *file = atom_getsym(av + i);
        if (snapshotlist_readfrom_userpath(x, file, &position, 0) != 0) {
            object_error(owner, "could not read snapshot: %s", file->s_name);
            x->restoring = 0;
            return;
        }
        x->current = position;
    }
    if (position < 0)
        position = (long)x->current;
    snapshotlist_restoreat(x, position);
}

void deletesnapshot_deferred(object *owner, symbol *, short ac, atom *av)
{
    t_snapshotlist *x = owner_list(owner);
    if (!x || ac < 1 || !is_long(av))
        return;
    const long position = (long)atom_getlong(av);
    const long newcurrent = ac > 1 && is_long(av + 1) ? (long)atom_getlong(av + 1) : 0;
    snapshotlist_deletesnapshotat(x, position, newcurrent, snapshotlist_undoable(x));
}

void exportsnapshot_deferred(object *owner, symbol *, short ac, atom *av)
{
    t_snapshotlist *x = owner_list(owner);
    if (!x)
        return;
    if (ac < 1 || !is_long(av) || atom_getlong(av) < 0 || atom_getlong(av) >= snapshotlist_count(x)) {
        object_error(owner, "No valid snapshot position given.");
        return;
    }
    t_dictionary *s = snapshotlist_snapshotat(x, (long)atom_getlong(av));
    t_snapshotwriter *w = snapshotwriter_fromsnapshot(s);
    if (!w)
        return;
    symbol *path = ac > 1 && is_sym(av + 1) ? atom_getsym(av + 1) : nullptr;
    char filename[MAX_PATH_CHARS] = "";
    short folder = 0;
    if (snapshot_userpathtofilename(path, snapshot_getname(s), filename, &folder) == 0) {
        char folderpath[MAX_PATH_CHARS] = "";
        if (path_topathname(folder, "", folderpath) == 0) {
            snapshotwriter_addfileref(w, gensym(filename), gensym(folderpath), -1);
            snapshotwriter_writefilesnapshot(w);
        }
    }
    object_free(w);
}

void importsnapshot_deferred(object *owner, symbol *, short ac, atom *av)
{
    t_snapshotlist *x = owner_list(owner);
    if (!x)
        return;
    long position = -1;
    short i = 0;
    if (i < ac && is_long(av + i))
        position = (long)atom_getlong(av + i++);
    symbol *file = i < ac && is_sym(av + i) ? atom_getsym(av + i) : nullptr;
    if (snapshotlist_readfrom_userpath(x, file, &position, 1) != 0) {
        if (named(file))
            object_error(owner, "could not read snapshot: %s", file->s_name);
        else
            object_error(owner, "could not read snapshot");
    }
}

/* The file name a snapshot is exported under: its name without a suffix of its own, with "/" and control bytes
   replaced, no leading dot, "snapshot" when nothing is left, cut to leave room for a count and the suffix at a
   character boundary; a name taken already gets " 2", " 3" ... */
std::string export_filename(symbol *name, std::vector<std::string> &taken)
{
    std::string base = name && name->s_name ? name->s_name : "";
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0)
        base.resize(dot);
    for (char &c : base)
        if (c == '/' || (unsigned char)c < 0x20)
            c = '-';
    while (!base.empty() && (base[0] == '.' || base[0] == ' '))
        base.erase(0, 1);
    if (base.empty())
        base = "snapshot";
    const size_t room = MAX_FILENAME_CHARS - 1 - std::strlen(SNAPSHOT_SUFFIX) - 12;
    if (base.size() > room) {
        size_t n = room;
        while (n > 0 && ((unsigned char)base[n] & 0xC0) == 0x80)
            n--;
        base.resize(n);
    }
    std::string file = base + SNAPSHOT_SUFFIX;
    for (long k = 2; std::find(taken.begin(), taken.end(), file) != taken.end(); ++k)
        file = base + " " + std::to_string(k) + SNAPSHOT_SUFFIX;
    taken.push_back(file);
    return file;
}

/* The folder named by the first argument (an existing folder's path), else the one the folder dialog gives;
   false when there is none. */
bool chosen_folder(object *owner, short ac, atom *av, short *folder, std::string &folderpath)
{
    if (ac > 0 && is_sym(av) && named(atom_getsym(av))) {
        char file[MAX_PATH_CHARS] = "";
        if (path_frompathname(atom_getsym(av)->s_name, folder, file) != 0 || file[0]) {
            object_error(owner, "no such folder: %s", atom_getsym(av)->s_name);
            return false;
        }
    } else if (g_params_dialogseams.getfolder(folder) != 0)
        return false;
    char buf[MAX_PATH_CHARS] = "";
    if (path_topathname(*folder, "", buf) != 0)
        return false;
    folderpath = buf;
    return true;
}

void exportallsnapshots_deferred(object *owner, symbol *, short ac, atom *av)
{
    t_snapshotlist *x = owner_list(owner);
    if (!x || snapshotlist_count(x) == 0)
        return;
    short folder = 0;
    std::string folderpath;
    if (!chosen_folder(owner, ac, av, &folder, folderpath))
        return;
    std::vector<std::string> taken;
    for (long i = 0; i < snapshotlist_count(x); ++i) {
        t_dictionary *s = snapshotlist_snapshotat(x, i);
        const std::string file = export_filename(snapshot_getname(s), taken);
        t_snapshotwriter *w = snapshotwriter_fromsnapshot(s);
        if (!w) {
            object_error(owner, "could not export snapshot %ld", i + 1);
            continue;
        }
        snapshotwriter_addfileref(w, gensym(file.c_str()), gensym(folderpath.c_str()), -1);
        if (snapshotwriter_writefilesnapshot(w) != 0)
            object_error(owner, "could not write snapshot file: %s", file.c_str());
        object_free(w);
    }
}

/* Imports one file (a name on the search path or a full path) at the end of the list; false when it was
   not read. */
bool import_one(t_snapshotlist *x, object *owner, symbol *file)
{
    long position = -1;
    if (snapshotlist_readfrom_userpath(x, file, &position, 1) == 0)
        return true;
    object_error(owner, "could not read snapshot: %s", file->s_name);
    return false;
}

void importsnapshots_deferred(object *owner, symbol *, short ac, atom *av)
{
    t_snapshotlist *x = owner_list(owner);
    if (!x)
        return;
    // Files named: each of them; a folder named or chosen: every snapshot file in it, by name.
    std::vector<std::string> files;
    bool folderchosen = ac == 0;
    if (ac == 1 && is_sym(av) && named(atom_getsym(av))) {
        short folder = 0;
        char file[MAX_PATH_CHARS] = "";
        folderchosen = path_frompathname(atom_getsym(av)->s_name, &folder, file) == 0 && !file[0];
    }
    if (folderchosen) {
        short folder = 0;
        std::string folderpath;
        if (!chosen_folder(owner, ac, av, &folder, folderpath))
            return;
        if (t_pathfolder *f = path_openfolder(folder)) {
            char name[MAX_PATH_CHARS] = "";
            t_fourcc type = 0;
            const size_t suffix = std::strlen(SNAPSHOT_SUFFIX);
            while (path_foldernextfile(f, &type, name, 0)) {
                const size_t n = std::strlen(name);
                if (n > suffix && std::strcmp(name + n - suffix, SNAPSHOT_SUFFIX) == 0)
                    files.push_back(folderpath + (folderpath.empty() || folderpath.back() != '/' ? "/" : "") + name);
            }
            path_closefolder(f);
        }
        std::sort(files.begin(), files.end());
        if (files.empty())
            object_error(owner, "no snapshot files in %s", folderpath.c_str());
    } else {
        for (short i = 0; i < ac; ++i) {
            if (is_sym(av + i) && named(atom_getsym(av + i)))
                files.push_back(atom_getsym(av + i)->s_name);
            else
                object_error(owner, "importsnapshots: argument %d is no file name", i + 1);
        }
    }
    for (const std::string &f : files)
        import_one(x, owner, gensym(f.c_str()));
}

/* The message, answered later on the main thread: the list is changed and files are read and written there. */
template <void (*deferred)(object *, symbol *, short, atom *)>
void later_msg(object *owner, symbol *s, long ac, atom *av)
{
    defer(owner, PLIX_METHOD(deferred), s, (short)ac, av);
}

void setsnapshotname_msg(object *owner, t_atom_long position, symbol *name)
{
    t_snapshotlist *x = owner_list(owner);
    if (!x || position < 0 || position >= snapshotlist_count(x) || !name)
        return;
    symbol *id = id_at(x, (long)position);
    if (snapshotlist_undoable(x))
        jpatchercontroller_namesnapshot(controller(x), owner, id, snapshot_getname(snapshotlist_snapshotat(x, (long)position)),
                                        name);
    else
        snapshotlist_namecontainer(x, id, name);
}

void movesnapshot_msg(object *owner, t_atom_long from, t_atom_long to)
{
    t_snapshotlist *x = owner_list(owner);
    const long n = snapshotlist_count(x);
    if (!x || from < 0 || from == to || to < 0 || from >= n || to > n)
        return;
    symbol *id = id_at(x, (long)from);
    if (snapshotlist_undoable(x))
        jpatchercontroller_movesnapshot(controller(x), owner, id, (long)to);
    else
        snapshotlist_movecontainer(x, id, (long)to);
}

void setembedsnapshot_msg(object *owner, t_atom_long, t_atom_long)
{
    if (t_snapshotlist *x = owner_list(owner))
        snapshotlist_changed(x);   // the stored flag keeps the value it was written with
}

/* ---- the private messages */

void filetype_msg(object *, short *count, t_fourcc **types, char *flag)
{
    if (!count || !types)
        return;
    *types = (t_fourcc *)sysmem_newptrclear((t_ptr_size)(sizeof(t_fourcc) * TYPELIST_MAX));
    *count = 0;
    if (*types)
        typelist_make(*types, TYPELIST_SNAPSHOTS, count);
    if (flag)
        *flag = 1;
}

void setcurrentsnapshot_msg(object *owner, long index)
{
    if (t_snapshotlist *x = owner_list(owner))
        x->current = index;
}

void *getcurrentsnapshot_msg(object *owner)
{
    t_snapshotlist *x = owner_list(owner);
    if (!x)
        return (void *)(t_ptr_int)-1;
    snapshotlist_updatefilesnapshots(x);
    return (void *)(t_ptr_int)x->current;
}

void *getnumsnapshots_msg(object *owner)
{
    t_snapshotlist *x = owner_list(owner);
    if (!x)
        return nullptr;
    snapshotlist_updatefilesnapshots(x);
    return (void *)(t_ptr_int)snapshotlist_count(x);
}

void *getsnapshotname_msg(object *owner, long index)
{
    t_snapshotlist *x = owner_list(owner);
    if (!x)
        return empty();
    snapshotlist_updatefilesnapshots(x);
    t_dictionary *s = snapshotlist_snapshotat(x, index);
    return s ? snapshot_getname(s) : empty();
}

void *restoreenabled_msg(object *owner)
{
    t_snapshotlist *x = owner_list(owner);
    return (void *)(t_ptr_int)(x ? snapshotlist_hassnapshot(x) : 0);
}

void *getembedsnapshot_msg(object *owner, long index)
{
    t_snapshotlist *x = owner_list(owner);
    t_dictionary *s = x ? snapshotlist_snapshotat(x, index) : nullptr;
    return (void *)(t_ptr_int)(s ? snapshot_getembed(s) : 0);
}

void *getfileinfo_msg(object *owner, long index, char *name, short *path)
{
    t_snapshotlist *x = owner_list(owner);
    t_dictionary *s = x ? snapshotlist_snapshotat(x, index) : nullptr;
    if (!s)
        return (void *)(t_ptr_int)-1;
    return (void *)(t_ptr_int)snapshot_getfilenameandvol(s, name, path);
}

void applysnapshot_msg(object *owner, t_dictionary *d)
{
    if (t_snapshotlist *x = owner_list(owner))
        snapshotlist_applysnapshot(x, d);
}

void *snapshotlist_msg(object *owner)
{
    return owner_list(owner);
}

void *proposename_msg(object *owner, long index)
{
    t_snapshotlist *x = owner_list(owner);
    return x ? snapshotlist_clientproposename(x, index) : empty();
}

void updatefilesnapshots_msg(object *owner)
{
    if (t_snapshotlist *x = owner_list(owner))
        snapshotlist_updatefilesnapshots(x);
}

void devalidatesnapshot_msg(object *owner)
{
    if (t_snapshotlist *x = owner_list(owner))
        snapshotlist_devalidate_snapshot(x);
}

/* Whether some snapshot of the list bears the name. */
bool name_taken(t_snapshotlist *x, symbol *name)
{
    for (long i = 0; i < snapshotlist_count(x); ++i)
        if (snapshot_getname(snapshotlist_snapshotat(x, i)) == name)
            return true;
    return false;
}

} // namespace snapshotlist_client

using namespace snapshotlist_client;

extern "C" {

void snapshotlist_addmethods(t_snapshotlist *x)
{
    object *owner = x ? x->owner : nullptr;
    if (!owner)
        return;
    symbol *stick = gensym("snapshot");
    object *attrmark = attribute_new_parse("snapshot", csym_long, 0, "1");
    if (attrmark && object_sticky(owner, csym_sticky_attr, stick, attrmark) != 0)
        object_free(attrmark);
    object *autosave = attribute_new("autosave", csym_char, 0, PLIX_METHOD(autosave_get), PLIX_METHOD(autosave_set));
    if (autosave && object_addattr(owner, autosave) != 0)
        object_free(autosave);
    object *valid = attribute_new("snapshotvalid", csym_char, 0, PLIX_METHOD(valid_get), PLIX_METHOD(valid_set));
    if (valid && object_addattr(owner, valid) != 0)
        object_free(valid);
    object_sticky_clear(owner, csym_sticky_attr, stick);
    struct attrattr {
        const char *attr, *name;
        symbol *type;
        const char *value;
    };
    const attrattr aas[] = {
        {"autosave", "category", csym_symbol, str_tr("Snapshot")},
        {"autosave", "style", csym_symbol, "onoff"},
        {"autosave", "label", csym_symbol, str_tr("Autosave snapshot")},
        {"autosave", "default", csym_symbol, "0"},
        {"autosave", "save", csym_long, "1"},
        {"snapshotvalid", "default", csym_symbol, "1"},
        {"snapshotvalid", "invisible", csym_long, "1"},
    };
    for (const attrattr &a : aas) {
        std::string quoted = a.type == csym_symbol ? std::string("\"") + a.value + "\"" : a.value;
        object_attr_addattr_parse(owner, a.attr, a.name, a.type, 0, quoted.c_str());
    }

    object *methodmark = attribute_new_parse("snapshot", csym_long, 0, "1");
    if (methodmark && object_sticky(owner, csym_sticky_method, stick, methodmark) != 0)
        object_free(methodmark);
    struct pub {
        const char *name;
        method fn;
    };
    const pub gimme[] = {
        {"snapshot", PLIX_METHOD(later_msg<snapshot_deferred>)},
        {"restore", PLIX_METHOD(later_msg<restore_deferred>)},
        {"addsnapshot", PLIX_METHOD(later_msg<addsnapshot_deferred>)},
        {"deletesnapshot", PLIX_METHOD(later_msg<deletesnapshot_deferred>)},
        {"exportsnapshot", PLIX_METHOD(later_msg<exportsnapshot_deferred>)},
        {"importsnapshot", PLIX_METHOD(later_msg<importsnapshot_deferred>)},
        {"exportallsnapshots", PLIX_METHOD(later_msg<exportallsnapshots_deferred>)},
        {"importsnapshots", PLIX_METHOD(later_msg<importsnapshots_deferred>)},
    };
    for (const pub &p : gimme)
        object_addmethod(owner, p.fn, p.name, A_GIMME, 0);
    object_addmethod(owner, PLIX_METHOD(setsnapshotname_msg), "setsnapshotname", A_LONG, A_SYM, 0);
    object_addmethod(owner, PLIX_METHOD(movesnapshot_msg), "movesnapshot", A_LONG, A_LONG, 0);
    object_addmethod(owner, PLIX_METHOD(setembedsnapshot_msg), "setembedsnapshot", A_LONG, A_LONG, 0);
    object_sticky_clear(owner, csym_sticky_method, stick);

    const pub cant[] = {
        {"filetype", PLIX_METHOD(filetype_msg)},
        {"setcurrentsnapshot", PLIX_METHOD(setcurrentsnapshot_msg)},
        {"getcurrentsnapshot", PLIX_METHOD(getcurrentsnapshot_msg)},
        {"getnumsnapshots", PLIX_METHOD(getnumsnapshots_msg)},
        {"getsnapshotname", PLIX_METHOD(getsnapshotname_msg)},
        {"restoreenabled", PLIX_METHOD(restoreenabled_msg)},
        {"getembedsnapshot", PLIX_METHOD(getembedsnapshot_msg)},
        {"getfileinfo", PLIX_METHOD(getfileinfo_msg)},
        {"applysnapshot", PLIX_METHOD(applysnapshot_msg)},
        {"snapshotlist", PLIX_METHOD(snapshotlist_msg)},
        {"proposename", PLIX_METHOD(proposename_msg)},
        {"updatefilesnapshots", PLIX_METHOD(updatefilesnapshots_msg)},
        {"devalidatesnapshot", PLIX_METHOD(devalidatesnapshot_msg)},
    };
    for (const pub &p : cant)
        object_addmethod(owner, p.fn, p.name, A_CANT, 0);
}

t_plixerr snapshotlist_readfrom_userpath(t_snapshotlist *x, symbol *name, long *position, long import)
{
    if (!x || !position)
        return -1;
    t_snapshotreader *r = snapshotreader_from_userpath(named(name) ? name : nullptr, import);
    if (!r)
        return -1;
    if (!snapshotreader_fitstype(r, (long)x->typecount, x->types, 1)) {
        object_free(r);
        return -1;
    }
    if (*position == -1) {
        symbol *id = snapshotreader_getfileid(r);
        if (named(id))
            *position = snapshotlist_findfileid(x, id);
    }
    *position = snapshotlist_parsereader(x, r, *position, nullptr);
    object_free(r);
    return 0;
}

void snapshotlist_applysnapshot(t_snapshotlist *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    t_dictionary *payload = nullptr;
    if (t_snapshotreader *r = snapshotreader_from_dictionary(d)) {
        if (snapshotreader_fitstype(r, (long)x->typecount, x->types, 1)) {
            if (r->type == gensym("list")) {
                t_dictionary *momentary = nullptr;
                x->current = snapshotlist_parsereader(x, r, -1, &momentary);
                if (momentary) {
                    if (t_snapshotreader *m = snapshotreader_from_dictionary(momentary)) {
                        snapshotreader_getpayload(m, &payload);
                        object_free(m);
                    }
                    object_free(momentary);
                    x->current = -1;
                } else {
                    payload = snapshotlist_getpayloadat(x, (long)x->current);
                }
            } else {
                snapshotreader_getpayload(r, &payload);
                x->current = -1;
            }
        }
        object_free(r);
    }
    if (payload) {
        if (x->owner)
            object_method(x->owner, gensym("applysnapshotpayload"), payload);
        object_free(payload);
    }
    if (x->owner)
        object_attr_setlong(x->owner, gensym("snapshotvalid"), 1);
    snapshotlist_changed(x);
}

symbol *snapshotlist_clientproposename(t_snapshotlist *x, long index)
{
    if (!x)
        return empty();
    symbol *base = nullptr;
    if (index < 0) {
        base = x->owner && zgetfn(x->owner, gensym("snapshotname"))
                   ? (symbol *)object_method(x->owner, gensym("snapshotname"))
                   : nullptr;
        if (named(base) && !name_taken(x, base))
            return base;
    } else {
        base = snapshot_getname(snapshotlist_snapshotat(x, index));
    }
    if (!named(base))
        return empty();
    std::string stem = base->s_name;
    long first = 1;
    if (t_plixpcre *re = plixpcre_new("\\[(\\d.*)\\]$", nullptr)) {
        t_atomarray *results = nullptr;
        if (plixpcre_execute(re, base->s_name, &results, nullptr) == 0 && results) {
            long n = 0;
            atom *av = nullptr;
            atomarray_getatoms(results, &n, &av);
            if (n >= 2 && av[1].a_type == A_OBJ && av[1].a_w.w_obj) {
                long gn = 0;
                atom *gv = nullptr;
                atomarray_getatoms((t_atomarray *)av[1].a_w.w_obj, &gn, &gv);
                if (gn == 1 && gv[0].a_type == A_LONG) {
                    // The whole match is cut from the end; counting goes on from its number.
                    const std::string whole = av[0].a_type == A_SYM ? av[0].a_w.w_sym->s_name
                                                                     : "[" + std::to_string(gv[0].a_w.w_long) + "]";
                    if (stem.size() >= whole.size())
                        stem.resize(stem.size() - whole.size());
                    first = (long)gv[0].a_w.w_long;
                }
            }
            object_free(results);
        }
        object_free(re);
    }
    for (long k = first; k < first + 100000; ++k) {
        char text[2048];
        std::snprintf(text, sizeof text, "%s[%lld]", stem.c_str(), (long long)k);
        symbol *candidate = gensym(text);
        if (!name_taken(x, candidate))
            return candidate;
    }
    return empty();
}

} // extern "C"

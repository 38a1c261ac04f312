/*
** The small companions of loading: the snapshot list, the box array, the parameter-hub holder, the file type
** a patcher is saved as, and the device and project helpers. The file type is always four letters taken
** from within the class namespace's name, however short it is. Main thread only.
*/
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/document/jpatcher_private.h"
#include "patcher/document/seams.h"
#include "patcher/files/files_private.h"

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

using patcher_private::MAX_DEPTH;

// Looks at this patcher alone, not at its parents; jpatcher_get_hubholder does the climbing. A
// null patcher and one without a device both give null.
object *own_plugdevice(t_jpatcher *p)
{
    object *d = nullptr;
    if (!p || object_obex_lookup(p, psym_pound_plugdevice, &d) != 0)
        return nullptr;
    return d;
}

char upper(char c)
{
    // toupper is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the cast.
    return (char)std::toupper((unsigned char)c);
}

} // namespace

symbol *jpatcher_filetype_fornamespace(symbol *ns)
{
    if (!ns || !ns->s_name[0] || ns == csym_box)
        return csym_JSON;
    // The fifth letter, then the first three in upper case; a letter the name lacks is '_', so a short name
    // still gives four letters and nothing is read past its end.
    const char *s = ns->s_name;
    const size_t n = std::strlen(s);
    // The fifth letter keeps its case. "newspace" gives "pNEW", "abcd" gives "_ABC" and "ab" gives
    // "_AB_".
    char type[5] = {n > 4 ? s[4] : '_', n > 0 ? upper(s[0]) : '_', n > 1 ? upper(s[1]) : '_',
                    n > 2 ? upper(s[2]) : '_', 0};
    return gensym(type);
}

extern "C" {

void jpatcher_init_snapshotlist(t_jpatcher *x, struct _dictionary *d)
{
    // A patcher that already has a list is left alone, so the methods are not added again and the
    // list is not replaced.
    if (!x || jpatcher_get_snapshotlist(x))
        return;
    object_addmethod(x, PLIX_METHOD(jpatcher_cansnapshot), "cansnapshot", A_CANT, 0);
    object_addmethod(x, PLIX_METHOD(jpatcher_snapshotname), "snapshotname", A_CANT, 0);
    object_addmethod(x, PLIX_METHOD(jpatcher_createsnapshotpayload), "createsnapshotpayload", A_CANT, 0);
    object_addmethod(x, PLIX_METHOD(jpatcher_applysnapshotpayload), "applysnapshotpayload", A_CANT, 0);
    object_addmethod(x, PLIX_METHOD(jpatcher_getsearchdata), "getsearchdata", A_CANT, 0);
    object_addmethod(x, PLIX_METHOD(jpatcher_get_snapshotlist), "getsnapshotlist", A_CANT, 0);
    // The methods above stay on the patcher even if no list comes back. The list is stored by
    // reference only, so jpatcher_free_snapshotlist has to free it.
    object *list = g_jpatcher_seams.snapshotlist_new(x, d);
    if (list)
        object_obex_storeflags(x, psym_jpatcher_snaphotlist, list, OBJ_FLAG_REF);
}

void jpatcher_free_snapshotlist(t_jpatcher *x)
{
    object *list = jpatcher_get_snapshotlist(x);
    if (!list)
        return;
    // The entry is removed first, so that a lookup made while the list is being freed cannot find
    // it.
    object_obex_chuck(x, psym_jpatcher_snaphotlist);
    object_free(list);
}

// On success the caller owns the array and releases it with sysmem_freeptr; the boxes in it still
// belong to the patcher. No patcher or no boxes is a success with count 0 and a null array, while
// -1 means a null out pointer or no memory.
t_plixerr jpatcher_getboxes(t_jpatcher *x, long *count, atom **argv)
{
    if (!count || !argv)
        return -1;
    *count = 0;
    *argv = nullptr;
    if (!x || !x->p_boxes)
        return 0;
    const long n = (long)linklist_getsize(x->p_boxes);
    if (n <= 0)
        return 0;
    std::vector<void *> items((size_t)n);
    // The number actually delivered, not the list's size, decides how many atoms are made.
    const long got = (long)linklist_makearray(x->p_boxes, items.data(), n);
    if (got <= 0)
        return 0;
    atom *out = (atom *)sysmem_newptr((t_ptr_size)(sizeof(atom) * (size_t)got));
    if (!out)
        return -1;
    for (long i = 0; i < got; i++)
        atom_setobj(out + i, items[(size_t)i]);
    *count = got;
    *argv = out;
    return 0;
}

// Climbs twice: first to the nearest patcher with a device, then on to the highest one in an
// unbroken run sharing it. If C sits in B and B in A, and A and B have the same device, C gives A.
// With no device anywhere, the topmost patcher is returned. restore_parameters goes ahead only for
// a patcher that is its own holder.
t_jpatcher *jpatcher_get_hubholder(t_jpatcher *x)
{
    if (!x)
        return nullptr;
    t_jpatcher *p = x;
    object *device = own_plugdevice(p);
    for (int depth = 0; !device && depth < MAX_DEPTH; depth++) {
        t_jpatcher *up = jpatcher_getparentpatcher(p);
        if (!up)
            return p;
        p = up;
        device = own_plugdevice(p);
    }
    for (int depth = 0; depth < MAX_DEPTH; depth++) {
        t_jpatcher *up = jpatcher_getparentpatcher(p);
        // A parent with another device, or with none, ends the run.
        if (!up || own_plugdevice(up) != device)
            break;
        p = up;
    }
    return p;
}

symbol *jpatcher_getfiletype(t_jpatcher *x)
{
    if (!x)
        return nullptr;
    // The order decides when several apply: the tqxd test wins over file information, and the
    // namespace counts only when neither holds.
    if (jpatcher_holdstqxd(x))
        return psym_tqxd;
    if (x->p_fileinfo)
        return psym_mSnp;
    return jpatcher_filetype_fornamespace(x->p_classnamespace);
}

t_fourcc jpatcher_filetype(t_jpatcher *x)
{
    symbol *s = jpatcher_getfiletype(x);
    // Stays 0 when there is no patcher to ask.
    t_fourcc type = 0;
    if (s)
        fileformat_symtofiletype(s, &type);
    return type;
}

void jpatcher_unfreeze(t_jpatcher *x)
{
    if (!x || !x->p_collective)
        return;
    t_jpatcher *top = x;
    for (int depth = 0; depth < MAX_DEPTH; depth++) {
        t_jpatcher *up = jpatcher_getparentpatcher(top);
        if (!up)
            break;
        top = up;
    }
    // Only the topmost patcher's project is used; without one, nothing is unfrozen.
    object *project = top->p_project;
    if (!project)
        return;
    eventcontext_begin(EVENTCONTEXT_KIND_UNKNOWN, 0, 0, project);
    jpatcher_collective_unfreeze(x->p_collective, x, project);
    eventcontext_end();
    jpatcher_parentpatcher_changed(x, project);
}

void jpatcher_setproject(t_jpatcher *x, object *project)
{
    // Setting the same project again must not detach and register a second time.
    if (!x || x->p_project == project)
        return;
    // The old project has to be detached while p_project still points to it.
    if (x->p_project)
        object_detach_byptr(x, x->p_project);
    x->p_project = project;
    if (project)
        object_attach_byptr_register(x, project, csym_nobox);
}

void jpatcher_parentpatcher_changed(t_jpatcher *x, object *project)
{
    if (!x)
        return;
    t_atom_long vol = x->p_path;
    // A collective's volume takes precedence over the patcher's own path. The value stored below
    // is what read_filename falls back on when a dictionary has no volume.
    if (x->p_collective)
        vol = jpatcher_collective_vol(x->p_collective);
    object_obex_storelong(x, csym_vol, vol);
    // A project without this method is passed over.
    if (project && zgetfn(project, psym_parentpatcher_changed))
        object_method(project, psym_parentpatcher_changed, x);
}

void jpatcher_dopupdate(symbol *classname)
{
    if (!classname)
        return;
    loader_startrecursecheck();
    // Updating one patcher may free or make others: only patchers still alive are told.
    std::vector<t_jpatcher *> all;
    // The pointers are gathered first, so the walk over the patchers has ended before any update
    // can change the set.
    jpatcher_foreach([](t_jpatcher *p, void *data) { static_cast<std::vector<t_jpatcher *> *>(data)->push_back(p); },
                     &all);
    for (t_jpatcher *p : all)
        if (jpatcher_live_serial(p))
            jpatcher_classupdate(p, classname);
}

} // extern "C"

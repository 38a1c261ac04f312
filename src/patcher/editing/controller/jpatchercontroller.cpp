/*
** The editing controller of one patcher (class "jpatchercontroller", nobox): made with its patcher, kept for
** the patcher's whole life, owner of the patcher's undo manager. Its message table names every edit replay;
** undo and redo send those messages back to the controller. Main thread only.
*/
#include "patcher/patcher_editing.h"
#include "patcher/document/seams.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"

#include <cassert>
#include <cstddef>


namespace {

// Null until jpatchercontroller_initclass succeeds, and jpatchercontroller_new returns null as
// long as it is, so the class must be set up before the first controller is made.
plixclass *s_controller_class = nullptr;

struct replay_entry {
    const char *selector;
    method handler;
};

// IMP derives message and handler from one name: IMP(paste) gives "paste" and
// jpatchercontroller_paste_imp. IMP_AS is for selectors that differ from the function name and
// adds no suffix, so its second argument must spell out _imp.
#define IMP(name) {#name, PLIX_METHOD(jpatchercontroller_##name##_imp)}
#define IMP_AS(sel, fn) {sel, PLIX_METHOD(jpatchercontroller_##fn)}

// Undo and redo find these handlers by selector, so renaming a string here breaks the replays sent
// under it. The whole table is registered as A_GIMME, so an entry with another signature does not
// belong in it.
const replay_entry k_replays[] = {
    IMP(moveboxes), IMP(sizeboxes), IMP(setboxrect), IMP(fixwidth), IMP(alignboxes), IMP(alignboxes_specific),
    IMP(distribute), IMP(setzorder), IMP(bringtofront), IMP(sendtoback), IMP(bringforward), IMP(sendbackward),
    IMP(includebg), IMP(excludebg),
    IMP(entertext), IMP_AS("hide", hideobjects_imp), IMP_AS("show", showobjects_imp), IMP(ignoreclick),
    IMP(respondtoclick), IMP(addtopresentation), IMP(removefrompresentation), IMP(setattr), IMP(setpatcherattr),
    IMP(setglobalattr), IMP(setparameterattr),
    IMP(newobjects), IMP(removeobjects), IMP_AS("replace", replaceboxes_imp),
    IMP(newlines), IMP(removelines), IMP(completeconnection), IMP(alignlines), IMP(route),
    IMP_AS("copy", copyboxes_imp), IMP_AS("cut", cutboxes_imp), IMP(paste),
    IMP_AS("pastereplace", pastereplaceboxes_imp), IMP_AS("duplicate", duplicateboxes_imp), IMP(adddependency),
    IMP(setdependency), IMP(removedependency), IMP(restoredependencies),
    IMP(replacesnapshot), IMP(addsnapshot), IMP(deletesnapshot), IMP(movesnapshot), IMP(namesnapshot),
    IMP(autosavesnapshot), IMP(setparameterbanks_state), IMP_AS("boxgroup_create", jboxgroup_create_imp),
    IMP_AS("boxgroup_delete", jboxgroup_delete_imp), IMP_AS("boxgroup_append", jboxgroup_append_imp),
    IMP_AS("boxgroup_remove", jboxgroup_remove_imp), IMP(mapping_state), IMP(mapping_update), IMP(mapping_delete),
    IMP(mapping_create), IMP(freezeattr), IMP(instanceattr),
};

#undef IMP
#undef IMP_AS

// Registered as A_CANT: each handler keeps its own C signature, which the cast to method hides
// from the compiler, so a caller has to pass exactly the arguments that handler declares.
const replay_entry k_internal[] = {
    {"begintransaction", PLIX_METHOD(jpatchercontroller_begintransaction)},
    {"endtransaction", PLIX_METHOD(jpatchercontroller_endtransaction)},
    {"canceltransaction", PLIX_METHOD(jpatchercontroller_canceltransaction)},
    {"canundo", PLIX_METHOD(jpatchercontroller_canundo)},
    {"canredo", PLIX_METHOD(jpatchercontroller_canredo)},
    {"topundoname", PLIX_METHOD(jpatchercontroller_topundoname)},
    {"topredoname", PLIX_METHOD(jpatchercontroller_topredoname)},
    {"topserialnumber", PLIX_METHOD(jpatchercontroller_topserialnumber)},
    {"topundocategory", PLIX_METHOD(jpatchercontroller_topundocategory)},
    {"topredocategory", PLIX_METHOD(jpatchercontroller_topredocategory)},
    {"undo", PLIX_METHOD(jpatchercontroller_undo)},
    {"redo", PLIX_METHOD(jpatchercontroller_redo)},
    {"createobject", PLIX_METHOD(jpatchercontroller_createobject)},
    {"connectobjects", PLIX_METHOD(jpatchercontroller_connectobjects)},
};

// Both arguments are references, so the caller's pointer and count are cleared together and a
// second call frees nothing.
void free_atoms(atom *&argv, t_atom_long &argc)
{
    if (argv)
        sysmem_freeptr(argv);
    argv = nullptr;
    argc = 0;
}

} // namespace

extern "C" {

long jpatchercontroller_initclass(void)
{
    if (s_controller_class)
        return 0;
    // No constructor is given, since jpatchercontroller_new allocates the record itself. The free
    // function is the one object_free runs, also on a controller that was only partly built.
    plixclass *c = class_new("jpatchercontroller", nullptr, PLIX_METHOD(jpatchercontroller_free),
                             (long)sizeof(t_jpatchercontroller), nullptr, 0);
    if (!c)
        return -1;
    class_obexoffset_set(c, (long)offsetof(t_jpatchercontroller, c_obex));
    for (const replay_entry &r : k_internal)
        class_addmethod(c, r.handler, r.selector, A_CANT, 0);
    for (const replay_entry &r : k_replays)
        class_addmethod(c, r.handler, r.selector, A_GIMME, 0);
    // Kept out of both tables because it takes one typed long argument.
    class_addmethod(c, PLIX_METHOD(jpatchercontroller_disableoffset), "disableoffset", A_LONG, 0);
    class_register(csym_nobox, c);
    // Set last, so a failed class_new leaves it null and a later call tries again.
    s_controller_class = c;
    return 0;
}

t_jpatchercontroller *jpatchercontroller_new(t_jpatcher *p)
{
    if (!s_controller_class || !p)
        return nullptr;
    auto *c = static_cast<t_jpatchercontroller *>(object_alloc(s_controller_class));
    if (!c)
        return nullptr;
    // Every field that jpatchercontroller_free reads is set before the undo manager is made,
    // because a failure there hands the record to object_free.
    c->c_patcher = p;
    c->c_opencommand = nullptr;
    c->c_depth = 0;
    c->c_lastendtime = 0;
    c->c_typingbox = c->c_typingtext = nullptr;
    c->c_savedboxcount = c->c_savedlinecount = 0;
    c->c_savedboxes = c->c_savedlines = nullptr;
    c->c_view = nullptr;
    c->c_pasteoffset = {0, 0};
    c->c_offsetdisabled = c->c_autoeditnextbox = c->c_keepnewobjects = 0;
    c->c_logpath = 0;
    c->c_logname[0] = 0;
    c->c_undomanager = undomanager_new(reinterpret_cast<object *>(c));
    if (!c->c_undomanager) {
        object_free(c);
        return nullptr;
    }
    // Zero or a negative limit leaves the undo manager with the limit it was created with.
    t_atom_long limit = g_jpatchercontroller_seams.undo_limit();
    if (limit > 0)
        undomanager_setlimit(c->c_undomanager, limit);
    return c;
}

// Frees what the controller owns: the open command, the typing box and text, the undo manager and
// the saved atom arrays. The patcher and the view are only borrowed and are left alone.
void jpatchercontroller_free(t_jpatchercontroller *c)
{
    if (!c)
        return;
    // A nonzero path means a log file exists; it is deleted first, while the other fields are
    // still intact.
    if (c->c_logpath)
        jpatchercontroller_deletelogfile(c, 0);
    if (c->c_opencommand)
        object_free(c->c_opencommand);
    if (c->c_typingbox)
        object_free(c->c_typingbox);
    if (c->c_typingtext)
        object_free(c->c_typingtext);
    if (c->c_undomanager)
        object_free(c->c_undomanager);
    c->c_opencommand = c->c_typingbox = c->c_typingtext = nullptr;
    c->c_undomanager = nullptr;
    c->c_depth = 0;
    free_atoms(c->c_savedboxes, c->c_savedboxcount);
    free_atoms(c->c_savedlines, c->c_savedlinecount);
}

// The view is stored without taking ownership; passing null clears it.
void jpatchercontroller_setpatcherview(t_jpatchercontroller *c, object *view)
{
    if (c)
        c->c_view = view;
}

// Can only switch the flag on; a new controller starts with it off.
void jpatchercontroller_setautoeditnextbox(t_jpatchercontroller *c)
{
    if (c)
        c->c_autoeditnextbox = 1;
}

void jpatchercontroller_setkeepnewobjects(t_jpatchercontroller *c, long value)
{
    if (c)
        c->c_keepnewobjects = value;
}

// Returns the previous setting so that a caller can put it back: from 0, a call with 1 stores 1
// and returns 0, and passing that 0 again restores the start.
long jpatchercontroller_disableoffset(t_jpatchercontroller *c, long value)
{
    if (!c)
        return 0;
    long old = (long)c->c_offsetdisabled;
    c->c_offsetdisabled = value;
    return old;
}

} // extern "C"

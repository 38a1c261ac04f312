/*
** The patcher's services to the application around the document: a new untitled patcher, opening related
** patchers and help, the context menu and inspector answers, edit locks, projects, host devices and hubs, the
** signal chain, toolbar lists, progress, pasting another patcher, the bpatcher transform, the defined latency,
** file paths, and connections with the cord dictionaries that undo keeps. Main thread only. Invariants: nothing
** here owns a box or cord it answers; arrays and dictionaries answered are new and belong to the caller.
*/
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/document/seams.h"

#include "data/translate/translate.h"
#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "files/usage/usage.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using patcher_private::MAX_DEPTH;
using patcher_private::named;
using patcher_private::top_of;
using patcher_private::tr;
using patcher_private::tr_format;

/* The help base name is written into the caller's buffer of this size. */
const size_t HELPNAME_SIZE = 512;

// The last number given to a fallback title. It has no lock, which holds only while the functions
// here stay on the main thread.
long s_untitledcounter;

// Null stands both for a missing entry and for an entry whose stored value is null. Where that
// difference matters, has_obex_entry is the one to use.
object *obex_entry(void *o, const char *key)
{
    object *v = nullptr;
    if (!o || object_obex_lookup(o, gensym(key), &v) != 0)
        return nullptr;
    return v;
}

// Reports the presence of the key, whatever its value: an entry that stores null still counts.
bool has_obex_entry(void *o, const char *key)
{
    object *v = nullptr;
    return o && object_obex_lookup(o, gensym(key), &v) == 0;
}

symbol *next_untitled()
{
    // The window side is asked first. Only when it has no name to give is one made from the prefix
    // and the counter, so the counter moves only then: after "Untitled2" comes "Untitled3".
    if (symbol *s = g_jpatcher_seams.window_nextuntitled())
        return s;
    symbol *prefix = g_jpatcher_notify_seams.untitledprefix();
    std::string name = named(prefix) ? prefix->s_name : "Untitled";
    name += std::to_string(++s_untitledcounter);
    return gensym(name.c_str());
}

// Patchers are shown by a direct call. Another kind of object, such as a project, is shown only if
// it has a vis method, so one without a window is passed over quietly.
void jpatcher_services_show(object *o)
{
    if (!o)
        return;
    if (object_classname_compare(o, csym_jpatcher))
        jpatcher_vis((t_jpatcher *)o);
    else if (zgetfn(o, csym_vis))
        object_method(o, csym_vis);
}

bool abstraction_not_edited(t_jpatcher *x)
{
    return x->p_abstraction && !x->p_editedabstraction;
}

bool box_shows_view(t_jpatcher *x)
{
    return x->p_box && g_jpatcher_seams.box_displaysview(x->p_box);
}

long set_noedit(t_jpatcher *p, void *)
{
    p->p_noedit = 1;
    return 0;
}

// The second argument is used as a switch, not as a pointer: non-null sets the mark and null
// clears it. This lets jpatcher_setclass and jpatcher_clearclass share one callback.
long set_abstraction(t_jpatcher *p, void *on)
{
    p->p_abstraction = on ? 1 : 0;
    return 0;
}

object *hub_of(t_jpatcher *x)
{
    return g_jpatcher_seams.parameter_gethub(x, 0);
}

/* The patcher that object o holds from *index on (a live "jpatcher"), or null. */
t_jpatcher *next_child_patcher(object *o, long *index)
{
    // object_subpatcher moves *index along. An index that did not move would yield the same child
    // again without end, so it stops the search, and the guard bounds the loop in any case.
    // Children that are not patchers are skipped.
    for (long guard = 0; guard < 65536; guard++) {
        long before = *index;
        void *s = object_subpatcher(o, index, nullptr);
        if (!s || *index == before)
            return nullptr;
        // The live test comes first, as the class can be read only from an object that still
        // exists.
        if (jpatcher_live_serial(s) && object_classname_compare(s, csym_jpatcher))
            return (t_jpatcher *)s;
    }
    return nullptr;
}

// Runs from the queue element set by jpatcher_makemixerpatcherowner. The owner is kept on the top
// patcher and not on x, so a whole tree shares one however many of its patchers ask. With no mixer
// engine present nothing is made.
void mixerowner_qfn(t_jpatcher *x)
{
    object *engine = psym_pound_mixerengineinstance->s_thing;
    t_jpatcher *top = top_of(x);
    if (!engine || !top || has_obex_entry(top, "##mixerpatcherowner##"))
        return;
    atom av[2];
    atom_setobj(av, engine);
    atom_setobj(av + 1, top);
    auto *owner = (object *)object_new_typed(csym_nobox, psym_mixerpatcherowner, 2, av);
    // The entry is what says the tree has its owner; an owner that did not enter itself is kept there.
    if (owner && !has_obex_entry(top, "##mixerpatcherowner##"))
        object_obex_storeflags(top, psym_pound_mixerpatcherowner, owner, OBJ_FLAG_OBJ);
}

// Moves an item one step from one list towards the other. If it is in "from" it is only taken out;
// otherwise it is added to "to". Excluding an item that had been included thus merely cancels the
// inclusion, and a second exclusion puts it on the excluded list.
void toolbar_toggle(t_linklist **from, t_linklist **to, symbol *item)
{
    if (!item)
        return;
    if (*from && linklist_objptr2index(*from, item) >= 0) {
        linklist_chuckobject(*from, item);
        return;
    }
    if (!*to) {
        *to = linklist_new();
        if (!*to)
            return;
        // The items are symbols, which the list must not treat as objects of its own to free.
        linklist_flags(*to, OBJ_FLAG_DATA);
    }
    linklist_append(*to, item);
}

t_jpatchline *cord_of(t_jpatcher *x, atom *a)
{
    if (atom_gettype(a) != A_OBJ)
        return nullptr;
    object *o = jpatcher_objectformoniker(x, (object *)atom_getobj(a));
    if (!o || !object_classname_compare(o, csym_jpatchline))
        return nullptr;
    auto *l = (t_jpatchline *)o;
    return jpatcher_hascord(x, l) ? l : nullptr;
}

/* The chain of x, else the first one found going up through holding boxes and, for a patcher in no box, its
   creator; null when a poly or pfft host is being built or the association runs a chain of its own. */
object *dspchain_of(t_jpatcher *x)
{
    t_jpatcher *p = x;
    for (int depth = 0; p && depth < MAX_DEPTH; depth++) {
        // A patcher's own chain is tested before anything else, so the host rules below never hide
        // it. A patcher in a box goes straight on to the patcher around that box; those rules are
        // reached only by one in no box. The depth limit ends the climb even if the links form a
        // ring.
        if (p->p_dspchain)
            return (object *)p->p_dspchain;
        if (p->p_box) {
            p = p->p_box->b_patcher;
            continue;
        }
        // A patcher hosted by an object that runs its own chain never borrows the creator's.
        if (psym___poly___->s_thing || psym___pfft___->s_thing)
            return nullptr;
        if (p->p_association && object_attr_getlong(p->p_association, psym_ownsdspchain))
            return nullptr;
        p = p->p_creator;
    }
    return nullptr;
}

object *plugdevice(t_jpatcher *x)
{
    return x ? obex_entry(jpatcher_get_hubholder(x), "##plugdevice##") : nullptr;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- a new patcher */

t_jpatcher *jpatcher_newdefault(void)
{
    // A default template, when there is one, is the whole answer. The naming, unlocking and
    // loadbang below apply only to the bare patcher built without it.
    if (t_jpatcher *t = templates_loaddefault(csym_box))
        return t;
    auto *x = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
    if (!x)
        return nullptr;
    // Named and unlocked before it is shown, so the window opens with its title and ready for
    // editing; the loadbang follows once it is visible.
    x->p_name = next_untitled();
    object_attr_setlong(x, csym_locked, 0);
    jpatcher_vis_unlocked(x);
    jpatcher_loadbang(x);
    return x;
}

/* ---------------------------------------------------------------- opening related documents */

long jpatcher_openoriginal(t_jpatcher *x)
{
    if (!x)
        return -1;
    // The file name has precedence, and the name the patcher was opened under serves when there is
    // none. With neither there is nothing to load and the answer is -1.
    symbol *name = named(x->p_filename) ? x->p_filename : (named(x->p_openedfilename) ? x->p_openedfilename : nullptr);
    if (!name)
        return -1;
    auto *o = (object *)fileload(name->s_name, (short)x->p_path);
    // A file that could not be loaded still answers 0; -1 is kept for a missing patcher or name.
    // Only a successful load reaches the list of recent files.
    if (!o)
        return 0;
    jpatcher_services_show(o);
    t_fourcc type = x->p_legacycreation ? PLIX_FOURCC('T', 'E', 'X', 'T') : PLIX_FOURCC('J', 'S', 'O', 'N');
    recent_add(name->s_name, (short)x->p_path, type, 0);
    return 0;
}

// The answer is 0 whether or not there was a parent to show.
long jpatcher_openparent(t_jpatcher *x)
{
    if (t_jpatcher *p = jpatcher_getparentpatcher(x))
        jpatcher_vis(p);
    return 0;
}

long jpatcher_opentoppatcher(t_jpatcher *x)
{
    if (t_jpatcher *top = top_of(x))
        jpatcher_vis(top);
    return 0;
}

// Writes the base name of the help file. It comes from the patcher's name without its suffix, else
// from its title, else it is "patcher". The caller's buffer must hold HELPNAME_SIZE characters.
void jpatcher_helpname(t_jpatcher *x, char *name)
{
    if (!name)
        return;
    std::string base = "patcher";
    if (x && named(x->p_name)) {
        std::vector<char> stripped(MAX_PATH_CHARS, 0);
        std::snprintf(stripped.data(), stripped.size(), "%s", x->p_name->s_name);
        static const t_fourcc kinds[] = {PLIX_FOURCC('J', 'S', 'O', 'N'), PLIX_FOURCC('p', 'l', 'x', 'b'),
                                         PLIX_FOURCC('T', 'E', 'X', 'T')};
        fileformat_stripsuffix(stripped.data(), kinds, 3);
        base = stripped.data();
    } else if (x && named(x->p_title)) {
        base = x->p_title->s_name;
    }
    // At most 511 characters are kept, which leaves room in the 512 of the buffer for the closing
    // zero.
    if (base.size() >= HELPNAME_SIZE)
        base.resize(HELPNAME_SIZE - 1);
    // Only a patcher in a box has its name checked against real help files. For a base "foo" these
    // are foo.plixhelp and then foo.help, and the first one found keeps "foo". A patcher in no box
    // keeps its base name unchecked.
    if (x && x->p_box) {
        bool found = false;
        for (const char *suffix : {".plixhelp", ".help"}) {
            std::vector<char> file(MAX_PATH_CHARS, 0);
            std::snprintf(file.data(), file.size(), "%s%s", base.c_str(), suffix);
            short path = 0;
            t_fourcc type = 0;
            if (locatefile_extended(file.data(), &path, &type, nullptr, 0) == 0) {
                found = true;
                break;
            }
        }
        if (!found) {
            symbol *cls = object_classname(x->p_box);
            // Without a help file of its own the patcher uses that of the box holding it. The
            // class of a plain object box would say nothing about its contents, so there the
            // answer is "patcher".
            base = (!cls || cls == csym_newobj) ? "patcher" : cls->s_name;
            if (base.size() >= HELPNAME_SIZE)
                base.resize(HELPNAME_SIZE - 1);
        }
    }
    // The length plus one takes the closing zero along. Both places that set a long base have cut
    // it, so at most 512 characters are written.
    std::memcpy(name, base.c_str(), base.size() + 1);
}

/* ---------------------------------------------------------------- the context menu of a shown patcher */

void jpatcher_contextmenu(t_jpatcher *x, long *item, symbol **labels)
{
    if (!x || !item)
        return;
    const char *pname = named(x->p_name) ? x->p_name->s_name : "";
    // The function works in two passes. Called with *item at 0 it fills in the labels and sets
    // *item to their number; called with a number from 1 up it carries that item out. If *item is
    // still 0 after the first pass, the patcher has no entries of its own. labels may be null, but
    // otherwise needs room for two.
    if (*item == 0) {
        if (abstraction_not_edited(x)) {
            std::vector<char> plain(std::strlen(pname) + 1, 0);
            // debracket changes its text in place, and a symbol's text is shared by everyone who
            // uses that symbol, so it works on a copy.
            std::memcpy(plain.data(), pname, plain.size());
            debracket(plain.data());
            std::string label = std::string("Open Original \"") + plain.data() + "\"";
            if (labels)
                labels[0] = gensym(label.c_str());
            *item = 1;
        } else if (box_shows_view(x)) {
            char text[1024];
            if (labels) {
                std::snprintf(text, sizeof text, tr_format("New Patcher With Contents of %s"), pname);
                labels[0] = gensym(text);
                std::snprintf(text, sizeof text, tr_format("New View of %s"), pname);
                labels[1] = gensym(text);
            }
            *item = 2;
        }
        return;
    }
    // The same tests in the same order as in the first pass, so that a number means the entry that
    // was labelled. An unedited abstraction has a single entry, and so any number opens the
    // original.
    if (abstraction_not_edited(x)) {
        jpatcher_openoriginal(x);
        return;
    }
    if (!box_shows_view(x))
        return;
    if (*item == 2) {
        jpatcher_services_show(jpatcher_makeview(x, nullptr));
    } else if (*item == 1) {
        // The contents travel as a dictionary: x is written into it and the new patcher's
        // controller pastes it. If the writing fails the new patcher stays open and empty. The
        // dictionary is ours and is freed either way.
        t_jpatcher *fresh = jpatcher_newdefault();
        t_dictionary *d = dictionary_new();
        if (fresh && d && jpatcher_appendtodictionary(x, d) == 0)
            jpatchercontroller_pastefromdictionary((t_jpatchercontroller *)fresh->p_controller, d, 0);
        if (d)
            object_free(d);
    }
}

/* ---------------------------------------------------------------- inspector answers */

void jpatcher_inspector_rect(t_jpatcher *, t_rect *out)
{
    if (out)
        *out = t_rect{100, 100, 560, 500};
}

void jpatcher_inspector_color(t_jpatcher *, t_jrgba *out)
{
    // The components run from 0 to 1, so the 0 to 255 values are divided: 243 becomes about 0.953,
    // 237 about 0.929 and 235 about 0.922, fully opaque.
    if (out)
        *out = t_jrgba{243.0 / 255.0, 237.0 / 255.0, 235.0 / 255.0, 1.0};
}

symbol *jpatcher_inspector_title(t_jpatcher *x, symbol **title)
{
    char text[1024];
    // A long patcher name is cut to fit the buffer. The same symbol is returned and, if title is
    // given, stored there.
    std::snprintf(text, sizeof text, tr_format("%s inspector"), x && named(x->p_name) ? x->p_name->s_name : "");
    symbol *s = gensym(text);
    if (title)
        *title = s;
    return s;
}

void jpatcher_inspector_customize(t_jpatcher *, object *inspector)
{
    if (inspector)
        object_attr_setlong(inspector, csym_name_width, 260);
}

// The answers are the names of the patcher's default font attributes, not font values. Any of the
// three pointers may be null when that answer is not wanted.
void jpatcher_inspector_fontattr(t_jpatcher *, symbol **name, symbol **size, symbol **face)
{
    if (name)
        *name = csym_default_fontname;
    if (size)
        *size = csym_default_fontsize;
    if (face)
        *face = csym_default_fontface;
}

symbol *jpatcher_inspector_toolbarid(t_jpatcher *)
{
    return psym_patcherinspector;
}

/* ---------------------------------------------------------------- edit locks and abstraction marks */

void jpatcher_lockdown(t_jpatcher *x)
{
    long r = 0;
    jpatcher_traverse_flags(x, set_noedit, nullptr, &r, 0);
}

void jpatcher_setclass(t_jpatcher *x)
{
    long r = 0;
    // The non-null argument is the "on" for set_abstraction; jpatcher_clearclass passes null for
    // "off".
    jpatcher_traverse_flags(x, set_abstraction, (void *)1, &r, 0);
}

void jpatcher_clearclass(t_jpatcher *x)
{
    long r = 0;
    jpatcher_traverse_flags(x, set_abstraction, nullptr, &r, 0);
}

/* ---------------------------------------------------------------- projects, host devices and hubs */

void jpatcher_embedproject(t_jpatcher *x, object *project)
{
    if (!x)
        return;
    // An old project is freed only if this patcher owned it and it is not the one being set.
    // Without the second test, embedding the same project again would free it and then store the
    // dead pointer. A project that was not owned is simply replaced.
    if (x->p_project && x->p_project != project && x->p_ownsproject) {
        // The project this patcher owned would otherwise be lost with nothing left to free it.
        object *old = x->p_project;
        // Detached first, then forgotten, then freed, so nothing that runs during the free can
        // reach the dying project through the patcher.
        g_jpatcher_seams.project_detach(x, old);
        x->p_project = nullptr;
        object_free(old);
    }
    x->p_project = project;
    // Embedding hands over ownership: the patcher now answers for freeing the project. Null clears
    // both the project and the ownership.
    x->p_ownsproject = project ? 1 : 0;
    if (!project)
        return;
    object *v = nullptr;
    // The entry holds a plain number in the place of a pointer, hence the casts. It is not an
    // object and must not be used as one.
    if (object_obex_lookup(x, psym_pound_pluginvol, &v) == 0)
        object_attr_setlong(project, psym_pluginvol, (t_atom_long)(t_ptr_int)v);
    if (object_obex_lookup(x, psym_pound_tqxdtype, &v) == 0) {
        auto code = (uint32_t)(t_ptr_int)v;
        // Reverses the order of the four bytes: 0x41424344 gives 0x41 + 0x4200 + 0x430000 +
        // 0x44000000 = 0x44434241. The code is unsigned so that the right shifts bring in zeros.
        uint32_t swapped = (code >> 24) | ((code >> 8) & 0xff00u) | ((code << 8) & 0xff0000u) | (code << 24);
        if (zgetfn(project, psym_settqxdtype))
            object_method(project, psym_settqxdtype, (void *)(t_ptr_int)swapped);
    }
}

void jpatcher_showproject(t_jpatcher *x)
{
    // Shows the project of x itself. jpatcher_getproject, by contrast, answers for the top
    // patcher, so a nested patcher can have one to get and none to show here.
    if (x && x->p_project)
        jpatcher_services_show(x->p_project);
}

object *jpatcher_getproject(t_jpatcher *x)
{
    t_jpatcher *top = top_of(x);
    return top ? top->p_project : nullptr;
}

void jpatcher_getplugdevice(t_jpatcher *x, object **device)
{
    // The device is written even when there is none, so a caller sees null and not an old value.
    if (device)
        *device = plugdevice(x);
}

long jpatcher_isintarvix(t_jpatcher *x)
{
    object *d = plugdevice(x);
    return d && (object_classname_compare(d, psym_tarvixowner) || object_classname_compare(d, psym_xvt_device));
}

long jpatcher_isinplixtilde(t_jpatcher *x)
{
    object *d = plugdevice(x);
    return d && object_classname_compare(d, psym_plixtilde_plugdevice);
}

object *jpatcher_gethub(t_jpatcher *x, long flag)
{
    return x ? g_jpatcher_seams.parameter_gethub(x, flag) : nullptr;
}

void jpatcher_backtodefault(t_jpatcher *x)
{
    object *hub = x ? hub_of(x) : nullptr;
    // The hub is optional and so is its method; without either, the call does nothing.
    if (hub && zgetfn(hub, psym_backtodefault))
        object_method(hub, psym_backtodefault);
}

void jpatcher_preparetofree(t_jpatcher *x)
{
    // The hub asked is that of the top patcher, while x is what it is told about: a nested patcher
    // that is going away is reported to the hub of its whole tree.
    t_jpatcher *top = top_of(x);
    object *hub = top ? hub_of(top) : nullptr;
    if (hub && zgetfn(hub, psym_bogusify))
        object_method(hub, psym_bogusify, x);
}

void jpatcher_makemixerpatcherowner(t_jpatcher *x)
{
    if (!x)
        return;
    // The queue element is made on first use and kept for later calls. Setting it again before it
    // has run still leads to one run, so repeated requests are cheap. The owner itself is made
    // later, in mixerowner_qfn.
    if (!x->p_mixerownerqelem)
        x->p_mixerownerqelem = qelem_new(x, PLIX_METHOD(mixerowner_qfn));
    if (x->p_mixerownerqelem)
        qelem_set((t_qelem *)x->p_mixerownerqelem);
}

/* ---------------------------------------------------------------- the signal chain */

void jpatcher_getdspchain(t_jpatcher *x, object **chain)
{
    if (chain)
        *chain = dspchain_of(x);
}

void jpatcher_setdspchain(t_jpatcher *x, object *chain)
{
    // Setting the same chain again must do nothing, or the chain would be told of this patcher
    // twice.
    if (!x || x->p_dspchain == chain)
        return;
    auto *old = (object *)x->p_dspchain;
    // The new chain is stored before the old one lets go, so if that ends the old chain, the
    // patcher no longer points at it. Each chain hears once when it gains the patcher and once
    // when it loses it.
    x->p_dspchain = chain;
    if (old && zgetfn(old, psym_derefpatcher))
        object_method(old, psym_derefpatcher, x);
    if (chain && zgetfn(chain, psym_refpatcher))
        object_method(chain, psym_refpatcher, x);
}

void jpatcher_signal_getcpuusage(t_jpatcher *x, void *a, void *b, void *c)
{
    // The chain may belong to a patcher further up, which is why x goes along, to say whose usage
    // is wanted. Without a chain that has this method the three answers stay as the caller set
    // them.
    object *chain = dspchain_of(x);
    if (chain && zgetfn(chain, psym_getcpuusage_forpatcher))
        object_method(chain, psym_getcpuusage_forpatcher, x, a, b, c);
}

/* ---------------------------------------------------------------- other services */

void jpatcher_classupdate(t_jpatcher *x, symbol *filename)
{
    if (!x || !filename || x->p_collective)
        return;
    for (void *item : jpatcher_listitems(x->p_boxes)) {
        auto *b = (t_jbox *)item;
        // Updating one box can remove others, so each box is confirmed to be still in the patcher
        // before it is read. A box with no object in it has nothing to update.
        if (!jpatcher_hasbox(x, b) || !b->b_firstin)
            continue;
        object *o = b->b_firstin;
        long index = 0;
        while (t_jpatcher *sub = next_child_patcher(o, &index)) {
            // Names are compared as symbols, by pointer, under either name the subpatcher goes by.
            // An abstraction being edited is left out, so that unsaved changes are not replaced by
            // the version on disk.
            if ((sub->p_filename == filename || sub->p_openedfilename == filename) && !sub->p_editedabstraction &&
                zgetfn(o, csym_pupdate))
                object_method(o, csym_pupdate, b, sub);
            // The update may have replaced the box's object: its other subpatchers are then not ours to visit.
            if (!jpatcher_hasbox(x, b) || b->b_firstin != o)
                break;
        }
    }
}

long jpatcher_updatepathids(t_jpatcher *x)
{
    long r = 0;
    jpatcher_traverse_flags(x, jpatcher_updateobjectpaths, nullptr, &r, 4);
    return 0;
}

// Answers the prototype of a class as changed by the patcher's own defaults, building it on the
// first request. A patcher without a "defaults" entry gets null and no cache is made for it.
object *jpatcher_getoverriddenprototype(t_jpatcher *x, symbol *name)
{
    object *local = x && name ? obex_entry(x, "defaults") : nullptr;
    if (!local)
        return nullptr;
    auto *cache = (t_hashtab *)obex_entry(x, "overriddenprototypes");
    if (!cache) {
        cache = hashtab_new(0);
        if (!cache)
            return nullptr;
        // The patcher holds the cache from here on, under the object flag, and it goes when the
        // patcher goes. If it could not be stored it is still ours, so it is freed.
        if (object_obex_storeflags(x, psym_overriddenprototypes, (object *)cache, OBJ_FLAG_OBJ) != 0) {
            object_free(cache);
            return nullptr;
        }
    }
    object *d = nullptr;
    if (hashtab_lookup(cache, name, &d) == 0 && d)
        return d;
    // A name for which nothing can be made is not remembered, so the defaults are asked again the
    // next time.
    if (!zgetfn(local, psym_createoverriddenprototype))
        return nullptr;
    d = (object *)object_method(local, psym_createoverriddenprototype, name);
    if (!d || !object_classname_compare(d, csym_dictionary))
        return nullptr;
    // The patcher is entered as a reference only: the dictionary must not free the patcher it
    // belongs to. This has to come before the dictionary is made read-only on the next line.
    dictionary_appendobject_flags((t_dictionary *)d, csym_pound_P, (object *)x, DICTIONARY_FLAG_REF);
    dictionary_readonly((t_dictionary *)d, 1);
    // Later calls for the same name get this very dictionary, which is why it is read-only: a
    // change by one caller would show up for the others.
    hashtab_store(cache, name, d);
    return d;
}

void jpatcher_releaseresources(t_jpatcher *x)
{
    if (!x || !x->p_filewatcher)
        return;
    object *w = x->p_filewatcher;
    // The pointer is cleared before the free, so nothing set off by it finds a dying watcher, and
    // a second call does nothing.
    x->p_filewatcher = nullptr;
    object_free(w);
}

void jpatcher_excludetoolbaritem(t_jpatcher *x, symbol *item)
{
    if (x)
        toolbar_toggle(&x->p_toolbarinclusions, &x->p_toolbarexclusions, item);
}

void jpatcher_includetoolbaritem(t_jpatcher *x, symbol *item)
{
    // The mirror of jpatcher_excludetoolbaritem, with the two lists swapped: an item that was
    // excluded is first only taken off that list.
    if (x)
        toolbar_toggle(&x->p_toolbarexclusions, &x->p_toolbarinclusions, item);
}

long jpatcher_dostartprogress_forbox(object *view, t_jpatcher_progress *range)
{
    if (view && range && zgetfn(view, psym_startprogress))
        object_method(view, psym_startprogress, range->box, range->value);
    return 0;
}

long jpatcher_dostopprogress_forbox(object *view, void *box)
{
    if (view && zgetfn(view, psym_stopprogress))
        object_method(view, psym_stopprogress, box);
    return 0;
}

void jpatcher_startprogress(t_jpatcher *x, void *box, void *value)
{
    if (!x)
        return;
    // Carries the box and the value together, since the per-view function takes its arguments as
    // one pointer.
    t_jpatcher_progress range = {box, value};
    // Telling one view may close another, so each is checked to be still in the list before it is
    // called.
    for (void *v : jpatcher_listitems(x->p_views))
        if (jpatcher_inlist(x->p_views, v))
            jpatcher_dostartprogress_forbox((object *)v, &range);
}

void jpatcher_stopprogress(t_jpatcher *x, void *box)
{
    if (!x)
        return;
    for (void *v : jpatcher_listitems(x->p_views))
        if (jpatcher_inlist(x->p_views, v))
            jpatcher_dostopprogress_forbox((object *)v, box);
}

t_plixerr jpatcher_pastefrompatcher(t_jpatcher *x, t_jpatcher *other)
{
    if (!x || !other)
        return -1;
    t_dictionary *top = dictionary_new();
    t_dictionary *pd = top ? dictionary_new() : nullptr;
    // A null pd covers both failures, as the second dictionary is only tried once the first
    // exists.
    if (!pd) {
        if (top)
            object_free(top);
        return -1;
    }
    jpatcher_doappendboxestodictionary(other, pd, 0);
    jpatcher_doappendlinestodictionary(other, pd, 0);
    // The paste expects the contents under a "patcher" key. From here the inner dictionary belongs
    // to the outer one, so the single free below releases both, whatever the paste answered.
    dictionary_appenddictionary(top, csym_patcher, (object *)pd);
    t_plixerr err = jpatcher_pastefromdictionary(x, top);
    object_free(top);
    return err;
}

t_plixerr jpatcher_newboxgroup(t_jpatcher *x, long argc, atom *argv)
{
    // A patcher with no view open groups its boxes too; a view opened later outlines the group.
    return jboxgroup_newforpatcherview(x ? jpatcher_getnthview(x, 0) : nullptr, x, argc, argv);
}

long jpatcher_transform_tobpatcher(t_jbox *b, symbol *, struct _dictionary **out)
{
    if (!out)
        return -1;
    *out = nullptr;
    auto *x = (t_jpatcher *)b;   // the patcher class's own transform: it is handed the patcher
    if (!x)
        return -1;
    t_dictionary *d = dictionary_new();
    if (!d)
        return -1;
    dictionary_appendsym(d, csym_plixclass, csym_bpatcher);
    // A patcher with a path can be loaded again, so the bpatcher just refers to it by name. One
    // with path 0 has no file to go back to, so its contents are written into the same dictionary
    // and marked as embedded.
    if (x->p_path != 0) {
        dictionary_appendsym(d, csym_name, named(x->p_name) ? x->p_name : csym_emptyname);
    } else {
        dictionary_appendlong(d, csym_embed, 1);
        if (jpatcher_appendtodictionary(x, d) != 0) {
            object_free(d);
            return -1;
        }
    }
    *out = d;
    return 0;
}

// The value is fixed at 0. If the caller brings at least one atom it is written there; otherwise
// one is allocated, which the caller then has to free. When that fails the count is set to 0 to
// match the null pointer.
t_plixerr jpatcher_latency_get(t_jpatcher *, void *, long *argc, atom **argv)
{
    if (!argc || !argv)
        return -1;
    if (!*argv || *argc < 1) {
        *argv = (atom *)sysmem_newptr((t_ptr_size)sizeof(atom));
        if (!*argv) {
            *argc = 0;
            return -1;
        }
    }
    *argc = 1;
    atom_setlong(*argv, 0);
    return 0;
}

// Accepts any value and stores none, so writing the attribute succeeds and reading it still gives
// 0.
t_plixerr jpatcher_latency_set(t_jpatcher *, void *, long, atom *)
{
    return 0;
}

void jpatcher_defineattributes(t_jpatcher *, object *o, struct _dictionary *)
{
    if (!o)
        return;
    object *attr = attribute_new("latency", csym_long, 0, PLIX_METHOD(jpatcher_latency_get),
                                 PLIX_METHOD(jpatcher_latency_set));
    if (!attr)
        return;
    // An attribute that was not taken over is still ours to free. After a success it belongs to o,
    // and only then can the label and the invisible mark be attached to it by name.
    if (object_addattr(o, attr) != 0) {
        object_free(attr);
        return;
    }
    object_attr_addattr_parse(o, "latency", "label", csym_symbol, 0, "\"Defined Latency\"");
    object_attr_addattr_parse(o, "latency", "invisible", csym_long, 0, "1");
}

void jpatcher_saveattributes(t_jpatcher *, t_jpatcher *, struct _dictionary *d)
{
    // Saves the same constant that jpatcher_latency_get answers, so the saved and the live value
    // agree.
    if (d)
        dictionary_appendlong(d, csym_latency, 0);
}

long jpatcher_containedwithin(t_jpatcher *x, symbol *classname, long onlydirect)
{
    for (int depth = 0; x && classname && depth < MAX_DEPTH; depth++) {
        // Class names are symbols, so comparing pointers is enough. For a patcher in a "poly" box
        // whose patcher sits in a "bpatcher" box, asking for "bpatcher" gives 1, but 0 with
        // onlydirect, which looks no further than the box around x itself.
        if (x->p_box && object_classname(x->p_box) == classname)
            return 1;
        if (onlydirect)
            return 0;
        x = jpatcher_getparentpatcher(x);
    }
    return 0;
}

symbol *jpatcher_getfilepath(t_jpatcher *x)
{
    if (!x || !named(x->p_filename))
        return csym_emptyname;
    // Only a negative path is turned into a folder. With any other path, or when the folder cannot
    // be found, the answer is the bare file name, so callers must not count on a full path.
    if (x->p_path < 0) {
        std::vector<char> folder(MAX_PATH_CHARS, 0), full(MAX_PATH_CHARS, 0);
        if (path_topathname((short)x->p_path, "", folder.data()) == 0) {
            path_concat(full.data(), folder.data(), x->p_filename->s_name, '/');
            return gensym(full.data());
        }
    }
    return x->p_filename;
}

symbol *jpatcher_getpathname(t_jpatcher *x)
{
    // The folder alone, without the file name. Here a failed lookup gives the empty name, as there
    // is no file name to fall back on.
    if (!x || x->p_path >= 0)
        return csym_emptyname;
    std::vector<char> folder(MAX_PATH_CHARS, 0);
    if (path_topathname((short)x->p_path, "", folder.data()) != 0)
        return csym_emptyname;
    return gensym(folder.data());
}

/* ---------------------------------------------------------------- connections */

t_jpatchline *jpatcher_doconnectobj(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum)
{
    // Null means that an argument was missing, that the same cord exists already or that the cord
    // could not be made; the callers turn each of these into -1.
    if (!x || !src || !dst || jpatcher_findpatchline(x, src, outletnum, dst, inletnum))
        return nullptr;
    atom av[5];
    // The constructor wants the patcher first, followed by source, outlet, destination and inlet.
    // The order matters, as the atoms are read by position.
    atom_setobj(av, (object *)x);
    atom_setobj(av + 1, (object *)src);
    atom_setlong(av + 2, outletnum);
    atom_setobj(av + 3, (object *)dst);
    atom_setlong(av + 4, inletnum);
    auto *l = (t_jpatchline *)object_new_typed(csym_nobox, csym_jpatchline, 5, av);
    if (l)
        x->p_lastline = l;
    return l;
}

long jpatcher_connectobj(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum, void *,
                         long colorindex, long hidden)
{
    t_jpatchline *l = jpatcher_doconnectobj(x, src, outletnum, dst, inletnum);
    if (!l)
        return -1;
    if (colorindex) {
        // Colour numbers count from 1 because 0 means "leave the colour alone": number 3 looks up
        // entry 2. The copy starts from the cord's present colour, so whatever the lookup does not
        // set is kept.
        t_jrgba c = l->l_color;
        set_jrgba_from_boxcolor_index(colorindex - 1, &c);
        jpatchline_setcolor(l, &c);
    }
    if (hidden)
        jpatchline_set_hidden(l, 1);
    return 0;
}

t_plixerr jpatcher_connectobj_withlineformat(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum,
                                             struct _dictionary *format)
{
    t_jpatchline *l = jpatcher_doconnectobj(x, src, outletnum, dst, inletnum);
    if (!l)
        return -1;
    // The format is optional; without it the cord keeps the look it was made with. An existing
    // cord is not reformatted, as it ends in -1 above.
    if (format)
        jpatchline_applyformatting(l, format);
    return 0;
}

// Tests a cord against four atoms: source box, outlet, destination box and inlet. argv must hold
// all four, since there is no count to check. Direction matters: the same two boxes the other way
// round do not match.
long jpatcher_findline(t_jpatchline *l, atom *argv)
{
    if (!l || !argv || atom_gettype(argv) != A_OBJ || atom_gettype(argv + 2) != A_OBJ)
        return 0;
    return (void *)l->l_box1 == atom_getobj(argv) && l->l_outletnum == atom_getlong(argv + 1) &&
           (void *)l->l_box2 == atom_getobj(argv + 2) && l->l_inletnum == atom_getlong(argv + 3);
}

t_plixerr jpatcher_getsemiconnectedlines(t_jpatcher *x, long argc, atom *argv, long *count, atom **out)
{
    if (count)
        *count = 0;
    if (out)
        *out = nullptr;
    if (!x || !count || !out || (argc > 0 && !argv))
        return -1;
    // A mark level of our own, so that markings the caller holds stay as they are.
    jpatcher_box_pushtemp(x);
    // The new level is emptied before marking, so only the boxes given here count. It is emptied
    // again and popped before the first return that follows, so each path leaves the marks
    // balanced.
    jpatcher_box_cleartemp(x);
    jpatcher_box_marktemp(x, argc, argv);
    std::vector<void *> found;
    for (void *item : jpatcher_listitems(x->p_lines)) {
        auto *l = (t_jpatchline *)item;
        // One marked end is enough. With cords A to B, B to C and C to D and only box B given, the
        // first two are found. A cord with both ends marked is listed once.
        if (jpatcher_box_checktemp(x, l->l_box1) || jpatcher_box_checktemp(x, l->l_box2))
            found.push_back(l);
    }
    jpatcher_box_cleartemp(x);
    jpatcher_box_poptemp(x);
    // Finding nothing is a success: the count is 0 and the array null, so there is nothing to
    // free.
    if (found.empty())
        return 0;
    // The caller frees this array but not the cords in it, which still belong to the patcher.
    auto *av = (atom *)sysmem_newptr((t_ptr_size)(found.size() * sizeof(atom)));
    if (!av)
        return -1;
    for (size_t i = 0; i < found.size(); i++)
        atom_setobj(av + i, found[i]);
    *count = (long)found.size();
    *out = av;
    return 0;
}

t_plixerr jpatcher_linestodictionaries(t_jpatcher *x, long argc, atom *argv, struct _dictionary ***out)
{
    if (out)
        *out = nullptr;
    if (!x || !out || argc < 0 || (argc > 0 && !argv))
        return -1;
    // One slot for each atom, cleared so that a skipped one reads as null. With no atoms a single
    // slot is still allocated, so success gives a pointer that can be freed.
    auto **dicts = (t_dictionary **)sysmem_newptrclear((t_ptr_size)((argc > 0 ? argc : 1) * (long)sizeof(void *)));
    if (!dicts)
        return -1;
    for (long i = 0; i < argc; i++) {
        t_jpatchline *l = cord_of(x, argv + i);
        // The slots keep the positions of the atoms. If the second of three is no cord of this
        // patcher, the answer is a dictionary, null, a dictionary, and callers have to test each
        // one.
        if (!l)
            continue;
        t_dictionary *d = dictionary_new();
        t_dictionary *ld = dictionary_new();
        // The call succeeds as a whole or not at all. Whichever of the two was made is freed, then
        // the dictionaries of the earlier slots, then the array. The loop stops before i because
        // that slot has not been filled yet.
        if (!d || !ld) {
            if (d)
                object_free(d);
            if (ld)
                object_free(ld);
            for (long j = 0; j < i; j++)
                if (dicts[j])
                    object_free(dicts[j]);
            sysmem_freeptr(dicts);
            return -1;
        }
        jpatchline_appendtodictionary(l, ld);
        // The cord's data go under a "patchline" key, and the inner dictionary then belongs to the
        // outer one. The outer is made read-only last, since nothing could be added after that.
        dictionary_appenddictionary(d, csym_patchline, (object *)ld);
        dictionary_readonly(d, 1);
        dicts[i] = d;
    }
    *out = dicts;
    return 0;
}

} // extern "C"

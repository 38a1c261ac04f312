/*
** Writing the patcher dictionary: every key in its fixed order, each under its own condition, then the boxes
** front-most first and the cords in list order. A subpatcher is written by its box, which sends its patcher
** "appendtodictionary" again; the patcher at which the outermost save began is kept for that time, so a
** nested call knows it is nested. The file text is made by the same walk, in the same order of calls: the
** outermost patcher's boxes and cords go to text one by one (straight from each, unless its class writes
** its entry itself), and an empty array held in their place in the patcher dictionary stands for that
** text when the dictionary is written; the walk of its boxes notes what spares the dependency cache walks of
** its own. Main thread only.
*/
#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/document/jpatcher_table.h"
#include "patcher/document/seams.h"
#include "patcher/files/entrywriter.h"
#include "patcher/files/files_private.h"

#include "files/load/load.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "kernel/symbols/symbol.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"

#include <cassert>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

using patcher_private::is_empty;

t_jpatcher *s_savetop;   // the patcher at which the outermost save began

/* The depth at which the elements of the patcher's "boxes" and "lines" arrays stand in its file text
   ({"patcher": {"boxes": [ ...), where the writer would start each of them. */
constexpr long kFileArrayDepth = 3;

/* One array of a file text being written: its elements' text so far, and the empty array that stands for it
   in the patcher dictionary. */
struct StreamedArray {
    t_jsonwriter *text = nullptr;
    t_atomarray *mark = nullptr;
    long count = 0;
    long expected = 0;   // the elements the walk will write, for the room the text is given at once
};

/* Bytes an element of each kind took in the last text written (boxes, then cords): room for the next text's
   elements is made from them at once, instead of the text growing (and being copied) again and again. */
double s_element_bytes[2] = {320, 160};

/* What the walk of the patcher's own boxes met, for the walks of the dependency cache after it: whether any
   box's object may hold a subpatcher, whether any is of a class loaded from a file, and whether any may name a
   dependency (a subpatcher, a class the box registry finds loaded from a file, a "fileusage" method). It holds
   while the patcher's boxes are those the walk met: as many, and none removed anywhere since. */
struct BoxesMet {
    bool walked = false;
    bool subpatchers = false;
    bool fileclasses = false;
    bool dependencies = false;
    long count = 0;
    uint64_t removals = 0;
    symbol *plainname = nullptr;   // the last class name the box registry was asked of and found no file for
};

/* The file text under way: the patcher whose own boxes and cords are written as they are made. */
struct TextSave {
    t_jpatcher *x = nullptr;
    StreamedArray boxes, lines;
    BoxesMet met;
    bool failed = false;   // out of memory: the text would be incomplete
};

TextSave *s_textsave;

/* The array of x's boxes or cords written to text as they are made, or null when they go into the
   dictionary: only the file text's own patcher, and only its first whole array of each kind. */
StreamedArray *streamed(t_jpatcher *x, bool boxes)
{
    if (!s_textsave || s_textsave->x != x || s_savetop != x)
        return nullptr;
    StreamedArray *a = boxes ? &s_textsave->boxes : &s_textsave->lines;
    return a->mark ? nullptr : a;
}

/* The writer of the array's text, made for its first element with room for the elements expected; null when
   memory ran out. */
t_jsonwriter *stream_writer(StreamedArray *a)
{
    if (!a->text) {
        a->text = jsonwriter_new();
        if (!a->text || jsonwriter_setdepth(a->text, kFileArrayDepth) != 0)
            s_textsave->failed = true;
        else if (a->expected > 0)   // only a hint: the text grows past it as it needs
            jsonwriter_reserve(a->text, (long)((double)a->expected * s_element_bytes[a == &s_textsave->boxes ? 0 : 1] *
                                               1.125) + 1024);
    }
    return a->text && !s_textsave->failed ? a->text : nullptr;
}

/* The element's dictionary as text after those before it; the dictionary is freed. */
void stream_element(StreamedArray *a, atom *element)
{
    if (t_jsonwriter *w = stream_writer(a)) {
        if ((a->count && jsonwriter_writeraw(w, ", ", 2) != 0) || jsonwriter_writeatom(w, element) != 0)
            s_textsave->failed = true;
        a->count++;
    }
    object_free(atom_getobj(element));
}

/* A box or cord written to the array's text straight from it, without its dictionary; false when its class
   makes its entry otherwise. */
bool stream_direct(StreamedArray *a, object *o, symbol *itemkey)
{
    t_jsonwriter *w = stream_writer(a);
    if (!w)
        return true;   // the save has failed: nothing more is written
    const char *before = a->count ? ", " : nullptr;
    const long written = itemkey == csym_box ? jbox_writeentry((t_jbox *)o, itemkey, w, before)
                                             : jpatchline_writeentry((t_jpatchline *)o, itemkey, w, before);
    if (written == 0)
        return false;
    if (written < 0)
        s_textsave->failed = true;
    a->count++;
    return true;
}

/* What a box of the walk holds, noted as the dependency cache's walks would find it: a subpatcher where the walk
   of patchers would look for one (an object that answers "subpatcher", or is a patcher itself), an object of a
   class loaded from a file where the walk of objects lists classes. */
void note_box(BoxesMet &met, t_jbox *b)
{
    object *o = b->b_firstin;
    if (!o)
        return;
    if (!met.subpatchers)
        met.subpatchers = zgetfn(o, csym_subpatcher) || patcher_private::as_patcher(o);
    if (!met.fileclasses) {
        plixclass *c = object_class(o);
        met.fileclasses = !c || class_getpath(c);
    }
    if (!met.dependencies) {
        // As the dependency list's walk asks of each box's object; a run of one class asks the registry once.
        symbol *name = object_classname(o);
        const bool external = name != met.plainname && classname_isexternal(name);
        if (!external)
            met.plainname = name;
        met.dependencies = met.subpatchers || external || zgetfn(o, csym_fileusage);
    }
}

/* The empty array that stands for the written elements in the patcher dictionary. */
void stream_mark(StreamedArray *a, t_dictionary *d, symbol *key)
{
    a->mark = atomarray_new(0, nullptr);
    if (!a->mark || dictionary_appendatomarray(d, key, (object *)a->mark) != 0) {
        a->mark = nullptr;
        s_textsave->failed = true;
    }
}

/* The writer's splice: a stand-in array is written as the text of its elements. */
long splice_streamed(void *ctx, t_jsonwriter *w, object *value)
{
    auto *t = static_cast<TextSave *>(ctx);
    for (StreamedArray *a : {&t->boxes, &t->lines}) {
        if (!a->mark || value != (object *)a->mark)
            continue;
        t_handle h = nullptr;
        if (a->text && jsonwriter_getoutput(a->text, &h) != 0)
            t->failed = true;
        const long n = h ? (long)sysmem_handlesize(h) - 1 : 0;   // without the zero byte
        if (jsonwriter_writeraw(w, "[ ", 2) != 0 || (n > 0 && jsonwriter_writeraw(w, *h, n) != 0) ||
            jsonwriter_writeraw(w, " ]", 2) != 0)
            t->failed = true;
        return 1;
    }
    return 0;
}

/* One entry {key: the object's own dictionary} as an object atom; false when memory ran out. An entry that
   only this thread sees until it is freed (a streamed one) takes no locks. */
bool entry_of(object *o, symbol *key, std::vector<atom> &out, bool unshared = false)
{
    t_dictionary *e = dictionary_new();
    t_dictionary *inner = dictionary_new();
    if (!e || !inner) {
        if (e)
            object_free(e);
        if (inner)
            object_free(inner);
        return false;
    }
    if (unshared) {
        dictionary_readonly(e, 1);
        dictionary_readonly(inner, 1);
    }
    dictionary_appenddictionary(e, key, (object *)inner);
    object_method(o, csym_appendtodictionary, inner);
    atom a;
    atom_setobj(&a, e);
    out.push_back(a);
    return true;
}

/* The entries as an owning array under key; always written, also empty. */
void append_entries(t_dictionary *d, symbol *key, std::vector<atom> &entries)
{
    t_atomarray *arr = atomarray_new((long)entries.size(), entries.empty() ? nullptr : entries.data());
    if (!arr) {
        for (atom &a : entries)
            object_free(atom_getobj(&a));
        post("jpatcher_appendobjtoatomarray: overflow");
        arr = atomarray_new(0, nullptr);
        if (!arr)
            return;
    }
    atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(d, key, (object *)arr);
}

/* Only the marked part: the boxes holding the patcher's current mark bit, or the flagged cords. The array
   is sized by counting first, so it holds exactly the marked items, in the order of a whole save. */
void write_marked(t_jpatcher *x, t_dictionary *d, bool boxes)
{
    std::vector<void *> items = jpatcher_listitems(boxes ? x->p_boxes : x->p_lines);
    t_jpatcher_tempcount counter = {x, 0};
    for (void *item : items) {
        if (boxes)
            jbox_counttemp((t_jbox *)item, &counter);
        else
            jpatchline_counttemp((t_jpatchline *)item, &counter);
    }
    std::vector<atom> entries((size_t)counter.t_count);
    t_jpatcher_atomwriter w = {x, boxes ? csym_box : csym_patchline, 0, counter.t_count, entries.data()};
    for (size_t i = items.size(); i-- > 0;) {   // front-most box and oldest cord first, as below
        if (boxes)
            jpatcher_maybeappendboxtoatomarray((t_jbox *)items[i], &w);
        else
            jpatcher_maybeappendlinetoatomarray((t_jpatchline *)items[i], &w);
    }
    entries.resize((size_t)w.w_count);
    append_entries(d, boxes ? csym_boxes : csym_lines, entries);
}

/* The entries made into the array under key, or each written to text at once when the array is streamed. */
void write_items(t_jpatcher *x, t_dictionary *d, symbol *key, symbol *itemkey, const std::vector<void *> &items,
                 const std::unordered_set<void *> *only, StreamedArray *stream)
{
    std::vector<atom> entries;
    entries.reserve(stream ? 1 : items.size());
    if (stream)
        stream->expected = (long)items.size();
    // Written straight to text, the entries read what they need of the patcher once for the whole walk.
    std::optional<patcher_entry::walk_scope> walk;
    if (stream)
        walk.emplace(x);
    // The whole box list of the text's patcher, walked here: what it meets spares the dependency cache its walks.
    BoxesMet *met = stream && itemkey == csym_box ? &s_textsave->met : nullptr;
    if (met)
        *met = BoxesMet{false, false, false, false, (long)items.size(), jpatcher_live_removals(), nullptr};
    // Streamed, every item is written in turn: what the next few read is fetched into the cache in stages, one
    // level deeper each item nearer.
    const long steps = itemkey == csym_box ? 8 : 3;
    for (size_t i = items.size(); i-- > 0;) {
        for (long step = 0; stream && step < steps; step++) {
            const size_t ahead = (size_t)(steps - step);
            if (i < ahead || !items[i - ahead])
                continue;
            if (itemkey == csym_box)
                jbox_prefetchentry((t_jbox *)items[i - ahead], step);
            else
                jpatchline_prefetchentry((t_jpatchline *)items[i - ahead], step);
        }
        auto *o = (object *)items[i];
        if (!o || (only && !only->count(o)))
            continue;
        if (met)
            note_box(*met, (t_jbox *)o);
        if (stream && stream_direct(stream, o, itemkey))
            continue;
        if (!entry_of(o, itemkey, entries, stream != nullptr)) {
            post("jpatcher_appendobjtoatomarray: overflow");
            continue;
        }
        if (stream) {
            stream_element(stream, &entries.back());
            entries.clear();
        }
    }
    if (met)
        met->walked = true;
    if (stream)
        stream_mark(stream, d, key);
    else
        append_entries(d, key, entries);
}

void write_boxes(t_jpatcher *x, t_dictionary *d, const std::unordered_set<void *> *only)
{
    // Front-most first: the list is in drawing order, so it is walked from its tail.
    write_items(x, d, csym_boxes, csym_box, jpatcher_listitems(x->p_boxes), only,
                only ? nullptr : streamed(x, true));
}

void write_lines(t_jpatcher *x, t_dictionary *d, const std::unordered_set<void *> *only)
{
    // Oldest first, from the tail: a new cord enters the list at its head, so pasting the array in order
    // gives back the same list. Written from the head, every save and load would reverse the cords and with
    // them the order in which an outlet's connections were made.
    write_items(x, d, csym_lines, csym_patchline, jpatcher_listitems(x->p_lines), only,
                only ? nullptr : streamed(x, false));
}

/* A box of x named by an atom: the box itself, a moniker or an id. */
t_jbox *named_box(t_jpatcher *x, atom *a)
{
    if (atom_gettype(a) == A_OBJ) {
        auto *o = (object *)atom_getobj(a);
        if (jpatcher_hasbox(x, o))
            return (t_jbox *)o;
    }
    t_jbox *b = jpatcher_boxfromatom(x, a);
    return b && b->b_patcher == x ? b : nullptr;
}

/* 2 when the flag is set, else 1: the form the file keeps for the two grid switches. */
void write_onopen(t_dictionary *d, const char *key, char flag)
{
    dictionary_appendlong(d, gensym(key), flag ? 2 : 1);
}

void write_when_set(t_dictionary *d, const char *key, char flag)
{
    if (flag)
        dictionary_appendlong(d, gensym(key), 1);
}

void write_when_named(t_dictionary *d, const char *key, symbol *s)
{
    if (!is_empty(s))
        dictionary_appendsym(d, gensym(key), s);
}

/* The view that decides whether the window is open: the one being saved, else the first root view. */
object *root_view(t_jpatcher *x)
{
    if (x->p_savingview)
        return x->p_savingview;
    for (void *v : jpatcher_listitems(x->p_views)) {
        if (v && zgetfn((object *)v, psym_rootpatcherview) &&
            object_method((object *)v, psym_rootpatcherview) == v)
            return (object *)v;
    }
    return nullptr;
}

bool writes_visible(t_jpatcher *x)
{
    if (!x->p_box || x == s_savetop)
        return false;
    object *v = root_view(x);
    if (!v || !object_attr_getlong(v, csym_visible))
        return false;
    object *box = (object *)x->p_box;
    if (zgetfn(box, psym_displaycontainingview) && object_method(box, psym_displaycontainingview))
        return false;
    return true;
}

/* Keys 49 and 50: the file information's texts and a copy of it. */
void write_fileinfo(t_jpatcher *x, t_dictionary *d)
{
    if (!x->p_fileinfo)
        return;
    for (const char *key : {"tags", "description"}) {
        const char *have = nullptr;
        const char *info = nullptr;
        if ((dictionary_getstring(d, gensym(key), &have) != 0 || !have || !*have) &&
            dictionary_getstring(x->p_fileinfo, gensym(key), &info) == 0 && info)
            dictionary_appendstring(d, gensym(key), info);
    }
    if (t_dictionary *copy = dictionary_clone(x->p_fileinfo))
        dictionary_appenddictionary(d, psym_snippetinfo, (object *)copy);
    object *browser = psym_pound_zavuviziz_file->s_thing;
    if (browser && zgetfn(browser, psym_snippet_callback)) {
        if (t_dictionary *copy = dictionary_clone(x->p_fileinfo)) {
            object_method(browser, psym_snippet_callback, psym_snippet_edited, copy);
            object_free(copy);
        }
    }
}

void write_toolbar_list(t_dictionary *d, const char *key, t_linklist *l)
{
    std::vector<atom> syms;
    for (void *item : jpatcher_listitems(l)) {
        atom a;
        atom_setsym(&a, (symbol *)item);
        syms.push_back(a);
    }
    if (!syms.empty())
        dictionary_appendatoms(d, gensym(key), (long)syms.size(), syms.data());
}

/* The patcher dictionary's own keys, boxes and lines included, in the file's order. */
void write_patcher(t_jpatcher *x, t_dictionary *pd)
{
    dictionary_appendlong(pd, psym_fileversion, x->p_fileversion);
    jpatcher_appendappversiontodictionary(x, pd);
    jpatcher_appendclassnamespacetodictionary(x, pd);

    const t_rect &o = x->p_openrect;
    const bool noposition = o.x == 0 && o.y == 0, nosize = o.width == 0 && o.height == 0;
    if (noposition || nosize) {
        t_rect r = x->p_defrect;
        t_rect viewrect;
        if (jpatcher_getrect_imp(x, &viewrect, 1) == 0)
            r = viewrect;
        atom av[4];
        atom_setfloat(av, r.x);
        atom_setfloat(av + 1, r.y);
        atom_setfloat(av + 2, r.width);
        atom_setfloat(av + 3, r.height);
        dictionary_appendatoms(pd, csym_rect, 4, av);
    }
    if (!noposition || !nosize)
        jpatcher_filekey_write(x, pd, "openrect");
    for (const char *key : {"bglocked", "openinpresentation", "default_fontsize", "default_fontface", "default_fontname"})
        jpatcher_filekey_write(x, pd, key);
    write_onopen(pd, "gridonopen", x->p_gridonopen);
    jpatcher_filekey_write(x, pd, "gridsize");
    write_onopen(pd, "gridsnaponopen", x->p_gridsnaponopen);
    for (const char *key : {"objectsnaponopen", "statusbarvisible", "toolbarvisible", "lefttoolbarpinned",
                            "toptoolbarpinned", "righttoolbarpinned", "bottomtoolbarpinned",
                            "toolbars_unpinned_last_save", "tallnewobj", "boxanimatetime"})
        jpatcher_filekey_write(x, pd, key);
    if (object_attr_get(x, csym_imprint))
        dictionary_appendattribute(pd, csym_imprint, csym_imprint, (object *)x);
    for (const char *key : {"enablehscroll", "enablevscroll", "devicewidth", "description", "digest", "tags"})
        jpatcher_filekey_write(x, pd, key);
    // The patcher's style name lives with the styles; without them it has none.
    symbol *style = object_attr_get(x, csym_style) ? object_attr_getsym(x, csym_style) : nullptr;
    dictionary_appendsym(pd, csym_style, style ? style : csym_emptyname);
    jpatcher_filekey_write(x, pd, "subpatcher_template");
    if (!x->p_showrootpatcherontab)
        dictionary_appendlong(pd, psym_showrootpatcherontab, 0);
    if (x->p_tabobject)
        dictionary_appendlong(pd, psym_showontab, object_attr_getlong(x->p_tabobject, psym_showontab));
    write_when_set(pd, "helpsidebarclosed", x->p_helpsidebarclosed);
    write_when_set(pd, "workspacedisabled", x->p_workspacedisabled);
    write_when_set(pd, "isolateaudio", x->p_isolateaudio);
    if (!x->p_project)
        jpatcher_savedependencies(x, pd);
    write_when_named(pd, "globalpatchername", x->p_globalpatchername);
    write_when_named(pd, "defaultfocusbox", x->p_defaultfocusbox);
    write_when_named(pd, "title", x->p_title);
    if (writes_visible(x))
        dictionary_appendlong(pd, csym_visible, 1);

    jpatcher_doappendboxestodictionary(x, pd, 0);
    jpatcher_doappendlinestodictionary(x, pd, 0);

    if (object *hub = g_jpatcher_seams.parameter_gethub(x, 0))
        g_jpatcher_seams.parameter_appendtodictionary(x, hub, pd);
    if (!jpatcher_getparentpatcher(x))
        jpatcher_doappenddependencycachetodictionary(x, pd, 1);
    object *definer = nullptr;
    if (object_obex_lookup(x, psym_pound_attributedefiner, &definer) == 0 && definer &&
        zgetfn(definer, psym_saveattributes))
        object_method(definer, psym_saveattributes, x, pd);
    if (x->p_project && x->p_ownsproject && zgetfn(x->p_project, psym_serialize)) {
        // The project answers a new dictionary of its serialized form.
        auto *proj = (object *)object_method(x->p_project, psym_serialize);
        if (proj && object_classname_compare(proj, csym_dictionary))
            dictionary_appenddictionary(pd, ksym_project, proj);
    }
    write_fileinfo(x, pd);
    jpatcher_snapshot_appendtodictionary(x, pd);
    jboxgroup_appendtodictionary(x, pd);
    jpatcher_boxstyles_appendtodictionary(x, pd);
    jpatcher_toolbarmods_appendtodictionary(x, pd);
    jpatcher_stylecolors_appendtodictionary(x, pd);
}

struct save_call {
    t_jpatcher *x;
    t_dictionary *pd;
};

/* Writing a patcher writes its subpatchers through their boxes: on whatever stack systhread_callwithstack
   gives it. */
void write_patcher_on_stack(void *p)
{
    auto *c = static_cast<save_call *>(p);
    write_patcher(c->x, c->pd);
}

} // namespace

t_jpatcher *jpatcher_files_savetop(void)
{
    return s_savetop;
}

bool jpatcher_files_boxesmet(t_jpatcher *x, bool *subpatchers, bool *fileclasses, bool *dependencies)
{
    if (!s_textsave || s_textsave->x != x || !x)
        return false;
    const BoxesMet &m = s_textsave->met;
    if (!m.walked || m.removals != jpatcher_live_removals() || !x->p_boxes ||
        (long)linklist_getsize(x->p_boxes) != m.count)
        return false;
    *subpatchers = m.subpatchers;
    *fileclasses = m.fileclasses;
    if (dependencies)
        *dependencies = m.dependencies;
    return true;
}

t_plixerr jpatcher_writetext(t_jpatcher *x, t_handle *out)
{
    if (!out)
        return PLIX_ERR_GENERIC;
    *out = nullptr;
    if (!x)
        return PLIX_ERR_GENERIC;
    t_dictionary *top = dictionary_new();
    if (!top)
        return PLIX_ERR_OUT_OF_MEM;
    TextSave save;
    save.x = x;
    TextSave *outer = s_textsave;   // a save that starts inside another one (a box's own save) has its own
    s_textsave = s_savetop ? nullptr : &save;
    // The patcher appends its own "patcher" entry: the file holds that one entry at its top.
    t_plixerr err = jpatcher_appendtodictionary(x, top);
    s_textsave = outer;
    t_jsonwriter *w = err || save.failed ? nullptr : jsonwriter_new();
    if (w) {
        // Room for the whole text at once: the arrays' text is most of it.
        long streamedbytes = 0;
        for (StreamedArray *a : {&save.boxes, &save.lines})
            if (a->text && a->count > 0) {
                const long n = jsonwriter_length(a->text);
                streamedbytes += n;
                s_element_bytes[a == &save.boxes ? 0 : 1] = (double)n / (double)a->count;
            }
        jsonwriter_reserve(w, streamedbytes + streamedbytes / 64 + 16384);
    }
    if (!err && !save.failed)
        err = w ? jsonwriter_writedictionary_spliced(w, top, splice_streamed, &save) : (t_plixerr)PLIX_ERR_OUT_OF_MEM;
    if (!err && !save.failed)
        err = jsonwriter_getoutput(w, out);
    if (!err && !save.failed)
        jsonwriter_detachoutput(w, 1);
    else
        *out = nullptr;   // an incomplete text is never handed out
    if (w)
        object_free(w);
    for (StreamedArray *a : {&save.boxes, &save.lines})
        if (a->text)
            object_free(a->text);
    object_free(top);
    if (err)
        return err;
    return save.failed ? (t_plixerr)PLIX_ERR_OUT_OF_MEM : (t_plixerr)PLIX_ERR_NONE;
}

extern "C" {

void *jpatcher_msg_appendtodictionary(t_jpatcher *x, t_dictionary *d)
{
    return (void *)(t_ptr_int)jpatcher_appendtodictionary(x, d);
}

t_plixerr jpatcher_appendtodictionary(t_jpatcher *x, struct _dictionary *d)
{
    if (!d || !x)
        return -1;
    t_dictionary *pd = dictionary_new();
    if (!pd)
        return -1;
    const bool outermost = s_savetop == nullptr;
    if (outermost)
        s_savetop = x;
    save_call c{x, pd};
    const long written = systhread_callwithstack(PATCHER_STACK_NEED, write_patcher_on_stack, &c);
    if (outermost)
        s_savetop = nullptr;
    if (written != 0) {
        error("patcher: no memory for the stack of a subpatcher's saving: not saved");
        object_free(pd);
        return -1;
    }
    dictionary_appenddictionary(d, csym_patcher, (object *)pd);
    return 0;
}

void jpatcher_appendappversiontodictionary(t_jpatcher *, struct _dictionary *d)
{
    if (!d)
        return;
    t_dictionary *v = dictionary_new();
    if (!v)
        return;
    const unsigned version = (unsigned)(unsigned short)g_plix_version;
    dictionary_appendlong(v, psym_major, (version >> 8) & 0xf);
    dictionary_appendlong(v, psym_minor, (version >> 4) & 0xf);
    dictionary_appendlong(v, psym_revision, version & 0xf);
    dictionary_appendsym(v, psym_architecture, psym_x64);
    dictionary_appendlong(v, psym_modernui, 1);
    dictionary_appenddictionary(d, psym_appversion, (object *)v);
}

void jpatcher_appendclassnamespacetodictionary(t_jpatcher *x, struct _dictionary *d)
{
    if (!x || !d)
        return;
    dictionary_appendsym(d, psym_classnamespace, is_empty(x->p_classnamespace) ? csym_box : x->p_classnamespace);
}

void jpatcher_doappendboxestodictionary(t_jpatcher *x, struct _dictionary *d, long markedonly)
{
    if (!x || !d)
        return;
    if (markedonly)
        write_marked(x, d, true);
    else
        write_boxes(x, d, nullptr);
}

void jpatcher_appendboxestodictionary(t_jpatcher *x, struct _dictionary *d, long argc, atom *argv)
{
    if (!x || !d)
        return;
    std::unordered_set<void *> chosen;
    for (long i = 0; argv && i < argc; i++)
        if (t_jbox *b = named_box(x, argv + i))
            chosen.insert(b);
    write_boxes(x, d, &chosen);
}

void jpatcher_doappendlinestodictionary(t_jpatcher *x, struct _dictionary *d, long markedonly)
{
    if (!x || !d)
        return;
    if (markedonly)
        write_marked(x, d, false);
    else
        write_lines(x, d, nullptr);
}

void jpatcher_appendlinestodictionary(t_jpatcher *x, struct _dictionary *d, long argc, atom *argv)
{
    if (!x || !d)
        return;
    std::unordered_set<void *> chosen;
    for (long i = 0; argv && i < argc; i++)
        if (atom_gettype(argv + i) == A_OBJ)
            chosen.insert(atom_getobj(argv + i));
    write_lines(x, d, &chosen);
}

void jpatcher_snapshot_appendtodictionary(t_jpatcher *x, struct _dictionary *d)
{
    object *list = jpatcher_get_snapshotlist(x);
    if (list && d)
        g_jpatcher_seams.snapshotlist_appendtodictionary(list, d);
}

void jpatcher_toolbarmods_appendtodictionary(t_jpatcher *x, struct _dictionary *d)
{
    if (!x || !d)
        return;
    write_toolbar_list(d, "toolbaradditions", x->p_toolbarinclusions);
    write_toolbar_list(d, "toolbarexclusions", x->p_toolbarexclusions);
}

object *jpatcher_get_snapshotlist(t_jpatcher *x)
{
    object *list = nullptr;
    if (!x || object_obex_lookup(x, psym_jpatcher_snaphotlist, &list) != 0)
        return nullptr;
    return list;
}

} // extern "C"

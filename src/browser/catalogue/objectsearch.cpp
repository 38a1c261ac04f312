/*
** The object search controller (objectsearch.h). Invariants: a controller is in the table from its making
** to its freeing; it is attached to its watched object while it has one; every title it hands over is a new
** block the results list frees (the free flag set).
*/
#include "browser/catalogue/objectsearch.h"

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

plixclass *s_objectsearch_class;

// The table is made on first use. objectsearch_new adds to it and objectsearch_free removes from
// it.
std::vector<t_objectsearch *> &objectsearch_instances()
{
    static std::vector<t_objectsearch *> table;
    return table;
}

// The first three words serve the three rows that objectsearch_count_rows reports; "more" is for a
// row number outside 0 to 2.
const char *const k_rowwords[] = {"first", "second", "third", "more"};

// One shared, writable empty string for the outputs typed as plain char pointers. It is static
// storage and must not be freed.
char k_empty[] = "";

// Takes the controller out of the table, then releases the watched object. It detaches first and
// clears s_watched before freeing, so a "free" notice arriving in the meantime would be ignored by
// objectsearch_notify.
void objectsearch_free(t_objectsearch *x)
{
    auto &table = objectsearch_instances();
    table.erase(std::remove(table.begin(), table.end(), x), table.end());
    if (x->s_watched) {
        object_detach_byptr(x, x->s_watched);
        object *watched = x->s_watched;
        x->s_watched = nullptr;
        object_free(watched);
    }
}

void objectsearch_getrowheight(t_objectsearch *, long *height)
{
    if (height)
        *height = 22;
}

void objectsearch_count_rows(t_objectsearch *, long *count)
{
    if (count)
        *count = 3;
}

// Fills in whichever outputs the caller passed; null ones are skipped. The title is a fresh block,
// while info and extra point at the shared empty string.
void objectsearch_getitem(t_objectsearch *x, t_atom_long row, t_atom_long, char **title, char **info, char **extra,
                          char *freeit)
{
    if (title) {
        const char *word = k_rowwords[row >= 0 && row < 3 ? row : 3];
        const char *text = x->s_searchtext ? x->s_searchtext->s_name : "";
        // The 2 covers the underscore and the closing zero. Row 1 with the search text "osc" gives
        // "second_osc": 6 + 3 + 2 = 11 bytes.
        const size_t n = std::strlen(word) + std::strlen(text) + 2;
        *title = sysmem_newptr((t_ptr_size)n);
        if (*title)
            std::snprintf(*title, n, "%s_%s", word, text);
    }
    if (info)
        *info = k_empty;
    if (extra)
        *extra = k_empty;
    // Set to 1 just when a title block was really made, so the list is not told to free a null or
    // absent title.
    if (freeit)
        *freeit = title && *title ? 1 : 0;
}

// Falls back to opaque black when the theme has no colour under that name. A null output is
// skipped, which lets objectsearch_itemcolors pass its arguments straight through.
void colour_named(const char *name, t_jrgba *out)
{
    if (out && jcolor_getcolor(gensym(name), out, nullptr) != 0)
        *out = t_jrgba{0, 0, 0, 1};
}

void objectsearch_itemcolors(t_objectsearch *, t_atom_long row, t_atom_long selected, t_jrgba *bg, t_jrgba *sel,
                             t_jrgba *text)
{
    // Odd rows take the dark background and even rows the light one, so row 0 is light.
    colour_named(row & 1 ? "objectsearch_results_darkrowbg" : "objectsearch_results_lightrowbg", bg);
    if (sel) {
        if (selected)
            colour_named("patcher_box_selection", sel);
        else
            *sel = t_jrgba{0, 0, 0, 0};
    }
    colour_named("objectsearch_results_textcolor", text);
}

void objectsearch_nothing(t_objectsearch *, t_atom_long) {}

void objectsearch_getdrag(t_objectsearch *, t_atom_long, object **drag)
{
    if (drag)
        *drag = nullptr;
}

void objectsearch_previewcomponent(t_objectsearch *, t_atom_long, void **component)
{
    if (component)
        *component = nullptr;
}

void objectsearch_rowfilename(t_objectsearch *, t_atom_long, char **filename)
{
    if (filename)
        *filename = k_empty;
}

// Messages are accepted from the watched object alone. Apart from "free" and "attr_modified", any
// message is taken to carry the new search text as a symbol in data, with null read as empty text.
// The text is stored before "refresh" is sent, because the list may ask for its rows during that
// call.
void *objectsearch_notify(t_objectsearch *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!x->s_watched || sender != x->s_watched)
        return nullptr;
    if (msg == gensym("free")) {
        object_detach_byptr(x, x->s_watched);
        // The object is already on its way out; clearing the pointer keeps objectsearch_free from
        // freeing it a second time.
        x->s_watched = nullptr;
    } else if (msg != gensym("attr_modified")) {
        x->s_searchtext = data ? static_cast<symbol *>(data) : gensym("");
        if (x->s_results)
            object_method(x->s_results, gensym("refresh"));
    }
    return nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void objectsearch_initclass(void)
{
    // The class is built and registered once, however often this is called, so objectsearch_new
    // can call it each time.
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("objectsearch", nullptr, PLIX_METHOD(objectsearch_free),
                                 (long)sizeof(t_objectsearch), nullptr, 0, 0);
        class_addmethod(c, PLIX_METHOD(objectsearch_getrowheight), "results_getrowheight", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(objectsearch_count_rows), "results_count", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(objectsearch_getitem), "results_getitem", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(objectsearch_itemcolors), "results_itemcolors", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(objectsearch_nothing), "results_itemdblclick", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(objectsearch_nothing), "results_itemselected", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(objectsearch_getdrag), "results_getdrag", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(objectsearch_previewcomponent), "results_previewcomponent", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(objectsearch_rowfilename), "results_rowfilename", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(objectsearch_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, c);
        s_objectsearch_class = c;
    });
}

t_objectsearch *objectsearch_new(object *watched, object *results)
{
    assert(systhread_ismainthread());
    objectsearch_initclass();
    auto *x = static_cast<t_objectsearch *>(object_alloc(s_objectsearch_class));
    if (!x)
        return nullptr;
    x->s_searchtext = gensym("");
    x->s_results = results;
    // The fields are filled in before attaching, so a notice from the watched object would already
    // find a matching sender and a valid search text.
    x->s_watched = watched;
    if (watched)
        object_attach_byptr_register(x, watched, csym_nobox);
    objectsearch_instances().push_back(x);
    return x;
}

long objectsearch_count(void)
{
    return (long)objectsearch_instances().size();
}

PLIX_EXTERN_C_END

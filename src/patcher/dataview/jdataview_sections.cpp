/*
** A data view model's sections and rows: each section a named group with an index map of its row ids in
** displayed order. Invariants: the section list is never empty and its first section is never freed while
** the model lives; each operation that changes rows tells the views "numrowschanged" once. Opening or
** closing a section keeps the same rows selected. Main thread only.
*/
#include "patcher/dataview/jdataview.h"
#include "patcher/dataview/jdataview_private.h"

#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <cassert>

namespace {

// Gives null for a null model, for a model that has no list yet and for an n outside 0 to size -
// 1. The loops in this file are bounded by the list's size, so they use the result directly.
t_jdataview_section *sec_nth(t_jdataview *x, t_atom_long n)
{
    if (!x || !x->sections || n < 0 || n >= linklist_getsize(x->sections))
        return nullptr;
    return static_cast<t_jdataview_section *>(linklist_getindex(x->sections, (long)n));
}

// A section is plain memory that owns its index map, so the map goes first and the struct after
// it. The list is not touched here: the caller unlinks the section beforehand.
void sec_free(t_jdataview_section *s)
{
    if (!s)
        return;
    object_free(s->rows);
    sysmem_freeptr(s);
}

// The four add calls all end here. Ids are appended in array order; a null array or a count of 0
// appends nothing, yet the views are still told. One call with 500 ids sends one message, while
// 500 single calls send 500.
void sec_addrows(t_jdataview *x, t_jdataview_section *s, t_atom_long count, void **rowids)
{
    if (!x || !s)
        return;
    for (t_atom_long i = 0; rowids && i < count; i++)
        indexmap_append(s->rows, rowids[i]);
    jdataview_tellviews(x, g_dvsyms.numrowschanged, nullptr);
}

} // namespace

t_jdataview_section *jdataview_firstsection(t_jdataview *x)
{
    return sec_nth(x, 0);
}

// Searches the sections in list order and stops at the first hit, so an id held by two sections is
// reported in the earlier one. Both out pointers must be non-null; they are written only on
// success.
bool jdataview_findrow(t_jdataview *x, void *rowid, t_jdataview_section **section, t_atom_long *position)
{
    if (!x || !x->sections || !rowid)
        return false;
    const t_atom_long n = linklist_getsize(x->sections);
    for (t_atom_long i = 0; i < n; i++) {
        t_jdataview_section *s = sec_nth(x, i);
        t_atom_long pos = 0;
        if (s && indexmap_indexfromdata(s->rows, rowid, &pos) == PLIX_ERR_NONE) {
            *section = s;
            *position = pos;
            return true;
        }
    }
    return false;
}

void jdataview_freesections(t_jdataview *x)
{
    if (!x->sections)
        return;
    while (linklist_getsize(x->sections) > 0) {
        // The entry is unlinked before it is freed, so the list never points at a freed section.
        auto *s = static_cast<t_jdataview_section *>(linklist_getindex(x->sections, 0));
        linklist_chuckindex(x->sections, 0);
        sec_free(s);
    }
    linklist_chuck(x->sections);
    // With the pointer null, jdataview_numsections gives 0 and a second call returns at once.
    x->sections = nullptr;
}

PLIX_EXTERN_C_BEGIN

t_jdataview_section *jdataview_newsection(t_jdataview *x, const char *name, void *clientdata,
                                          struct _jsurface *icon, char open, char headervisible)
{
    if (!x)
        return nullptr;
    // The section joins the list only once its struct and its index map both exist, so a failed
    // allocation here leaves the model as it was and returns null.
    auto *s = reinterpret_cast<t_jdataview_section *>(sysmem_newptrclear(sizeof(t_jdataview_section)));
    if (!s)
        return nullptr;
    s->rows = indexmap_new();
    if (!s->rows) {
        sysmem_freeptr(s);
        return nullptr;
    }
    s->name = gensym(name ? name : "");
    s->clientdata = clientdata;
    s->icon = icon;
    s->open = open;
    s->headervisible = headervisible;
    // The list is made together with the first section. That section keeps index 0, because new
    // ones are appended and jdataview_clear removes from the end; it is the one that
    // jdataview_addrow and jdataview_addrows fill.
    if (!x->sections) {
        x->sections = linklist_new();
        linklist_flags(x->sections, OBJ_FLAG_DATA);
    }
    linklist_append(x->sections, s);
    return s;
}

t_atom_long jdataview_numsections(t_jdataview *x)
{
    return x && x->sections ? linklist_getsize(x->sections) : 0;
}

t_jdataview_section *jdataview_getnthsection(t_jdataview *x, t_atom_long n)
{
    return sec_nth(x, n);
}

symbol *jdataview_section_getname(t_jdataview *, t_jdataview_section *section)
{
    return section ? section->name : nullptr;
}

struct _jsurface *jdataview_section_geticon(t_jdataview *, t_jdataview_section *section)
{
    return section ? section->icon : nullptr;
}

char jdataview_section_isopen(t_jdataview *, t_jdataview_section *section)
{
    return section ? section->open : 0;
}

char jdataview_section_headervisible(t_jdataview *, t_jdataview_section *section)
{
    return section ? section->headervisible : 0;
}

void *jdataview_section_getclientdata(t_jdataview *, t_jdataview_section *section)
{
    return section ? section->clientdata : nullptr;
}

t_atom_long jdataview_section_getnumrows(t_jdataview *, t_jdataview_section *section)
{
    return section ? indexmap_getsize(section->rows) : 0;
}

// Only the truth of the flag counts, so going from 1 to 2 is no change. The rows stay in the
// section's map whether it is open or closed.
void jdataview_section_setopen(t_jdataview *x, t_jdataview_section *section, char open)
{
    if (!x || !section || (section->open != 0) == (open != 0))
        return;
    // The selection must be read before the flag changes and the views react to it. The array ends
    // with a null pointer and is released here after each row has been selected again.
    void **selected = jdataview_getselectedrows(x);
    section->open = open;
    jdataview_tellviews(x, g_dvsyms.numrowschanged, nullptr);
    if (!selected)
        return;
    if (JDataViewView *v = jdataview_firstview(x)) {
        v->deselectall();
        for (void **r = selected; *r; r++)
            jdataview_selectrow(x, *r, 0);
    }
    sysmem_freeptr(selected);
}

void jdataview_getsectionopenness(t_jdataview *x, char **flags)
{
    if (!flags)
        return;
    // One byte per section in list order plus a spare zero, so a model without sections still
    // yields a buffer. Flags 1, 0, 1 give the bytes 1, 0, 1, 0: a zero byte is a closed section,
    // not an end mark.
    const t_atom_long n = jdataview_numsections(x);
    *flags = reinterpret_cast<char *>(sysmem_newptrclear((t_ptr_size)(n + 1)));
    for (t_atom_long i = 0; *flags && i < n; i++)
        (*flags)[i] = sec_nth(x, i)->open;
}

// flags must hold a char for each section present now, in list order, as no length is passed.
// Sections already in the wanted state are skipped; each other one sends its own notification and
// restores the selection.
void jdataview_setsectionopenness(t_jdataview *x, const char *flags)
{
    if (!flags)
        return;
    const t_atom_long n = jdataview_numsections(x);
    for (t_atom_long i = 0; i < n; i++)
        jdataview_section_setopen(x, sec_nth(x, i), flags[i]);
}

void jdataview_addrowtosection(t_jdataview *x, t_jdataview_section *section, void *rowid)
{
    sec_addrows(x, section, 1, &rowid);
}

void jdataview_addrowstosection(t_jdataview *x, t_jdataview_section *section, t_atom_long count, void **rowids)
{
    sec_addrows(x, section, count, rowids);
}

void jdataview_addrow(t_jdataview *x, void *rowid)
{
    sec_addrows(x, jdataview_firstsection(x), 1, &rowid);
}

void jdataview_addrows(t_jdataview *x, t_atom_long count, void **rowids)
{
    sec_addrows(x, jdataview_firstsection(x), count, rowids);
}

// Looks in the first section only; rows elsewhere need jdataview_deleterowsfromsection. The result
// of the deletion is not checked, so the views are told even if the id was not there.
void jdataview_deleterow(t_jdataview *x, void *rowid)
{
    t_jdataview_section *s = jdataview_firstsection(x);
    if (!s)
        return;
    indexmap_delete(s->rows, rowid);
    jdataview_tellviews(x, g_dvsyms.numrowschanged, nullptr);
}

void jdataview_deleterows(t_jdataview *x, t_atom_long count, void **rowids)
{
    jdataview_deleterowsfromsection(x, jdataview_firstsection(x), count, rowids);
}

void jdataview_deleterowsfromsection(t_jdataview *x, t_jdataview_section *section, t_atom_long count,
                                     void **rowids)
{
    if (!x || !section)
        return;
    indexmap_delete_multi(section->rows, count, rowids);
    jdataview_tellviews(x, g_dvsyms.numrowschanged, nullptr);
}

void jdataview_clear(t_jdataview *x)
{
    if (!x || !x->sections)
        return;
    // All maps are emptied first, then sections leave from the end: of three, index 2 goes, then
    // 1. The first keeps its name, icon and open flag. The views are told last, when the rows and
    // the section list agree.
    const t_atom_long n = linklist_getsize(x->sections);
    for (t_atom_long i = 0; i < n; i++)
        indexmap_clear(sec_nth(x, i)->rows);
    while (linklist_getsize(x->sections) > 1) {
        t_jdataview_section *s = sec_nth(x, linklist_getsize(x->sections) - 1);
        linklist_chuckindex(x->sections, (long)linklist_getsize(x->sections) - 1);
        sec_free(s);
    }
    assert(linklist_getsize(x->sections) == 1);
    jdataview_tellviews(x, g_dvsyms.numrowschanged, nullptr);
}

t_atom_long jdataview_getnumrows(t_jdataview *x)
{
    t_atom_long total = 0;
    const t_atom_long n = jdataview_numsections(x);
    for (t_atom_long i = 0; i < n; i++)
        total += indexmap_getsize(sec_nth(x, i)->rows);
    return total;
}

// An unknown id answers like the first row of the first section, position 0. A caller that must
// tell the two apart uses jdataview_findrow.
t_atom_long jdataview_row2id(t_jdataview *x, void *rowid, t_jdataview_section **section)
{
    t_jdataview_section *s = nullptr;
    t_atom_long pos = 0;
    if (!jdataview_findrow(x, rowid, &s, &pos)) {
        s = jdataview_firstsection(x);
        pos = 0;
    }
    if (section)
        *section = s;
    return pos;
}

void *jdataview_id2row(t_jdataview *x, t_jdataview_section *section, t_atom_long position)
{
    // A section the model no longer holds (a view's cell kept it across a clear) has no rows.
    if (!section || (x && x->sections && linklist_objptr2index(x->sections, section) < 0))
        return nullptr;
    return indexmap_datafromindex(section->rows, position);
}

// The rows come from the first view and not from the index map, so without a view the result is
// null and the count 0.
void **jdataview_section_getallrows(t_jdataview *x, t_jdataview_section *section, t_atom_long *count)
{
    JDataViewView *v = jdataview_firstview(x);
    if (count)
        *count = 0;
    if (!v || !section)
        return nullptr;
    t_atom_long n = 0;
    void **rows = v->getsectionrows(section, &n);
    if (count)
        *count = rows ? n : 0;
    return rows;
}

void **jdataview_getallrows(t_jdataview *x)
{
    if (!jdataview_firstview(x))
        return nullptr;
    const t_atom_long sections = jdataview_numsections(x);
    t_atom_long total = 0;
    std::vector<std::pair<void **, t_atom_long>> parts;
    for (t_atom_long i = 0; i < sections; i++) {
        t_atom_long n = 0;
        void **rows = jdataview_section_getallrows(x, sec_nth(x, i), &n);
        parts.push_back({rows, n});
        total += n;
    }
    // Sections of 3 and 2 rows give a total of 5 and room for 6 pointers; the sixth stays zero
    // from the clearing and ends the array. The parts are released even if this allocation fails.
    auto **all = reinterpret_cast<void **>(sysmem_newptrclear((t_ptr_size)(total + 1) * sizeof(void *)));
    t_atom_long at = 0;
    for (auto &p : parts) {
        for (t_atom_long i = 0; all && p.first && i < p.second; i++)
            all[at++] = p.first[i];
        sysmem_freeptr(p.first);
    }
    return all;
}

PLIX_EXTERN_C_END

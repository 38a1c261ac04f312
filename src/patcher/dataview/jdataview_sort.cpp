/*
** Sorting a data view model's sections by a column, and type-to-select: jumping to the row whose text in the
** search column best matches the characters typed so far.
** Invariants: one sort runs at a time (the module-wide sort record describes it and keeps its values after it
** ends); a sort asked for while one runs -- from a client's comparison -- is refused with a posted error and
** changes nothing. The navigation cache, once built, holds one entry per row of the open sections, sorted
** ascending ignoring case, until an empty text drops it. Main thread only.
*/
#include "patcher/dataview/jdataview.h"
#include "patcher/dataview/jdataview_private.h"

#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <strings.h>

namespace {

// A comparison receives just two row ids, so the built-in ones read the model, column and
// direction from here; a client's comparison gets at the same record through jdataview_getsortrec.
t_jdataview_sortrec s_sortrec;
bool s_sorting = false;

enum { SORT_TEXTSIZE = 512 };

double srt_value(void *rowid)
{
    atom a;
    atom_setsym(&a, g_dvsyms.emptysym); // a row the client does not answer reads as 0
    long argc = 1;
    jdataview_getcellvalue(s_sortrec.model, s_sortrec.column->name, rowid, &argc, &a);
    return atom_getfloat(&a);
}

// Both values are asked of the client anew at each comparison. With direction 1, 2 against 5 gives
// 1 and 5 against 2 gives 0.
long srt_numeric(void *a, void *b)
{
    const double va = srt_value(a), vb = srt_value(b);
    return s_sortrec.direction ? va < vb : va >= vb;
}

// Compares ignoring case, on texts fetched into buffers of 512 bytes. With direction 1, "apple"
// against "Banana" gives 1; with direction 0 it gives 0.
long srt_text(void *a, void *b)
{
    char ta[SORT_TEXTSIZE], tb[SORT_TEXTSIZE];
    jdataview_getcelltext(s_sortrec.model, s_sortrec.column->name, a, ta, SORT_TEXTSIZE);
    jdataview_getcelltext(s_sortrec.model, s_sortrec.column->name, b, tb, SORT_TEXTSIZE);
    const int r = strcasecmp(ta, tb);
    return s_sortrec.direction ? r <= 0 : r >= 0;
}

long srt_cacheorder(void *a, void *b)
{
    return strcasecmp(static_cast<t_ncentry *>(a)->text, static_cast<t_ncentry *>(b)->text) <= 0;
}

// Changes the letters a to z only; other bytes, such as those of accented characters in UTF-8,
// stay. Cache entries and typed text both pass through here, which lets jdataview_search compare
// byte by byte and still ignore case.
void srt_upper(char *s)
{
    for (; *s; s++)
        if (*s >= 'a' && *s <= 'z')
            *s = (char)(*s - 'a' + 'A');
}

// Needs a search column, which jdataview_keynavigate checks. If the list cannot be made, navcache
// stays null and the search finds nothing; an entry that cannot be allocated is left out and the
// rest still work.
void srt_buildcache(t_jdataview *x)
{
    t_linklist *cache = linklist_new_readonly(1);
    if (!cache)
        return;
    linklist_flags(cache, OBJ_FLAG_MEMORY);
    symbol *colname = x->searchcolumn->name;
    const t_atom_long sections = jdataview_numsections(x);
    for (t_atom_long i = 0; i < sections; i++) {
        t_jdataview_section *s = jdataview_getnthsection(x, i);
        if (!s || !s->open)
            continue;
        const t_atom_long rows = indexmap_getsize(s->rows);
        for (t_atom_long p = 0; p < rows; p++) {
            void *rowid = indexmap_datafromindex(s->rows, p);
            char text[SORT_TEXTSIZE];
            jdataview_getcelltext(x, colname, rowid, text, SORT_TEXTSIZE);
            auto *e = reinterpret_cast<t_ncentry *>(sysmem_newptrclear(sizeof(t_ncentry)));
            if (!e)
                continue;
            std::memcpy(e->text, text, std::min(std::strlen(text), sizeof e->text - 1)); // cleared: ends in NUL
            srt_upper(e->text);
            e->rowid = rowid;
            linklist_append(cache, e);
        }
    }
    x->navcache = cache;
    // The search depends on this order: it stops at the first entry that falls behind the best
    // match so far.
    linklist_sort(cache, srt_cacheorder);
}

} // namespace

void jdataview_dropnavcache(t_jdataview *x)
{
    if (x && x->navcache)
        object_free(x->navcache); // frees the entries with it
    if (x)
        x->navcache = nullptr;
}

PLIX_EXTERN_C_BEGIN

t_jdataview_sortrec *jdataview_getsortrec(void)
{
    return &s_sortrec;
}

// Not to be called from a comparison, which would lose the record its own sort is reading.
void jdataview_resetsortrec(void)
{
    assert(!s_sorting);
    s_sortrec = t_jdataview_sortrec{};
    s_sorting = false;
}

void jdataview_sort(t_jdataview *x, symbol *colname, long direction)
{
    t_jcolumn *c = x ? jdataview_getnamedcolumn(x, colname) : nullptr;
    if (!c || !c->sortable)
        return;
    // A nested sort would overwrite the column and direction that the running one still reads, so
    // it leaves before the record is touched.
    if (s_sorting) {
        error("jdataview: sorting by \"%s\" refused: another sort is under way (a comparison may not sort)",
              colname->s_name);
        return;
    }
    s_sorting = true;
    s_sortrec.column = c;
    s_sortrec.direction = direction ? 1 : 0;
    s_sortrec.client = x->client;
    s_sortrec.model = x;
    const t_atom_long sections = jdataview_numsections(x);
    for (t_atom_long i = 0; i < sections; i++) {
        t_jdataview_section *s = jdataview_getnthsection(x, i);
        if (!s)
            continue;
        // With a custom sort the client first gets "sortdata" with the record, once per section,
        // and then its own method serves as the comparison. With overridesort set, the rows are
        // not sorted here after that message. A client without the method leaves the section's
        // order alone.
        if (c->customsort) {
            method m = jdataview_clientmethod(x, c->customsort);
            if (!m)
                continue;
            object_method(x->client, g_dvsyms.sortdata, colname, &s_sortrec);
            if (!c->overridesort)
                indexmap_sort(s->rows, jdataview_fn<t_cmpfn>(m));
        } else {
            indexmap_sort(s->rows, c->numeric ? srt_numeric : srt_text);
        }
    }
    c->sortdirection = direction;
    s_sorting = false;
}

void jdataview_sortcolumn(t_jdataview *x, symbol *colname, long direction)
{
    t_jcolumn *c = x ? jdataview_getnamedcolumn(x, colname) : nullptr;
    if (!c)
        return;
    // The direction is stored before the views are told, since the message carries just the
    // column. With no view yet, the column is kept as pending.
    c->sortdirection = direction ? 1 : 0;
    if (jdataview_numviews(x) > 0)
        jdataview_tellviews(x, g_dvsyms.sortcolumn, c);
    else
        x->pendingsortcolumn = c;
}

void jdataview_resort(t_jdataview *x)
{
    jdataview_tellviews(x, g_dvsyms.resort, nullptr);
}

t_atom_long jdataview_getsortcolumn(t_jdataview *x)
{
    JDataViewView *v = jdataview_firstview(x);
    return v ? v->getsortcolumnid() : 0;
}

void jdataview_setsearchcolumn(t_jdataview *x, t_jcolumn *column)
{
    if (x)
        x->searchcolumn = column;
}

// Walks the sorted entries and keeps the one sharing the longest beginning with the text. For "bo"
// with BANANA, BOX and CHERRY: BANANA matches 1 character, BOX then matches 2 and replaces it,
// CHERRY differs at the first and ends the walk, so BOX's row is returned.
void *jdataview_search(t_jdataview *x, const char *text)
{
    if (!x || !x->navcache || !text)
        return nullptr;
    const t_atom_long count = linklist_getsize(x->navcache);
    if (count == 0)
        return nullptr;
    t_navsearch_iter it{};
    std::memcpy(it.text, text, std::min(std::strlen(text), sizeof it.text - 1));
    srt_upper(it.text);
    it.foundindex = -1;
    const auto n = (t_atom_long)std::strlen(it.text);
    const auto search0 = (signed char)it.text[0];
    t_ncentry *last = nullptr;
    for (it.entryindex = 0; it.entryindex < count; it.entryindex++) {
        const t_atom_long i = it.entryindex;
        auto *e = static_cast<t_ncentry *>(linklist_getindex(x->navcache, (long)i));
        last = e;
        bool stop = false;
        for (t_atom_long p = 0; p < n; p++) {
            const auto ec = (signed char)(p < (t_atom_long)sizeof e->text ? e->text[p] : 0);
            if (ec == (signed char)it.text[p]) {
                if (p >= it.matched) {
                    it.foundindex = i;
                    it.foundrow = e->rowid;
                    it.matched = p + 1;
                }
            } else {
                if (p < it.matched && it.foundindex != -1 && it.foundindex != i)
                    stop = true;
                break;
            }
        }
        if (stop)
            break;
        const auto first = (signed char)e->text[0];
        // Nothing matches, but the first character falls between the previous entry's and this
        // one's. With entries on A, C and F, typing D lands on F.
        if (i > 0 && it.foundindex == -1 && (signed char)it.previouschar <= search0 && search0 <= first) {
            it.foundindex = i;
            it.foundrow = e->rowid;
            it.matched = 0;
        }
        it.previouschar = (char)first;
        if (i == 0)
            it.firstchar = (char)first;
    }
    if (it.foundindex != -1)
        return it.foundrow;
    // Text before the first entry gives the first row, text after the last one the last row.
    if (search0 <= (signed char)it.firstchar)
        return static_cast<t_ncentry *>(linklist_getindex(x->navcache, 0))->rowid;
    last = static_cast<t_ncentry *>(linklist_getindex(x->navcache, (long)count - 1));
    if (search0 >= (signed char)last->text[0])
        return last->rowid;
    return nullptr;
}

// Null or empty text ends the typing: the cache is dropped, and the next character builds a new
// one from the rows as they are then. The result is 0 on every path, found or not.
long jdataview_keynavigate(t_jdataview *x, const char *text)
{
    if (!x || !x->searchcolumn)
        return 0;
    if (!text || !*text) {
        jdataview_dropnavcache(x);
        return 0;
    }
    if (!x->navcache)
        srt_buildcache(x);
    void *rowid = jdataview_search(x, text);
    if (!rowid)
        return 0;
    symbol *colname = x->searchcolumn->name;
    t_celldesc d = {0, -1, nullptr, 0};
    jdataview_celldesc(x, colname, rowid, &d);
    // Each view scrolls to the cell, while the selection is made once, through the model.
    for (JDataViewView *v : jdataview_allviews(x)) {
        v->scrollrowintoview(d.section, d.row);
        v->scrollcolumnintoview(d.column);
    }
    jdataview_selectcell(x, colname, rowid);
    return 0;
}

PLIX_EXTERN_C_END

/*
** Temporary marks on boxes and cords, used as sets by the patcher's queries. The patcher's mark bit is 0 or a
** single bit naming the innermost marking; each marking uses the next higher bit and clears only that bit, so
** an inner marking never disturbs an outer one. Cord marks are a single flag. Also the downstream marking of
** find-connected, the marked-only array writer of saving and the cord queries built on marks. Main thread.
*/
#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <utility>
#include <vector>

namespace {

using patcher_private::is_cord;

/* A mark bit is a single bit or nothing. */
bool is_markbit(uint64_t bit)
{
    // Clearing the lowest set bit leaves 0 for a single bit and for 0 itself: 4 & 3 is 0, while 6
    // & 5 is 4 and fails.
    return (bit & (bit - 1)) == 0;
}

uint64_t markbit(t_jpatcher *x)
{
    // The field is signed. Working on it unsigned makes the right shift in jpatcher_box_poptemp
    // bring in a 0 even from the top bit.
    return (uint64_t)x->p_tempmarkbit;
}

bool box_marked(t_jpatcher *x, t_jbox *b)
{
    // A null box, such as the loose end of a cord, counts as unmarked, and so does any box while
    // no marking is open.
    return b && x->p_tempmarkbit && (b->b_tempmark & markbit(x)) != 0;
}

/* A marking of its own over the named boxes, closed when the scope ends. */
struct marking {
    t_jpatcher *x;
    marking(t_jpatcher *p, long argc, atom *argv) : x(p)
    {
        jpatcher_box_pushtemp(x);
        // Popping leaves the bits on the boxes, so a marking opened at this level may find those
        // of an earlier one. They must go before the new boxes are marked.
        jpatcher_box_cleartemp(x);
        jpatcher_box_marktemp(x, argc, argv);
    }
    ~marking() { jpatcher_box_poptemp(x); }
    marking(const marking &) = delete;
    marking &operator=(const marking &) = delete;
};

// Says which end of a cord must sit on a marked box: both, the destination (l_box2) or the source
// (l_box1). With A and B marked, a cord A to B meets all three rules, and a cord A to C meets
// RULE_OUTLET alone.
enum cordrule { RULE_FULLY, RULE_INLET, RULE_OUTLET };

bool cord_matches(t_jpatcher *x, t_jpatchline *l, cordrule rule)
{
    switch (rule) {
    case RULE_FULLY:
        return box_marked(x, l->l_box1) && box_marked(x, l->l_box2);
    case RULE_INLET:
        return box_marked(x, l->l_box2);
    case RULE_OUTLET:
        return box_marked(x, l->l_box1);
    }
    return false;
}

// Marks the named boxes, then walks the cord list twice, once to size the array and once to fill
// it. The atoms keep cord-list order. On success with matches the caller receives the array from
// sysmem_newptr; with no match it gets count 0, a null array and result 0.
t_plixerr cord_query(t_jpatcher *x, long argc, atom *argv, long *count, atom **out, cordrule rule)
{
    if (!x || !count || !out)
        return -1;
    *count = 0;
    *out = nullptr;
    // It needs a name: an unnamed temporary would pop its bit at the end of this statement, before
    // the cords are tested. As a local it also pops on the early returns below.
    marking m(x, argc, argv);
    std::vector<void *> cords = jpatcher_listitems(x->p_lines);
    long n = 0;
    for (void *c : cords)
        if (c && cord_matches(x, (t_jpatchline *)c, rule))
            n++;
    if (n == 0)
        return 0;
    auto *list = (atom *)sysmem_newptr((t_ptr_size)((size_t)n * sizeof(atom)));
    if (!list)
        return 0;
    long k = 0;
    for (void *c : cords)
        if (c && k < n && cord_matches(x, (t_jpatchline *)c, rule))
            atom_setobj(list + k++, c);
    *count = k;
    *out = list;
    return 0;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- box marks */

void jpatcher_box_pushtemp(t_jpatcher *x)
{
    if (!x)
        return;
    // Nested calls step through 1, 2, 4 and so on. Each push needs one jpatcher_box_poptemp, or
    // the later markings stay one level too high.
    uint64_t bit = markbit(x);
    assert(is_markbit(bit));
    // Past the top bit the shift gives 0, which reads as "no marking": better than wrapping onto an outer bit.
    x->p_tempmarkbit = (t_atom_long)(bit ? bit << 1 : 1);
}

void jpatcher_box_poptemp(t_jpatcher *x)
{
    if (!x)
        return;
    assert(is_markbit(markbit(x)));
    // Goes back to the enclosing level, 4 to 2, and from the outermost 1 to 0. The boxes
    // themselves are not touched.
    x->p_tempmarkbit = (t_atom_long)(markbit(x) >> 1);
}

long jbox_cleartemp(t_jbox *b, void *)
{
    // Takes the bit from the box's own patcher, so it clears the innermost marking there and
    // leaves the outer bits as they are.
    if (b && b->b_patcher)
        b->b_tempmark &= ~markbit(b->b_patcher);
    return 0;
}

void jpatcher_box_cleartemp(t_jpatcher *x)
{
    if (!x)
        return;
    const uint64_t bit = markbit(x);
    for (void *b : jpatcher_listitems(x->p_boxes))
        if (b)
            ((t_jbox *)b)->b_tempmark &= ~bit;
}

void jpatcher_box_marktemp(t_jpatcher *x, long argc, atom *argv)
{
    if (!x)
        return;
    if (!x->p_tempmarkbit) {
        bug("jpatcher_box_marktemp: not inside jpatcher_box_pushtemp!");
        return;
    }
    for (long i = 0; argv && i < argc; i++) {
        t_jbox *b = jpatcher_boxfromatom(x, argv + i);
        // A box of another patcher would keep a stray bit that no marking of this patcher ever clears.
        if (b && b->b_patcher == x)
            b->b_tempmark |= markbit(x);
    }
}

long jbox_counttemp(t_jbox *b, void *counter)
{
    // Adds to t_count without resetting it, so the total starts from whatever the record already
    // holds.
    auto *c = (t_jpatcher_tempcount *)counter;
    if (b && c && c->t_patcher && box_marked(c->t_patcher, b))
        c->t_count++;
    return 0;
}

/* ---------------------------------------------------------------- cord marks */

void jpatcher_patchline_marktemp(t_jpatcher *x, long argc, atom *argv)
{
    if (!x)
        return;
    for (long i = 0; argv && i < argc; i++) {
        if (atom_gettype(argv + i) != A_OBJ)
            continue;
        // The atom may hold a cord or a moniker dictionary naming one. The class is checked before
        // the cast, as a moniker can also resolve to a box or a patcher.
        object *o = jpatcher_objectformoniker(x, (object *)atom_getobj(argv + i));
        // Unlike box marks this flag has no levels: marks from an earlier use stay in the set
        // until jpatchline_cleartemp has run on those cords.
        if (is_cord(o) && ((t_jpatchline *)o)->l_patcher == x)
            ((t_jpatchline *)o)->l_tempmark = 1;
    }
}

long jpatchline_cleartemp(t_jpatchline *l, void *)
{
    if (l)
        l->l_tempmark = 0;
    return 0;
}

long jpatchline_counttemp(t_jpatchline *l, void *counter)
{
    auto *c = (t_jpatcher_tempcount *)counter;
    if (l && c && l->l_tempmark)
        c->t_count++;
    return 0;
}

long jpatchline_countsemiconnected(t_jpatchline *l, void *record)
{
    auto *q = (t_jpatcher_linequery *)record;
    // One marked end is enough, and a cord with both ends marked still counts once.
    if (l && q && q->q_patcher && (box_marked(q->q_patcher, l->l_box1) || box_marked(q->q_patcher, l->l_box2)))
        q->q_count++;
    return 0;
}

long jpatchline_getsemiconnected(t_jpatchline *l, void *record)
{
    auto *q = (t_jpatcher_linequery *)record;
    // q_count is the write position here, while jpatchline_countsemiconnected uses it as the
    // total. A record used for both must have it set back to 0 in between: after counting 3 cords
    // for a capacity of 3, this test would refuse them all.
    if (!l || !q || !q->q_patcher || !q->q_argv || q->q_count >= q->q_capacity)
        return 0;
    if (box_marked(q->q_patcher, l->l_box1) || box_marked(q->q_patcher, l->l_box2))
        atom_setobj(q->q_argv + q->q_count++, l);
    return 0;
}

/* ---------------------------------------------------------------- downstream marking */

void jpatcher_markconnected(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b)
        return;
    if (!x->p_lines)
        return;
    // Depth first, with a stack of its own: a long chain of boxes would otherwise run the call stack out.
    // Each level reads the cords of its box in list order.
    struct level {
        t_jbox *from;
        std::vector<t_jpatchline *> cords;
        size_t next;
    };
    // Each level owns a copy of its box's cords and the position of the next one to read, so the
    // walk resumes where it left off when a deeper level is popped.
    std::vector<level> stack;
    stack.push_back({b, jpatcher_cordsof(x, b), 0});
    while (!stack.empty()) {
        level &top = stack.back();
        t_jbox *to = nullptr;
        while (top.next < top.cords.size() && !to) {
            t_jpatchline *l = top.cords[top.next++];
            // Follows cords from source to destination. The whole mark field is tested, not one
            // bit, so a box carrying any mark is neither entered nor counted; this is also what
            // ends the walk on a loop. The starting box is not marked first, so a loop leading
            // back to it can mark it too.
            if (l->l_box1 == top.from && l->l_box2 && l->l_box2->b_tempmark == 0)
                to = l->l_box2;
        }
        if (!to) {
            stack.pop_back();
            continue;
        }
        to->b_tempmark = 1;
        // Here the field serves as a running count, going up by one for each box marked.
        x->p_tempmarkbit++;
        // Pushing may move the levels in memory, so the reference top must not be used after this.
        stack.push_back({to, jpatcher_cordsof(x, to), 0});
    }
}

/* ---------------------------------------------------------------- marked saving */

long jpatcher_appendobjtoatomarray(object *o, void *writer)
{
    auto *w = (t_jpatcher_atomwriter *)writer;
    if (!o || !w || !w->w_key)
        return 0;
    // Tested before anything is made, so an object that does not fit leaves the count unchanged
    // and nothing to free.
    if (!w->w_argv || w->w_count >= w->w_capacity) {
        post("jpatcher_appendobjtoatomarray: overflow");
        return 0;
    }
    t_dictionary *e = dictionary_new();
    t_dictionary *inner = dictionary_new();
    if (!e || !inner) {
        if (e)
            object_free(e);
        if (inner)
            object_free(inner);
        post("jpatcher_appendobjtoatomarray: overflow");
        return 0;
    }
    dictionary_readonly(e, 1);
    dictionary_readonly(inner, 1);
    dictionary_appenddictionary(e, w->w_key, (object *)inner);
    // The object writes itself into inner, which already sits in e under w_key. The array element
    // is thus a dictionary with one key, whose value is the object's own dictionary.
    object_method(o, csym_appendtodictionary, inner);
    atom_setobj(w->w_argv + w->w_count++, e);
    return 0;
}

long jpatcher_maybeappendboxtoatomarray(t_jbox *b, void *writer)
{
    auto *w = (t_jpatcher_atomwriter *)writer;
    if (b && w && w->w_patcher && box_marked(w->w_patcher, b))
        jpatcher_appendobjtoatomarray((object *)b, w);
    return 0;
}

long jpatcher_maybeappendlinetoatomarray(t_jpatchline *l, void *writer)
{
    if (l && writer && l->l_tempmark)
        jpatcher_appendobjtoatomarray((object *)l, writer);
    return 0;
}

/* ---------------------------------------------------------------- cord queries */

t_plixerr jpatcher_getfullyconnectedlines(t_jpatcher *x, long argc, atom *argv, long *count, atom **out)
{
    return cord_query(x, argc, argv, count, out, RULE_FULLY);
}

t_plixerr jpatcher_getinletlines(t_jpatcher *x, long argc, atom *argv, long *count, atom **out)
{
    return cord_query(x, argc, argv, count, out, RULE_INLET);
}

t_plixerr jpatcher_getoutletlines(t_jpatcher *x, long argc, atom *argv, long *count, atom **out)
{
    return cord_query(x, argc, argv, count, out, RULE_OUTLET);
}

long jpatcher_getboxconnectioncounts(t_jpatcher *x, t_jbox *b, long *outgoing, long *incoming)
{
    long nout = 0, nin = 0;
    if (x && b) {
        // A cord from the box to itself comes up once in this list but passes both tests, adding
        // one to each count.
        for (t_jpatchline *l : jpatcher_cordsof(x, b)) {
            if (l->l_box1 == b)
                nout++;
            if (l->l_box2 == b)
                nin++;
        }
    }
    if (outgoing)
        *outgoing = nout;
    if (incoming)
        *incoming = nin;
    return 0;
}

void jpatcher_freelineifattached(t_jpatchline *l, void *, void *, atom *port)
{
    if (!l || !port || atom_gettype(port) != A_OBJ)
        return;
    void *o = atom_getobj(port);
    // Ports are compared by pointer. The test for null keeps an empty port from matching a cord
    // whose own outlet or inlet is null.
    if (o && (o == (void *)l->l_outlet || o == (void *)l->l_inlet))
        object_free(l);
}

/* ---------------------------------------------------------------- box listeners */

t_plixerr jpatcher_addboxlistener(t_jpatcher *x, object *listener)
{
    if (!x || !listener)
        return -1;
    // The list is made for the first listener and dropped with the last, so a null p_boxlisteners
    // means there are none.
    if (!x->p_boxlisteners) {
        x->p_boxlisteners = linklist_new();
        if (!x->p_boxlisteners)
            return -1;
        linklist_flags(x->p_boxlisteners, OBJ_FLAG_REF);
    }
    return linklist_append(x->p_boxlisteners, listener) > 0 ? 0 : -1;
}

void jpatcher_removeboxlistener(t_jpatcher *x, object *listener)
{
    if (!x || !listener || !x->p_boxlisteners)
        return;
    linklist_chuckobject(x->p_boxlisteners, listener);
    if (linklist_getsize(x->p_boxlisteners) == 0) {
        linklist_chuck(x->p_boxlisteners);
        x->p_boxlisteners = nullptr;
    }
}

} // extern "C"

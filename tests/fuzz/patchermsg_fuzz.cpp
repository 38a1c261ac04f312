// Messages a patch can send its own patcher, of any bytes: the text is read as messages, each sent either
// through the patcher's thispatcher or to the patcher directly (a byte of the input decides which), to a
// patcher of two dozen built-in boxes; the queue then runs (deferred closes and disposals among it). Saving
// to disk is left out. Nothing may crash or leak; while the patcher lives every box belongs to it with an id
// no other box holds, every cord joins two of its boxes, and no box's object is the patcher itself or one
// above it.
// Loading the patcher costs a hundred times what most inputs do, so one patcher serves every input: after
// each, what the input changed is put back (boxes and cords it added go, boxes it removed or remade and cords
// it cut are made again from the patcher's text, a changed subpatcher is remade); a disposed patcher is
// loaded afresh. What a box stores (a number held) may carry over to the next input.
#include "fuzz_support.h"

#include "files/load/load.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/jsonreader.h"
#include "objects/objects.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

const char *const k_patcher = R"({"patcher": {"boxes": [
 {"box": {"plixclass": "newobj", "id": "tp", "text": "thispatcher"}},
 {"box": {"plixclass": "newobj", "id": "lb", "text": "loadbang"}},
 {"box": {"plixclass": "newobj", "id": "cb", "text": "closebang"}},
 {"box": {"plixclass": "newobj", "id": "fb", "text": "freebang"}},
 {"box": {"plixclass": "newobj", "id": "tr", "text": "t b i f s l"}},
 {"box": {"plixclass": "newobj", "id": "ro", "text": "route 1 a b"}},
 {"box": {"plixclass": "newobj", "id": "se", "text": "sel 3 x"}},
 {"box": {"plixclass": "newobj", "id": "pk", "text": "pack 0 0. s"}},
 {"box": {"plixclass": "newobj", "id": "up", "text": "unpack 0 0. s"}},
 {"box": {"plixclass": "newobj", "id": "ga", "text": "gate 2"}},
 {"box": {"plixclass": "newobj", "id": "sw", "text": "switch 2"}},
 {"box": {"plixclass": "newobj", "id": "sn", "text": "s fuzzchannel"}},
 {"box": {"plixclass": "newobj", "id": "rc", "text": "r fuzzchannel"}},
 {"box": {"plixclass": "newobj", "id": "va", "text": "value fuzzvalue"}},
 {"box": {"plixclass": "newobj", "id": "pv", "text": "pvar tp"}},
 {"box": {"plixclass": "newobj", "id": "ex", "text": "expr $i1 * $f2 + 1"}},
 {"box": {"plixclass": "newobj", "id": "if", "text": "if $i1 > 2 then $i2 else out2 $i1"}},
 {"box": {"plixclass": "newobj", "id": "pr", "text": "print fuzz"}},
 {"box": {"plixclass": "newobj", "id": "in", "text": "i 4"}},
 {"box": {"plixclass": "newobj", "id": "fl", "text": "f 2.5"}},
 {"box": {"plixclass": "newobj", "id": "ad", "text": "+ 1"}},
 {"box": {"plixclass": "newobj", "id": "ky", "text": "key"}},
 {"box": {"plixclass": "newobj", "id": "pc", "text": "pcontrol"}},
 {"box": {"plixclass": "newobj", "id": "sp", "text": "p sub", "patcher": {"boxes": [
   {"box": {"plixclass": "newobj", "id": "inner", "text": "thispatcher"}},
   {"box": {"plixclass": "newobj", "id": "innerprint", "text": "print inner"}}],
   "lines": [{"patchline": {"source": ["inner", 0], "destination": ["innerprint", 0]}}]}}}
],
"lines": [
 {"patchline": {"source": ["lb", 0], "destination": ["tr", 0]}},
 {"patchline": {"source": ["tr", 0], "destination": ["ex", 0]}},
 {"patchline": {"source": ["tr", 1], "destination": ["pk", 0]}},
 {"patchline": {"source": ["pk", 0], "destination": ["up", 0]}},
 {"patchline": {"source": ["up", 0], "destination": ["ro", 0]}},
 {"patchline": {"source": ["ro", 0], "destination": ["se", 0]}},
 {"patchline": {"source": ["se", 0], "destination": ["ga", 1]}},
 {"patchline": {"source": ["ex", 0], "destination": ["if", 0]}},
 {"patchline": {"source": ["if", 0], "destination": ["sn", 0]}},
 {"patchline": {"source": ["rc", 0], "destination": ["va", 0]}},
 {"patchline": {"source": ["tp", 0], "destination": ["pr", 0]}},
 {"patchline": {"source": ["tp", 1], "destination": ["pr", 0]}},
 {"patchline": {"source": ["in", 0], "destination": ["ad", 0]}},
 {"patchline": {"source": ["ad", 0], "destination": ["sw", 1]}},
 {"patchline": {"source": ["fl", 0], "destination": ["pr", 0]}},
 {"patchline": {"source": ["pc", 0], "destination": ["sp", 0]}}
]}})";

/* What writes the patcher to disk, left out here: the file layer's own fuzzing covers the writer. */
bool writes_to_disk(symbol *s)
{
    static const std::set<std::string> k_writes = {"write", "writeas", "save", "saveas", "savetofile"};
    return s && k_writes.count(s->s_name) != 0;
}

void check_patcher(t_jpatcher *p, int depth)
{
    std::set<symbol *> ids;
    for (long i = 0; i < linklist_getsize(p->p_boxes); i++) {
        auto *b = (t_jbox *)linklist_getindex(p->p_boxes, i);
        FUZZ_CHECK(b && b->b_patcher == p && b->b_id);
        FUZZ_CHECK(ids.insert(b->b_id).second);
        object *o = b->b_firstin;
        for (t_jpatcher *up = p; up; up = jpatcher_getparentpatcher(up))
            FUZZ_CHECK(o != (object *)up);
        if (depth < 8 && o && o != (object *)b && object_classname(o) == gensym("jpatcher"))
            check_patcher((t_jpatcher *)o, depth + 1);
    }
    for (long i = 0; i < linklist_getsize(p->p_lines); i++) {
        auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, i);
        FUZZ_CHECK(l && l->l_patcher == p && l->l_box1 && l->l_box2);
        FUZZ_CHECK(l->l_box1->b_patcher == p && l->l_box2->b_patcher == p);
    }
}

void drain()
{
    for (int i = 0; i < 4; i++)
        sched_dequeue();
    loadbang_dequeue();
    sched_dequeue();
}

/* One cord as its ends name it. */
using t_cordends = std::tuple<symbol *, long, symbol *, long>;

t_cordends ends_of(t_jpatchline *l)
{
    return {l->l_box1->b_id, (long)l->l_outletnum, l->l_box2->b_id, (long)l->l_inletnum};
}

/* What a subpatcher holds, to tell whether an input changed it. */
std::vector<const void *> contents_of(t_jpatcher *p)
{
    std::vector<const void *> seen;
    for (long i = 0; i < linklist_getsize(p->p_boxes); i++) {
        auto *b = (t_jbox *)linklist_getindex(p->p_boxes, i);
        seen.push_back(b);
        seen.push_back(jbox_getobject(b));
    }
    for (long i = 0; i < linklist_getsize(p->p_lines); i++)
        seen.push_back(linklist_getindex(p->p_lines, i));
    return seen;
}

/* A box of the patcher as loaded: its id, its entry in the patcher's text, and the box and object made. */
struct t_original {
    symbol *id;
    atom entry;
    t_jbox *box;
    object *made;
    std::vector<const void *> contents;   // a subpatcher's, as made
};

struct t_fixture {
    atom parsed;                                   // the patcher's text, read once
    std::vector<t_original> boxes;
    std::vector<std::pair<t_cordends, object *>> cords;   // ends, and the "patchline" entry that makes it
    t_jpatcher *patcher = nullptr;
    uint64_t serial = 0;
} g_fixture;

void note_box(t_original &o, t_jbox *b)
{
    o.box = b;
    o.made = b ? jbox_getobject(b) : nullptr;
    o.contents.clear();
    if (o.made && o.made != (object *)b && object_classname(o.made) == gensym("jpatcher"))
        o.contents = contents_of((t_jpatcher *)o.made);
}

void load_fixture()
{
    t_fixture &f = g_fixture;
    loadbang_clearqueue();
    f.patcher = (t_jpatcher *)lowload_jpatcher_frombuffer(k_patcher, (long)std::strlen(k_patcher));
    FUZZ_CHECK(f.patcher != nullptr);
    f.serial = jpatcher_live_serial(f.patcher);
    for (t_original &o : f.boxes) {
        note_box(o, jpatcher_findboxfromid(f.patcher, o.id));
        FUZZ_CHECK(o.box != nullptr);
    }
    // The text's cords that loading could not make (an inlet the box lacks) are not ours to put back.
    std::set<t_cordends> made;
    for (long i = 0; i < linklist_getsize(f.patcher->p_lines); i++)
        made.insert(ends_of((t_jpatchline *)linklist_getindex(f.patcher->p_lines, i)));
    f.cords.erase(std::remove_if(f.cords.begin(), f.cords.end(), [&](auto &c) { return !made.count(c.first); }),
                  f.cords.end());
    FUZZ_CHECK(made.size() == f.cords.size() && !f.cords.empty());
    drain();
}

/* Reads the patcher's text once: the entries its boxes and cords are made again from. */
void read_fixture()
{
    t_fixture &f = g_fixture;
    t_jsonreader *reader = jsonreader_new();
    FUZZ_CHECK(reader && jsonreader_parse(reader, k_patcher, &f.parsed) == 0 && atom_gettype(&f.parsed) == A_OBJ);
    object_free(reader);
    object *top = nullptr;
    FUZZ_CHECK(dictionary_getdictionary((t_dictionary *)atom_getobj(&f.parsed), gensym("patcher"), &top) == 0);
    long n = 0;
    atom *entries = nullptr;
    FUZZ_CHECK(dictionary_getatoms((t_dictionary *)top, gensym("boxes"), &n, &entries) == 0);
    for (long i = 0; i < n; i++) {
        object *box = nullptr;
        symbol *id = nullptr;
        FUZZ_CHECK(dictionary_getdictionary((t_dictionary *)atom_getobj(entries + i), gensym("box"), &box) == 0);
        FUZZ_CHECK(dictionary_getsym((t_dictionary *)box, gensym("id"), &id) == 0);
        f.boxes.push_back({id, entries[i], nullptr, nullptr, {}});
    }
    FUZZ_CHECK(dictionary_getatoms((t_dictionary *)top, gensym("lines"), &n, &entries) == 0);
    for (long i = 0; i < n; i++) {
        object *line = nullptr;
        long na = 0;
        atom *src = nullptr, *dst = nullptr;
        FUZZ_CHECK(dictionary_getdictionary((t_dictionary *)atom_getobj(entries + i), gensym("patchline"), &line) == 0);
        FUZZ_CHECK(dictionary_getatoms((t_dictionary *)line, gensym("source"), &na, &src) == 0 && na == 2);
        FUZZ_CHECK(dictionary_getatoms((t_dictionary *)line, gensym("destination"), &na, &dst) == 0 && na == 2);
        f.cords.push_back({{atom_getsym(src), (long)atom_getlong(src + 1), atom_getsym(dst), (long)atom_getlong(dst + 1)},
                           line});
    }
}

/* Puts back what the last input changed, so the next one meets the patcher as loaded. */
void reset_fixture()
{
    t_fixture &f = g_fixture;
    if (!f.patcher || jpatcher_live_serial(f.patcher) != f.serial) {
        load_fixture();
        return;
    }
    t_jpatcher *p = f.patcher;
    // The patcher is never shown, so what waits for its first view ("window" messages) would pile up over the
    // inputs: every input that grows the heap costs the fuzzer a whole-heap leak scan.
    if (p->p_vismessages) {
        object_free(p->p_vismessages);
        p->p_vismessages = nullptr;
    }
    // Boxes the input made go, and so do boxes of ours it remade, changed or emptied: they are made again.
    std::set<t_jbox *> ours;
    for (t_original &o : f.boxes) {
        t_jbox *b = jpatcher_findboxfromid(p, o.id);
        const bool same = b == o.box && jbox_getobject(b) == o.made &&
                          (o.contents.empty() || contents_of((t_jpatcher *)o.made) == o.contents);
        if (same)
            ours.insert(b);
        else
            o.box = nullptr;
    }
    std::vector<t_jbox *> gone;
    for (long i = 0; i < linklist_getsize(p->p_boxes); i++) {
        auto *b = (t_jbox *)linklist_getindex(p->p_boxes, i);
        if (!ours.count(b))
            gone.push_back(b);
    }
    for (t_jbox *b : gone)
        jpatcher_deleteobj(p, b);
    for (t_original &o : f.boxes) {
        if (o.box)
            continue;
        atom rv;
        atom_setobj(&rv, nullptr);
        FUZZ_CHECK(jpatcher_newobject(p, gensym("newobject"), 1, &o.entry, &rv) == 0 && atom_gettype(&rv) == A_OBJ);
        note_box(o, (t_jbox *)atom_getobj(&rv));
        FUZZ_CHECK(o.box && o.box->b_id == o.id);
    }
    // Cords the input made go; ours it cut (or that went with a box) are made again.
    std::set<t_cordends> wanted, present;
    for (auto &c : f.cords)
        wanted.insert(c.first);
    std::vector<t_jpatchline *> extra;
    for (long i = 0; i < linklist_getsize(p->p_lines); i++) {
        auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, i);
        if (!wanted.count(ends_of(l)) || !present.insert(ends_of(l)).second)
            extra.push_back(l);
    }
    for (t_jpatchline *l : extra)
        object_free(l);
    for (auto &c : f.cords) {
        if (present.count(c.first))
            continue;
        atom av[2];
        atom_setobj(av, (object *)p);
        atom_setobj(av + 1, c.second);
        auto *l = (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 2, av);
        FUZZ_CHECK(l && l->l_box1 && l->l_box2);
    }
    drain();
    FUZZ_CHECK(linklist_getsize(p->p_boxes) == (long)f.boxes.size());
    FUZZ_CHECK(linklist_getsize(p->p_lines) == (long)f.cords.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    read_fixture();
    load_fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;   // a longer text only repeats what a short one reaches
    const uint8_t route = data[0];
    t_jpatcher *p = g_fixture.patcher;
    const uint64_t serial = g_fixture.serial;

    t_binbuf *b = binbuf_new();
    FUZZ_CHECK(b != nullptr);
    std::string text((const char *)data + 1, size - 1);
    char *cursor = text.data();
    binbuf_text(b, &cursor, (long)text.size());
    std::vector<atom> message;
    long ti = 0, doff = 0, n = 0;
    atom a;
    auto send = [&]() {
        if (message.empty() || atom_gettype(&message[0]) != A_SYM || writes_to_disk(atom_getsym(&message[0]))) {
            message.clear();
            return;
        }
        // Anything the patch did may have disposed of the patcher: it is checked before each message.
        if (jpatcher_live_serial(p) != serial) {
            message.clear();
            return;
        }
        // The thispatcher is looked up again each time: a message may have removed its box.
        t_jbox *tpbox = jpatcher_getboxfromid(p, gensym("tp"));
        object *tp = tpbox ? jbox_getobject(tpbox) : nullptr;
        const bool direct = ((route >> (n++ % 8)) & 1) || !tp || object_classname(tp) != gensym("thispatcher");
        typedmess(direct ? (object *)p : tp, atom_getsym(&message[0]), (short)(message.size() - 1),
                  message.data() + 1);
        message.clear();
    };
    while (binbuf_getatom(b, &ti, &doff, &a) == 0) {
        if (atom_gettype(&a) == A_SEMI || atom_gettype(&a) == A_COMMA)
            send();
        else if (message.size() < 64)
            message.push_back(a);
    }
    send();
    object_free(b);
    drain();
    if (jpatcher_live_serial(p) == serial)
        check_patcher(p, 0);
    // Put back here rather than before the next input, so that what fails in it fails with this input.
    reset_fixture();
    fuzz_drain_posts();
    return 0;
}

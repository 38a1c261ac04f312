// Messages a patch can send its own patcher, of any bytes: the text is read as messages, each sent either
// through the patcher's thispatcher or to the patcher directly (a byte of the input decides which), to a
// patcher of two dozen built-in boxes loaded afresh for each input; the queue then runs (deferred closes and
// disposals among it) and the patcher goes, unless a message disposed of it. Saving to disk is left out.
// Nothing may crash or leak; while the patcher lives every box belongs to it with an id no other box holds,
// every cord joins two of its boxes, and no box's object is the patcher itself or one above it.
#include "fuzz_support.h"

#include "files/load/load.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "objects/objects.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;   // a longer text only repeats what a short one reaches
    const uint8_t route = data[0];
    loadbang_clearqueue();
    auto *p = (t_jpatcher *)lowload_jpatcher_frombuffer(k_patcher, (long)std::strlen(k_patcher));
    FUZZ_CHECK(p != nullptr);
    const uint64_t serial = jpatcher_live_serial(p);
    FUZZ_CHECK(jpatcher_getboxfromid(p, gensym("tp")) != nullptr);
    drain();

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
    if (jpatcher_live_serial(p) == serial) {
        check_patcher(p, 0);
        object_free(p);
    }
    drain();
    fuzz_drain_posts();
    return 0;
}

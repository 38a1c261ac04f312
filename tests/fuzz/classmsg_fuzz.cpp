// Messages to each built-in class, of any bytes: the first byte picks a class of the "box" namespace (in name
// order), the second the inlets the messages go to; the text that follows is read as messages, the first its
// creation arguments. The object is made in an object box of a patcher, as a patch makes it, the messages
// are sent to its inlets, the queue runs and the patcher goes. Saving to disk is left out (the thispatcher's
// writing messages). Nothing may crash or leak; the construction context is put back, the box keeps its
// patcher and an object, and the patcher still holds that box unless a message removed it.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/text/binbuf.h"
#include "objects/objects.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> s_classes;   // the built-in box classes, in name order

bool writes_to_disk(symbol *s)
{
    static const std::set<std::string> k_writes = {"write", "writeas", "save", "saveas", "savetofile"};
    return s && k_writes.count(s->s_name) != 0;
}

/* The object box of that text in p, made as the patcher makes one from a dictionary. */
t_jbox *make_box(t_jpatcher *p, const std::string &text)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *box = dictionary_new();
    FUZZ_CHECK(d && box);
    dictionary_appendsym(box, gensym("plixclass"), gensym("newobj"));
    dictionary_appendstring(box, gensym("text"), text.c_str());
    dictionary_appenddictionary(d, gensym("box"), (object *)box);
    atom a, rv;
    atom_setobj(&a, d);
    atom_setobj(&rv, nullptr);
    object_method_typed(p, gensym("newobject"), 1, &a, &rv);
    object_free(d);
    return atom_gettype(&rv) == A_OBJ ? (t_jbox *)atom_getobj(&rv) : nullptr;
}

void drain()
{
    for (int i = 0; i < 4; i++)
        sched_dequeue();
    loadbang_dequeue();
}

/* The message atoms as text (for the creation arguments). */
std::string as_text(const std::vector<atom> &av)
{
    if (av.empty())
        return std::string();
    long size = 0;
    char *text = nullptr;
    std::string s;
    if (atom_gettext((long)av.size(), const_cast<atom *>(av.data()), &size, &text, 0) == 0 && text)
        s = text;
    sysmem_freeptr(text);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    long n = 0;
    symbol **names = nullptr;
    if (class_namespace_getclassnames(gensym("box"), &n, &names) == 0) {
        for (long i = 0; i < n; i++)
            s_classes.push_back(names[i]->s_name);
        sysmem_freeptr(names);
    }
    std::sort(s_classes.begin(), s_classes.end());
    FUZZ_CHECK(!s_classes.empty());
    // Each class made once, with a bang to its first inlet: what a class makes the first time and keeps (its
    // shared tables, the symbols of its attributes) is then made before the first input.
    for (size_t i = 0; i < s_classes.size() && i < 256; i++) {
        const uint8_t warm[] = {(uint8_t)i, 0, ';', ' ', 'b', 'a', 'n', 'g'};
        LLVMFuzzerTestOneInput(warm, sizeof warm);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    const std::string &name = s_classes[data[0] % s_classes.size()];
    const uint8_t inlets = data[1];
    object *P = csym_pound_P->s_thing, *B = csym_pound_B->s_thing;

    // The messages: the first gives the creation arguments, the rest go to the object.
    t_binbuf *b = binbuf_new();
    FUZZ_CHECK(b != nullptr);
    std::string text((const char *)data + 2, size - 2);
    char *cursor = text.data();
    binbuf_text(b, &cursor, (long)text.size());
    std::vector<std::vector<atom>> messages(1);
    long ti = 0, doff = 0;
    atom a;
    while (binbuf_getatom(b, &ti, &doff, &a) == 0) {
        if (atom_gettype(&a) == A_SEMI || atom_gettype(&a) == A_COMMA)
            messages.emplace_back();
        else if (messages.back().size() < 64)
            messages.back().push_back(a);
    }
    object_free(b);

    loadbang_clearqueue();
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    FUZZ_CHECK(p != nullptr);
    const uint64_t serial = jpatcher_live_serial(p);
    const std::string args = as_text(messages[0]);
    t_jbox *box = make_box(p, args.empty() ? name : name + " " + args);
    FUZZ_CHECK(csym_pound_P->s_thing == P && csym_pound_B->s_thing == B);
    if (box) {
        FUZZ_CHECK(box->b_patcher == p);
        symbol *id = box->b_id;
        for (size_t m = 1; m < messages.size(); m++) {
            std::vector<atom> &msg = messages[m];
            if (msg.empty() || jpatcher_live_serial(p) != serial || jpatcher_getboxfromid(p, id) != box)
                continue;
            object *o = jbox_getobject(box);
            FUZZ_CHECK(o != nullptr);
            symbol *sel;
            atom *av = msg.data();
            long ac = (long)msg.size();
            if (atom_gettype(av) == A_SYM) {
                sel = atom_getsym(av);
                av++;
                ac--;
            } else {
                sel = ac == 1 ? (atom_gettype(av) == A_LONG ? csym_int : csym_float) : csym_list;
            }
            if (writes_to_disk(sel))
                continue;
            const long count = jbox_numinlets(box);
            const long inlet = count > 1 ? ((inlets >> (m % 4 * 2)) & 3) % count : 0;
            object *to = inlet ? (object *)inlet_nth(o, inlet) : o;
            if (to)
                typedmess(to, sel, (short)ac, av);
        }
    }
    drain();
    if (jpatcher_live_serial(p) == serial)
        object_free(p);
    drain();
    FUZZ_CHECK(csym_pound_P->s_thing == P && csym_pound_B->s_thing == B);
    fuzz_drain_posts();
    return 0;
}

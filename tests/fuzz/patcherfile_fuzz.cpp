// Patcher files of any bytes: the text read as JSON by the loader and made into a patcher (boxes, subpatchers,
// cords, styles, every key of the patcher dictionary), written back and freed; the same dictionary pasted into
// a patcher that already holds boxes. Nothing may crash or leak; the construction context and the paste's
// tables are put back; every box keeps an id no other box of its patcher holds and every cord joins two boxes
// of its own patcher; what a patcher writes loads again, and its file text written box by box is the same.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/load/load.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

t_jpatcher *s_target;   // the patcher pasted into, across inputs

void check_patcher(t_jpatcher *p, int depth)
{
    FUZZ_CHECK(p->p_namechanges == nullptr);
    std::set<symbol *> ids;
    for (long i = 0; i < linklist_getsize(p->p_boxes); i++) {
        auto *b = (t_jbox *)linklist_getindex(p->p_boxes, i);
        FUZZ_CHECK(b && b->b_patcher == p && b->b_id);
        FUZZ_CHECK(ids.insert(b->b_id).second);
        object *o = b->b_firstin;
        if (depth < 8 && o && o != (object *)b && object_classname(o) == gensym("jpatcher"))
            check_patcher((t_jpatcher *)o, depth + 1);
    }
    for (long i = 0; i < linklist_getsize(p->p_lines); i++) {
        auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, i);
        FUZZ_CHECK(l && l->l_patcher == p && l->l_box1 && l->l_box2);
        FUZZ_CHECK(l->l_box1->b_patcher == p && l->l_box2->b_patcher == p);
    }
}

std::string save(t_jpatcher *p)
{
    t_dictionary *top = dictionary_new();
    FUZZ_CHECK(jpatcher_appendtodictionary(p, top) == 0);
    t_handle h = nullptr;
    std::string text;
    if (jsonblob_write((object *)top, &h) == 0 && h)
        text = *h;
    if (h)
        sysmem_freehandle(h);
    object_free(top);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    const char *seed = "{\"patcher\":{\"boxes\":[{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-1\",\"text\":\"a\"}}]}}";
    s_target = (t_jpatcher *)jpatcher_load_frombuffer("target.plixpat", 0, seed, (long)std::strlen(seed), 0, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;   // a bigger text only repeats what a small one reaches
    object *P = csym_pound_P->s_thing, *B = csym_pound_B->s_thing, *PD = gensym("#PD")->s_thing;
    std::string text((const char *)data, size);
    auto *p = (t_jpatcher *)jpatcher_load_frombuffer("fuzz.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
    FUZZ_CHECK(csym_pound_P->s_thing == P && csym_pound_B->s_thing == B && gensym("#PD")->s_thing == PD);
    if (p) {
        check_patcher(p, 0);
        std::string written = save(p);
        // The save as the file is written, box by box, gives the same bytes.
        t_handle streamed = nullptr;
        FUZZ_CHECK(jpatcher_savetohandle(p, &streamed) == 0 && streamed);
        FUZZ_CHECK(std::string(*streamed) == written);
        sysmem_freehandle(streamed);
        object_free(p);
        auto *again = (t_jpatcher *)jpatcher_load_frombuffer("again.plixpat", 0, written.c_str(),
                                                             (long)written.size(), 0, nullptr);
        FUZZ_CHECK(again != nullptr);
        check_patcher(again, 0);
        object_free(again);
    }
    t_dictionary *d = dictionary_fromjson(text.c_str());
    if (d && s_target) {
        jpatcher_pastefromdictionary(s_target, d);
        FUZZ_CHECK(csym_pound_P->s_thing == P && gensym("#PD")->s_thing == PD);
        check_patcher(s_target, 0);
        // Keep the target small: what an input pasted goes again.
        while (linklist_getsize(s_target->p_boxes) > 1)
            jpatcher_deleteobj(s_target, (t_jbox *)linklist_getindex(s_target->p_boxes, 0));
    }
    if (d)
        object_free(d);
    fuzz_drain_posts();
    return 0;
}

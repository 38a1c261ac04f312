// Patchers built from the input's bytes: a subpatcher box and an embedded patcher box (with view settings
// present or not, some out of range or of the wrong length) holding inlet and outlet boxes at chosen places,
// cords in the parent into and out of their ports, and "boxgroups" naming boxes that exist or not, in both of
// the entry's forms; then inlet and outlet boxes are moved, added and removed as the bytes say. After loading
// and after every step: the ports of each box are numbered by the x order of their boxes, every parent cord
// sits on a port its number names, every group holds only boxes of its patcher and is numbered by its place,
// and a patcher saved and loaded again writes the same text. Nothing may crash or leak.
#include "fuzz_support.h"

#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "objects/objects.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Bytes {
    const uint8_t *p;
    size_t n;
    size_t at = 0;
    uint8_t next() { return at < n ? p[at++] : 0; }
    bool more() const { return at < n; }
};

std::string num(int v)
{
    return std::to_string(v);
}

/* The inner patcher: inlet and outlet boxes at x positions from the bytes (ties allowed). */
std::string inner(Bytes &in, const std::string &prefix)
{
    std::string boxes;
    const int ports = in.next() % 6;
    for (int i = 0; i < ports; i++) {
        const uint8_t b = in.next();
        const bool outlet = b & 1;
        if (!boxes.empty())
            boxes += ",";
        boxes += "{\"box\":{\"plixclass\":\"" + std::string(outlet ? "outlet" : "inlet") + "\",\"id\":\"" + prefix +
                 num(i) + "\",\"patching_rect\":[" + num((b >> 1) % 16 * 20) + "," + num(outlet ? 200 : 20) +
                 ",30,30]}}";
    }
    return "{\"boxes\":[" + boxes + "],\"lines\":[]}";
}

/* The embedded view's settings of the embedded box: each present or not, an offset of one to three numbers. */
std::string view(Bytes &in)
{
    static const char *const flags[] = {"viewvisibility", "lockeddragscroll", "clickthrough", "enablehscroll",
                                        "enablevscroll", "border"};
    const uint8_t b = in.next();
    std::string out;
    for (int k = 0; k < 6; k++)
        if (b & (1 << k))
            out += "\"" + std::string(flags[k]) + "\":" + num(in.next() % 3) + ",";
    if (b & 0x40)
        out += "\"bgmode\":" + num(in.next() % 4) + ",";
    if (b & 0x80) {
        const int n = 1 + in.next() % 3;
        std::string xs;
        for (int i = 0; i < n; i++)
            xs += std::string(i ? "," : "") + num((int)(int8_t)in.next());
        out += "\"offset\":[" + xs + "],";
    }
    return out;
}

std::string build(Bytes &in)
{
    // The bytes are read in this order whatever order the compiler gives the parts of the text below.
    const std::string sub = inner(in, "s"), settings = view(in), embedded = inner(in, "b");
    std::string boxes = "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"src\",\"text\":\"t b b b b b b\","
                        "\"patching_rect\":[20,20,100,22]}},"
                        "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"dst\",\"text\":\"t b b b b b b\","
                        "\"patching_rect\":[20,300,100,22]}},"
                        "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"sp\",\"text\":\"p inner\","
                        "\"patching_rect\":[20,100,200,22],\"patcher\":" + sub + "}},"
                        "{\"box\":{\"plixclass\":\"bpatcher\",\"id\":\"bp\",\"embed\":1," + settings +
                        "\"patching_rect\":[300,100,200,100],\"patcher\":" + embedded + "}}";
    std::string lines;
    const int cords = in.next() % 8;
    for (int i = 0; i < cords; i++) {
        const uint8_t b = in.next();
        const std::string box = b & 1 ? "bp" : "sp";
        const bool into = b & 2;
        if (!lines.empty())
            lines += ",";
        lines += into ? "{\"patchline\":{\"source\":[\"src\"," + num((b >> 2) % 6) + "],\"destination\":[\"" + box +
                            "\"," + num((b >> 5) % 6) + "]}}"
                      : "{\"patchline\":{\"source\":[\"" + box + "\"," + num((b >> 2) % 6) +
                            "],\"destination\":[\"dst\"," + num((b >> 5) % 6) + "]}}";
    }
    static const char *const ids[] = {"src", "dst", "sp", "bp", "gone"};
    std::string groups;
    const int ngroups = in.next() % 3;
    for (int g = 0; g < ngroups; g++) {
        const uint8_t b = in.next();
        std::string members;
        for (int k = 0; k < 5; k++)
            if (b & (1 << k))
                members += std::string(members.empty() ? "" : ",") + "\"" + ids[k] + "\"";
        if (!groups.empty())
            groups += ",";
        groups += b & 0x80 ? "[" + members + "]" : "{\"boxes\":[" + members + "]}";
    }
    return "{\"patcher\":{\"boxes\":[" + boxes + "],\"lines\":[" + lines + "]" +
           (ngroups ? ",\"boxgroups\":[" + groups + "]" : "") + "}}";
}

std::vector<t_jbox *> boxes_of(t_jpatcher *p)
{
    std::vector<t_jbox *> v;
    for (long i = 0; i < linklist_getsize(p->p_boxes); i++)
        v.push_back((t_jbox *)linklist_getindex(p->p_boxes, i));
    return v;
}

t_jpatcher *shown(t_jbox *b)
{
    object *o = b ? jbox_getobject(b) : nullptr;
    return o && object_classname(o) == csym_jpatcher ? (t_jpatcher *)o : nullptr;
}

/* The inlet (or outlet) boxes of q ordered by x; each one's index must be its place, counted from 1. */
void check_ports(t_jbox *holder)
{
    t_jpatcher *q = shown(holder);
    if (!q)
        return;
    for (bool outlets : {false, true}) {
        std::vector<t_jbox *> ports;
        for (t_jbox *b : boxes_of(q))
            if (object_classname(jbox_getobject(b)) == (outlets ? csym_outlet : csym_inlet))
                ports.push_back(b);
        FUZZ_CHECK((long)ports.size() == (outlets ? jbox_numoutlets(holder) : jbox_numinlets(holder)));
        std::vector<double> xs;
        for (t_jbox *b : ports) {
            const long index = (long)inoutlet_getindex((object *)jbox_getobject(b));
            FUZZ_CHECK(index >= 1 && index <= (long)ports.size());
            xs.push_back(b->b_patching_rect.x);
        }
        // A box of lower index never stands to the right of one of higher index.
        for (size_t i = 0; i < ports.size(); i++)
            for (size_t k = 0; k < ports.size(); k++) {
                const long a = (long)inoutlet_getindex((object *)jbox_getobject(ports[i]));
                const long b = (long)inoutlet_getindex((object *)jbox_getobject(ports[k]));
                FUZZ_CHECK(i == k || a != b);
                FUZZ_CHECK(!(a < b && xs[i] > xs[k]));
            }
    }
}

/* The embedded box's view settings: the offset is always two numbers and every switch is off or on. */
void check_view(t_jbox *b)
{
    if (!b || object_classname((object *)b) != gensym("bpatcher"))
        return;
    long ac = 0;
    atom *av = nullptr;
    FUZZ_CHECK(object_attr_getvalueof(b, gensym("offset"), &ac, &av) == 0 && ac == 2);
    if (av)
        sysmem_freeptr(av);
    for (const char *k : {"viewvisibility", "lockeddragscroll", "clickthrough", "enablehscroll", "enablevscroll",
                          "border"}) {
        const t_atom_long v = object_attr_getlong(b, gensym(k));
        FUZZ_CHECK(v == 0 || v == 1);
    }
}

void check(t_jpatcher *p)
{
    for (t_jbox *b : boxes_of(p)) {
        check_ports(b);
        check_view(b);
    }
    for (long i = 0; i < linklist_getsize(p->p_lines); i++) {
        auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, i);
        FUZZ_CHECK(l->l_box1->b_patcher == p && l->l_box2->b_patcher == p);
        FUZZ_CHECK(jbox_getoutlet(l->l_box1, (long)l->l_outletnum) == l->l_outlet);
        FUZZ_CHECK(jbox_getinlet(l->l_box2, (long)l->l_inletnum) == (void *)l->l_inlet);
    }
    t_linklist *groups = jpatcher_getgrouplist(p);
    for (long i = 0; groups && i < linklist_getsize(groups); i++) {
        auto *g = (t_jboxgroup *)linklist_getindex(groups, i);
        FUZZ_CHECK(jboxgroup_getindex(g) == i + 1);
        long n = 0;
        atom *av = nullptr;
        jboxgroup_getboxes(g, &n, &av);
        std::vector<t_jbox *> all = boxes_of(p);
        for (long k = 0; k < n; k++)
            FUZZ_CHECK(std::find(all.begin(), all.end(), (t_jbox *)atom_getobj(av + k)) != all.end());
        if (av)
            sysmem_freeptr(av);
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

/* One step on the inner patcher of the subpatcher or the embedded box: move, add or remove a port box. */
void step(t_jpatcher *p, Bytes &in)
{
    const uint8_t b = in.next();
    t_jpatcher *q = shown(jpatcher_getboxfromid(p, gensym(b & 1 ? "bp" : "sp")));
    if (!q)
        return;
    std::vector<t_jbox *> boxes = boxes_of(q);
    switch ((b >> 1) % 3) {
    case 0:
        if (!boxes.empty()) {
            t_jbox *m = boxes[(b >> 3) % boxes.size()];
            const t_rect r = m->b_patching_rect;
            jbox_setrect(m, csym_patching_rect, in.next() % 16 * 20, r.y, r.width, r.height);
        }
        break;
    case 1: {
        atom av[3];
        atom_setlong(av, in.next() % 16 * 20);
        atom_setlong(av + 1, 20);
        atom_setlong(av + 2, 15);
        object_method_typed(q, b & 8 ? csym_outlet : csym_inlet, 3, av, nullptr);
        break;
    }
    default:
        if (!boxes.empty())
            jpatcher_deleteobj(q, boxes[(b >> 3) % boxes.size()]);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256)
        return 0;   // more bytes only repeat the steps
    Bytes in{data, size};
    const std::string text = build(in);
    auto *p = (t_jpatcher *)jpatcher_load_frombuffer("ports.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
    FUZZ_CHECK(p != nullptr);
    check(p);
    const std::string written = save(p);
    auto *again = (t_jpatcher *)jpatcher_load_frombuffer("again.plixpat", 0, written.c_str(), (long)written.size(),
                                                         0, nullptr);
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(save(again) == written);
    object_free(again);
    for (int i = 0; i < 16 && in.more(); i++) {
        step(p, in);
        check(p);
    }
    object_free(p);
    fuzz_drain_posts();
    return 0;
}

// Style attribute reads: what one read of an object box's background colour costs through the style chain
// when the box holds its own value, when its named style answers (one level) or its named style's parent does
// (the paint path of a styled box), and when the chain runs on to
// the patcher and the global style, beside a read of a plain attribute of the same box (its patching
// rectangle, four numbers read from the box record) in the same run. Every read fills the caller's array.
// A value a style answered is kept by the box until any style data changes; BM_StyleNamedStyleParentWalk reads
// it with the style generation advanced before every read, so that each read walks the whole chain.
#include <benchmark/benchmark.h>

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_editing.h"
#include "patcher/styles/boxstyle_private.h"
#include "patcher/styles/stylegeneration.h"
#include "bench_main.h"

#include <cstddef>

namespace {

/* The object inside the box: anything the object box can make. */
struct benchobj {
    object ob;
    void *obex;
};
plixclass *s_obj;

void *benchobj_new(symbol *, long, atom *)
{
    return object_alloc(s_obj);
}

void obj_class()
{
    if (s_obj)
        return;
    s_obj = class_new("stylebench_obj", PLIX_METHOD(benchobj_new), nullptr, static_cast<long>(sizeof(benchobj)),
                      nullptr, A_GIMME, 0);
    class_obexoffset_set(s_obj, static_cast<long>(offsetof(benchobj, obex)));
    class_register(gensym("box"), s_obj);
}

enum Where { LOCAL, NAMED, NAMED_PARENT, GLOBAL };

/* A patcher with one object box whose background comes from where. */
struct fixture {
    t_jpatcher *p = nullptr;
    t_jbox *b = nullptr;

    explicit fixture(Where where)
    {
        obj_class();
        p = static_cast<t_jpatcher *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
        if (!p)
            return;
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("plixclass"), gensym("newobj"));
        dictionary_appendstring(d, gensym("text"), "stylebench_obj");
        dictionary_appendobject_flags(d, gensym("#P"), reinterpret_cast<object *>(p), DICTIONARY_FLAG_REF);
        atom a;
        atom_setobj(&a, d);
        b = static_cast<t_jbox *>(object_new_typed(gensym("box"), gensym("newobj"), 1, &a));
        object_free(d);
        if (!b)
            return;
        object *o = reinterpret_cast<object *>(b);
        symbol *bg = gensym("bgcolor");
        if (where == LOCAL) {
            atom v[4];
            for (int i = 0; i < 4; i++)
                atom_setfloat(v + i, 0.5);
            object_attr_setvalueof(o, bg, 4, v);
            object_attr_setinherited(o, bg, 0, 0);
            return;
        }
        object_attr_setinherited(o, bg, 1, 0);
        if (where == NAMED_PARENT) {
            // The box's style holds no background: its parent style answers. Both are the application's own
            // styles, where a style's parent is found.
            for (const char *json : {R"({"name":"benchparent","default":{"bgcolor":[0.2,0.2,0.3,1.0]}})",
                                     R"({"name":"benchchild","parentstyle":"benchparent","default":{"color":[0,0,0,1]}})"}) {
                t_dictionary *sd = dictionary_fromjson(json);
                if (t_style *st = sd ? style_fromdictionary(sd) : nullptr)
                    style_storeintable(STYLE_TABLE_FACTORY, st);
                if (sd)
                    object_free(sd);
            }
            atom s;
            atom_setsym(&s, gensym("benchchild"));
            object_attr_setvalueof(o, gensym("style"), 1, &s);
        }
        if (where == NAMED) {
            t_dictionary *sd = dictionary_fromjson(R"({"name":"bench","default":{"bgcolor":[0.1,0.2,0.3,1.0]}})");
            long conflict = 0;
            style_mergetopatcher(p, sd, &conflict);
            object_free(sd);
            atom s;
            atom_setsym(&s, gensym("bench"));
            object_attr_setvalueof(o, gensym("style"), 1, &s);
        }
    }
    ~fixture()
    {
        if (p)
            object_free(p);
    }
};

/* The first component of the value read where the fixture put it: the local 0.5, the style's 0.1, the
   global 74/255. */
double first_component(t_jbox *b)
{
    atom buf[4];
    long ac = 4;
    atom *av = buf;
    return object_attr_getvalueof(b, gensym("bgcolor"), &ac, &av) == 0 && ac == 4 ? atom_getfloat(buf) : -1;
}

void read_loop(benchmark::State &state, fixture &f, symbol *attr, double expected, bool walk = false)
{
    if (!f.b) {
        state.SkipWithError("no object box could be made");
        return;
    }
    if (first_component(f.b) != expected) {
        state.SkipWithError("the background colour does not come from where the benchmark says");
        return;
    }
    atom buf[4];
    for (auto _ : state) {
        if (walk)
            style_generation_advance();
        long ac = 4;
        atom *av = buf;
        benchmark::DoNotOptimize(object_attr_getvalueof(f.b, attr, &ac, &av));
        benchmark::DoNotOptimize(buf[0]);
    }
}

void BM_PlainAttribute(benchmark::State &state)
{
    fixture f(LOCAL);
    read_loop(state, f, gensym("patching_rect"), 0.5);
}
BENCHMARK(BM_PlainAttribute);

void BM_StyleLocalValue(benchmark::State &state)
{
    fixture f(LOCAL);
    read_loop(state, f, gensym("bgcolor"), 0.5);
}
BENCHMARK(BM_StyleLocalValue);

void BM_StyleNamedStyle(benchmark::State &state)
{
    fixture f(NAMED);
    read_loop(state, f, gensym("bgcolor"), 0.1);
}
BENCHMARK(BM_StyleNamedStyle);

// The paint path's read: a named style whose parent holds the colour; to be within 2x of BM_StyleLocalValue.
void BM_StyleNamedStyleParent(benchmark::State &state)
{
    fixture f(NAMED_PARENT);
    read_loop(state, f, gensym("bgcolor"), 0.2);
}
BENCHMARK(BM_StyleNamedStyleParent);

void BM_StyleNamedStyleParentWalk(benchmark::State &state)
{
    fixture f(NAMED_PARENT);
    read_loop(state, f, gensym("bgcolor"), 0.2, true);
}
BENCHMARK(BM_StyleNamedStyleParentWalk);

void BM_StylePatcherThenGlobal(benchmark::State &state)
{
    fixture f(GLOBAL);
    read_loop(state, f, gensym("bgcolor"), 74. / 255.);
}
BENCHMARK(BM_StylePatcherThenGlobal);

} // namespace

int main(int argc, char **argv) { return bench_main::run(argc, argv); }

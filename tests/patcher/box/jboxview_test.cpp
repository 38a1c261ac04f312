// The embedded view record's sizes: showing the view gives the box its shown size (the class's default the
// first time, asked once), hiding gives back the hidden size (or keeps the width and takes the least height
// the class allows when none was kept), the cache can be cleared, and a box read from a file keeps the size
// it was saved with whatever its visibility.
#include <gtest/gtest.h>

#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"

#include <string>

namespace jboxview_tests {
namespace {

typedef struct _viewtestbox {
    t_jbox b;
    long defaultsasked;
} t_viewtestbox;

plixclass *s_class;

void *vtb_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_viewtestbox *)object_alloc(s_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    jbox_ready(&x->b);
    return x;
}

void vtb_free(t_viewtestbox *x) { jbox_free(&x->b); }
long vtb_one(t_viewtestbox *) { return 1; }
long vtb_zero(t_viewtestbox *) { return 0; }

void vtb_defaultsize(t_viewtestbox *x, double *patching, double *presentation)
{
    x->defaultsasked++;
    patching[0] = 300, patching[1] = 200;
    presentation[0] = 150, presentation[1] = 100;
}

t_viewtestbox *viewbox(t_jpatcher *p, double w, double h)
{
    if (!s_class) {
        s_class = class_new("jboxviewtestbox", PLIX_METHOD(vtb_new), PLIX_METHOD(vtb_free),
                            (long)sizeof(t_viewtestbox), nullptr, A_GIMME, 0);
        jbox_initclass(s_class, JBOX_BOXVIEW);
        class_addmethod(s_class, PLIX_METHOD(vtb_one), "candisplayview", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(vtb_zero), "defaultvisibility", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(vtb_defaultsize), "boxview_getdefaultsize", A_CANT, 0);
        class_register(gensym("box"), s_class);
    }
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, 10), atom_setfloat(r + 1, 10), atom_setfloat(r + 2, w), atom_setfloat(r + 3, h);
    dictionary_appendsym(d, gensym("plixclass"), gensym("jboxviewtestbox"));
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    atom av[2];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    auto *x = (t_viewtestbox *)object_new_typed(gensym("box"), gensym("jboxviewtestbox"), 2, av);
    object_free(d);
    return x;
}

struct Size {
    double w, h;
    bool operator==(const Size &o) const { return w == o.w && h == o.h; }
};

std::ostream &operator<<(std::ostream &os, const Size &s)
{
    return os << s.w << " x " << s.h;
}

Size size_of(t_jbox *b)
{
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    return {r.width, r.height};
}

void resize(t_jbox *b, double w, double h)
{
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    r.width = w, r.height = h;
    jbox_set_patching_rect(b, &r);
}

/* The height the class's size rules give a box asked for height 0 (the least it allows). */
double least_height(t_jpatcher *p)
{
    t_viewtestbox *probe = viewbox(p, 50, 50);
    resize(&probe->b, 50, 0);
    const double h = size_of(&probe->b).h;
    object_free(probe);
    return h;
}

TEST(BoxViewSizes, ShowingAndHidingSwapTheShownAndHiddenSizes)
{
    Patcher patcher;
    ASSERT_NE(patcher.p, nullptr);
    const double least = least_height(patcher.p);
    t_viewtestbox *x = viewbox(patcher.p, 100, 60);
    ASSERT_NE(x, nullptr);
    t_jbox *b = &x->b;
    ASSERT_NE(jbox_get_jboxview(b), nullptr);
    ASSERT_EQ(object_attr_getlong(b, gensym("viewvisibility")), 0);
    auto visible = [&](long v) { object_attr_setlong(b, gensym("viewvisibility"), v); };
    enum Act { show, hide, resize_to_320, clear_cache };
    struct Step {
        Act act;
        Size want;
        long asked;   // times the class was asked for its default size so far
    } steps[] = {
        {show, {300, 200}, 1},          // the class's default, the first time
        {resize_to_320, {320, 210}, 1}, // the user sizes the shown view
        {hide, {100, 60}, 1},           // back to the size it had hidden
        {show, {320, 210}, 1},          // the last shown size, not the default again
        {clear_cache, {320, 210}, 1},
        {hide, {320, least}, 1},        // no hidden size kept: the width stays, the least height
        {show, {320, 210}, 1},          // the shown size was kept as it was hidden
        {hide, {320, least}, 1},
        {clear_cache, {320, least}, 1},
        {show, {300, 200}, 2},          // nothing kept: the default once more
    };
    for (const Step &s : steps) {
        switch (s.act) {
        case show: visible(1); break;
        case hide: visible(0); break;
        case resize_to_320: resize(b, 320, 210); break;
        case clear_cache: object_method(b, gensym("clearsizecache")); break;
        }
        EXPECT_EQ(size_of(b), s.want) << "step " << (&s - steps);
        EXPECT_EQ(x->defaultsasked, s.asked) << "step " << (&s - steps);
    }
    // The box grows both ways while its view shows (its view holder says so); hidden, its own rules are back.
    b->b_growboth = 1;
    visible(0);
    EXPECT_EQ(b->b_growboth, 0);
}

// A box read from a file is made with the size it was saved with: its visibility, applied as it is made,
// swaps nothing.
TEST(BoxViewSizes, ABoxMadeHiddenKeepsTheSizeItWasSavedWith)
{
    for (long visibility : {0L, 1L}) {
        const std::string text =
            "{\"patcher\":{\"boxes\":[{\"box\":{\"plixclass\":\"bpatcher\",\"id\":\"bp\",\"embed\":1,"
            "\"patching_rect\":[10,10,120,90],\"viewvisibility\":" +
            std::to_string(visibility) + ",\"patcher\":{\"boxes\":[],\"lines\":[]}}}],\"lines\":[]}}";
        auto *p = (t_jpatcher *)jpatcher_load_frombuffer("sizes.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(p, nullptr);
        t_jbox *b = (t_jbox *)jpatcher_getboxfromid(p, gensym("bp"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(object_attr_getlong(b, gensym("viewvisibility")), visibility);
        EXPECT_EQ(size_of(b), (Size{120, 90})) << "visibility " << visibility;
        object_free(p);
    }
}

} // namespace
} // namespace jboxview_tests

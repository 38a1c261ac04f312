// The shape of a cord's path, element by element: where its points fall (whole pixels plus a half for odd
// cord widths or without the outline), the bend of a cord without midpoints (flatter when short and nearly
// level, deeper when it falls far, swung sideways when it rises, none when it is vertical), straight lines
// when curves are off, and the empty path of a cord whose start cannot be found.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/paths/jpath.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"

namespace jpatchline_path_test {

namespace {

struct elem {
    int type;                   /* 0 move, 1 line, 3 cubic */
    std::vector<double> pts;    /* x, y of each point the element has */
};

std::vector<elem> elements(t_jpath *path)
{
    std::vector<elem> out;
    t_jgraphics_path_elem *e = nullptr;
    const long n = jgraphics_path_getpathelems(path, &e);
    for (long i = 0; i < n; i++) {
        const t_jgraphics_path_elem &k = e[i];
        const int npts = k.type == 3 ? 3 : k.type == 2 ? 2 : k.type == 4 ? 0 : 1;
        const double all[6] = {k.x1, k.y1, k.x2, k.y2, k.x3, k.y3};
        out.push_back({k.type, std::vector<double>(all, all + 2 * npts)});
    }
    sysmem_freeptr(e);
    return out;
}

std::string describe(const std::vector<elem> &es)
{
    std::string s;
    for (const elem &e : es) {
        s += "[" + std::to_string(e.type);
        for (double v : e.pts)
            s += " " + std::to_string(v);
        s += "]";
    }
    return s;
}

/* Box a's outlet centre is (103, 30); box b is placed so that the cord ends at the wanted point, one pixel
** above the centre of its inlet (9.5 right of the box's left edge, on its top edge). */
struct CordPath : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_jbox *a = nullptr, *b = nullptr;
    void SetUp() override
    {
        jpatchline_curveanimation_advance(1e15);   // paths at rest, whatever an earlier test switched
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        t_testbox *ta = testbox_new(p, 93.5, 10, 1, 1), *tb = testbox_new(p, 300, 400, 1, 0);
        ASSERT_TRUE(ta && tb);
        a = &ta->tb_box;
        b = &tb->tb_box;
    }
    void TearDown() override { object_free(p); }
    t_jpatchline *cord_to(double ex, double ey)
    {
        b->b_patching_rect.x = ex - 9.5;
        b->b_patching_rect.y = ey + 1;
        return test_connect(p, a, 0, b, 0);
    }
};

TEST_F(CordPath, ACordWithoutMidpointsBendsByItsLengthAndHeight)
{
    struct {
        const char *what;
        double ex, ey;              /* the end point; the start is (103, 30) */
        double width;               /* the patcher's cord width */
        char outline;
        std::vector<elem> want;
    } cases[] = {
        // 25 right and 5 down: the factor 0.3 - 15 / 40 * 0.3 = 0.1875, shortened by the length 25.495 / 100:
        // the control points stand 4.780 below the start and above the end.
        {"short and nearly level", 128, 35, 3, 1,
         {{0, {103.5, 30.5}}, {3, {103.5, 35.2803, 128.5, 30.7197, 128.5, 35.5}}}},
        // 40 down: the full factor 0.3, shortened by the length 47.170 / 100.
        {"short and falling", 128, 70, 3, 1,
         {{0, {103.5, 30.5}}, {3, {103.5, 44.651, 128.5, 56.349, 128.5, 70.5}}}},
        // 200 down: longer than 100, so not shortened, and 0.8 deeper for the fall: 0.54.
        {"long and falling far", 133, 230, 3, 1,
         {{0, {103.5, 30.5}}, {3, {103.5, 84.5, 133.5, 176.5, 133.5, 230.5}}}},
        // 50 right and 30 up: 0.3 by the length 58.310 / 100 = 0.17493; the control points swing 17 apart,
        // the first towards the end.
        {"rising to the right", 153, 0, 3, 1,
         {{0, {103.5, 30.5}}, {3, {120.5, 47.9929, 136.5, -16.9929, 153.5, 0.5}}}},
        {"rising to the left", 53, 0, 3, 1,
         {{0, {103.5, 30.5}}, {3, {86.5, 47.9929, 70.5, -16.9929, 53.5, 0.5}}}},
        // Straight down: a line to the end point itself.
        {"vertical", 103, 200, 3, 1, {{0, {103.5, 30.5}}, {1, {103, 200}}}},
        // An even width with the outline on draws on whole pixels; without the outline on half pixels.
        {"even width", 128, 70, 2, 1,
         {{0, {103, 30}}, {3, {103, 44.151, 128, 55.849, 128, 70}}}},
        {"even width without outline", 128, 70, 2, 0,
         {{0, {103.5, 30.5}}, {3, {103.5, 44.651, 128.5, 56.349, 128.5, 70.5}}}},
        {"odd width 5", 128, 70, 5, 1,
         {{0, {103.5, 30.5}}, {3, {103.5, 44.651, 128.5, 56.349, 128.5, 70.5}}}},
    };
    for (const auto &k : cases) {
        p->p_linewidth = k.width;
        p->p_lineoutline = k.outline;
        t_jpatchline *l = cord_to(k.ex, k.ey);
        ASSERT_NE(l, nullptr) << k.what;
        const std::vector<elem> got = elements(jpatchline_getpath(l));
        ASSERT_EQ(got.size(), k.want.size()) << k.what << ": " << describe(got);
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].type, k.want[i].type) << k.what << ": element " << i << " of " << describe(got);
            ASSERT_EQ(got[i].pts.size(), k.want[i].pts.size()) << k.what << ": " << describe(got);
            for (size_t j = 0; j < got[i].pts.size(); j++)
                EXPECT_NEAR(got[i].pts[j], k.want[i].pts[j], 2e-3) << k.what << ": element " << i << " value " << j;
        }
        object_free(l);
    }
}

TEST_F(CordPath, ACordBeingDrawnFreelyCurvesToItsFirstPointAndSegmentedDoesNot)
{
    // A cord from a's outlet whose end is still free, with one point where the pointer is: drawn freely
    // (threshold 0) it curves there, 0.3 deepened by the fall of 100 to 0.386; drawn in segments it runs
    // straight. Either way the free end is the point itself.
    struct {
        const char *what;
        double thresh;
        std::vector<elem> want;
    } cases[] = {
        {"freely", 0,
         {{0, {103.5, 30.5}}, {3, {103.5, 69.0714, 200.5, 91.9286, 200.5, 130.5}}, {1, {200, 130}}}},
        // Curves on round the corners by 50 times the factor, 15 pixels: the straight run stops 15 short of
        // the point, where the corner's rounding would begin.
        {"in segments", 5, {{0, {103.5, 30.5}}, {1, {190.0561, 119.7331}}, {1, {200.5, 130.5}}}},
    };
    for (const auto &k : cases) {
        atom av[5];
        atom_setobj(av, p), atom_setobj(av + 1, a), atom_setlong(av + 2, 0), atom_setlong(av + 3, 0),
            atom_setlong(av + 4, 0);
        auto *l = static_cast<t_jpatchline *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->l_box2, nullptr);
        l->l_straightthresh = k.thresh;
        ASSERT_EQ(jpatchline_insertsegment(l, -1, 200, 130), 0);
        const std::vector<elem> got = elements(jpatchline_getpath(l));
        ASSERT_EQ(got.size(), k.want.size()) << k.what << ": " << describe(got);
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].type, k.want[i].type) << k.what << ": element " << i << " of " << describe(got);
            ASSERT_EQ(got[i].pts.size(), k.want[i].pts.size()) << k.what << ": " << describe(got);
            for (size_t j = 0; j < got[i].pts.size(); j++)
                EXPECT_NEAR(got[i].pts[j], k.want[i].pts[j], 2e-3) << k.what << ": element " << i << " value " << j;
        }
        object_free(l);
    }
}

TEST_F(CordPath, WithCurvesOffACordIsOneLine)
{
    jpatchline_setcurved(0);
    jpatchline_curveanimation_advance(1e15);
    t_jpatchline *l = cord_to(128, 70);
    ASSERT_NE(l, nullptr);
    const std::vector<elem> got = elements(jpatchline_getpath(l));
    jpatchline_setcurved(1);
    jpatchline_curveanimation_advance(1e15);
    ASSERT_EQ(got.size(), 2u) << describe(got);
    EXPECT_EQ(got[1].type, 1);
    EXPECT_EQ(got[1].pts, (std::vector<double>{128.5, 70.5}));
    // The flag changed back: the cached straight path is built again, curved.
    ASSERT_EQ(elements(jpatchline_getpath(l)).size(), 2u);
    EXPECT_EQ(elements(jpatchline_getpath(l))[1].type, 3);
}

TEST_F(CordPath, ACordWhoseStartCannotBeFoundHasAnEmptyPath)
{
    t_jpatchline *l = cord_to(128, 70);
    ASSERT_NE(l, nullptr);
    // The source box no longer has the outlet the cord leaves from.
    l->l_outletnum = 5;
    jpatchline_freepath(l);
    t_jpath *path = jpatchline_getpath(l);
    ASSERT_NE(path, nullptr) << "an empty path, not none";
    EXPECT_TRUE(elements(path).empty());
    EXPECT_EQ(jpatchline_getpath(l), path) << "kept, not built again for every paint";
    // Its hit test answers that nothing was hit.
    atom av[4], rv;
    atom_setfloat(av, 100), atom_setfloat(av + 1, 20), atom_setfloat(av + 2, 40), atom_setfloat(av + 3, 60);
    atom_setlong(&rv, 99);
    EXPECT_EQ(jpatchline_hittest(l, nullptr, 4, av, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), -1);
    l->l_outletnum = 0;
    object_free(l);
}

TEST_F(CordPath, PointsFarOutsideAnyCanvasAreDrawnWithinReach)
{
    // A midpoint a file or a message may hold but no canvas reaches (or no number at all): the path keeps to
    // coordinates single precision holds and whole-pixel bounds fit in, and the hit test still finds the two
    // segments, out to the far point and back to the inlet.
    const double far[] = {1e308, -1e308, HUGE_VAL, -1e30, 4e9, NAN};
    for (double v : far) {
        t_jpatchline *l = cord_to(128, 70);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(jpatchline_insertsegment(l, -1, 120, v), 0);
        for (const elem &e : elements(jpatchline_getpath(l)))
            for (double c : e.pts)
                EXPECT_TRUE(std::fabs(c) <= 1.01e9) << v << ": " << c;
        EXPECT_NE(jpatchline_getstrokedpath(l), nullptr);
        t_rect r = {0, 0, 0, 0};
        jpatchline_getbounds(l, &r);
        for (double c : {r.x, r.y, r.x + r.width, r.y + r.height})
            EXPECT_TRUE(std::fabs(c) <= 1.01e9) << v << ": bounds " << c;
        const double side = v > 0 ? 1 : -1;
        struct {
            const char *what;
            double x, y, w, h;
            long want;
        } rects[] = {
            {"beside the outlet", 100, 20, 40, 20, 0},
            {"beside the inlet", 125, 60, 10, 20, 1},
            {"everything beyond half a billion", -1e300, side > 0 ? 5e8 : -1e300, 2e300, 1e300, 0},
        };
        for (const auto &k : rects) {
            atom av[4], rv;
            atom_setfloat(av, k.x), atom_setfloat(av + 1, k.y), atom_setfloat(av + 2, k.w), atom_setfloat(av + 3, k.h);
            atom_setlong(&rv, 99);
            EXPECT_EQ(jpatchline_hittest(l, nullptr, 4, av, &rv), 0) << v;
            if (!std::isnan(v)) {
                EXPECT_EQ(atom_getlong(&rv), k.want) << v << ": " << k.what;
            }
        }
        object_free(l);
    }
}

} // namespace

} // namespace jpatchline_path_test

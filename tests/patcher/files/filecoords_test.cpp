// Rectangles and positions of malformed files: a patcher's window rectangle and a box's rectangles that hold
// values no screen has (and no integer conversion survives) open with every position in the canvas range (the
// window's in the screen range) and every size no larger than a display,
// each change noted on the console with the file's value and the value used; sane values are kept exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "files_helper.h"
#include "patcher/files/filecoords.h"
#include "patcher/patcher_document.h"
#include "postcapture.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

namespace filecoords_test {

namespace {

const double L = PATCHER_CANVAS_LIMIT;   // box positions
const double W = PATCHER_SCREEN_LIMIT;   // window positions
const double S = PATCHER_SIZE_LIMIT;     // sizes

struct Malformed {
    const char *json;        // the value as the file writes it
    const char *noted;       // how the note names it
    double boxpos, winpos;   // what a box's and the window's position become
    double size;             // what a size becomes
};

const Malformed k_malformed[] = {
    {"1e308", "1e+308", L, W, S},
    {"-1e308", "-1e+308", -L, -W, 0},
    {"1e999", "inf", L, W, S},                                  // beyond a double: read as infinity
    {"9223372036854775807", "9223372036854775807", L, W, S},
    {"-9223372036854775808", "-9223372036854775808", -L, -W, 0},
    {"123456789012345678901234567890", "1.23456789012346e+29", L, W, S},   // beyond 64 bits: a double
    {"1000001", "1000001", L, W, S},
    {"-40000", "-40000", -40000, -W, 0},
    {"-1", "-1", -1, -1, 0},                                    // a position may be negative, a size not
};

/* "1000000", "-32767", "0": a limit as the note writes it. */
std::string written(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string patcher_text(const std::string &v)
{
    return R"({"patcher": {"rect": [)" + v + ", 20, " + v + R"(, 200], "boxes": [
        {"box": {"plixclass": "newobj", "id": "a", "text": "+ 1", "patching_rect": [)" + v + ", 30, " + v +
           R"(, 22], "presentation_rect": [5, )" + v + R"(, 50, 22], "presentation": 1}}]}})";
}

long filecoords_count_of(const std::string &text, const std::string &what)
{
    long n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

/* True when a line of the posted text ends with "key: <rest>" (the key whole, not the end of a longer one). */
bool noted(const std::string &posted, const std::string &key, const std::string &rest)
{
    const std::string line = key + ": " + rest;
    for (size_t at = posted.find(line); at != std::string::npos; at = posted.find(line, at + 1)) {
        const bool starts = at == 0 || posted[at - 1] == ' ' || posted[at - 1] == '\n';
        const size_t end = at + line.size();
        if (starts && (end == posted.size() || posted[end] == '\n'))
            return true;
    }
    return false;
}

t_jbox *first_box(t_jpatcher *p)
{
    return p->p_boxes ? (t_jbox *)linklist_getindex(p->p_boxes, 0) : nullptr;
}

TEST(PatcherFileCoords, OutOfRangeRectanglesOpenClampedWithANote)
{
    for (const Malformed &m : k_malformed) {
        SCOPED_TRACE(m.json);
        PostCapture capture;
        t_jpatcher *p = files_loadtext(patcher_text(m.json));
        const std::string posted = capture.text();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->p_defrect.x, m.winpos);
        EXPECT_EQ(p->p_defrect.y, 20);
        EXPECT_EQ(p->p_defrect.width, m.size);
        EXPECT_EQ(p->p_defrect.height, 200);
        t_jbox *b = first_box(p);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->b_patching_rect.x, m.boxpos);
        EXPECT_EQ(b->b_patching_rect.y, 30);
        // The box keeps its least width: a size clamped to 0 is raised to it as any small size is.
        EXPECT_GE(b->b_patching_rect.width, m.size);
        EXPECT_LE(b->b_patching_rect.width, S);
        EXPECT_EQ(b->b_presentation_rect.y, m.boxpos);
        const std::string rest = std::string(m.noted) + " is out of range, ";
        if (m.winpos != -1) {
            EXPECT_TRUE(noted(posted, "rect", rest + written(m.winpos) + " used")) << posted;
        }
        EXPECT_TRUE(noted(posted, "rect", rest + written(m.size) + " used")) << posted;
        EXPECT_TRUE(noted(posted, "patching_rect", rest + written(m.size) + " used")) << posted;
        if (m.boxpos != -1 && m.boxpos != -40000) {
            EXPECT_TRUE(noted(posted, "presentation_rect", rest + written(m.boxpos) + " used")) << posted;
        }
        object_free(p);
    }
}

TEST(PatcherFileCoords, PositionsInRangeAreKeptExactlyAndUnnoted)
{
    PostCapture capture;
    t_jpatcher *p = files_loadtext(patcher_text("-999999.5"));
    const std::string posted = capture.text();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->p_defrect.x, -W);
    t_jbox *b = first_box(p);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->b_patching_rect.x, -999999.5);
    EXPECT_EQ(b->b_presentation_rect.y, -999999.5);
    // Only the two negative widths and the window's position are noted.
    EXPECT_EQ(filecoords_count_of(posted, "-999999.5 is out of range, 0 used"), 2) << posted;
    EXPECT_EQ(filecoords_count_of(posted, "-999999.5 is out of range, -32767 used"), 1) << posted;
    EXPECT_EQ(filecoords_count_of(posted, "out of range"), 3) << posted;
    object_free(p);
}

// What no file's text can hold but a dictionary given to the reader can: not a number, and entries that are not
// lists of numbers, which are left for the reader's own checks.
TEST(PatcherFileCoords, EntriesAreClampedByPlaceAndOnlyWhenAllNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        std::vector<double> in;
        long firstsize;
        std::vector<double> out;
        bool changed;
    } rows[] = {
        {{nan, nan, nan, nan}, 2, {0, 0, 0, 0}, true},
        {{1, 2, 3, 4}, 2, {1, 2, 3, 4}, false},
        {{-2e6, -2e6, -2e6, -2e6}, 2, {-L, -L, 0, 0}, true},
        {{-2e6, -2e6}, 2, {-L, -L}, true},                 // a position: no sizes
        {{5e6, 5e6, 5e6, 5e6, 5e6}, 2, {L, L, S, S, 5e6}, true},   // only four numbers are coordinates
        {{5e6, 5e6, 5e6, 5e6}, 0, {S, S, S, S}, true},     // a size alone
    };
    symbol *key = gensym("patching_rect");
    for (const Row &r : rows) {
        t_dictionary *d = dictionary_new();
        std::vector<atom> av(r.in.size());
        for (size_t i = 0; i < r.in.size(); i++)
            atom_setfloat(&av[i], r.in[i]);
        ASSERT_EQ(dictionary_appendatoms(d, key, (long)av.size(), av.data()), 0);
        PostCapture capture;
        EXPECT_EQ(patcher_filecoords_clampentry(nullptr, d, key, r.firstsize, L, S), r.changed);
        capture.text();
        long ac = 0;
        atom *out = nullptr;
        ASSERT_EQ(dictionary_getatoms(d, key, &ac, &out), 0);
        ASSERT_EQ(ac, (long)r.out.size());
        for (long i = 0; i < ac; i++)
            EXPECT_EQ(atom_getfloat(out + i), r.out[(size_t)i]) << i;
        object_free(d);
    }

    t_dictionary *d = dictionary_new();
    atom mixed[4];
    atom_setfloat(mixed, 1e308);
    atom_setsym(mixed + 1, gensym("x"));
    atom_setfloat(mixed + 2, 1e308);
    atom_setfloat(mixed + 3, 1e308);
    ASSERT_EQ(dictionary_appendatoms(d, key, 4, mixed), 0);
    EXPECT_FALSE(patcher_filecoords_clampentry(nullptr, d, key, 2, L, S));
    EXPECT_FALSE(patcher_filecoords_clampentry(nullptr, d, gensym("absent"), 2, L, S));
    object_free(d);
}

} // namespace

} // namespace filecoords_test

// The A* searcher on small grids: the paths it finds around obstacles (an owner's step cost), with
// orthogonal steps only, across negative coordinates and across cells whose old 16-bit keys would have
// collided, the free step into the goal, the order among equal costs, and the budgets that end a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "patcher/cords/astar/astar.h"

namespace astar_test {

namespace {

/* Searches whose subject is not the time limit get one no busy machine reaches. */
constexpr t_atom_long NO_TIME_LIMIT = INT64_C(1) << 50;

using cells = std::vector<std::pair<t_atom_long, t_atom_long>>;

/* An owner whose map marks walls ('#', twenty times the cost) on a grid whose top left cell is (ox, oy); outside
** the map every cell is wall too. Without a map every cell costs the standard amount. */
struct t_gridowner {
    object ob;
    const std::vector<std::string> *map;
    t_atom_long ox, oy;
    t_atom_long goalcost;       /* step cost into the goal cell, as the owner would charge it */
    t_atom_long dear[5];        /* from x, from y, to x, to y, cost: one step dearer than its cells; cost 0: none */
    t_atom_long asked;          /* step costs asked for */
};

plixclass *s_ownerclass;

char cell_at(const t_gridowner *o, t_atom_long x, t_atom_long y)
{
    if (!o->map || o->map->empty())
        return '.';
    const t_atom_long r = y - o->oy, c = x - o->ox;
    if (r < 0 || r >= (t_atom_long)o->map->size() || c < 0 || c >= (t_atom_long)(*o->map)[r].size())
        return '#';
    return (*o->map)[r][c];
}

t_atom_long owner_movementcost(object *ob, t_astar *s, t_astarnode *parent, t_atom_long x, t_atom_long y, t_atom_long)
{
    auto *o = reinterpret_cast<t_gridowner *>(ob);
    o->asked++;
    const t_atom_long base = astar_movementcost(s, parent, x, y);
    if (x == s->a_goalx && y == s->a_goaly && o->goalcost)
        return o->goalcost;
    if (o->dear[4] && parent->n_x == o->dear[0] && parent->n_y == o->dear[1] && x == o->dear[2] && y == o->dear[3])
        return o->dear[4];
    return cell_at(o, x, y) == '#' ? base * 20 : base;
}

t_gridowner *owner_new(const std::vector<std::string> *map, t_atom_long ox, t_atom_long oy)
{
    if (!s_ownerclass) {
        s_ownerclass = class_new("astartestowner", nullptr, nullptr, (long)sizeof(t_gridowner), nullptr, 0);
        class_addmethod(s_ownerclass, PLIX_METHOD(owner_movementcost), "movementcost", A_CANT, 0);
        class_register(csym_nobox, s_ownerclass);
    }
    auto *o = static_cast<t_gridowner *>(object_alloc(s_ownerclass));
    o->map = map;
    o->ox = ox;
    o->oy = oy;
    return o;
}

/* The path of one search, or nothing when it failed; *result gets astar_process's answer. */
cells run(t_astar *a, t_atom_long sx, t_atom_long sy, t_atom_long gx, t_atom_long gy, t_plixerr *result = nullptr)
{
    t_plixerr r = astar_process(a, sx, sy, gx, gy);
    if (result)
        *result = r;
    t_atom_long n = -1, *path = nullptr;
    astar_getpath(a, &n, &path);
    cells out;
    for (t_atom_long i = 0; i < n; i++)
        out.push_back({path[2 * i], path[2 * i + 1]});
    sysmem_freeptr(path);
    EXPECT_EQ(r == 0, n > 0) << "a path exactly when the goal was reached";
    return out;
}

bool steps_are_single(const cells &p, bool orthogonal)
{
    for (size_t i = 1; i < p.size(); i++) {
        const t_atom_long dx = p[i].first - p[i - 1].first, dy = p[i].second - p[i - 1].second;
        if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0))
            return false;
        if (orthogonal && dx != 0 && dy != 0)
            return false;
    }
    return true;
}

struct Astar : ::testing::Test {
    void SetUp() override { ASSERT_EQ(astar_initclass(), 0); }
};

TEST_F(Astar, FindsTheCheapestPathAroundWalls)
{
    struct {
        const char *what;
        std::vector<std::string> map;
        t_atom_long ox, oy, sx, sy, gx, gy;
        bool orthogonal;
        size_t cells;                       /* cells on the path, start and goal included */
        std::vector<std::pair<t_atom_long, t_atom_long>> through;   /* cells the path must visit */
    } cases[] = {
        {"an open grid, orthogonal", {}, 0, 0, 0, 0, 4, 3, true, 8, {}},
        {"an open grid, diagonal steps", {}, 0, 0, 0, 0, 3, 3, false, 4, {{1, 1}, {2, 2}}},
        {"a wall with a gap at its foot",
         {".#...",
          ".#...",
          ".#...",
          "....."},
         0, 0, 0, 0, 4, 0, true, 11, {{1, 3}}},
        {"the same wall in negative cells",
         {".#...",
          ".#...",
          ".#...",
          "....."},
         -20, -7, -20, -7, -16, -7, true, 11, {{-19, -4}}},
        {"a pocket to leave by its only exit",
         {"#####",
          "#...#",
          "#.#.#",
          "#.#..",
          "#####"},
         -2, -2, -1, 1, 2, 1, true, 8, {{0, -1}, {1, 0}}},
    };
    for (const auto &k : cases) {
        t_gridowner *o = owner_new(&k.map, k.ox, k.oy);
        t_astar *a = astar_new(&o->ob, NO_TIME_LIMIT);
        ASSERT_NE(a, nullptr);
        a->a_orthogonal = k.orthogonal;
        t_plixerr r = -2;
        cells p = run(a, k.sx, k.sy, k.gx, k.gy, &r);
        EXPECT_EQ(r, 0) << k.what;
        ASSERT_FALSE(p.empty()) << k.what;
        EXPECT_EQ(p.front(), std::make_pair(k.sx, k.sy)) << k.what;
        EXPECT_EQ(p.back(), std::make_pair(k.gx, k.gy)) << k.what;
        EXPECT_EQ(p.size(), k.cells) << k.what;
        EXPECT_TRUE(steps_are_single(p, k.orthogonal)) << k.what;
        for (auto c : p)
            EXPECT_NE(cell_at(o, c.first, c.second), '#') << k.what << ": through a wall at " << c.first << ","
                                                          << c.second;
        for (auto want : k.through) {
            bool seen = false;
            for (auto c : p)
                seen = seen || c == want;
            EXPECT_TRUE(seen) << k.what << ": misses " << want.first << "," << want.second;
        }
        EXPECT_GT(o->asked, 0) << k.what << ": the owner's step cost is used";
        object_free(a);
        object_free(o);
    }
}

TEST_F(Astar, CellsFarApartOrOnEitherSideOfZeroNeverShareAKey)
{
    struct {
        const char *what;
        t_atom_long sx, sy, gx, gy;
    } cases[] = {
        // With x kept to 16 bits the goal would be the start itself, and y's sign would spill over x.
        {"65536 columns apart", 0, 0, 65536, 0},
        {"from negative x to positive", -3, 5, 4, 5},
        {"from negative y to positive", 2, -6, 2, 3},
        {"across both axes", 3, -2, -4, 2},
        {"at the 32-bit edges", INT32_MAX - 2, INT32_MIN + 1, INT32_MAX, INT32_MIN},
    };
    for (const auto &k : cases) {
        t_astar *a = astar_new(nullptr, NO_TIME_LIMIT);
        ASSERT_NE(a, nullptr);
        a->a_orthogonal = 1;
        cells p = run(a, k.sx, k.sy, k.gx, k.gy);
        const t_atom_long manhattan = (k.gx > k.sx ? k.gx - k.sx : k.sx - k.gx) + (k.gy > k.sy ? k.gy - k.sy : k.sy - k.gy);
        EXPECT_EQ((t_atom_long)p.size(), manhattan + 1) << k.what;
        EXPECT_TRUE(steps_are_single(p, true)) << k.what;
        // A straight search closes only the cells it walks: no cell was taken for another.
        EXPECT_EQ(a->a_closedcount, manhattan + 1) << k.what;
        object_free(a);
    }
}

TEST_F(Astar, EdgesOfTheSearch)
{
    t_astar *a = astar_new(nullptr, NO_TIME_LIMIT);
    ASSERT_NE(a, nullptr);
    // Start equals goal: one cell.
    EXPECT_EQ(run(a, 7, -7, 7, -7), (cells{{7, -7}}));
    // Among equal totals the newest open cell goes first: down before right from (0, 0) to (2, 2).
    a->a_orthogonal = 1;
    EXPECT_EQ(run(a, 0, 0, 2, 2), (cells{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}));
    // Outside the 32-bit range nothing is searched.
    t_plixerr r = 0;
    EXPECT_TRUE(run(a, 0, 0, (t_atom_long)INT32_MAX + 1, 0, &r).empty());
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(run(a, (t_atom_long)INT32_MIN - 1, 0, 0, 0, &r).empty());
    EXPECT_EQ(r, -1);
    object_free(a);
}

TEST_F(Astar, TheGoalIsEnteredForNothing)
{
    // The owner would charge a fortune for the goal cell; were it charged, the goal would wait behind every
    // other cell and the small cell budget would run out first.
    t_gridowner *o = owner_new(nullptr, 0, 0);
    o->goalcost = INT64_C(1) << 40;
    t_astar *a = astar_new(&o->ob, NO_TIME_LIMIT);
    a->a_orthogonal = 1;
    a->a_cellbudget = 12;
    t_plixerr r = -2;
    cells p = run(a, 0, 0, 10, 0, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(p.size(), 11u);
    object_free(a);
    object_free(o);
}

TEST_F(Astar, AnOpenCellReachedMoreCheaplyLaterTakesTheCheaperWay)
{
    // The step from the start straight to (1, 0) costs 100; round by (0, 1) and (1, 1) it costs 30. The cell
    // is opened by the dear step first; when the detour reaches it for less it must be taken up again with
    // the detour as its parent, or the path would go the dear way.
    const std::vector<std::string> map = {
        "...",
        "..#"};
    t_gridowner *o = owner_new(&map, 0, 0);
    const t_atom_long dear[5] = {0, 0, 1, 0, 100};
    std::copy(dear, dear + 5, o->dear);
    t_astar *a = astar_new(&o->ob, NO_TIME_LIMIT);
    ASSERT_NE(a, nullptr);
    a->a_orthogonal = 1;
    t_plixerr r = -2;
    EXPECT_EQ(run(a, 0, 0, 2, 0, &r), (cells{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}}));
    EXPECT_EQ(r, 0);
    object_free(a);
    object_free(o);
}

TEST_F(Astar, ASearchThatRunsOutOfBudgetAnswersNoPath)
{
    // A goal walled in on every side is reachable only through a wall: the search spreads over the forty cheap
    // cells first, so a budget smaller than that spread ends it.
    const std::vector<std::string> map = {
        ".......",
        ".......",
        "..###..",
        "..#.#..",
        "..###..",
        ".......",
        "......."};
    t_gridowner *o = owner_new(&map, 0, 0);
    struct {
        const char *what;
        t_atom_long budget, timelimit;
        t_plixerr want;
    } cases[] = {
        {"cell budget too small", 20, NO_TIME_LIMIT, -1},
        {"time limit already passed", 0, -1, -1},
        {"enough of both", 0, NO_TIME_LIMIT, 0},
    };
    for (const auto &k : cases) {
        t_astar *a = astar_new(&o->ob, k.timelimit);
        a->a_orthogonal = 1;
        a->a_cellbudget = k.budget;
        t_plixerr r = -2;
        cells p = run(a, 0, 0, 3, 3, &r);
        EXPECT_EQ(r, k.want) << k.what;
        EXPECT_EQ(p.empty(), k.want != 0) << k.what;
        if (k.budget) {
            EXPECT_LE(a->a_closedcount, k.budget) << k.what;
        }
        object_free(a);
    }
    object_free(o);
}

} // namespace

} // namespace astar_test

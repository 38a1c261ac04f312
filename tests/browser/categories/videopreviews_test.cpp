// The video owner as its grid's image supplier, over a stand-in video library: a movie box "gmr.movie" whose
// inner object reads frames and whose output matrix gives the current one, bound through the library's entry
// points on "glimr". Poster frames are read once per movie and kept in the image cache; a clicked movie plays
// in its cell, refreshed by the owner's clock; an asynchronous read holds the cell until the library says it is
// done; "close" stops and disposes the movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "browser/cache/plixcache.h"
#include "browser/registry/categoryowner.h"
#include "files/files.h"
#include "graphics/images/jimage.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "schedpoll.h"

namespace fs = std::filesystem;

namespace {

// ---- the stand-in video library ----

struct MovieInfo {
    long w, h, duration;
};
std::map<std::string, MovieInfo> g_movies; // full name -> what "read" finds
struct t_standinmovie;
std::vector<t_standinmovie *> g_made;      // the movies alive, the newest last
std::vector<std::string> g_log;            // what the library was sent, in order
int g_framereads = 0;
bool g_framesfail = false;

struct t_standinmovie {
    object ob;
    void *obex;
    symbol *out_name;
    t_atom_long autostart, loop, vol, output_texture, adapt, duration, movie_isplaying, time;
    t_atom_long dim[2], movie_dim[2];
    symbol *engine;
    object *inner;
    object *matrix;
};

struct t_standininner {
    object ob;
    void *obex;
};

struct t_standinmatrix {
    object ob;
    void *obex;
};

plixclass *s_movie = nullptr, *s_inner = nullptr, *s_matrix = nullptr, *s_glimr = nullptr;

std::string argtext(symbol *s, long ac, atom *av)
{
    std::string t = s->s_name;
    for (long i = 0; i < ac; i++)
        t += std::string(" ") + (av[i].a_type == A_SYM ? atom_getsym(av + i)->s_name
                                                       : std::to_string((long)atom_getfloat(av + i)));
    return t;
}

void movie_message(t_standinmovie *x, symbol *s, long ac, atom *av)
{
    g_log.push_back(argtext(s, ac, av));
    const std::string sel = s->s_name;
    if (sel == "read") {
        auto found = g_movies.find(ac > 0 ? atom_getsym(av)->s_name : "");
        x->duration = found == g_movies.end() ? 0 : found->second.duration;
        x->movie_dim[0] = found == g_movies.end() ? 0 : found->second.w;
        x->movie_dim[1] = found == g_movies.end() ? 0 : found->second.h;
    } else if (sel == "start") {
        x->movie_isplaying = 1;
    } else if (sel == "stop") {
        x->movie_isplaying = 0;
    }
}

t_plixerr movie_set_outname(t_standinmovie *x, void *, long ac, atom *av)
{
    x->out_name = ac > 0 ? atom_getsym(av) : nullptr;
    if (x->out_name && !x->matrix) {
        x->matrix = (object *)object_alloc(s_matrix);
        object_register(gensym("glimr"), x->out_name, x->matrix);
    }
    return PLIX_ERR_NONE;
}

void *movie_new(symbol *, long, atom *)
{
    auto *x = (t_standinmovie *)object_alloc(s_movie);
    x->inner = (object *)object_alloc(s_inner);
    x->engine = gensym("plain");
    // Switched on as made, so that a test sees the owner switch them off.
    x->autostart = x->loop = x->vol = x->output_texture = 1;
    g_made.push_back(x);
    return x;
}

void movie_free(t_standinmovie *x)
{
    g_made.erase(std::remove(g_made.begin(), g_made.end(), x), g_made.end());
    if (x->matrix) {
        object_unregister(x->matrix);
        object_free(x->matrix);
    }
    object_free(x->inner);
}

t_plixerr inner_frame(t_standininner *, symbol *s, long ac, atom *av, atom *rv)
{
    g_log.push_back(argtext(s, ac, av));
    g_framereads++;
    if (g_framesfail)
        return PLIX_ERR_GENERIC;
    rv->a_type = A_SYM; // the library carries the surface in a symbol-typed atom
    rv->a_w.w_obj = (object *)jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 160, 120);
    return PLIX_ERR_NONE;
}

void *matrix_surface(t_standinmatrix *)
{
    g_log.push_back("get_image_surface");
    return jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 160, 120);
}

void *gmrob_get(object *box)
{
    return box && object_class(box) == s_movie ? ((t_standinmovie *)box)->inner : nullptr;
}

void *nothing_entry(void)
{
    return nullptr;
}

// Makes the library's classes and binds its entry points once for the process.
void standin_library()
{
    if (s_glimr)
        return;
    s_inner = class_new("zqstandin_inner", nullptr, nullptr, sizeof(t_standininner), nullptr, 0);
    class_obexoffset_set(s_inner, offsetof(t_standininner, obex));
    class_addmethod(s_inner, PLIX_METHOD(inner_frame), "frameasjsurface", A_GIMMEBACK, 0);
    class_register(csym_nobox, s_inner);
    s_matrix = class_new("zqstandin_matrix", nullptr, nullptr, sizeof(t_standinmatrix), nullptr, 0);
    class_obexoffset_set(s_matrix, offsetof(t_standinmatrix, obex));
    class_addmethod(s_matrix, PLIX_METHOD(matrix_surface), "get_image_surface", A_CANT, 0);
    class_register(csym_nobox, s_matrix);
    s_movie = class_new("gmr.movie", PLIX_METHOD(movie_new), PLIX_METHOD(movie_free), sizeof(t_standinmovie),
                        nullptr, A_GIMME, 0);
    class_obexoffset_set(s_movie, offsetof(t_standinmovie, obex));
    for (const char *m : {"read", "asyncread", "dispose", "start", "stop", "outputmatrix"})
        class_addmethod(s_movie, PLIX_METHOD(movie_message), m, A_GIMME, 0);
    class_addattr(s_movie, attr_offset_new("out_name", csym_symbol, 0, nullptr, PLIX_METHOD(movie_set_outname),
                                           offsetof(t_standinmovie, out_name)));
    class_addattr(s_movie, attr_offset_new("engine", csym_symbol, 0, nullptr, nullptr, offsetof(t_standinmovie, engine)));
    const struct {
        const char *name;
        size_t offset;
    } longs[] = {{"autostart", offsetof(t_standinmovie, autostart)},
                 {"loop", offsetof(t_standinmovie, loop)},
                 {"vol", offsetof(t_standinmovie, vol)},
                 {"output_texture", offsetof(t_standinmovie, output_texture)},
                 {"adapt", offsetof(t_standinmovie, adapt)},
                 {"duration", offsetof(t_standinmovie, duration)},
                 {"movie_isplaying", offsetof(t_standinmovie, movie_isplaying)},
                 {"time", offsetof(t_standinmovie, time)}};
    for (const auto &l : longs)
        class_addattr(s_movie, attr_offset_new(l.name, csym_long, 0, nullptr, nullptr, (long)l.offset));
    class_addattr(s_movie, attr_offset_array_new("dim", csym_long, 2, 0, nullptr, nullptr, 0, offsetof(t_standinmovie, dim)));
    class_addattr(s_movie,
                  attr_offset_array_new("movie_dim", csym_long, 2, 0, nullptr, nullptr, 0, offsetof(t_standinmovie, movie_dim)));
    class_register(csym_box, s_movie);
    s_glimr = class_new("zqstandin_glimr", nullptr, nullptr, sizeof(t_standininner), nullptr, 0);
    class_obexoffset_set(s_glimr, offsetof(t_standininner, obex));
    for (const char *e : {"exp_gmr_object_method", "exp_gmr_object_getmethod", "exp_gmr_object_findregistered",
                          "exp_plix_gmr_method_is_attr", "exp_plix_gmr_method_is_undocumented",
                          "exp_plix_gmr_method_is_groupreference", "exp_plix_gmr_obex_attrlist_get",
                          "exp_gmr_mop_ioproc_tosym", "exp_plix_gmr_classex_get", "exp_plix_defer_method",
                          "exp_plix_gmr_usurp_method"})
        class_addmethod(s_glimr, PLIX_METHOD(nothing_entry), e, A_CANT, 0);
    class_addmethod(s_glimr, PLIX_METHOD(gmrob_get), "exp_plix_gmr_obex_gmrob_get", A_CANT, 0);
    class_register(csym_nobox, s_glimr);
    ksym_glimr->s_thing = (object *)object_alloc(s_glimr);
}

// ---- a stand-in grid: the settings the owner gives it and the refreshes it hears ----

struct t_zqgrid {
    object ob;
    void *obex;
    t_atom_long itemsize;
    object *imagesupplier;
    char playpreview, readpending;
    long refreshes;
};
plixclass *s_grid = nullptr;

void grid_refresh(t_zqgrid *x)
{
    x->refreshes++;
}

t_zqgrid *grid_new()
{
    if (!s_grid) {
        s_grid = class_new("zqstandin_grid", nullptr, nullptr, sizeof(t_zqgrid), nullptr, 0);
        class_obexoffset_set(s_grid, offsetof(t_zqgrid, obex));
        class_addattr(s_grid, attr_offset_new("itemsize", csym_long, 0, nullptr, nullptr, offsetof(t_zqgrid, itemsize)));
        class_addattr(s_grid, attr_offset_new("imagesupplier", csym_object, 0, nullptr, nullptr,
                                              offsetof(t_zqgrid, imagesupplier)));
        class_addattr(s_grid, attr_offset_new("playpreview", csym_char, 0, nullptr, nullptr,
                                              offsetof(t_zqgrid, playpreview)));
        class_addattr(s_grid, attr_offset_new("readpending", csym_char, 0, nullptr, nullptr,
                                              offsetof(t_zqgrid, readpending)));
        class_addmethod(s_grid, PLIX_METHOD(grid_refresh), "refreshpreview", A_CANT, 0);
        class_register(csym_nobox, s_grid);
    }
    return (t_zqgrid *)object_alloc(s_grid);
}

class VideoPreviews : public ::testing::Test {
protected:
    std::string root, oldconfig;
    object *owner = nullptr;
    t_zqgrid *grid = nullptr;
    short folder1 = 0, folder2 = 0;
    std::string dir1, dir2;

    void SetUp() override
    {
        standin_library();
        ASSERT_EQ(obex_gmr_init(), 1);
        g_log.clear();
        g_movies.clear();
        g_framereads = 0;
        g_framesfail = false;
        const char *old = std::getenv("XDG_CONFIG_HOME");
        oldconfig = old ? old : "";
        const char *tmp = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(tmp && *tmp);
        fs::create_directories(tmp);
        std::string pattern = std::string(tmp) + "/videoprev-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root + "/config");
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        plixcache_reset();
        dir1 = root + "/one";
        dir2 = root + "/two";
        folder1 = folder_of(dir1);
        folder2 = folder_of(dir2);
        ASSERT_NE(folder1, 0);
        ASSERT_NE(folder2, 0);
        // An owner of its own (a namespace no other test uses), so its clip view is made over the stand-in.
        static int n = 0;
        owner = categoryowner_lookup(gensym("browser_video"), gensym(("zqvideo" + std::to_string(n++)).c_str()),
                                     nullptr);
        ASSERT_NE(owner, nullptr);
        grid = grid_new();
        object_method(owner, gensym("results_customize"), grid);
    }
    void TearDown() override
    {
        if (owner)
            object_method(owner, gensym("close"));
        if (grid)
            object_free(grid);
        sched_dequeue();
        plixcache_reset();
        setenv("XDG_CONFIG_HOME", oldconfig.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static short folder_of(const std::string &dir)
    {
        fs::create_directories(dir);
        std::ofstream(dir + "/probe") << "x";
        short path = 0;
        char file[MAX_PATH_CHARS] = {0};
        if (path_frompathname((dir + "/probe").c_str(), &path, file) != 0)
            return 0;
        return path;
    }
    std::string movie(const std::string &dir, const char *name, MovieInfo info)
    {
        std::ofstream(dir + "/" + name) << "frames";
        g_movies[dir + "/" + name] = info;
        return dir + "/" + name;
    }
    t_jsurface *supply(long index, const char *name, short path)
    {
        t_jsurface *s = nullptr;
        object_method(owner, gensym("supplyimage"), (t_atom_long)index, name, (t_atom_long)path, &s);
        return s;
    }
    void play(long index, const char *name, short path, bool on)
    {
        object_method(owner, gensym("playpreview"), (object *)grid, (t_atom_long)index, name, (t_atom_long)path,
                      (t_atom_long)(on ? 1 : 0));
    }
    // The owner's clip view movie: the newest one made (each test's owner is new).
    static t_standinmovie *last_movie() { return g_made.empty() ? nullptr : g_made.back(); }
    std::vector<std::string> cachefiles()
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto &e : fs::recursive_directory_iterator(root + "/config", ec))
            if (e.path().extension() == ".jpg")
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    long count(const std::string &what)
    {
        long n = 0;
        for (const std::string &l : g_log)
            n += l == what ? 1 : 0;
        return n;
    }
    // Runs the owner's clock at the scheduler's time plus ms, then its main-thread element.
    static void clock_after(double ms)
    {
        double now = 0;
        scheduler_gettime(scheduler_getglobal(), &now);
        plixtest_poll_at(now + ms);
        for (int i = 0; i < 8; i++)
            sched_dequeue();
    }
};

TEST_F(VideoPreviews, TheGridIsToldTheOwnerSuppliesItsPicturesAndTheMovieIsMadeQuiet)
{
    EXPECT_EQ(grid->itemsize, 120);
    EXPECT_EQ(grid->imagesupplier, owner);
    EXPECT_EQ(grid->playpreview, 1);
    t_standinmovie *mv = last_movie();
    ASSERT_NE(mv, nullptr);
    EXPECT_EQ(mv->autostart, 0);
    EXPECT_EQ(mv->loop, 0);
    EXPECT_EQ(mv->vol, 0);
    EXPECT_EQ(mv->output_texture, 0);
    ASSERT_NE(mv->out_name, nullptr);
    EXPECT_EQ(object_findregistered(gensym("glimr"), mv->out_name), mv->matrix);
    // A second view of the same owner makes no second movie.
    t_zqgrid *list = grid_new();
    object_method(owner, gensym("results_customize"), list);
    EXPECT_EQ(last_movie(), mv);
    EXPECT_EQ(list->imagesupplier, owner);
    object_free(list);
}

TEST_F(VideoPreviews, APosterIsReadOnceAMovieAndKeptUnderItsFullName)
{
    movie(dir1, "same.mov", {640, 480, 100});
    movie(dir2, "same.mov", {640, 480, 100});
    t_jsurface *first = supply(3, "same.mov", folder1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_framereads, 1);
    EXPECT_EQ(g_log.back(), "frameasjsurface " + dir1 + "/same.mov 0 160 120");
    jgraphics_surface_destroy(first);
    // Asked again: the cached JPEG answers, no frame is read.
    t_jsurface *again = supply(3, "same.mov", folder1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(g_framereads, 1);
    EXPECT_EQ(jgraphics_image_surface_get_width(again), 160);
    jgraphics_surface_destroy(again);
    // A movie of the same name in another folder gets a poster of its own.
    t_jsurface *other = supply(4, "same.mov", folder2);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(g_framereads, 2);
    jgraphics_surface_destroy(other);
    const std::vector<std::string> files = cachefiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0], files[1]);
    for (const std::string &f : files)
        EXPECT_EQ(f.rfind("same.mov-", 0), 0u) << f;
}

TEST_F(VideoPreviews, AFrameThatCannotBeReadIsNotCachedAndIsAskedForAgain)
{
    movie(dir1, "broken.mov", {640, 480, 100});
    g_framesfail = true;
    EXPECT_EQ(supply(1, "broken.mov", folder1), nullptr);
    EXPECT_EQ(supply(1, "broken.mov", folder1), nullptr);
    EXPECT_EQ(g_framereads, 2);
    EXPECT_TRUE(cachefiles().empty());
    g_framesfail = false;
    t_jsurface *s = supply(1, "broken.mov", folder1);
    EXPECT_NE(s, nullptr);
    jgraphics_surface_destroy(s);
    EXPECT_EQ(cachefiles().size(), 1u);
}

TEST_F(VideoPreviews, AMovieIsShownAtItsOwnSizeUnlessBothSidesPassTheTarget)
{
    const struct {
        const char *name;
        MovieInfo info;
        long adapt, w, h; // after the read; w, h the "dim" set (0 0 when the movie keeps its own)
        bool starts;
    } cases[] = {
        {"wide.mov", {640, 480, 100}, 0, 160, 120, true},
        {"small.mov", {100, 50, 100}, 1, 0, 0, true},
        {"tall.mov", {120, 600, 100}, 1, 0, 0, true},
        {"portrait.mov", {300, 600, 100}, 0, 120, 240, true},
        {"empty.mov", {640, 480, 0}, 1, 0, 0, false},
    };
    long index = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        movie(dir1, c.name, c.info);
        g_log.clear();
        play(index++, c.name, folder1, true);
        ASSERT_EQ(count("read " + dir1 + "/" + c.name), 1);
        t_standinmovie *mv = last_movie();
        ASSERT_NE(mv, nullptr);
        EXPECT_EQ(mv->adapt, c.adapt);
        if (c.w) {
            EXPECT_EQ(mv->dim[0], c.w);
            EXPECT_EQ(mv->dim[1], c.h);
        }
        EXPECT_EQ(count("start"), c.starts ? 1 : 0);
        mv->dim[0] = mv->dim[1] = 0;
        object_method(owner, gensym("close"));
    }
}

TEST_F(VideoPreviews, PlayPauseAndResumeKeepTheFrameAndDoNotReadAgain)
{
    movie(dir1, "clip.mov", {640, 480, 100});
    t_standinmovie *mv = last_movie();
    ASSERT_NE(mv, nullptr);
    play(2, "clip.mov", folder1, true);
    EXPECT_EQ(count("read " + dir1 + "/clip.mov"), 1);
    EXPECT_EQ(count("start"), 1);
    // The clock refreshes the cell while it plays; the cell's frame is the matrix's.
    clock_after(1);
    EXPECT_GE(grid->refreshes, 1);
    const long before = grid->refreshes;
    clock_after(34);
    EXPECT_GT(grid->refreshes, before);
    t_jsurface *frame = supply(2, "clip.mov", folder1);
    ASSERT_NE(frame, nullptr);
    jgraphics_surface_destroy(frame);
    EXPECT_EQ(count("outputmatrix"), 1);
    EXPECT_EQ(g_framereads, 0); // the previewed cell is never a poster
    // Paused: stopped and held, the cell keeps answering its last frame.
    play(2, "clip.mov", folder1, false);
    EXPECT_EQ(count("stop"), 1);
    frame = supply(2, "clip.mov", folder1);
    EXPECT_NE(frame, nullptr);
    jgraphics_surface_destroy(frame);
    // Resumed: started again, not read again, and not wound back (it was held).
    mv->time = 55;
    play(2, "clip.mov", folder1, true);
    EXPECT_EQ(count("read " + dir1 + "/clip.mov"), 1);
    EXPECT_EQ(count("start"), 2);
    EXPECT_EQ(mv->time, 55);
    // The movie ends by itself: the next frame asked is none, and the clock stops refreshing.
    mv->movie_isplaying = 0;
    EXPECT_EQ(supply(2, "clip.mov", folder1), nullptr);
    clock_after(34);
    const long stopped = grid->refreshes;
    clock_after(34);
    clock_after(34);
    EXPECT_EQ(grid->refreshes, stopped);
    // Played again once ended: wound back to the start, still not read again.
    play(2, "clip.mov", folder1, true);
    EXPECT_EQ(mv->time, 0);
    EXPECT_EQ(count("start"), 3);
    EXPECT_EQ(count("read " + dir1 + "/clip.mov"), 1);
    // Closing stops and disposes the movie (after the read's own dispose), and nothing refreshes after it.
    object_method(owner, gensym("close"));
    EXPECT_EQ(count("stop"), 2);
    EXPECT_EQ(count("dispose"), 2);
    const long at_close = grid->refreshes;
    clock_after(34);
    clock_after(34);
    EXPECT_EQ(grid->refreshes, at_close);
}

TEST_F(VideoPreviews, AnAsynchronousReadHoldsTheCellUntilTheLibrarySaysItIsDone)
{
    movie(dir1, "slow.mov", {640, 480, 100});
    // The engine that reads asynchronously is named by the movie.
    t_standinmovie *mv = last_movie();
    ASSERT_NE(mv, nullptr);
    mv->engine = gensym("avf");
    play(5, "slow.mov", folder1, true);
    EXPECT_EQ(count("asyncread " + dir1 + "/slow.mov"), 1);
    EXPECT_EQ(mv->adapt, 0);
    EXPECT_EQ(mv->dim[0], 160);
    EXPECT_EQ(mv->dim[1], 120);
    EXPECT_EQ(grid->readpending, 1);
    EXPECT_EQ(supply(5, "slow.mov", folder1), nullptr);
    // The library's notice of a finished read: the cell's next frame shows and the grid stops waiting.
    atom msg[3];
    atom_setsym(msg, gensym("read"));
    atom_setsym(msg + 1, gensym("slow.mov"));
    atom_setlong(msg + 2, 1);
    t_atomarray *data = atomarray_new(3, msg);
    object_notify(mv->inner, gensym("typedmess"), data);
    object_free(data);
    t_jsurface *frame = supply(5, "slow.mov", folder1);
    ASSERT_NE(frame, nullptr);
    jgraphics_surface_destroy(frame);
    EXPECT_EQ(grid->readpending, 0);
}

TEST_F(VideoPreviews, AGridFreedWhilePlayingIsForgotten)
{
    movie(dir1, "clip.mov", {640, 480, 100});
    play(1, "clip.mov", folder1, true);
    object_free(grid);
    grid = nullptr;
    clock_after(1);
    clock_after(34);
    // A new grid takes the previews over.
    grid = grid_new();
    object_method(owner, gensym("results_customize"), grid);
    play(1, "clip.mov", folder1, true);
    clock_after(1);
    EXPECT_GE(grid->refreshes, 1);
}

} // namespace

// A movie file's first frame as an image, through the video library's movie box: a stand-in library (the
// twelve entry points on "glimr", a "gmr.movie" box with its inner object) answers the frame; the hook sets the
// inner object's "forceloadwithengine", asks "frameasjsurface" with the path and three zeros, disposes of the
// movie and frees it, and refuses a call made while one runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/images/jimage.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

std::vector<std::string> g_sent;
long g_movies = 0;        // movie boxes alive
bool g_nested = false;    // the frame call asks for a frame again
t_jsurface *g_inner_answer = nullptr;

struct t_frameinner {
    object ob;
    void *obex;
    t_atom_long force;
};
struct t_framemovie {
    object ob;
    void *obex;
    object *inner;
};
plixclass *s_inner = nullptr, *s_movie = nullptr, *s_lib = nullptr;

t_plixerr inner_frame(t_frameinner *x, symbol *, long ac, atom *av, atom *rv)
{
    std::string t = "frame force " + std::to_string((long)x->force);
    for (long i = 0; i < ac; i++)
        t += av[i].a_type == A_SYM ? std::string(" ") + atom_getsym(av + i)->s_name
                                   : " " + std::to_string(atom_getfloat(av + i));
    g_sent.push_back(t);
    if (g_nested) {
        g_inner_answer = jgraphics_image_surface_create_from_gmr_movie("/nested.mov");
        return PLIX_ERR_GENERIC;
    }
    // Only the stand-in's own films have frames: any other path is a file the library cannot read (so a test of
    // the same process asking without a library in mind still gets nothing).
    if (ac < 1 || av[0].a_type != A_SYM || std::string(atom_getsym(av)->s_name).rfind("/films/", 0) != 0)
        return PLIX_ERR_GENERIC;
    rv->a_type = A_SYM; // the library carries the surface in a symbol-typed atom
    rv->a_w.w_obj = (object *)jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 32, 16);
    return PLIX_ERR_NONE;
}

void movie_dispose(t_framemovie *, symbol *, long, atom *)
{
    g_sent.push_back("dispose");
}

void *movie_new(symbol *, long, atom *)
{
    auto *x = (t_framemovie *)object_alloc(s_movie);
    x->inner = (object *)object_alloc(s_inner);
    g_movies++;
    return x;
}

void movie_free(t_framemovie *x)
{
    object_free(x->inner);
    g_movies--;
}

void *inner_of(object *box)
{
    return box && object_class(box) == s_movie ? ((t_framemovie *)box)->inner : nullptr;
}

void *no_entry(void)
{
    return nullptr;
}

void bind_library()
{
    if (s_lib)
        return;
    s_inner = class_new("zqframe_inner", nullptr, nullptr, sizeof(t_frameinner), nullptr, 0);
    class_obexoffset_set(s_inner, offsetof(t_frameinner, obex));
    class_addmethod(s_inner, PLIX_METHOD(inner_frame), "frameasjsurface", A_GIMMEBACK, 0);
    class_addattr(s_inner, attr_offset_new("forceloadwithengine", csym_long, 0, nullptr, nullptr,
                                           offsetof(t_frameinner, force)));
    class_register(csym_nobox, s_inner);
    s_movie = class_new("gmr.movie", PLIX_METHOD(movie_new), PLIX_METHOD(movie_free), sizeof(t_framemovie), nullptr,
                        A_GIMME, 0);
    class_obexoffset_set(s_movie, offsetof(t_framemovie, obex));
    class_addmethod(s_movie, PLIX_METHOD(movie_dispose), "dispose", A_GIMME, 0);
    class_register(csym_box, s_movie);
    s_lib = class_new("zqframe_library", nullptr, nullptr, sizeof(t_frameinner), nullptr, 0);
    for (const char *e : {"exp_gmr_object_method", "exp_gmr_object_getmethod", "exp_gmr_object_findregistered",
                          "exp_plix_gmr_method_is_attr", "exp_plix_gmr_method_is_undocumented",
                          "exp_plix_gmr_method_is_groupreference", "exp_plix_gmr_obex_attrlist_get",
                          "exp_gmr_mop_ioproc_tosym", "exp_plix_gmr_classex_get", "exp_plix_defer_method",
                          "exp_plix_gmr_usurp_method"})
        class_addmethod(s_lib, PLIX_METHOD(no_entry), e, A_CANT, 0);
    class_addmethod(s_lib, PLIX_METHOD(inner_of), "exp_plix_gmr_obex_gmrob_get", A_CANT, 0);
    class_register(csym_nobox, s_lib);
    ksym_glimr->s_thing = (object *)object_alloc(s_lib);
}

TEST(MovieFrame, TheMovieBoxGivesTheFirstFrameAndGoes)
{
    bind_library();
    ASSERT_EQ(obex_gmr_init(), 1);
    g_sent.clear();
    t_jsurface *s = jgraphics_image_surface_create_from_gmr_movie("/films/clip one.mov");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 32);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), 16);
    jgraphics_surface_destroy(s);
    EXPECT_EQ(g_sent, (std::vector<std::string>{"frame force 1 /films/clip one.mov 0.000000 0.000000 0.000000",
                                                "dispose"}));
    EXPECT_EQ(g_movies, 0) << "the movie box is freed";
    EXPECT_EQ(jgraphics_image_surface_create_from_gmr_movie(""), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_gmr_movie("/elsewhere/unreadable.mov"), nullptr);
    EXPECT_EQ(g_movies, 0) << "a movie that gives no frame is freed too";
}

TEST(MovieFrame, ACallWhileOneRunsIsRefused)
{
    bind_library();
    ASSERT_EQ(obex_gmr_init(), 1);
    g_sent.clear();
    g_nested = true;
    g_inner_answer = (t_jsurface *)1;
    EXPECT_EQ(jgraphics_image_surface_create_from_gmr_movie("/films/outer.mov"), nullptr);
    g_nested = false;
    EXPECT_EQ(g_inner_answer, nullptr) << "the nested call made no second movie";
    EXPECT_EQ(g_sent, (std::vector<std::string>{"frame force 1 /films/outer.mov 0.000000 0.000000 0.000000", "dispose"}));
    EXPECT_EQ(g_movies, 0);
    // And the next call runs again.
    t_jsurface *s = jgraphics_image_surface_create_from_gmr_movie("/films/after.mov");
    EXPECT_NE(s, nullptr);
    jgraphics_surface_destroy(s);
}

} // namespace

/*
** The image, snippet and video owners ("browser_images", "browser_snippet", "browser_video"; see
** listowners.h): files of one kind of
** the file database, grouped by the user's collections, whose names are the filter tabs. The base phase
** gathers which collections hold such files; a collection change rebuilds that when the owner is next
** closed (at once when it is closed already).
** Invariants: every value reaches SQL bound; the collection lists hold symbols only; results_classname is
** kept in the simple preferences at "close". The image and video owners' option row (the built-in content
** check box) sets the class-wide flag and rebuilds the tabs and the query; the snippets have no tag control.
** A snippet's "Remove" asks first (nothing while dialogs are suppressed), then moves the file to the trash.
** The video owner is its grid's image supplier: a poster frame per movie, read once through the video
** library's movie box ("gmr.movie") and kept as a JPEG in the image cache, and the clicked movie played in its
** cell, refreshed every 33 ms while it plays. Without the video library it lists movies without pictures.
** Video invariants: the clip view is made at most once an owner and freed only with it; the refresh clock
** only sets the main-thread element (the owner's "playing" flag is the one value both threads read); the
** preview grid is a box the owner is attached to, forgotten when it goes.
*/
#include "browser/categories/listowners.h"

#include "app/prefs/prefs.h"
#include "app/appobject/dialogsuppress.h"
#include "browser/browser_seams.h"
#include "browser/categories/ownerkit.h"
#include "browser/db/plixdb.h"
#include "browser/collections/collection.h"
#include "browser/registry/categoryowner.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "browser/cache/plixcache.h"
#include "graphics/images/jimage.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_fileio.h"
#include "platform/platform_trash.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

enum class CoKind { image, snippet, video };

// The video owner's clip view: the movie box that reads poster frames and plays previews.
struct ClipView {
    symbol *outname = nullptr;
    object *movie = nullptr;  // the library's "gmr.movie", or null without the library
    object *inner = nullptr;  // its inner engine object, or null
    long target = 120;
    object *matrix = nullptr; // the output matrix registered in "glimr" under outname, or null
    bool held = false;        // stopped by the user, showing its last frame
};

struct VideoState {
    ClipView *clip = nullptr;
    std::atomic<bool> playing{false};
    bool readpending = false, pendingshown = false;
    long previewindex = -1;
    symbol *currentfile = nullptr; // full name of the movie in the clip view
    object *previewgrid = nullptr;
    t_clock *refresh = nullptr;
    t_qelem *refreshq = nullptr;
};

struct CollOwnerData {
    bool finalized = false, closed = false, pending = false, said = false;
    VideoState *video = nullptr; // the video owner's only
    t_linklist *user = nullptr, *all = nullptr; // collection names (symbols)
    std::set<std::string> tagtable;
    std::vector<symbol *> tags;
    std::string nscondition;
    t_categoryowner_sql sql;
    std::string display, details;
    t_dictionary *tabs = nullptr;
    object *panel = nullptr;
    t_ownerkit_option option;
};

struct t_collowner {
    object ob;
    void *obex;
    t_categoryowner_common common;
    symbol *results_classname;
    char includefactory;
    CoKind kind;
    CollOwnerData *d;
};

plixclass *s_image_class = nullptr, *s_snippet_class = nullptr, *s_video_class = nullptr;
char s_images_includefactory = 1, s_videos_includefactory = 1;

const char *co_prefkey(CoKind kind)
{
    return kind == CoKind::image   ? "image_categoryowner_resultsclass"
           : kind == CoKind::video ? "video_categoryowner_resultsclass"
                                   : "snippet_categoryowner_resultsclass";
}

t_linklist *co_list()
{
    t_linklist *l = linklist_new();
    if (l)
        linklist_flags(l, OBJ_FLAG_DATA);
    return l;
}

// The collections the tabs show: the image owner's all-list when built-in content is included.
t_linklist *co_active(t_collowner *x)
{
    return x->kind != CoKind::snippet && x->includefactory ? x->d->all : x->d->user;
}

std::vector<symbol *> co_names(t_linklist *l)
{
    std::vector<symbol *> out;
    for (long i = 0; l && i < (long)linklist_getsize(l); i++)
        out.push_back((symbol *)linklist_getindex(l, i));
    return out;
}

void co_clear(t_collowner *x)
{
    if (!x->d->finalized)
        return;
    linklist_clear(x->d->user);
    linklist_clear(x->d->all);
    x->d->finalized = false;
}

// ---- the video owner's clip view, poster frames and previews ----

symbol *vsym(const char *name)
{
    return gensym(name);
}

void vsend(object *o, const char *selector, symbol *arg = nullptr)
{
    if (!o)
        return;
    atom a;
    atom_setsym(&a, arg);
    object_method_typed(o, vsym(selector), arg ? 1 : 0, arg ? &a : nullptr, nullptr);
}

long vgetlong(object *o, const char *name)
{
    return o ? (long)object_attr_getlong(o, vsym(name)) : 0;
}

// The movie's full name: the grid gives a file name and the folder it was found in, and two folders may hold
// movies of one name.
symbol *vfullname(const char *filename, t_atom_long path)
{
    if (!filename || !filename[0])
        return nullptr;
    char full[MAX_PATH_CHARS];
    if (path == 0 || path_toabsolutesystempath((short)path, filename, full) != 0)
        return gensym(filename);
    return gensym(full);
}

ClipView *clipview_new()
{
    auto *cv = new ClipView;
    // The movie class comes with the video library; without it there is nothing to make (and nothing to say).
    if (!obex_gmr_init())
        return cv;
    cv->movie = (object *)object_new_typed(csym_box, vsym("gmr.movie"), 0, nullptr);
    if (!cv->movie)
        return cv;
    cv->inner = (object *)obex_gmr_innerobject(cv->movie);
    cv->outname = symbol_unique();
    object_attr_setsym(cv->movie, vsym("out_name"), cv->outname);
    for (const char *name : {"autostart", "loop", "vol", "output_texture"})
        object_attr_setlong(cv->movie, vsym(name), 0);
    cv->matrix = (object *)object_findregistered(vsym("glimr"), cv->outname);
    return cv;
}

bool clipview_isplaying(const ClipView *cv)
{
    return cv->held || vgetlong(cv->movie, "movie_isplaying") != 0;
}

// Loads a movie into the clip view: asynchronously for the engine that reads so, at a fixed 160 x 120; else
// at its own size, or with its smaller side brought to the target size when both sides pass it.
bool clipview_load(ClipView *cv, symbol *file, bool async)
{
    if (!cv->movie)
        return false;
    cv->held = false;
    if (async) {
        object_attr_setlong(cv->movie, vsym("adapt"), 0);
        t_atom_long dim[2] = {160, 120};
        object_attr_setlong_array(cv->movie, vsym("dim"), 2, dim);
        vsend(cv->movie, "asyncread", file);
        return true;
    }
    vsend(cv->movie, "dispose");
    object_attr_setlong(cv->movie, vsym("adapt"), 1);
    vsend(cv->movie, "read", file);
    if (vgetlong(cv->movie, "duration") == 0)
        return false;
    t_atom_long wh[2] = {0, 0};
    if (object_attr_getlong_array(cv->movie, vsym("movie_dim"), 2, wh) < 2)
        return true;
    const double w = (double)wh[0], h = (double)wh[1];
    const double aspect = h != 0 ? w / h : 1;
    if ((double)cv->target >= w || (double)cv->target >= h)
        return true;
    t_atom_long dim[2];
    if (aspect > 1) {
        dim[0] = (t_atom_long)(aspect * (double)cv->target);
        dim[1] = cv->target;
    } else {
        dim[0] = cv->target;
        dim[1] = (t_atom_long)((double)cv->target / aspect);
    }
    object_attr_setlong(cv->movie, vsym("adapt"), 0);
    object_attr_setlong_array(cv->movie, vsym("dim"), 2, dim);
    return true;
}

void video_setgrid(t_collowner *x, object *grid)
{
    VideoState *v = x->d->video;
    if (v->previewgrid == grid)
        return;
    if (v->previewgrid)
        object_detach_byptr(x, v->previewgrid);
    v->previewgrid = grid;
    if (grid)
        object_attach_byptr_register(x, grid, csym_box); // registers the box when it was not
}

void video_refresh_tick(t_collowner *x)
{
    // Scheduler thread: only the element and the flag.
    VideoState *v = x->d->video;
    qelem_set(v->refreshq);
    if (v->playing.load())
        clock_fdelay(v->refresh, 33);
}

void video_refresh_run(t_collowner *x)
{
    VideoState *v = x->d->video;
    if (v->playing.load() && v->previewgrid)
        object_method(v->previewgrid, vsym("refreshpreview"));
}

VideoState *videostate_new(t_collowner *x)
{
    auto *v = new VideoState;
    v->refresh = clock_new(x, PLIX_METHOD(video_refresh_tick));
    v->refreshq = qelem_new(x, PLIX_METHOD(video_refresh_run));
    return v;
}

void videostate_free(t_collowner *x)
{
    VideoState *v = x->d->video;
    if (!v)
        return;
    v->playing = false;
    if (v->refresh)
        clock_free(v->refresh);
    if (v->refreshq)
        qelem_free(v->refreshq);
    video_setgrid(x, nullptr);
    if (ClipView *cv = v->clip) {
        if (cv->inner)
            object_detach_byptr(x, cv->inner);
        if (cv->movie)
            object_free(cv->movie);
        delete cv;
    }
    delete v;
    x->d->video = nullptr;
}

// The frame the previewed cell shows: none while a read is pending or once the movie stopped by itself.
t_jsurface *video_previewframe(t_collowner *x)
{
    VideoState *v = x->d->video;
    ClipView *cv = v->clip;
    if (v->playing.load()) {
        if (v->readpending)
            return nullptr;
        if (!cv || !clipview_isplaying(cv)) {
            v->playing = false;
            return nullptr;
        }
    }
    if (!cv || !cv->movie || !cv->matrix)
        return nullptr;
    vsend(cv->movie, "outputmatrix");
    auto *surface = (t_jsurface *)object_method(cv->matrix, vsym("get_image_surface"));
    if (surface && v->pendingshown) {
        v->pendingshown = false;
        if (v->previewgrid)
            object_attr_setlong(v->previewgrid, vsym("readpending"), 0);
    }
    return surface;
}

// A poster's name in the cache: the movie's file name and a digest of its full name, so that movies of one
// name in two folders keep a poster each.
std::string video_postername(const char *filename, symbol *full)
{
    uint64_t h = 1469598103934665603ull;
    for (const char *p = full ? full->s_name : filename; *p; ++p)
        h = (h ^ (unsigned char)*p) * 1099511628211ull;
    char digest[24];
    std::snprintf(digest, sizeof digest, "-%016llx", (unsigned long long)h);
    return std::string(filename) + digest + ".jpg";
}

void video_supplyimage(t_collowner *x, t_atom_long index, const char *filename, t_atom_long path, t_jsurface **out)
{
    if (!out)
        return;
    *out = nullptr;
    VideoState *v = x->d->video;
    if (!v || !filename)
        return;
    if (index == v->previewindex) {
        *out = video_previewframe(x);
        return;
    }
    symbol *full = vfullname(filename, path);
    const std::string name = video_postername(filename, full);
    const short cache = plixcache_getpath();
    const bool cacheable = cache != 0 && plixcache_isitemname(name.c_str());
    if (cacheable) {
        if (t_jsurface *shared = jgraphics_image_surface_create_referenced(name.c_str(), cache)) {
            plixcache_usefile(gensym(name.c_str()), (short)path, filename);
            *out = shared;
            return;
        }
    }
    ClipView *cv = v->clip;
    if (!cv || !cv->inner)
        return;
    atom args[4], rv;
    atom_setsym(args, full);
    atom_setfloat(args + 1, 0.2);
    atom_setlong(args + 2, 160);
    atom_setlong(args + 3, 120);
    rv.a_type = A_NOTHING;
    rv.a_w.w_obj = nullptr;
    if (object_method_typed(cv->inner, vsym("frameasjsurface"), 4, args, &rv) != 0 || rv.a_type == A_NOTHING ||
        !rv.a_w.w_obj)
        return; // not cached: asked again next time
    auto *surface = (t_jsurface *)rv.a_w.w_obj;
    if (cacheable && jgraphics_image_surface_writejpeg(surface, name.c_str(), cache) == 0)
        plixcache_usefile(gensym(name.c_str()), (short)path, filename);
    *out = surface;
}

void video_playpreview(t_collowner *x, object *grid, t_atom_long index, const char *filename, t_atom_long path,
                       t_atom_long play)
{
    VideoState *v = x->d->video;
    if (!v)
        return;
    video_setgrid(x, grid);
    v->previewindex = index;
    v->playing = play != 0;
    ClipView *cv = v->clip;
    symbol *full = vfullname(filename, path);
    if (!cv || !cv->movie || !full)
        return;
    if (play) {
        if (full != v->currentfile) {
            v->readpending = v->pendingshown = false;
            if (v->previewgrid)
                object_attr_setlong(v->previewgrid, vsym("readpending"), 0);
            const bool async = object_attr_getsym(cv->movie, vsym("engine")) == vsym("avf");
            if (!clipview_load(cv, full, async))
                return;
            if (async) {
                v->readpending = v->pendingshown = true;
                if (v->previewgrid)
                    object_attr_setlong(v->previewgrid, vsym("readpending"), 1);
            }
            v->currentfile = full;
        } else if (!clipview_isplaying(cv)) {
            object_attr_setlong(cv->movie, vsym("time"), 0);
        }
        vsend(cv->movie, "start");
        cv->held = false;
        clock_fdelay(v->refresh, 0);
    } else if (full == v->currentfile) {
        vsend(cv->movie, "stop");
        cv->held = true;
    }
}

void video_imagedimensions(t_collowner *, t_atom_long, t_atom_long)
{
    // The clip view keeps its target size of 120 whatever the grid's cells.
}

// A notice about the video owner's own objects; 1 when it was one.
int video_notify(t_collowner *x, symbol *msg, void *sender, void *data)
{
    VideoState *v = x->d->video;
    if (!v)
        return 0;
    if (sender && sender == v->previewgrid) {
        if (msg == csym_free) {
            v->previewgrid = nullptr;
            v->playing = false;
        }
        return 1;
    }
    if (!v->clip || !sender || sender != v->clip->inner)
        return 0;
    if (msg == vsym("typedmess") && data && v->previewgrid) {
        long ac = 0;
        atom *av = nullptr;
        if (object_getvalueof(data, &ac, &av) == 0 && av) {
            if (ac >= 3 && atom_getsym(av) == vsym("read") && atom_getlong(av + 2) != 0)
                v->readpending = false;
            sysmem_freeptr(av);
        }
    }
    return 1;
}

void video_close(t_collowner *x)
{
    VideoState *v = x->d->video;
    if (!v)
        return;
    if (ClipView *cv = v->clip) {
        vsend(cv->movie, "stop");
        cv->held = false;
        vsend(cv->movie, "dispose");
    }
    v->previewindex = -1;
    v->playing = false;
    v->readpending = v->pendingshown = false;
    v->currentfile = nullptr;
    clock_unset(v->refresh);
    qelem_unset(v->refreshq);
}

void co_free(t_collowner *x)
{
    if (!x->d)
        return;
    object_detach_byptr(x, collection_manager());
    videostate_free(x);
    ownerkit_option_free(&x->d->option, &x->ob);
    if (x->d->user)
        object_free(x->d->user);
    if (x->d->all)
        object_free(x->d->all);
    if (x->d->tabs)
        object_free(x->d->tabs);
    delete x->d;
    x->d = nullptr;
}

void co_basequery(t_collowner *x, long n, const t_categoryowner_sql **out)
{
    if (x->d->finalized)
        return;
    if (x->kind == CoKind::image && (n == 0 || n == 1)) {
        t_categoryowner_sql factory;
        categoryowner_setfactorycontentcondition(&factory, n == 1);
        const t_categoryowner_sql *conds[] = {&factory};
        if (categoryowner_composesql(&x->d->sql,
                                     "SELECT DISTINCT _filename FROM _things WHERE (_filename IS NOT NULL AND (_status IS "
                                     "'') AND _kind IN ('imagefile', 'vectorimagefile') AND _kind NOT IN ('folder', "
                                     "'application') %s)",
                                     conds, 1) == 0)
            *out = &x->d->sql;
    } else if (x->kind == CoKind::video && (n == 0 || n == 1)) {
        t_categoryowner_sql factory;
        categoryowner_setfactorycontentcondition(&factory, n == 1);
        const t_categoryowner_sql *conds[] = {&factory};
        if (categoryowner_composesql(&x->d->sql,
                                     "SELECT DISTINCT _filename FROM _things WHERE _kind IS 'moviefile' AND _path NOT "
                                     "LIKE '%%lesson%%' AND _status = '' %s",
                                     conds, 1) == 0)
            *out = &x->d->sql;
    } else if (x->kind == CoKind::snippet && n == 0) {
        t_categoryowner_sql empty, ns;
        categoryowner_setfactorycontentcondition(&empty, 1);
        categoryowner_setfactorycontentcondition(&ns, 1);
        std::snprintf(ns.text, sizeof ns.text, "%s", x->d->nscondition.c_str());
        const t_categoryowner_sql *conds[] = {&empty, &ns};
        if (categoryowner_composesql(&x->d->sql,
                                     "SELECT _filename, _path, _text FROM _things WHERE (_status = '' AND _kind IS "
                                     "'snippetfile' AND _path NOT LIKE 'Nrv:/snippets/%%' %s %s) ",
                                     conds, 2) == 0)
            *out = &x->d->sql;
    }
}

void co_baseresult(t_collowner *x, long n, long, long count, char **fields)
{
    const char *file = count > 0 && fields && fields[0] ? fields[0] : nullptr;
    if (!file)
        return;
    if (x->kind != CoKind::snippet) {
        categoryowner_testcollectionmembership(&x->ob, gensym(file), n == 0 ? x->d->user : x->d->all);
        return;
    }
    // A snippet whose folder does not resolve gives neither tags nor membership.
    const std::string joined = std::string(count > 1 && fields[1] ? fields[1] : "") + "/" + file;
    short path = 0;
    char name[MAX_PATH_CHARS] = {0};
    if (joined.size() >= MAX_PATH_CHARS || path_frompathname(joined.c_str(), &path, name) != 0)
        return;
    const std::string text = count > 2 && fields[2] ? fields[2] : "";
    size_t start = 0;
    while ((start = text.find_first_not_of(" \t\n", start)) != std::string::npos) {
        const size_t end = text.find_first_of(" \t\n", start);
        x->d->tagtable.insert(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end;
    }
    categoryowner_testcollectionmembership(&x->ob, gensym(file), x->d->user);
}

void co_finalize(t_collowner *x)
{
    if (x->kind == CoKind::snippet) {
        x->d->tags.clear();
        for (const std::string &t : x->d->tagtable)
            x->d->tags.push_back(gensym(t.c_str()));
        x->d->tagtable.clear();
    }
    x->d->finalized = true;
    x->d->closed = false;
    categoryowner_sortcollectionlist(x->d->user);
    categoryowner_sortcollectionlist(x->d->all);
}

void co_filtertab(t_collowner *x, t_dictionary **out)
{
    if (x->d->tabs)
        object_free(x->d->tabs);
    x->d->tabs = ownerkit_tabs(true, co_names(co_active(x)), object_classname(&x->ob)->s_name, &x->d->said);
    *out = x->d->tabs;
}

void co_ouc_dictionary(t_collowner *x, long tab, long, t_dictionary **out)
{
    const std::vector<symbol *> names = co_names(co_active(x));
    *out = ownerkit_category(tab >= 1 && tab <= (long)names.size() && tab < OWNERKIT_MAXTABS
                                 ? names[(size_t)(tab - 1)]
                                 : nullptr);
}

void co_query(t_collowner *x, symbol *text, t_dictionary *, const t_categoryowner_sql **out)
{
    t_categoryowner_sql search, factory, empty, ns;
    if (categoryowner_setfiltercondition(&search, "_filename", text, 0) != 0)
        return;
    categoryowner_setfactorycontentcondition(&empty, 1);
    if (x->kind == CoKind::image) {
        categoryowner_setfactorycontentcondition(&factory, x->includefactory);
        const t_categoryowner_sql *conds[] = {&search, &factory};
        if (categoryowner_composesql(&x->d->sql,
                                     "SELECT DISTINCT _filename, _path FROM _things WHERE (_filename IS NOT NULL AND "
                                     "(_status IS '') AND _kind NOT IN ('folder', 'application')) AND (_kind IN "
                                     "('imagefile', 'vectorimagefile')) %s %s ORDER BY _filename",
                                     conds, 2) == 0)
            *out = &x->d->sql;
        return;
    }
    if (x->kind == CoKind::video) {
        categoryowner_setfactorycontentcondition(&factory, x->includefactory);
        const t_categoryowner_sql *conds[] = {&search, &factory};
        if (categoryowner_composesql(&x->d->sql,
                                     "SELECT DISTINCT _filename, _path FROM _things WHERE _kind IS 'moviefile' %s %s AND "
                                     "_path NOT LIKE '%%lesson%%' AND _status = '' ORDER BY _filename",
                                     conds, 2) == 0)
            *out = &x->d->sql;
        return;
    }
    categoryowner_setfactorycontentcondition(&ns, 1);
    std::snprintf(ns.text, sizeof ns.text, "%s", x->d->nscondition.c_str());
    const t_categoryowner_sql *conds[] = {&search, &empty, &ns};
    if (categoryowner_composesql(&x->d->sql,
                                 "SELECT _filename, _path, _desc, _text FROM _things WHERE (_status = '' AND _kind IS "
                                 "'snippetfile' %s AND _status = '' AND _path NOT LIKE 'Nrv:/snippets/%%' %s %s) "
                                 "ORDER BY _filename",
                                 conds, 3) == 0)
        *out = &x->d->sql;
}

void co_filter(t_collowner *x, long, long count, char **fields, t_dictionary *extra, const char **display, char *skip,
               t_dictionary **metadata, symbol **kind)
{
    const char *file = count > 0 && fields[0] ? fields[0] : "";
    if (x->kind == CoKind::video) {
        // A movie whose folder and name do not resolve is left out.
        const std::string joined = std::string(count > 1 && fields[1] ? fields[1] : "") + "/" + file;
        short path = 0;
        char name[MAX_PATH_CHARS] = {0};
        if (joined.size() >= MAX_PATH_CHARS || path_frompathname(joined.c_str(), &path, name) != 0) {
            *skip = 1;
            return;
        }
    }
    symbol *category = ownerkit_getcategory(extra);
    if (category->s_name[0] && !categoryowner_isfileincollection(gensym(file), category)) {
        *skip = 1;
        return;
    }
    if (x->kind == CoKind::image && !jgraphics_image_file_supported(file)) {
        *skip = 1;
        return;
    }
    x->d->display = ownerkit_cutlastdot(file);
    *display = x->d->display.c_str();
    *kind = gensym(x->kind == CoKind::image ? "imagefile" : x->kind == CoKind::video ? "moviefile" : "snippetfile");
    t_dictionary *m = dictionary_new();
    if (m) {
        dictionary_appendstring(m, gensym("path"), count > 1 && fields[1] ? fields[1] : "");
        if (x->kind == CoKind::snippet)
            dictionary_appendstring(m, gensym("description"), count > 2 && fields[2] ? fields[2] : "");
    }
    *metadata = m;
}

void co_makedetails(t_collowner *x, t_dictionary *row, const char **text, char *mustfree)
{
    std::string &out = x->d->details;
    out = "<b>" + ownerkit_escape(ownerkit_text(row, "filename").c_str()) + "</b> ";
    if (t_dictionary *m = ownerkit_metadata(row)) {
        long n = 0;
        atom *dims = nullptr;
        if (dictionary_getatoms(m, gensym("dimensions"), &n, &dims) == 0 && n >= 2) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "(%lld x %lld)", (long long)atom_getlong(dims),
                          (long long)atom_getlong(dims + 1));
            out += buf;
        }
        const std::string path = ownerkit_text(m, "path");
        if (dictionary_hasentry(m, gensym("path")))
            out += "<br />" + ownerkit_escape(path.c_str());
    }
    *text = out.c_str();
    *mustfree = 0;
}

void co_viewcontrol(t_collowner *x, const char **left, const char **right)
{
    *left = gensym_tr(x->kind == CoKind::image ? "View by Image" : "View by Preview")->s_name; // videos too
    *right = gensym_tr("View by Name")->s_name;
}

void co_option_layout(t_collowner *x, object *panel, object *patcher, object *, t_rect *r)
{
    x->d->panel = panel;
    ownerkit_option_layout(&x->d->option, &x->ob, patcher, r, 3, 22, 4, 20, "Include Built-in Content",
                           x->includefactory);
}

// The option's check box changed: the include flag, the owner's and the class-wide one, then new tabs and
// a new query.
void co_optionchanged(t_collowner *x)
{
    double v = 0;
    if (ownerkit_boxvalue(x->d->option.box, &v) != 0)
        return;
    x->includefactory = v != 0 ? 1 : 0;
    (x->kind == CoKind::video ? s_videos_includefactory : s_images_includefactory) = x->includefactory;
    if (x->d->panel) {
        object_method(x->d->panel, gensym("updatefiltertabs"));
        object_method(x->d->panel, gensym("sendquery"));
    }
}

void co_notify(t_collowner *x, symbol *s, symbol *msg, void *sender, void *data)
{
    (void)s;
    if (ownerkit_forgetbox(&x->d->option.label, msg, sender))
        return;
    if (ownerkit_forgetbox(&x->d->option.box, msg, sender)) {
        if (msg == csym_modified)
            co_optionchanged(x);
        return;
    }
    if (video_notify(x, msg, sender, data))
        return;
    if (!categoryowner_handlecollectionnotify(&x->ob, (object *)sender, msg, data))
        return;
    if (x->d->closed)
        co_clear(x);
    else
        x->d->pending = true;
}

void co_close(t_collowner *x)
{
    video_close(x);
    x->d->closed = true;
    if (x->d->pending) {
        co_clear(x);
        x->d->pending = false;
    }
    if (t_dictionary *prefs = simpleprefs_dictionary())
        dictionary_appendsym(prefs, gensym(co_prefkey(x->kind)), x->results_classname);
    ownerkit_option_free(&x->d->option, &x->ob);
}

// ---- the video owner's own ----

// The result view's settings: the owner supplies its pictures and plays previews (the clip view is made at
// the first view).
void video_results_customize(t_collowner *x, object *box)
{
    VideoState *v = x->d->video;
    if (v && v->clip && !v->clip->movie && obex_gmr_init()) {
        delete v->clip; // made before the video library was there: made again now
        v->clip = nullptr;
    }
    if (v && !v->clip) {
        v->clip = clipview_new();
        if (v->clip->inner)
            object_attach_byptr_register(x, v->clip->inner, csym_nobox);
    }
    if (!box)
        return;
    object_attr_setlong(box, gensym("itemsize"), 120);
    object_attr_setobj(box, gensym("imagesupplier"), &x->ob);
    object_attr_setlong(box, gensym("playpreview"), 1);
}

void co_nopreview(t_collowner *, object *, object **out)
{
    *out = nullptr;
}

// ---- the snippet owner's own ----

void snippet_results_customize(t_collowner *, object *box)
{
    if (!box)
        return;
    object_attr_setlong(box, gensym("itemsize"), 120);
    object_attr_setlong(box, gensym("centeringmode"), 0);
    object_attr_setlong(box, gensym("scalingmode"), 1);
    double white[4] = {1, 1, 1, 1};
    object_attr_setdouble_array(box, gensym("imagebgcolor"), 4, white);
}

void snippet_getname(t_collowner *, object *panel, long row, symbol *def, symbol **out)
{
    *out = def;
    // The panel answers the row dictionary (its own), or null beyond its rows.
    auto *entry = (t_dictionary *)object_method(panel, gensym("getnthresult"), (t_atom_long)row);
    t_dictionary *m = ownerkit_metadata(entry);
    if (m && dictionary_hasentry(m, gensym("path")))
        *out = gensym((ownerkit_text(m, "path") + "/" + ownerkit_text(entry, "filename")).c_str());
}

void snippet_getresultinfo(t_collowner *, long, t_dictionary *, const char **out)
{
    *out = nullptr;
}

void snippet_getcontextmenu(t_collowner *, object *panel, long row, long *count, symbol ***items)
{
    // The panel answers the row dictionary (its own), or null beyond its rows.
    auto *entry = (t_dictionary *)object_method(panel, gensym("getnthresult"), (t_atom_long)row);
    char buf[1024];
    std::snprintf(buf, sizeof buf, gensym_tr("Remove %s")->s_name, ownerkit_text(entry, "displayname").c_str());
    *items = (symbol **)sysmem_newptr(sizeof(symbol *));
    if (!*items)
        return;
    (*items)[0] = gensym(buf);
    *count = 1;
}

// "Remove": asks first, then moves the snippet's file to the user's trash and drops it from the file
// database, so its row goes. Only a file of an indexed folder (the row's "path") is ever touched.
void snippet_contextmenu(t_collowner *, object *panel, long row, long)
{
    // The panel answers the row dictionary (its own), or null beyond its rows.
    auto *entry = (t_dictionary *)object_method(panel, gensym("getnthresult"), (t_atom_long)row);
    t_dictionary *m = ownerkit_metadata(entry);
    const std::string filename = ownerkit_text(entry, "filename"), display = ownerkit_text(entry, "displayname");
    if (!m || !dictionary_hasentry(m, gensym("path")) || filename.empty() || filename.find('/') != std::string::npos) {
        error("removing a snippet: row %ld is no file of an indexed folder", row);
        return;
    }
    const std::string joined = ownerkit_text(m, "path") + "/" + filename;
    short folder = 0;
    char name[MAX_PATH_CHARS], absolute[MAX_PATH_CHARS];
    if (path_frompathname(joined.c_str(), &folder, name) != 0 || path_toabsolutesystempath(folder, name, absolute) != 0) {
        error("removing a snippet: %s not found", joined.c_str());
        return;
    }
    if (g_plix_testing_dialogsuppress) {
        post("removing the snippet %s: dialogs are suppressed, nothing was removed", display.c_str());
        return;
    }
    char message[1024];
    std::snprintf(message, sizeof message, gensym_tr("Move the snippet \"%s\" to the Trash?")->s_name, display.c_str());
    if (g_browser_uiseams.advise_explain(message, absolute, gensym_tr("Move to Trash")->s_name,
                                         gensym_tr("Cancel")->s_name, nullptr) != 1)
        return;
    std::string trashed;
    if (const short err = platform_trash_file(absolute, &trashed)) {
        if (err == PLATFORM_FILE_PARAM)
            error("removing a snippet: %s is on another file system than the trash: not moved", absolute);
        else
            error("removing a snippet: could not move %s to the trash (file error %d)", absolute, (int)err);
        return;
    }
    // The row's deletion is queued to the database's writer: the new query waits for it, so the row goes.
    if (plixdb_removefile(absolute) == 0)
        plixdb_waitidle();
    object_method(panel, gensym("sendquery"));
}

object *co_make(plixclass *c, CoKind kind, symbol *ns)
{
    auto *x = static_cast<t_collowner *>(object_alloc(c));
    if (!x)
        return nullptr;
    x->kind = kind;
    x->d = new CollOwnerData;
    x->d->user = co_list();
    x->d->all = co_list();
    const bool image = kind == CoKind::image, video = kind == CoKind::video;
    x->common.rowheight = 20;
    x->common.detailsheight = 60;
    x->common.label = gensym_tr(image ? "Images" : video ? "Videos" : "Snippets");
    x->common.description = gensym_tr(image ? "image files" : video ? "videos" : "snippets");
    x->common.omnistring =
        gensym(image ? "kind:image factory:true" : video ? "kind:video factory:true" : "kind:snippet factory:true");
    x->common.prefix = gensym("");
    x->common.kind = gensym(image ? "imagefile" : video ? "videofile" : "snippetfile");
    x->common.multiselect = video ? 1 : 0;
    if (video)
        x->d->video = videostate_new(x);
    x->includefactory = image ? s_images_includefactory : video ? s_videos_includefactory : 1;
    symbol *stored = nullptr;
    t_dictionary *prefs = simpleprefs_dictionary();
    const char *key = co_prefkey(kind);
    if (!prefs || dictionary_getsym(prefs, gensym(key), &stored) != 0 || !stored || !stored->s_name[0])
        stored = gensym("photogrid");
    x->results_classname = stored;
    if (kind == CoKind::snippet) {
        const struct {
            const char *ns, *condition;
        } rows[] = {{"dsp.kolvo", "AND (_meta LIKE '%: \"kolvoaudio\"%') "},
                    {"gmr.kolvo", "AND (_meta LIKE '%: \"kolvoglimr\"%') "},
                    {"zebbo", "AND (_meta LIKE '%: \"zebbo\"%') "}};
        // The file database writes an empty _meta for a file without metadata, never NULL.
        x->d->nscondition = "AND (_meta IS NULL OR _meta = '') ";
        for (const auto &r : rows)
            if (ns && ns == gensym(r.ns))
                x->d->nscondition = r.condition;
    }
    object_attach_byptr(x, collection_manager());
    return &x->ob;
}

object *image_new(symbol *, symbol *ns)
{
    return co_make(s_image_class, CoKind::image, ns);
}

object *video_new(symbol *, symbol *ns)
{
    return co_make(s_video_class, CoKind::video, ns);
}

object *snippet_new(symbol *, symbol *ns)
{
    return co_make(s_snippet_class, CoKind::snippet, ns);
}

plixclass *co_class(const char *name)
{
    plixclass *c = class_new(name, nullptr, PLIX_METHOD(co_free), sizeof(t_collowner), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_collowner, obex));
    class_addmethod(c, PLIX_METHOD(co_basequery), "basequery", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(co_baseresult), "baseresult", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(co_finalize), "finalize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(co_filtertab), "filtertab", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(co_ouc_dictionary), "ouc_dictionary", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(co_query), "query", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(co_filter), "filter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(co_makedetails), "makedetails", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(co_nopreview), "createpreviewcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(co_viewcontrol), "viewcontrol", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(co_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(co_close), "close", A_CANT, 0);
    categoryowner_addcommonattrs(c, offsetof(t_collowner, common));
    class_addattr(c, attr_offset_new("results_classname", csym_symbol, 0, nullptr, nullptr,
                                     offsetof(t_collowner, results_classname)));
    return c;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void image_categoryowner_setup(void)
{
    if (s_image_class)
        return;
    plixclass *c = co_class("image_categoryowner");
    class_addmethod(c, PLIX_METHOD(co_option_layout), "option_layout", A_CANT, 0);
    class_register(csym_nobox, c);
    s_image_class = c;
    preferences_defineoption("imagesbrowser_factorycontent", "Images Browser Built-in Content", "interface",
                             &s_images_includefactory, nullptr, 0);
    categoryowner_register(gensym("browser_images"), image_new);
}

void snippet_categoryowner_setup(void)
{
    if (s_snippet_class)
        return;
    plixclass *c = co_class("snippet_categoryowner");
    class_addmethod(c, PLIX_METHOD(snippet_results_customize), "results_customize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(snippet_getname), "getname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(snippet_getresultinfo), "getresultinfo", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(snippet_getcontextmenu), "getcontextmenu", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(snippet_contextmenu), "contextmenu", A_CANT, 0);
    class_register(csym_nobox, c);
    s_snippet_class = c;
    categoryowner_register(gensym("browser_snippet"), snippet_new);
}

void video_categoryowner_setup(void)
{
    if (s_video_class)
        return;
    plixclass *c = co_class("video_categoryowner");
    class_addmethod(c, PLIX_METHOD(co_option_layout), "option_layout", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(video_results_customize), "results_customize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(video_supplyimage), "supplyimage", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(video_playpreview), "playpreview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(video_imagedimensions), "imagedimensions", A_CANT, 0);
    class_register(csym_nobox, c);
    s_video_class = c;
    preferences_defineoption("videobrowser_factorycontent", "Video Browser Built-in Content", "interface",
                             &s_videos_includefactory, nullptr, 1);
    categoryowner_register(gensym("browser_video"), video_new);
}

PLIX_EXTERN_C_END

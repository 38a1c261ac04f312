/*
** Reading tour files and the tour's shared arithmetic (tourfile.h). Invariants: a read never keeps a value
** of the wrong kind or out of range (the default stays), numbers read from the file are saturated before
** they become integers, and every stop kept has its id and patcher.
*/
#include "ui/windows/tour/tourfile.h"

#include "data/translate/translate.h"
#include "files/search/search.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace {

// Turns a tour's dictionary into a t_tourfile and supplies the small calculations the guide and
// its overlay use. tourfile_read locates and loads the dictionary, then hands it to
// tourfile_fromdictionary, which resets the tour to its defaults and lays each key over them
// through a helper per kind of value. A helper leaves the default alone when its value does not
// fit. Stops are appended in file order and stop_of is filled alongside, so its indices match the
// vector. Here a missing key, a value that is no symbol and the empty symbol all give null.
symbol *tour_sym_of(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    if (!dictionary_hasentry(d, gensym(key)) || dictionary_getsym(d, gensym(key), &s) != PLIX_ERR_NONE || !s ||
        s == csym_emptyname)
        return nullptr;
    return s;
}

/* The key's value when it is one number (saturated to a long), else def. */
long tour_long_of(t_dictionary *d, const char *key, long def)
{
    atom a;
    if (!dictionary_hasentry(d, gensym(key)) || dictionary_getatom(d, gensym(key), &a) != PLIX_ERR_NONE)
        return def;
    if (atom_gettype(&a) != A_LONG && atom_gettype(&a) != A_FLOAT)
        return def;
    return (long)atom_getlong(&a);
}

bool tour_isnumber(const atom &a)
{
    return atom_gettype(&a) == A_LONG || atom_gettype(&a) == A_FLOAT;
}

/* Four numbers make a colour, each held to 0 .. 1; anything else keeps c. */
void tour_colour_of(t_dictionary *d, const char *key, t_jrgba *c)
{
    long ac = 0;
    atom *av = nullptr;
    if (!dictionary_hasentry(d, gensym(key)) || dictionary_getatoms(d, gensym(key), &ac, &av) != PLIX_ERR_NONE)
        return;
    // The count is tested first because all_of reads four atoms whatever the array holds.
    if (ac != 4 || !std::all_of(av, av + 4, tour_isnumber))
        return;
    double v[4];
    for (int i = 0; i < 4; i++) {
        // clamp would let a NaN through, so it is turned into 0 by hand. The values 2, -1, 0.5, 1
        // become 1, 0, 0.5, 1.
        const double f = atom_getfloat(av + i);
        v[i] = std::isnan(f) ? 0. : std::clamp(f, 0., 1.);
    }
    *c = {v[0], v[1], v[2], v[3]};
}

void tour_size_of(t_dictionary *d, t_tourfile *t)
{
    long ac = 0;
    atom *av = nullptr;
    if (!dictionary_hasentry(d, gensym("size")) || dictionary_getatoms(d, gensym("size"), &ac, &av) != PLIX_ERR_NONE)
        return;
    if (ac != 2 || !tour_isnumber(av[0]) || !tour_isnumber(av[1]))
        return;
    const t_atom_long w = atom_getlong(av), h = atom_getlong(av + 1);
    // Both sides are checked before either is stored: 1000 by 0 keeps the default 800 by 600 and
    // not a mixture. The test is made on the wide type, before the values are narrowed to long.
    if (w < 1 || h < 1 || w > TOURFILE_SIZE_LIMIT || h > TOURFILE_SIZE_LIMIT)
        return;
    t->width = (long)w;
    t->height = (long)h;
}

void tour_add_stop(t_tourfile *t, const atom &a, long index, const char *name)
{
    t_dictionary *sd = nullptr;
    // The class is checked before the cast, since an atom may hold an object of another kind.
    if (atom_gettype(&a) == A_OBJ && atom_getobj(&a) && object_classname(atom_getobj(&a)) == csym_dictionary)
        sd = (t_dictionary *)atom_getobj(&a);
    if (!sd) {
        error("tour %s: stop %ld skipped: it is not a dictionary", name, index + 1);
        return;
    }
    t_tourstop stop;
    stop.id = tour_sym_of(sd, "id");
    stop.patcher = tour_sym_of(sd, "patcher");
    if (!stop.id || !stop.patcher) {
        // With both keys missing the line names "id", because the id is tested first. The stop
        // number printed counts from 1.
        error("tour %s: stop %ld skipped: it has no \"%s\"", name, index + 1, stop.id ? "patcher" : "id");
        return;
    }
    stop.locked = tour_long_of(sd, "locked", 1);
    stop.lockedit = tour_long_of(sd, "lockedit", 0);
    // The file says "opaque" and the field holds the opposite, so a missing key makes the stop
    // transparent.
    stop.transparent = tour_long_of(sd, "opaque", 0) ? 0 : 1;
    // The size before the push is the index the stop is about to get. A repeated id overwrites its
    // entry: ids a, b, a leave three stops, with a at 2 and b at 1.
    t->stop_of[stop.id] = (long)t->stops.size();
    t->stops.push_back(stop);
}

} // namespace

void tourfile_defaults(t_tourfile *t)
{
    *t = t_tourfile();
    t->title = gensym_tr("Welcome");
}

long tourfile_fromdictionary(t_tourfile *t, t_dictionary *d, const char *name)
{
    tourfile_defaults(t);
    if (!d)
        return 0;
    if (symbol *title = tour_sym_of(d, "title"))
        t->title = title;
    t->locked = tour_long_of(d, "locked", 1);
    tour_colour_of(d, "overlaycolor", &t->overlaycolor);
    tour_colour_of(d, "bgcolor", &t->bgcolor);
    tour_size_of(d, t);
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_hasentry(d, gensym("stops")) && dictionary_getatoms(d, gensym("stops"), &ac, &av) == PLIX_ERR_NONE)
        for (long i = 0; i < ac; i++)
            tour_add_stop(t, av[i], i, name ? name : "");
    // Repeated ids make the map smaller than the vector, never larger.
    assert(t->stops.size() >= t->stop_of.size());
    return (long)t->stops.size();
}

long tourfile_read(t_tourfile *t, const char *name)
{
    tourfile_defaults(t);
    if (!name)
        return 1;
    char file[256];
    std::strncpy(file, name, sizeof file - 1);
    // strncpy writes no terminator when the name fills the space, so the last byte is set here.
    file[sizeof file - 1] = 0;
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(file, &path, &type, nullptr, 0) != 0)
        return 1;
    t_dictionary *d = nullptr;
    // A failed read may still have handed out a dictionary; it is freed before giving up.
    if (dictionary_read(file, path, &d) != PLIX_ERR_NONE || !d) {
        if (d)
            object_free(d);
        return 1;
    }
    tourfile_fromdictionary(t, d, name);
    object_free(d);
    return 0;
}

long tourfile_findstop(const t_tourfile *t, symbol *id)
{
    auto it = t->stop_of.find(id);
    return it == t->stop_of.end() ? -1 : it->second;
}

e_toursel toursel_classify(symbol *sel, symbol **arg)
{
    // Without arg the result goes to a local, so the code below can write to out in either case.
    symbol *dummy = nullptr;
    symbol *&out = arg ? *arg : dummy;
    out = sel;
    static const struct {
        const char *name;
        e_toursel kind;
    } fixed[] = {{"prev", TOURSEL_PREV},         {"end", TOURSEL_END},
                 {"next", TOURSEL_NEXT},         {"unlock", TOURSEL_UNLOCK},
                 {"lock", TOURSEL_LOCK},         {"presentation", TOURSEL_PRESENTATION},
                 {"patching", TOURSEL_PATCHING}, {"meta_lessons", TOURSEL_LESSONS},
                 {"meta_docs", TOURSEL_DOCS}};
    // A null selector counts as a stop id; the lookup then finds nothing, because kept stops have
    // an id.
    if (!sel)
        return TOURSEL_GOTO;
    for (const auto &f : fixed)
        if (std::strcmp(sel->s_name, f.name) == 0)
            return f.kind;
    // The fourth character may be read because the first three matched. "pv_zoom" answers
    // TOURSEL_VIEWMESSAGE with "zoom" in out.
    if (std::strncmp(sel->s_name, "pv_", 3) == 0 && sel->s_name[3]) {
        out = gensym(sel->s_name + 3);
        return TOURSEL_VIEWMESSAGE;
    }
    return TOURSEL_GOTO;
}

long tour_step(long current, long count, long delta)
{
    // With 5 stops, going on from 4 gives 5, which is outside and becomes -1. A current index
    // outside the tour also gives -1, even if the step would lead back in.
    const long to = current + delta;
    return to >= 0 && to < count && current >= 0 && current < count ? to : -1;
}

std::vector<long> tour_maskhits(const std::vector<t_rect> &masks, double px, double py)
{
    std::vector<long> hits;
    for (size_t i = 0; i < masks.size(); i++) {
        const t_rect &r = masks[i];
        // The right and bottom edges are left out, so two rectangles that touch do not both claim
        // the shared edge. Overlapping rectangles are all listed.
        if (r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height)
            hits.push_back((long)i);
    }
    return hits;
}

t_rect tour_holepixels(t_rect r)
{
    const double left = std::floor(r.x), top = std::floor(r.y);
    // The far edges are rounded from the sum and not from the width alone: x 10.4 with width 20.2
    // ends at 30.6, so the hole runs from 10 to 31 and is 21 wide.
    const double right = std::ceil(r.x + r.width), bottom = std::ceil(r.y + r.height);
    return {left, top, right - left, bottom - top};
}

/*
** The audio category owner, "browser_audio" (see fileowners.h): lists the database's audio files that carry
** metadata (gathered once by the base phase from their stored _meta dictionaries), filtered by a duration
** range that a slider over the duration map chooses, or by the duration tabs. Built-in content is left out
** unless the class-wide option "audiobrowser_factorycontent" is on.
** Invariants: the metadata table holds owner-owned dictionaries for the owner's life; the slider range is
** clamped to 0..127 and map indices to 0..128. The panel's option row (the built-in content check box) and
** its duration slider with five labels are boxes of the panel's patcher that the owner attaches to; their
** changes set the class-wide flag and range and query again. The preview is a patcher of its own (player,
** output, position sampler and box, end notifier), made on the first request, and a play button from the
** interface; the player classes come from plug-in bundles: without them nothing plays.
** Invariants: the preview component is touched only by the redraw queue element (main thread); the end of
** the file that was playing when another was opened does not clear the playing file.
*/
#include "browser/categories/fileowners.h"

#include "app/prefs/prefs.h"
#include "browser/browser_seams.h"
#include "browser/categories/ownerkit.h"
#include "browser/registry/categoryowner.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/scheduling/qelem.h"
#include "patcher/patcher_boxes.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/objattr.h"
#include "kernel/registry/notify.h"
#include "patcher/patcher_services.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Entries 0..35 are sample counts at 44.1 kHz; 36..127 ms; 128 is "no bound".
const double s_audio_samples[36] = {0,    10,   20,   30,   40,   50,   60,   70,   80,   90,   100,  200,
                                    300,  400,  500,  600,  700,  800,  900,  1000, 1200, 1400, 1600, 1800,
                                    2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000, 8000};
// Entry i here is map index i + 36. The last sample entry is 8000 / 44.1 = 181.4 ms, just under
// the 200 ms that starts this table, so durations keep rising across the seam. The slider range
// relies on that order.
const double s_audio_ms[92] = {
    200,   225,   250,   275,   300,   325,   350,   375,   400,   425,   450,   475,   500,   525,    550,
    575,   600,   650,   700,   750,   800,   850,   900,   950,   1000,  1050,  1100,  1150,  1200,   1250,
    1300,  1350,  1400,  1450,  1500,  1600,  1700,  1800,  1900,  2000,  2100,  2200,  2300,  2400,   2500,
    2600,  2700,  2800,  2900,  3000,  3250,  3500,  3750,  4000,  4250,  4500,  4750,  5000,  5250,   5500,
    5750,  6000,  6500,  7000,  7500,  8000,  8500,  9000,  9500,  10000, 11000, 12000, 13000, 14000,  15000,
    16000, 17000, 18000, 19000, 20000, 25000, 30000, 35000, 40000, 50000, 60000, 70000, 80000, 90000, 300000,
    600000, 1200000};

// The last choices made in any owner. audioowner_new copies them and audioowner_notify writes them
// back, so a new owner starts where the last change left off. The default 25..75 means 600 ms to
// 8500 ms (see audio_categoryowner_range).
struct AudioClassWide {
    char includefactory = 1;
    long low = 25, high = 75;
};
AudioClassWide s_audio_classwide;
plixclass *s_audio_class = nullptr;

// Held by pointer because the map and strings need C++ construction and destruction;
// audioowner_new and audioowner_free run them with new and delete.
struct AudioOwnerData {
    // Keyed by symbol: gensym gives one pointer per text, so comparing pointers compares
    // filenames.
    std::map<symbol *, t_dictionary *> metadata;
    bool finalized = false;
    bool saidpreview = false;
    t_categoryowner_sql sql;
    // Backing store for the text pointers that "filter" and "makedetails" hand out; each pointer
    // holds until the next call of the same method.
    std::string display, details;
    t_dictionary *tabs = nullptr;
    object *panel = nullptr;
    t_ownerkit_option option;
    object *slider = nullptr;
    object *labels[5] = {};
    // the preview
    object *preview = nullptr;   // its patcher
    // Borrowed from the boxes in the preview patcher: freeing the patcher takes them along, so
    // they are not freed one by one.
    object *player = nullptr, *output = nullptr, *endnotifier = nullptr; // objects of its boxes
    object *posbox = nullptr;    // the position number box
    symbol *playing = nullptr;   // the empty symbol when none
    double position = 0, length = 0;
    void *component = nullptr;   // the play button that started the current preview
    t_qelem *redraw = nullptr;
    // True from opening a file over another until the old file's end notice or a redraw arrives;
    // an end notice seen meanwhile does not clear the playing file.
    bool switching = false;
};

// The object header must stay first, since pointers to it and to the whole struct are used
// interchangeably. The offsets of obex and common are given to the class in
// audio_categoryowner_setup.
struct t_audioowner {
    object ob;
    void *obex;
    t_categoryowner_common common;
    char includefactory;
    long low, high;
    AudioOwnerData *d;
};

long audio_clamp(long v, long lo, long hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Shared by "close" and by freeing, so it has to cope with boxes that were never made or are
// already gone.
void audioowner_freeboxes(t_audioowner *x)
{
    ownerkit_option_free(&x->d->option, &x->ob);
    ownerkit_freebox(&x->ob, &x->d->slider);
    for (object *&label : x->d->labels)
        ownerkit_freebox(&x->ob, &label);
}

void audioowner_free(t_audioowner *x)
{
    if (!x->d)
        return;
    // The boxes go while the data block still exists, because the fields that name them live in
    // it.
    audioowner_freeboxes(x);
    // Freed before the data that audioowner_redraw reads, so a pending redraw cannot run on a
    // deleted block.
    if (x->d->redraw)
        qelem_free(x->d->redraw);
    if (x->d->preview) {
        // Detach before the patcher is freed, or its boxes would send their free notices to an
        // owner that is half torn down.
        for (object *o : {x->d->posbox, x->d->endnotifier})
            if (o)
                object_detach_byptr(&x->ob, o);
        object_free(x->d->preview);
    }
    for (auto &m : x->d->metadata)
        object_free(m.second);
    if (x->d->tabs)
        object_free(x->d->tabs);
    delete x->d;
    x->d = nullptr;
}

void audioowner_basequery(t_audioowner *x, long n, const t_categoryowner_sql **out)
{
    // The base phase has a single query, number 0; for other numbers, or once finalized, *out is
    // left as the caller set it.
    if (x->d->finalized || n != 0)
        return;
    // The column order is a contract with audioowner_baseresult, which reads field 0 as the key
    // and field 2 as the metadata. The composed text stays in the owner because the caller gets a
    // pointer to it.
    if (categoryowner_composesql(&x->d->sql,
                                 "SELECT _filename, _path, _meta FROM _things WHERE _status = '' AND _kind IS "
                                 "'audiofile'",
                                 nullptr, 0) == 0)
        *out = &x->d->sql;
}

void audioowner_baseresult(t_audioowner *x, long, long, long count, char **fields)
{
    // A row without a filename or stored metadata is passed over, and "filter" later skips files
    // that have no table entry.
    if (count < 3 || !fields || !fields[0] || !fields[2])
        return;
    t_dictionary *meta = dictionary_new();
    if (!meta)
        return;
    if (dictionary_deserializeblob(meta, (long)std::strlen(fields[2]), fields[2]) != 0) {
        object_free(meta); // unreadable metadata: the file is not listed
        return;
    }
    symbol *name = gensym(fields[0]);
    // The table is keyed by filename alone, so a second row with the same name replaces the first;
    // the old dictionary is freed here because the table owned it.
    auto found = x->d->metadata.find(name);
    if (found != x->d->metadata.end())
        object_free(found->second);
    x->d->metadata[name] = meta;
}

void audioowner_finalize(t_audioowner *x)
{
    // From now on "basequery" offers nothing, so the table is not gathered again.
    x->d->finalized = true;
}

void audioowner_filtertab(t_audioowner *x, t_dictionary **out)
{
    // The previous answer is freed on each call, so a caller must not keep the dictionary past the
    // next "filtertab".
    if (x->d->tabs)
        object_free(x->d->tabs);
    x->d->tabs = ownerkit_tabs(false, {}, "audio_categoryowner", nullptr);
    t_atomarray *tabs = nullptr;
    // The array is the one inside the dictionary, not a copy, so tabs appended to it show up in
    // the answer.
    if (x->d->tabs && dictionary_getatomarray(x->d->tabs, gensym("tabs"), (object **)&tabs) == 0 && tabs) {
        struct Tab {
            const char *label;
            double lo, hi;
        };
        // Bounds are milliseconds, the lower inclusive and the upper exclusive: a file of exactly
        // 2000 ms belongs to Samples, not Hits. An upper bound of 0 means none, and 0 with 0
        // switches the duration test off (see audioowner_filter).
        const Tab rows[] = {{"All", 0, 0},         {"Impulses", 0, 1000}, {"Hits", 1000, 2000},
                            {"Samples", 2000, 3000}, {"Loops", 3000, 5000}, {"Recordings", 5000, 0}};
        for (const Tab &r : rows) {
            t_dictionary *tab = dictionary_new();
            if (!tab)
                continue;
            dictionary_appendsym(tab, gensym("label"), gensym_tr(r.label));
            dictionary_appendfloat(tab, gensym("minduration"), r.lo);
            dictionary_appendfloat(tab, gensym("maxduration"), r.hi);
            atom a;
            atom_setobj(&a, tab);
            atomarray_appendatom(tabs, &a);
        }
    }
    *out = x->d->tabs;
}

void audioowner_ouc_dictionary(t_audioowner *x, long, long, t_dictionary **out)
{
    // Uses the same two keys as the tabs, so "filter" reads a slider range and a tab in the same
    // way. The dictionary is new on each call and the owner keeps no pointer to it.
    double lo = 0, hi = 0;
    audio_categoryowner_range(x->low, x->high, &lo, &hi);
    t_dictionary *d = dictionary_new();
    if (d) {
        dictionary_appendfloat(d, gensym("minduration"), lo);
        dictionary_appendfloat(d, gensym("maxduration"), hi);
    }
    *out = d;
}

void audioowner_query(t_audioowner *x, symbol *text, t_dictionary *, const t_categoryowner_sql **out)
{
    // The two conditions fill the two %s in order and may be locals, since the composed statement
    // is written to the owner's sql, which outlives the call. Field 0 is the key that "filter"
    // looks up and field 1 the name it shows.
    t_categoryowner_sql search, factory;
    categoryowner_setfiltercondition(&search, "_filename", text, 0);
    categoryowner_setfactorycontentcondition(&factory, x->includefactory);
    const t_categoryowner_sql *conds[] = {&search, &factory};
    if (categoryowner_composesql(&x->d->sql,
                                 "SELECT _filename, _name FROM _things WHERE _status = '' AND _kind IS 'audiofile' "
                                 "%s %s ORDER BY _name",
                                 conds, 2) == 0)
        *out = &x->d->sql;
}

double audio_number(t_dictionary *d, const char *key)
{
    // Tries a float first and then an integer, as a number may be stored either way. A missing key
    // or dictionary reads as 0, which for a bound means no bound.
    double v = 0;
    if (d && dictionary_getfloat(d, gensym(key), &v) == 0)
        return v;
    t_atom_long l = 0;
    if (d && dictionary_getlong(d, gensym(key), &l) == 0)
        return (double)l;
    return 0;
}

void audioowner_filter(t_audioowner *x, long, long count, char **fields, t_dictionary *extra, const char **display,
                       char *skip, t_dictionary **metadata, symbol **kind)
{
    const double lo = audio_number(extra, "minduration"), hi = audio_number(extra, "maxduration");
    // The query does not look at metadata; this lookup is what limits the list to files that have
    // it.
    auto found = count >= 1 && fields && fields[0] ? x->d->metadata.find(gensym(fields[0])) : x->d->metadata.end();
    if (found == x->d->metadata.end()) {
        *skip = 1;
        return;
    }
    if (lo != 0 || hi != 0) {
        const double duration = audio_number(found->second, "duration");
        // Written as a negated "in range" so that a duration that is not a number is skipped too.
        // With the default range of 600 to 8500, a 600 ms file stays and an 8500 ms file goes.
        if (!(duration >= lo && (hi == 0 || duration < hi))) {
            *skip = 1;
            return;
        }
    }
    // Copied because *display must not depend on the row's own field storage.
    x->d->display = count >= 2 && fields[1] ? fields[1] : "";
    *display = x->d->display.c_str();
    *metadata = dictionary_clone(found->second); // the row's own copy; the table keeps its dictionary
    *kind = gensym("audiofile");
}

void audioowner_makedetails(t_audioowner *x, t_dictionary *row, const char **text, char *mustfree)
{
    t_dictionary *m = ownerkit_metadata(row);
    char buf[256];
    std::string &out = x->d->details;
    // The text is markup, so names from the database are escaped. The name is added directly
    // rather than through buf, so a long one is not cut.
    out = std::string(gensym_tr("Name: ")->s_name) + ownerkit_escape(ownerkit_text(row, "filename").c_str()) +
          "<br/><br/>";
    // snprintf cuts an overlong format at the size of buf. The escaped temporary lives until the
    // end of the statement, which is long enough for the call.
    std::snprintf(buf, sizeof buf, gensym_tr("Format: %s<br/>")->s_name,
                  ownerkit_escape(ownerkit_text(m, "format", "Unknown").c_str()).c_str());
    out += buf;
    // Metadata durations are in milliseconds: 2500 shows as 2.5 seconds, and a missing one as 0.0.
    std::snprintf(buf, sizeof buf, gensym_tr("Length: %.1f seconds<br/>")->s_name, audio_number(m, "duration") / 1000);
    out += buf;
    const long channels = (long)audio_number(m, "channels");
    if (channels == 1)
        out += gensym_tr("Mono")->s_name;
    else if (channels == 2)
        out += gensym_tr("Stereo")->s_name;
    else {
        std::snprintf(buf, sizeof buf, gensym_tr("%d Channels")->s_name, (int)channels);
        out += buf;
    }
    *text = out.c_str();
    *mustfree = 0;
}

// ---- the preview

void audioowner_send(object *o, const char *msg, long n = -1)
{
    // A missing player or output is a normal state when the audio objects are not installed, so
    // callers send without checking.
    if (!o)
        return;
    // A negative n, the default, means a message without arguments; a negative number therefore
    // cannot be sent this way.
    if (n < 0) {
        object_method_typed(o, gensym(msg), 0, nullptr, nullptr);
        return;
    }
    atom a;
    atom_setlong(&a, n);
    object_method_typed(o, gensym(msg), 1, &a, nullptr);
}

// The redraw element's work (main thread): the button shows the position, and stops at the end.
void audioowner_redraw(t_audioowner *x)
{
    AudioOwnerData *d = x->d;
    // "close" drops the button, so a redraw still queued from before finds none and does nothing.
    if (!d->component)
        return;
    // Once a redraw has run for a button, the switch counts as over, and the next end notice is
    // taken as the current file's own.
    d->switching = false;
    // A length of 0 means no known length, so progress stays at 0 rather than dividing by it.
    g_browser_uiseams.playcircle_setprogress(d->component, d->length > 0 ? d->position / d->length : 0);
    // The empty symbol here means that the end notice came in, so the button returns to its idle
    // look.
    if (d->playing == gensym(""))
        g_browser_uiseams.playcircle_reset(d->component);
}

// The preview patcher and its boxes; a box whose class is missing stays null, so nothing plays.
void audioowner_makepreview(t_audioowner *x)
{
    AudioOwnerData *d = x->d;
    t_dictionary *attrs = dictionary_sprintf("@defrect 0 0 100 100 @title preview @isolateaudio 1");
    atom a;
    atom_setobj(&a, attrs);
    d->preview = (object *)object_new_typed(csym_nobox, gensym("jpatcher"), attrs ? 1 : 0, &a);
    if (attrs)
        object_free(attrs);
    // The pointer stays null on failure, so the next request for a play button tries again.
    if (!d->preview) {
        error("audio preview: its patcher could not be made");
        return;
    }
    // The order matters, as the wiring below uses these indices: 0 player, 1 output, 2 position
    // sampler, 3 number box, 4 end notifier.
    const char *texts[5] = {"@plixclass newobj @patching_rect 0 0 100 15 @text \"sfplay~ 2 120000 1\"",
                            "@plixclass newobj @patching_rect 0 20 100 15 @text dac~",
                            "@plixclass newobj @patching_rect 0 40 100 15 @text \"snapshot~ 200\"",
                            "@plixclass flonum @patching_rect 0 60 100 15",
                            "@plixclass newobj @patching_rect 0 80 100 15 @text bbbang"};
    t_jbox *boxes[5];
    for (int i = 0; i < 5; i++)
        boxes[i] = (t_jbox *)newobject_sprintf(d->preview, "%s", texts[i]);
    auto *p = (t_jpatcher *)d->preview;
    // Each cord needs both of its ends, so a missing class costs its own connections and leaves
    // the rest of the patch working.
    if (boxes[0] && boxes[1]) {
        jpatcher_connectobj(p, boxes[0], 0, boxes[1], 0, nullptr, 0, 0);
        jpatcher_connectobj(p, boxes[0], 1, boxes[1], 1, nullptr, 0, 0);
    }
    // The position path: the player's third outlet is sampled into the number box, whose change
    // notices reach audioowner_previewnotify.
    if (boxes[0] && boxes[2])
        jpatcher_connectobj(p, boxes[0], 2, boxes[2], 0, nullptr, 0, 0);
    // The end path: the player's fourth outlet bangs the bbbang object, which turns the bang into
    // a notice to this owner.
    if (boxes[0] && boxes[4])
        jpatcher_connectobj(p, boxes[0], 3, boxes[4], 0, nullptr, 0, 0);
    if (boxes[2] && boxes[3])
        jpatcher_connectobj(p, boxes[2], 0, boxes[3], 0, nullptr, 0, 0);
    // Messages go to the object inside a box, so that is what is kept. The number box is kept as
    // the box itself, since its value is read with ownerkit_boxvalue.
    d->player = boxes[0] ? jbox_get_object((object *)boxes[0]) : nullptr;
    d->output = boxes[1] ? jbox_get_object((object *)boxes[1]) : nullptr;
    d->posbox = boxes[3] ? (object *)boxes[3] : nullptr;
    d->endnotifier = boxes[4] ? jbox_get_object((object *)boxes[4]) : nullptr;
    if (!d->player || !d->output)
        error("audio preview: no player (sfplay~ and dac~ come with the audio objects): nothing plays");
    // Attaching is what makes changes and frees of these two arrive at audioowner_notify; without
    // it the button would neither move nor reset.
    if (d->posbox)
        object_attach_byptr_register(&x->ob, d->posbox, csym_box);
    if (d->endnotifier)
        object_attach_byptr_register(&x->ob, d->endnotifier, csym_box);
    d->playing = gensym("");
    d->position = 0;
}

void audioowner_createpreviewcomponent(t_audioowner *x, object *, object **out)
{
    *out = nullptr;
    // One patcher serves the owner for its whole life, while each request gets a new play button.
    if (!x->d->preview)
        audioowner_makepreview(x);
    *out = (object *)g_browser_uiseams.playcircle_new(&x->ob);
    // Reported once per owner, or each further request would repeat the message.
    if (!*out && !x->d->saidpreview) {
        x->d->saidpreview = true;
        error("audio preview: no play button without the interface");
    }
}

void audioowner_resume(t_audioowner *x, symbol *file, void *component)
{
    AudioOwnerData *d = x->d;
    d->switching = false;
    if (!file)
        return;
    // The same file again: position 0 means nothing has been heard yet, so it starts from the top;
    // otherwise it goes on from where it paused. After its end or a "close" the playing symbol is
    // empty, so the file takes the path below and is opened afresh.
    if (file == d->playing) {
        if (d->position == 0)
            audioowner_send(d->player, "int", 1);
        else
            audioowner_send(d->player, "resume");
        return;
    }
    // "close" turns the output off, so it is turned on before anything plays.
    audioowner_send(d->output, "int", 1);
    // Opening a file over one that has not ended makes the player report the old file's end. If B
    // is opened while A plays, that notice would clear B as the playing file; the flag makes
    // audioowner_previewnotify pass over it.
    if (d->playing && d->playing != gensym(""))
        d->switching = true;
    d->playing = file;
    if (d->player) {
        atom a;
        atom_setsym(&a, file);
        object_method_typed(d->player, gensym("open"), 1, &a, nullptr);
    }
    audioowner_send(d->player, "int", 1);
    d->position = 0;
    // The length from the file's own header (its rate, not the audio engine's); unreadable: it stays.
    char name[MAX_PATH_CHARS];
    // Works on a copy, because the lookup takes a writable buffer and a symbol's text is shared by
    // everyone who holds the symbol.
    std::snprintf(name, sizeof name, "%s", file->s_name);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) == 0)
        audio_categoryowner_filelength(name, path, &d->length);
    // The preview moved to another button, so the former one is reset before it is forgotten; no
    // later redraw would reach it.
    if (d->component && d->component != component)
        g_browser_uiseams.playcircle_reset(d->component);
    d->component = component;
}

void audioowner_pause(t_audioowner *x)
{
    // The playing file and the position are kept, which is how audioowner_resume knows to go on
    // instead of opening again.
    audioowner_send(x->d->player, "pause");
}

void audioowner_previewnotify(t_audioowner *x, symbol *msg, void *sender)
{
    AudioOwnerData *d = x->d;
    if (sender == d->posbox) {
        // The pointer is cleared when the box dies, so audioowner_free does not detach from an
        // object that is gone.
        if (msg == csym_free) {
            d->posbox = nullptr;
            return;
        }
        double v = 0;
        // An equal value queues nothing, so the repeated samples of a paused player cause no
        // redraws.
        if (msg == csym_modified && ownerkit_boxvalue(d->posbox, &v) == 0 && v != d->position) {
            d->position = v;
            // The notice may come from another thread than the interface; the queue element moves
            // the drawing to the main thread and merges repeated requests.
            qelem_set(d->redraw);
        }
    } else if (sender == d->endnotifier) {
        if (msg == csym_free) {
            d->endnotifier = nullptr;
            return;
        }
        if (msg == gensym("bbbang")) {
            // Opening B over A: A's end arrives with the flag set, B stays the playing file and
            // the flag drops. B's own end then finds it clear and empties the playing symbol, and
            // the redraw resets the button.
            if (!d->switching)
                d->playing = gensym("");
            d->switching = false;
            qelem_set(d->redraw);
        }
    }
}

void audioowner_option_layout(t_audioowner *x, object *panel, object *patcher, object *, t_rect *r)
{
    // Remembered because audioowner_notify asks this panel to query again when an option changes.
    x->d->panel = panel;
    ownerkit_option_layout(&x->d->option, &x->ob, patcher, r, 3, 22, 4, 20, "Include Built-in Content",
                           x->includefactory);
}

void audioowner_filtertab_layout(t_audioowner *x, object *panel, object *patcher, object *, t_rect *r)
{
    x->d->panel = panel;
    if (!r)
        return;
    // The slider is made once; a later layout gives the existing box its new rectangle and returns
    // before the labels are made a second time.
    if (x->d->slider) {
        atom rect[4];
        atom_setfloat(rect, r->x);
        atom_setfloat(rect + 1, r->y);
        atom_setfloat(rect + 2, 30);
        atom_setfloat(rect + 3, r->height);
        object_attr_setvalueof(x->d->slider, gensym("patching_rect"), 4, rect);
        return;
    }
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "@plixclass rslider @patching_rect %.2f %.2f %.2f %.2f @bgcolor 0 0 0 0 @fgcolor 0.596 0.62 0.33 1.",
                  r->x, r->y, 30.0, r->height);
    x->d->slider = ownerkit_newbox(patcher, buf);
    if (!x->d->slider)
        return;
    jcolor_linkcolor(x->d->slider, gensym("toolbar_enabled_off"), gensym("bordercolor"));
    // The range is put in before the attach, so setting it does not come back as a change notice
    // and start a query.
    ownerkit_boxsend(x->d->slider, "set", {(double)x->low, (double)x->high});
    object_attach_byptr_register(&x->ob, x->d->slider, csym_box);
    const std::string font = systemfontname();
    // Map indices to label, spread evenly down the slider: 15 reads "600 samples", 39 "275 ms", 87
    // "3.5 seconds" and 111 "16 seconds". Each sits at index / 127 of the height, less 10 to
    // centre its 20-high box: with a height of 127, index 63 lands at 53 below the top.
    const long entries[5] = {15, 39, 63, 87, 111};
    for (int i = 0; i < 5; i++) {
        char text[64];
        audio_categoryowner_durationlabel(entries[i], text, sizeof text);
        std::snprintf(buf, sizeof buf,
                      "@plixclass comment @patching_rect %.2f %.2f %.2f %.2f @fontsize 11 @fontname %s @text %s",
                      r->x + 32, r->y + r->height * (double)entries[i] / 127 - 10, r->width - 32, 20.0, font.c_str(),
                      mayquote(text));
        x->d->labels[i] = ownerkit_newbox(patcher, buf);
        if (!x->d->labels[i])
            continue;
        jcolor_linkcolor(x->d->labels[i], gensym("patcherbrowser_results_textcolor"), gensym("textcolor"));
        object_attach_byptr_register(&x->ob, x->d->labels[i], csym_box);
    }
}

void audioowner_notify(t_audioowner *x, symbol *, symbol *msg, void *sender, void *)
{
    // The sender is tested for null first, since an unmade preview has null fields that a null
    // sender would match.
    if (sender && (sender == x->d->posbox || sender == x->d->endnotifier)) {
        audioowner_previewnotify(x, msg, sender);
        return;
    }
    // Labels are attached so that their pointers can be dropped in time; a notice from one needs
    // no further work.
    for (object *&label : x->d->labels)
        if (ownerkit_forgetbox(&label, msg, sender))
            return;
    if (ownerkit_forgetbox(&x->d->option.label, msg, sender))
        return;
    if (ownerkit_forgetbox(&x->d->option.box, msg, sender)) {
        double v = 0;
        if (msg != csym_modified || ownerkit_boxvalue(x->d->option.box, &v) != 0)
            return;
        // Stored twice: in this owner for its next query, and class-wide for owners made later.
        // Other owners that already exist keep their own value.
        x->includefactory = s_audio_classwide.includefactory = v != 0 ? 1 : 0;
        if (x->d->panel)
            object_method(x->d->panel, gensym("sendquery"));
        return;
    }
    if (ownerkit_forgetbox(&x->d->slider, msg, sender)) {
        double v[2] = {0, 0};
        if (msg != csym_modified || ownerkit_boxvalue(x->d->slider, v, 2) != 0)
            return;
        // The slider's two values are its low and high ends, in that order. They are cut to whole
        // numbers and clamped so that 127 minus either is a valid map index.
        x->low = s_audio_classwide.low = audio_clamp((long)v[0], 0, 127);
        x->high = s_audio_classwide.high = audio_clamp((long)v[1], 0, 127);
        // The range is no part of the SQL text: it reaches the filter through "ouc_dictionary",
        // which reads the low and high stored just above.
        if (x->d->panel)
            object_method(x->d->panel, gensym("initquery"));
    }
}

void audioowner_close(t_audioowner *x)
{
    AudioOwnerData *d = x->d;
    // Stops the sound and forgets the file and the button, but keeps the preview patcher, which is
    // reused at the next request and freed with the owner.
    audioowner_send(d->player, "pause");
    audioowner_send(d->output, "int", 0);
    d->component = nullptr;
    d->position = 0;
    d->playing = gensym("");
    audioowner_freeboxes(x);
}

// ---- bbbang: a box whose "bang" tells its clients "bbbang"

plixclass *s_bbbang_class = nullptr;

// Holds no state of its own; the obex field is where attached clients are recorded, so
// object_notify needs its offset registered.
struct t_bbbang {
    object ob;
    void *obex; // its clients
};

void *bbbang_new(void)
{
    return object_alloc(s_bbbang_class);
}

void bbbang_bang(t_bbbang *x)
{
    // The message name is the contract with audioowner_previewnotify, which compares against the
    // same text.
    object_notify(x, gensym("bbbang"), nullptr);
}

void bbbang_setup(void)
{
    // Guards against registering the class twice.
    if (s_bbbang_class)
        return;
    plixclass *c = class_new("bbbang", PLIX_METHOD(bbbang_new), nullptr, sizeof(t_bbbang), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_bbbang, obex));
    class_addmethod(c, PLIX_METHOD(bbbang_bang), "bang", 0);
    // Registered among the box classes so that the preview's "newobj" box can find it by the name
    // in its text.
    class_register(csym_box, c);
    s_bbbang_class = c;
}

object *audioowner_new(symbol *, symbol *)
{
    auto *x = static_cast<t_audioowner *>(object_alloc(s_audio_class));
    if (!x)
        return nullptr;
    // Set up before the owner is handed out, since nearly all methods use the data block
    // unchecked.
    x->d = new AudioOwnerData;
    x->d->playing = gensym("");
    // The queue element is given the owner itself, so it must not outlive it; audioowner_free sees
    // to that.
    x->d->redraw = qelem_new(x, PLIX_METHOD(audioowner_redraw));
    x->common.rowheight = 22;
    x->common.detailsheight = 0;
    x->common.label = gensym_tr("Audio");
    x->common.description = gensym_tr("audio files");
    x->common.omnistring = gensym("kind:audio factory:true");
    x->common.prefix = gensym("");
    x->common.kind = gensym("audiofile");
    x->common.multiselect = 1;
    x->includefactory = s_audio_classwide.includefactory;
    x->low = s_audio_classwide.low;
    x->high = s_audio_classwide.high;
    return &x->ob;
}

} // namespace

PLIX_EXTERN_C_BEGIN

double audio_categoryowner_duration(long index)
{
    // Index 10 is 100 samples, 100 / 44.1 = 2.27 ms; index 36 is 200 ms; index 127 is 1200000 ms.
    index = audio_clamp(index, 0, 128);
    if (index < 36)
        return s_audio_samples[index] / 44.1;
    if (index < 128)
        return s_audio_ms[index - 36];
    // 2 to the power 52, a finite number far beyond any file's milliseconds, so "no bound" works
    // in ordinary comparisons.
    return std::ldexp(1.0, 52);
}

void audio_categoryowner_range(long low, long high, double *minimum, double *maximum)
{
    // The slider runs against the map, so its high end gives the minimum and its low end the
    // maximum. For 25..75 the indices are 127 - 75 = 52 and 127 - 25 = 102, that is 600 ms and
    // 8500 ms. Either out pointer may be null.
    low = audio_clamp(low, 0, 127);
    high = audio_clamp(high, 0, 127);
    if (minimum)
        *minimum = audio_categoryowner_duration(127 - high);
    if (maximum)
        *maximum = audio_categoryowner_duration(127 - low);
}

const char *audio_categoryowner_durationlabel(long index, char *buf, long size)
{
    if (!buf || size <= 0)
        return "";
    const double ms = audio_categoryowner_duration(index);
    // Samples are recovered from milliseconds, and the tiny addition keeps a product such as
    // 599.9999999999 from being cut to 599. Index 59 is 950 ms and index 60 is 1000 ms, where the
    // text turns to seconds; above 5 seconds the decimal is dropped.
    if (index <= 35)
        std::snprintf(buf, (size_t)size, "%d samples", (int)(ms * 44.1 + 1e-9));
    else if (index > 59)
        std::snprintf(buf, (size_t)size, ms / 1000 > 5 ? "%.0f seconds" : "%.1f seconds", ms / 1000);
    else
        std::snprintf(buf, (size_t)size, "%d ms", (int)ms);
    return buf;
}

long audio_categoryowner_filelength(const char *filename, short path, double *lengthms)
{
    // The call reads into locals, so *lengthms changes on success alone.
    double rate = 0, length = 0;
    long channels = 0;
    if (!filename || !lengthms || g_browser_soundseams.soundfile_info(filename, path, &rate, &channels, &length) != 0)
        return -1; // no file, or no header: the previous length stays
    *lengthms = length;
    return 0;
}

void audio_categoryowner_setup(void)
{
    // The class pointer doubles as the "already set up" mark, so a second call does nothing.
    if (s_audio_class)
        return;
    // No constructor is given because owners are made by audioowner_new, which is registered with
    // the category below.
    plixclass *c = class_new("audio_categoryowner", nullptr, PLIX_METHOD(audioowner_free), sizeof(t_audioowner),
                             nullptr, 0);
    class_obexoffset_set(c, offsetof(t_audioowner, obex));
    // These methods take raw pointers and not atoms, so A_CANT keeps them from being called by
    // typed messages.
    class_addmethod(c, PLIX_METHOD(audioowner_basequery), "basequery", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_baseresult), "baseresult", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_finalize), "finalize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_filtertab), "filtertab", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_ouc_dictionary), "ouc_dictionary", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_query), "query", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_filter), "filter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_makedetails), "makedetails", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_createpreviewcomponent), "createpreviewcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_option_layout), "option_layout", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_filtertab_layout), "filtertab_layout", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_close), "close", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_resume), "resume", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(audioowner_pause), "pause", A_CANT, 0);
    categoryowner_addcommonattrs(c, offsetof(t_audioowner, common));
    class_register(csym_nobox, c);
    s_audio_class = c;
    // The option is tied to the address of the class-wide flag, so that storage must be static. A
    // new value reaches owners made afterwards, which copy it.
    preferences_defineoption("audiobrowser_factorycontent", "Audio Browser Built-in Content", "interface",
                             &s_audio_classwide.includefactory, nullptr, 0);
    // Comes after the class pointer is set, since audioowner_new allocates from it.
    categoryowner_register(gensym("browser_audio"), audioowner_new);
    // Must have run before the first preview is made, or the "bbbang" box would find no class and
    // the end of a file would go unnoticed.
    bbbang_setup();
}

PLIX_EXTERN_C_END

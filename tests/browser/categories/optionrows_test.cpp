// The category owners' option rows and the audio owner's duration slider, in a real patcher with recording
// stand-ins of the panel's box classes ("radiogroup", "comment", "rslider", which plug-in bundles provide):
// the boxes made from their construction texts at their places, set to the owner's value; a change of the
// check box or the slider sets the owner's flag or range and asks the panel to query again; a second layout
// only sets or moves; "close" deletes the boxes, and boxes freed with their patcher are forgotten. The audio
// preview against a recording stand-in player ("sfplay~", "dac~", "snapshot~", "flonum") and play button:
// start, pause, resume, a second file while one plays, position and end notifications.
#include <gtest/gtest.h>

#include "browser/categories/fileowners.h"
#include "browser/categories/categories_helper.h"
#include "browser/registry/categoryowner.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "browser/browser_seams.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/service.h"

namespace {

// A stand-in box: its values ("set" stores, "int"/"list" store and notify "modified" as a user's change
// would), and the construction attributes the owners give it.
struct standin {
    t_jbox b;
    long count;
    double values[2];
    symbol *text;
    long fontsize;
};

void *standin_new(symbol *s, long argc, atom *argv);
void standin_free(standin *x)
{
    jbox_free(&x->b);
}
void standin_set(standin *x, symbol *, long argc, atom *argv)
{
    x->count = argc < 2 ? argc : 2;
    for (long i = 0; i < x->count; i++)
        x->values[i] = atom_getfloat(argv + i);
}
void standin_change(standin *x, symbol *s, long argc, atom *argv)
{
    standin_set(x, s, argc, argv);
    object_notify(x, csym_modified, nullptr);
}
void standin_float(standin *x, double f)
{
    atom a;
    atom_setfloat(&a, f);
    standin_change(x, gensym("float"), 1, &a);
}
t_plixerr standin_getvalueof(standin *x, long *ac, atom **av)
{
    *av = (atom *)sysmem_newptr(sizeof(atom) * 2);
    *ac = x->count;
    for (long i = 0; i < x->count; i++)
        atom_setfloat(*av + i, x->values[i]);
    return PLIX_ERR_NONE;
}

plixclass *standin_class(const char *name)
{
    if (plixclass *c = class_findbyname(gensym("box"), gensym(name)))
        return c;
    plixclass *c = class_new(name, PLIX_METHOD(standin_new), PLIX_METHOD(standin_free), (long)sizeof(standin),
                             nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(standin_set), "set", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(standin_change), "int", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(standin_change), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(standin_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(standin_getvalueof), "getvalueof", A_CANT, 0);
    class_addattr(c, attr_offset_new("fontsize", csym_long, 0, nullptr, nullptr, offsetof(standin, fontsize)));
    for (const char *a : {"itemtype", "size"})
        class_addattr(c, attr_offset_new(a, csym_long, 0, nullptr, nullptr, offsetof(standin, count)));
    class_register(gensym("box"), c);
    return c;
}

void *standin_new(symbol *s, long argc, atom *argv)
{
    auto *x = (standin *)object_alloc(class_findbyname(gensym("box"), s));
    if (!x)
        return nullptr;
    x->text = gensym("");
    // The box keeps "text" as its own text; the stand-in records what it was given.
    // The arguments are the patcher and the box dictionary.
    if (auto *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr) {
        const char *t = nullptr;
        if (dictionary_getstring(d, gensym("text"), &t) == 0 && t)
            x->text = gensym(t);
        else
            dictionary_getsym(d, gensym("text"), &x->text);
    }
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->count = 0;
    jbox_ready(&x->b);
    return x;
}

// The panel: records what the owners ask of it.
struct panel {
    object ob;
};
plixclass *s_panel = nullptr;
std::vector<std::string> s_asked;
void panel_sendquery(panel *) { s_asked.push_back("sendquery"); }
void panel_initquery(panel *) { s_asked.push_back("initquery"); }
void panel_updatefiltertabs(panel *) { s_asked.push_back("updatefiltertabs"); }

struct Box {
    object *obj;
    std::string cls, text;
    double rect[4];
    long count;
    double values[2];
};

// The boxes of the patcher, in the order they were made (the patcher lists the newest first).
std::vector<Box> boxes(t_jpatcher *p)
{
    std::vector<Box> out;
    for (t_jbox *b = (t_jbox *)jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
        auto *x = (standin *)jbox_get_object((object *)b);
        Box r{(object *)x, object_classname(x)->s_name, x->text ? x->text->s_name : "", {}, x->count, {x->values[0], x->values[1]}};
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(b, gensym("patching_rect"), &ac, &av) == 0 && ac >= 4)
            for (int i = 0; i < 4; i++)
                r.rect[i] = atom_getfloat(av + i);
        sysmem_freeptr(av);
        out.insert(out.begin(), r);
    }
    return out;
}

void send(object *x, const char *msg, t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    object_method_typed(x, gensym(msg), 1, &a, nullptr);
}

// The stand-in player, output and sampler: objects that log what they are sent, with the player's outlets.
struct recorder {
    object ob;
    void *obex;
    t_outlet *outs[4];
};
recorder *s_player = nullptr, *s_sampler = nullptr;
std::vector<std::string> s_played;
void rec_log(recorder *x, symbol *s, long argc, atom *argv)
{
    std::string line = std::string(object_classname(x)->s_name) + " " + s->s_name;
    for (long i = 0; i < argc; i++)
        line += " " + std::string(atom_gettype(argv + i) == A_SYM ? atom_getsym(argv + i)->s_name
                                                                  : std::to_string(atom_getlong(argv + i)));
    s_played.push_back(line);
}
void *rec_new(symbol *s, long, atom *)
{
    auto *x = (recorder *)object_alloc(class_findbyname(gensym("box"), s));
    if (x && s == gensym("sfplay~")) {
        for (int i = 0; i < 4; i++)
            x->outs[3 - i] = outlet_new(x, nullptr); // each new outlet goes in front
        s_player = x;
    }
    if (x && s == gensym("snapshot~")) {
        x->outs[0] = outlet_new(x, nullptr);
        s_sampler = x;
    }
    return x;
}
void recorder_classes()
{
    for (const char *name : {"sfplay~", "dac~", "snapshot~"}) {
        if (class_findbyname(gensym("box"), gensym(name)))
            continue;
        plixclass *c = class_new(name, PLIX_METHOD(rec_new), nullptr, (long)sizeof(recorder), nullptr, A_GIMME, 0);
        class_obexoffset_set(c, offsetof(recorder, obex));
        for (const char *m : {"open", "int", "resume", "pause"})
            class_addmethod(c, PLIX_METHOD(rec_log), m, A_GIMME, 0);
        class_register(gensym("box"), c);
    }
}

// The play buttons: what the owner showed on them.
std::vector<std::string> s_buttons;
int s_buttonids[4];
void *button_new(object *)
{
    static int next = 0;
    return &s_buttonids[next++ % 4];
}
void button_progress(void *c, double p)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d progress %.2f", (int)((int *)c - s_buttonids), p);
    s_buttons.push_back(buf);
}
void button_reset(void *c)
{
    s_buttons.push_back(std::to_string((int)((int *)c - s_buttonids)) + " reset");
}
long header_2000ms(const char *, short, double *rate, long *channels, double *length)
{
    *rate = 22050;
    *channels = 1;
    *length = 2000;
    return 0;
}

void serve_queue()
{
    const long throttle = sched_setqueuethrottle(1000000, nullptr);
    sched_dequeue();
    sched_setqueuethrottle(throttle, nullptr);
}

class OptionRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        browsercategories_initclass();
        for (const char *c : {"radiogroup", "comment", "rslider"})
            standin_class(c);
        if (!s_panel) {
            s_panel = class_new("optionrows_panel", nullptr, nullptr, (long)sizeof(panel), nullptr, 0);
            class_addmethod(s_panel, PLIX_METHOD(panel_sendquery), "sendquery", 0);
            class_addmethod(s_panel, PLIX_METHOD(panel_initquery), "initquery", 0);
            class_addmethod(s_panel, PLIX_METHOD(panel_updatefiltertabs), "updatefiltertabs", 0);
            class_register(csym_nobox, s_panel);
        }
        pnl = (object *)object_alloc(s_panel);
        patcher = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        ASSERT_NE(pnl, nullptr);
        s_asked.clear();
    }
    void TearDown() override
    {
        object_free(patcher);
        object_free(pnl);
    }
    object *owner(const char *key)
    {
        object *o = nullptr;
        categoryowner_lookup(gensym(key), gensym("box"), &o);
        EXPECT_NE(o, nullptr) << key;
        return o;
    }
    void layout(object *o, const char *msg, t_rect r) { object_method(o, gensym(msg), pnl, patcher, nullptr, &r); }
    object *pnl = nullptr;
    t_jpatcher *patcher = nullptr;
};

} // namespace

TEST_F(OptionRows, CheckBoxesAtTheirPlacesSetTheFlagAndQueryAgain)
{
    const struct {
        const char *key, *attr, *label;
        double dx, labeldx, dy, h;
        std::vector<std::string> asked;
    } cases[] = {
        {"browser_objects", "operators", "Show Math Operators", 5, 23, 2, 24, {"sendquery"}},
        {"browser_audio", nullptr, "Include Built-in Content", 3, 22, 4, 20, {"sendquery"}},
        {"browser_images", nullptr, "Include Built-in Content", 3, 22, 4, 20, {"updatefiltertabs", "sendquery"}},
        {"browser_video", nullptr, "Include Built-in Content", 3, 22, 4, 20, {"updatefiltertabs", "sendquery"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        object *o = owner(c.key);
        ASSERT_NE(o, nullptr);
        const long before = c.attr ? object_attr_getlong(o, gensym(c.attr)) : 1;
        layout(o, "option_layout", {10, 100, 200, 30});
        std::vector<Box> b = boxes(patcher);
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(b[0].cls, "radiogroup");
        EXPECT_EQ((std::vector<double>{b[0].rect, b[0].rect + 4}),
                  (std::vector<double>{10 + c.dx, 100 + c.dy, 24, c.h}));
        EXPECT_EQ(b[0].count, 1);
        EXPECT_EQ(b[0].values[0], (double)before);
        EXPECT_EQ(b[1].cls, "comment");
        EXPECT_EQ(b[1].text, c.label);
        EXPECT_EQ((std::vector<double>{b[1].rect, b[1].rect + 4}),
                  (std::vector<double>{10 + c.labeldx, 100 + c.dy, 115, c.h}));
        // The user turns it over: the owner takes the value and asks for a new query.
        object *toggle = b[0].obj;
        send(toggle, "int", before ? 0 : 1);
        EXPECT_EQ(s_asked, c.asked);
        if (c.attr) {
            EXPECT_EQ(object_attr_getlong(o, gensym(c.attr)), before ? 0 : 1);
        }
        // A second layout makes nothing new and sets the box to the owner's value.
        send(toggle, "set", 7);
        layout(o, "option_layout", {10, 100, 200, 30});
        b = boxes(patcher);
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(b[0].values[0], before ? 0 : 1);
        // Put the flag back for the other tests; "close" deletes both boxes.
        send(toggle, "int", before);
        object_method(o, gensym("close"));
        EXPECT_TRUE(boxes(patcher).empty());
        s_asked.clear();
    }
}

TEST_F(OptionRows, TheDurationSliderAndItsLabelsChooseTheRange)
{
    object *o = owner("browser_audio");
    ASSERT_NE(o, nullptr);
    layout(o, "filtertab_layout", {0, 0, 150, 254});
    std::vector<Box> b = boxes(patcher);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[0].cls, "rslider");
    EXPECT_EQ((std::vector<double>{b[0].rect, b[0].rect + 4}), (std::vector<double>{0, 0, 30, 254}));
    EXPECT_EQ(b[0].count, 2);
    const double low = b[0].values[0], high = b[0].values[1];
    const char *texts[5] = {"600 samples", "275 ms", "1.1 seconds", "3.5 seconds", "16 seconds"};
    const long entries[5] = {15, 39, 63, 87, 111};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(b[1 + i].text, texts[i]);
        EXPECT_EQ((std::vector<double>{b[1 + i].rect, b[1 + i].rect + 4}),
                  (std::vector<double>{32, 254.0 * entries[i] / 127 - 10, 118, 20}));
    }
    // The user drags it to 0..127: the widest range, and the panel asks for a new tab dictionary.
    object *slider = b[0].obj;
    atom range[2];
    atom_setlong(range, 0);
    atom_setlong(range + 1, 127);
    object_method_typed(slider, gensym("list"), 2, range, nullptr);
    EXPECT_EQ(s_asked, std::vector<std::string>{"initquery"});
    t_dictionary *d = nullptr;
    object_method(o, gensym("ouc_dictionary"), 0L, 0L, &d);
    ASSERT_NE(d, nullptr);
    double mn = -1, mx = -1;
    dictionary_getfloat(d, gensym("minduration"), &mn);
    dictionary_getfloat(d, gensym("maxduration"), &mx);
    object_free(d);
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 1200000);
    // A second layout moves the slider only.
    layout(o, "filtertab_layout", {5, 7, 150, 100});
    b = boxes(patcher);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ((std::vector<double>{b[0].rect, b[0].rect + 4}), (std::vector<double>{5, 7, 30, 100}));
    atom_setlong(range, (t_atom_long)low);
    atom_setlong(range + 1, (t_atom_long)high);
    object_method_typed(slider, gensym("list"), 2, range, nullptr);
    // Boxes freed with their patcher are forgotten: the next layout makes new ones in the new patcher.
    object_free(patcher);
    patcher = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(patcher, nullptr);
    layout(o, "filtertab_layout", {0, 0, 150, 254});
    layout(o, "option_layout", {0, 0, 150, 30});
    EXPECT_EQ(boxes(patcher).size(), 8u);
    object_method(o, gensym("close"));
    EXPECT_TRUE(boxes(patcher).empty());
}

TEST_F(OptionRows, TheAudioPreviewPlaysPausesResumesAndSwitches)
{
    recorder_classes();
    standin_class("flonum");
    const browser_uiseams savedui = g_browser_uiseams;
    const browser_soundseams savedsound = g_browser_soundseams;
    g_browser_uiseams.playcircle_new = button_new;
    g_browser_uiseams.playcircle_setprogress = button_progress;
    g_browser_uiseams.playcircle_reset = button_reset;
    g_browser_soundseams.soundfile_info = header_2000ms;
    const std::string a = ::testing::TempDir() + "/zqpreview-a.wav", b = ::testing::TempDir() + "/zqpreview-b.wav";
    std::ofstream(a) << "RIFF";
    std::ofstream(b) << "RIFF";
    object *o = owner("browser_audio");
    ASSERT_NE(o, nullptr);
    s_played.clear();
    s_buttons.clear();
    object *first = nullptr, *second = nullptr;
    object_method(o, gensym("createpreviewcomponent"), pnl, &first);
    object_method(o, gensym("createpreviewcomponent"), pnl, &second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first press: audio on, the file opened and started.
    object_method(o, gensym("resume"), gensym(a.c_str()), first);
    EXPECT_EQ(s_played, (std::vector<std::string>{"dac~ int 1", "sfplay~ open " + a, "sfplay~ int 1"}));
    ASSERT_NE(s_player, nullptr);
    ASSERT_NE(s_sampler, nullptr);
    // The sampler's position reaches the number box: the button shows half of the header's 2000 ms.
    outlet_float(s_sampler->outs[0], 1000);
    serve_queue();
    EXPECT_EQ(s_buttons, std::vector<std::string>{"0 progress 0.50"});
    // Pause, then the same file again: it resumes where it was.
    s_played.clear();
    object_method(o, gensym("pause"));
    object_method(o, gensym("resume"), gensym(a.c_str()), first);
    EXPECT_EQ(s_played, (std::vector<std::string>{"sfplay~ pause", "sfplay~ resume"}));
    // A second file while the first plays: the first button is reset; the first file's end, reported after
    // the switch, does not stop the second.
    s_played.clear();
    s_buttons.clear();
    object_method(o, gensym("resume"), gensym(b.c_str()), second);
    EXPECT_EQ(s_played, (std::vector<std::string>{"dac~ int 1", "sfplay~ open " + b, "sfplay~ int 1"}));
    EXPECT_EQ(s_buttons, std::vector<std::string>{"0 reset"});
    s_buttons.clear();
    outlet_bang(s_player->outs[3]);
    serve_queue();
    EXPECT_EQ(s_buttons, std::vector<std::string>{"1 progress 0.00"});
    // The second file's own end: its button is reset; starting it again (position 0) restarts it.
    s_buttons.clear();
    outlet_bang(s_player->outs[3]);
    serve_queue();
    EXPECT_EQ(s_buttons, (std::vector<std::string>{"1 progress 0.00", "1 reset"}));
    s_played.clear();
    object_method(o, gensym("resume"), gensym(b.c_str()), second);
    EXPECT_EQ(s_played, (std::vector<std::string>{"dac~ int 1", "sfplay~ open " + b, "sfplay~ int 1"}));
    // "close": silence, audio off.
    s_played.clear();
    object_method(o, gensym("close"));
    EXPECT_EQ(s_played, (std::vector<std::string>{"sfplay~ pause", "dac~ int 0"}));
    g_browser_uiseams = savedui;
    g_browser_soundseams = savedsound;
}

// The "chooser" box without a window: its outlets read by a recording receiver, its model shown by a stand-in
// view that keeps a selection. What leaves the outlets in each prefix mode and with multiple selection up to
// 1,024 rows, the list messages and the "items" attribute, sorting, one rebuild of the rows however many items
// were appended, and the preview that hands a linked stand-in player the item's full path.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/browser_seams.h"
#include "files/files.h"
#include "files/load/load.h"
#include "graphics/fonts/jfont.h"
#include "kernel/attributes/attrattr.h"
#include "patcher/patcher_editing.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/windows/results/chooser.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace chooser_tests {
namespace {

/* ---- A receiver that writes down what reaches it ---- */

struct Rec {
    // The object header stays first so that a Rec pointer, the pointer from object_alloc and the
    // address of this member are all the same address. object_alloc's result is cast straight to
    // Rec.
    object ob;
    // Borrowed, not owned: in the fixture it points at the test's own log. Both handlers
    // dereference it without a check, so it must be set right after object_alloc, before a message
    // can arrive.
    std::vector<std::string> *log;
    long outlet; // the chooser's outlet it hears: every line it writes begins with it
};

// Handles integers and symbols only. A float or a comma becomes "?", so an atom of an unexpected
// type shows up in a comparison as a visible mismatch instead of passing unnoticed.
std::string atomtext(const atom &a)
{
    if (a.a_type == A_LONG)
        return std::to_string((long)atom_getlong(&a));
    if (a.a_type == A_SYM)
        return atom_getsym(&a)->s_name;
    return "?";
}

// Writes the same layout as rec_anything, so a test can compare whole lines: outlet 0 sending 2
// gives "0: int 2".
void rec_int(Rec *x, t_atom_long n)
{
    x->log->push_back(std::to_string(x->outlet) + ": int " + std::to_string((long)n));
}
// Takes the messages that have no handler of their own. The selector is written like a first word
// and the arguments follow after single spaces, so an item sent without arguments reads "1:
// kick.wav" and a count reads "5: count 3".
void rec_anything(Rec *x, symbol *s, long ac, atom *av)
{
    std::string line = std::to_string(x->outlet) + ": " + s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + atomtext(av[i]);
    x->log->push_back(line);
}
// The static local registers the class once, on first use, and every later fixture reuses it. The
// instance size must be sizeof(Rec), or log and outlet would lie outside the allocated memory.
plixclass *rec_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("choosertest_rec", nullptr, nullptr, (long)sizeof(Rec), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(rec_int), "int", A_LONG, 0);
        class_addmethod(k, PLIX_METHOD(rec_anything), "anything", A_GIMME, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

/* ---- A stand-in view of the model that keeps a selection as a list does ---- */

class StandInView : public JDataViewView {
public:
    // The model pointer is needed to turn a section and position into a row id. The view does not
    // own the model.
    explicit StandInView(t_jdataview *m) : model(m) {}
    t_jdataview *model;
    object *pv = nullptr;
    std::vector<void *> selection;
    void attach(object *p) override { pv = p; }
    void detach(object *) override { pv = nullptr; }
    object *getpatcherview() override { return pv; }
    void *getcomponent() override { return this; }
    void obscuring(object *, bool) override {}
    void repaint() override {}
    void notify(t_jdv_notifier *n) override
    {
        // This is how a choice made by message reaches the view: the model announces the cell, and
        // the row replaces whatever was selected. Other notifications are ignored.
        if (n->name == gensym("selectcell") && n->data) {
            auto *d = (t_celldesc *)n->data;
            selection = {jdataview_id2row(model, d->section, d->row)};
        }
    }
    void **getselectedrows() override
    {
        if (selection.empty())
            return nullptr;
        // One slot more than the selection is allocated and zeroed, so the array ends in a null
        // pointer: two rows give three slots. The view keeps no pointer to it, so the block
        // belongs to the caller.
        auto **out = (void **)sysmem_newptrclear((t_ptr_size)((selection.size() + 1) * sizeof(void *)));
        for (size_t i = 0; i < selection.size(); i++)
            out[i] = selection[i];
        return out;
    }
    t_atom_long getselectedrowcount() override { return (t_atom_long)selection.size(); }
    void deselectall() override { selection.clear(); }
    // With alone set, the row replaces the selection; otherwise it is added at the end. The order
    // of calls is therefore the order getselectedrows reports, and a row added twice appears
    // twice.
    void selectrow(t_jdataview_section *s, t_atom_long position, bool alone) override
    {
        if (alone)
            selection.clear();
        selection.push_back(jdataview_id2row(model, s, position));
    }
    t_atom_long getsortcolumnid() override { return 0; }
    t_atom_long getcolumnidat(t_atom_long) override { return 0; }
    void savecolumnwidths(struct _dictionary *) override {}
    void **getsectionrows(t_jdataview_section *, t_atom_long *count) override
    {
        *count = 0;
        return nullptr;
    }
    void scrollrowintoview(t_jdataview_section *, t_atom_long) override {}
    void scrollcolumnintoview(t_atom_long) override {}
    void scrolltosection(t_jdataview_section *) override {}
    long getscrollvalues(long, double *, double *, double *, double *) override { return -1; }
    void setscrollvalues(long, double, double) override {}
    void setscrollbarsvisible(long, long) override {}
    char iscelltextselected(long) override { return 0; }
    void cellcut() override {}
    void cellcopy() override {}
    void cellpaste() override {}
};

// Owns every view that make_view hands out as a raw pointer. It may be cleared only after the
// model has let go of its view, which is why TearDown empties it near the end.
std::vector<std::unique_ptr<StandInView>> s_views;
JDataViewView *make_view(t_jdataview *m)
{
    s_views.push_back(std::make_unique<StandInView>(m));
    return s_views.back().get();
}

/* ---- A stand-in player: answers "__controller__" by linking itself, records what it is sent ---- */

struct Player {
    object ob;
    std::vector<std::string> *log;
};
// The asker is found through the symbol's s_thing, which has to be bound to it while this message
// is delivered. If nothing is bound, the player stays unlinked and no error is raised.
void player_controller(Player *x)
{
    object *chooser = gensym("__controller__")->s_thing;
    if (chooser)
        object_method(chooser, gensym("link"), x);
}
// Unlike Rec, a player writes no outlet number: the line starts with the selector, as in "loop 0".
void player_anything(Player *x, symbol *s, long ac, atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + atomtext(av[i]);
    x->log->push_back(line);
}
// Reports a stopped player at position zero, so a "play" finds nothing already running.
void player_getplaystate(Player *, long *state, double *pos, long *)
{
    *state = 0, *pos = 0;
}
plixclass *player_class()
{
    static plixclass *c = [] {
        // Players are outside the system: the test's own class takes the name of one.
        plixclass *k = class_new("sfplay~", nullptr, nullptr, (long)sizeof(Player), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(player_controller), "__controller__", 0);
        class_addmethod(k, PLIX_METHOD(player_anything), "anything", A_GIMME, 0);
        // A_CANT marks a method that takes raw C pointers, which cannot be called with a list of
        // atoms.
        class_addmethod(k, PLIX_METHOD(player_getplaystate), "getplaystate", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

atom symatom(const char *s)
{
    atom a;
    atom_setsym(&a, gensym(s));
    return a;
}
atom longatom(long n)
{
    atom a;
    atom_setlong(&a, n);
    return a;
}

class Chooser : public ::testing::Test {
protected:
    // Fonts are measured with the GUI library, which runs for the suite.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        chooser_initclass();
        savedseams = g_jdataview_seams;
        g_jdataview_seams.dataviewcomponent_new = make_view;
        const std::string text = R"({"patcher": {"rect": [0, 0, 300, 300], "boxes": [)"
                                 R"({"box": {"id": "obj-1", "plixclass": "chooser",)"
                                 R"( "patching_rect": [10.0, 10.0, 120.0, 200.0]}}]}})";
        patcher =
            (t_jpatcher *)jpatcher_load_frombuffer("chooser.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        box = (object *)jpatcher_getboxfromid(patcher, gensym("obj-1"));
        ASSERT_NE(box, nullptr);
        chooser = jbox_get_object(box);
        ASSERT_EQ(object_classname(chooser), gensym("chooser"));
        // One recorder per outlet, all writing to the same log, so the log keeps the order in
        // which different outlets fired as well as what they sent.
        for (long i = 0; i < 6; i++) {
            recs[i] = (Rec *)object_alloc(rec_class());
            recs[i]->log = &log;
            recs[i]->outlet = i;
            t_outlet *o = outlet_nth(chooser, i);
            ASSERT_NE(o, nullptr);
            ASSERT_EQ(outlet_add(o, &recs[i]->ob), 0);
            outs[i] = o;
        }
        model = chooser_getdataview(chooser);
        ASSERT_NE(model, nullptr);
        // A plain object serves as the patcher view, since only its identity matters here. It gets
        // no log, so it must not be sent messages that the recorder class handles.
        pv = (object *)object_alloc(rec_class());
        jdataview_patchervis(model, pv, chooser);
        ASSERT_FALSE(s_views.empty());
        // The newest view belongs to this test's model, because TearDown leaves the list empty for
        // the next one.
        view = s_views.back().get();
    }
    // The order matters: the model drops its view first, then the patcher is freed with the
    // chooser in it, then the recorders its outlets pointed at, and the views and seams last.
    // GoogleTest also calls this when an assertion in SetUp fails, hence the null checks.
    void TearDown() override
    {
        if (model && pv)
            jdataview_patcherinvis(model, pv);
        if (patcher)
            object_free(patcher);
        for (Rec *r : recs)
            if (r)
                object_free(r);
        if (pv)
            object_free(pv);
        s_views.clear();
        g_jdataview_seams = savedseams;
    }
    // The arguments are taken by value because the call wants a pointer to atoms that are not
    // const. The result is dropped: tests judge a message by what reaches the log or the list.
    void send(const char *msg, std::vector<atom> args = {})
    {
        object_method_typed(chooser, gensym(msg), (long)args.size(), args.data(), nullptr);
    }
    // Each string becomes a single symbol, so spaces inside an item survive: "foo  bar" keeps both
    // of its blanks. One flush at the end brings the rows up to date before the caller looks at
    // them.
    void append(const std::vector<std::string> &items)
    {
        for (const std::string &s : items) {
            atom a = symatom(s.c_str());
            send("append", {a});
        }
        chooser_flush(chooser);
    }
    // Turns the flat atom list of the attribute back into items: atoms between commas are joined
    // with single spaces, so the atoms a, b, comma, c give "a b" and "c".
    std::vector<std::string> items()
    {
        long ac = 0;
        atom *av = nullptr;
        std::vector<std::string> out;
        std::string cur;
        // Tells whether the current item already has an atom. Testing cur for emptiness would not
        // do, because an empty symbol as the first atom would then lose the space after it.
        bool any = false;
        EXPECT_EQ(object_attr_getvalueof(chooser, gensym("items"), &ac, &av), PLIX_ERR_NONE);
        for (long i = 0; i < ac; i++) {
            if (av[i].a_type == A_COMMA) {
                out.push_back(cur);
                cur.clear();
                any = false;
                continue;
            }
            cur += (any ? " " : "") + atomtext(av[i]);
            any = true;
        }
        // The last item has no comma after it, so it is added here. An attribute with no atoms
        // gives an empty vector rather than one empty item.
        if (ac)
            out.push_back(cur);
        // The getter allocated the array for the caller, so it is released here once the texts
        // have been copied.
        sysmem_freeptr(av);
        return out;
    }
    void setattr(const char *name, std::vector<atom> v)
    {
        object_attr_setvalueof(chooser, gensym(name), (long)v.size(), v.data());
    }
    /* The user selects these rows in the view, as a click and Shift-clicks do, and the view reports it. */
    void userselects(const std::vector<long> &indices)
    {
        view->selection.clear();
        // A row id is the item's index plus one, so index 0 has id 1 and no row has a null id. The
        // given order is kept, since the tests check that output follows the view's order.
        for (long i : indices)
            view->selection.push_back(reinterpret_cast<void *>((t_ptr_int)(i + 1)));
        // Reports only the last row, while the full selection is there to be read from the view.
        // The list of indices must not be empty, because back() needs an element.
        jdataview_selectedrow(model, view->selection.back());
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    jdataview_seams savedseams{};
    t_jpatcher *patcher = nullptr;
    object *box = nullptr, *chooser = nullptr, *pv = nullptr;
    t_jdataview *model = nullptr;
    StandInView *view = nullptr;
    // Starts as null pointers so that TearDown can tell which recorders were created if SetUp
    // stopped early.
    Rec *recs[6] = {};
    t_outlet *outs[6] = {};
    std::vector<std::string> log;
};

juce::ScopedJuceInitialiser_GUI *Chooser::gui_ = nullptr;

TEST_F(Chooser, AChoiceSendsTheItemThenTheIndexInEachPrefixMode)
{
    namespace fs = std::filesystem;
    // The process id keeps runs that happen at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("chooser-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Opening the stream is what creates the file; it stays empty, as only its name is used.
    std::ofstream(dir / "kick.wav") << "";
    std::ofstream(dir / "snare.wav") << "";
    // Set before the prefix, so that the prefix has a folder to gather as soon as it arrives.
    setattr("autopopulate", {longatom(1)});
    const std::string folder = dir.string();
    setattr("prefix", {symatom(folder.c_str())});
    chooser_flush(chooser);
    ASSERT_EQ(chooser_itemcount(chooser), 2) << "the folder lists its two files";
    log.clear();
    send("int", {longatom(0)});
    ASSERT_EQ(log.size(), 2u);
    // Keeps what follows the last slash, turning a full path into "kick.wav". This first choice
    // only finds out in which order the folder was listed, so the cases below do not depend on
    // that order.
    const std::string first = log[0].substr(log[0].rfind('/') + 1);
    EXPECT_EQ(log[1].rfind("0: int ", 0), 0u) << "the item leaves first, the index second";
    const long at = first == "kick.wav" ? 0 : 1;
    // Mode 0 joins folder and item into one path, mode 1 puts a space between them, and mode 2
    // sends the item alone. The "*" stands for the folder part, whose exact spelling depends on
    // the machine.
    const struct {
        long mode;
        std::vector<std::string> out; // outlet 1's message, then outlet 0's
    } cases[] = {
        {0, {"1: */kick.wav", "0: int " + std::to_string(at)}},
        {1, {"1: */ kick.wav", "0: int " + std::to_string(at)}},
        {2, {"1: kick.wav", "0: int " + std::to_string(at)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        setattr("prefix_mode", {longatom(c.mode)});
        log.clear();
        send("int", {longatom(at)});
        ASSERT_EQ(log.size(), 2u);
        if (c.out[0].rfind("1: *", 0) == 0) {
            // The folder's full path in the system's form, then the rest.
            EXPECT_EQ(log[0].rfind("1: ", 0), 0u) << log[0];
            // Drops the four characters "1: *", leaving "/kick.wav" for mode 0 and "/ kick.wav"
            // for mode 1. Comparing this tail is what separates the two modes.
            const std::string tail = c.out[0].substr(4);
            ASSERT_GE(log[0].size(), tail.size());
            EXPECT_EQ(log[0].substr(log[0].size() - tail.size()), tail) << log[0];
            // Only the folder's own name is looked for, because the path leading to it may be
            // written differently from the one the test built.
            EXPECT_NE(log[0].find(dir.filename().string()), std::string::npos) << log[0];
        } else {
            EXPECT_EQ(log[0], c.out[0]);
        }
        EXPECT_EQ(log[1], c.out[1]);
    }
    // A click in the view (the view reports the row) goes out the same way, from the single-click outlets.
    setattr("prefix_mode", {longatom(2)});
    log.clear();
    userselects({at});
    EXPECT_EQ(log, (std::vector<std::string>{"1: kick.wav", "0: int " + std::to_string(at)}));
    fs::remove_all(dir);
}

TEST_F(Chooser, MultipleSelectionSendsEveryRowUpToAThousandAndTwentyFour)
{
    std::vector<std::string> names;
    // More items than the 1,024 that one message may carry, so the last case below can go over the
    // limit.
    for (int i = 0; i < 1100; i++)
        names.push_back("item" + std::to_string(i));
    append(names);
    setattr("multiselect", {longatom(1)});
    const struct {
        std::vector<long> rows;
        // How many of the rows are expected in each message. The case {5, 3, 9} shows that the
        // view's order is kept and not sorted: the lines end in "item5 item3 item9" and "5 3 9".
        size_t expected;
    } cases[] = {
        {{2}, 1}, {{0, 1, 2}, 3}, {{5, 3, 9}, 3}, {{}, 1024}, {{}, 1024},
    };
    int k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(k);
        std::vector<long> rows = c.rows;
        // An empty row list marks a case that is filled in here. Case 3 selects exactly 1,024 rows
        // and case 4 all 1,100, so the first meets the limit and the second must be cut to rows 0
        // to 1023.
        if (rows.empty())
            for (long i = 0; i < (k == 3 ? 1024 : 1100); i++)
                rows.push_back(i);
        log.clear();
        userselects(rows);
        ASSERT_EQ(log.size(), 2u);
        // The items first (outlet 1), then the indices (outlet 0), in the view's order.
        std::string items = "1: selecteditems", indices = "0: selectedindices";
        for (size_t i = 0; i < c.expected; i++) {
            items += " item" + std::to_string(rows[i]);
            indices += " " + std::to_string(rows[i]);
        }
        EXPECT_EQ(log[0], items);
        EXPECT_EQ(log[1], indices);
        k++;
    }
    // A message choice selects its row alone.
    log.clear();
    send("int", {longatom(7)});
    EXPECT_EQ(log, (std::vector<std::string>{"1: selecteditems item7", "0: selectedindices 7"}));
    // Prefix mode 1 is refused while several rows may be selected.
    setattr("prefix_mode", {longatom(1)});
    EXPECT_EQ(object_attr_getlong(chooser, gensym("prefix_mode")), 0);
}

TEST_F(Chooser, ListMessagesChangeTheItemsAsTheyShould)
{
    // Sorting ignores case, with "ABC" before "abc" on a tie. Indices for "delete" refer to the
    // list as it was: 0 and 1 leave "c", whereas deleting one after the other would leave "b". A
    // repeated index counts once and one past the end is ignored. The atoms after the index of
    // "insert" form one item, and without them nothing is inserted.
    const struct {
        std::vector<std::string> start;
        const char *msg;
        std::vector<atom> args;
        std::vector<std::string> after;
    } cases[] = {
        {{"Bass", "apple", "Cello"}, "sort", {longatom(1)}, {"apple", "Bass", "Cello"}},
        {{"Bass", "apple", "Cello"}, "sort", {longatom(0)}, {"Cello", "Bass", "apple"}},
        {{"abc", "ABC"}, "sort", {longatom(1)}, {"ABC", "abc"}},
        {{"a", "b", "c"}, "delete", {longatom(0), longatom(1)}, {"c"}},
        {{"a", "b", "c"}, "delete", {longatom(2), longatom(2), longatom(9)}, {"a", "b"}},
        {{"a", "c"}, "insert", {longatom(1), symatom("b"), symatom("x")}, {"a", "b x", "c"}},
        {{"a"}, "insert", {longatom(0)}, {"a"}},
        {{"a", "b"}, "clear", {}, {"<empty>"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.msg);
        // The cases share one chooser, so each begins by throwing away the list the previous one
        // left.
        send("clear");
        append(c.start);
        std::vector<atom> args = c.args;
        send(c.msg, args);
        chooser_flush(chooser);
        EXPECT_EQ(items(), c.after);
        // "<empty>" is only how an empty list reads back through the attribute; the model itself
        // then has no rows.
        EXPECT_EQ(jdataview_getnumrows(model), c.after[0] == "<empty>" ? 0 : (t_atom_long)c.after.size());
    }
    // The items attribute splits at commas and reads back the same way.
    atom comma;
    // A comma atom carries no value. It is marked by its type alone, and the payload is zeroed so
    // that it is not left uninitialised.
    comma.a_type = A_COMMA;
    comma.a_w.w_long = 0;
    setattr("items", {symatom("a"), symatom("b"), comma, symatom("c"), comma, symatom("d"), symatom("e")});
    EXPECT_EQ(items(), (std::vector<std::string>{"a b", "c", "d e"}));
    setattr("items", {symatom("<empty>")});
    EXPECT_EQ(items(), (std::vector<std::string>{"<empty>"}));
}

TEST_F(Chooser, MessagesSelectAndStopAtEitherEnd)
{
    append({"foo bar", "foo  bar", "x"});
    // The cases run in order and each starts from the index the last one left. "foo bar" picks 0
    // and not the item with two blanks; two "next" reach 2 and a third sends nothing. "setprev"
    // moves to 1 silently, which "bang" then shows. "prev" reaches 0 and stops there, and 3 is out
    // of range for three items.
    const struct {
        const char *msg;
        std::vector<atom> args;
        std::vector<std::string> out;
    } cases[] = {
        {"foo", {symatom("bar")}, {"1: foo bar", "0: int 0"}},
        {"next", {}, {"1: foo  bar", "0: int 1"}},
        {"next", {}, {"1: x", "0: int 2"}},
        {"next", {}, {}},
        {"setprev", {}, {}},
        {"bang", {}, {"1: foo  bar", "0: int 1"}},
        {"prev", {}, {"1: foo bar", "0: int 0"}},
        {"prev", {}, {}},
        {"int", {longatom(3)}, {}},
        {"float", {}, {}},
        {"count", {}, {"5: count 3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.msg);
        log.clear();
        std::vector<atom> args = c.args;
        // The table's empty argument and output lists do not apply to this case, which is built
        // here. 2.7 is cut to 2 and chooses "x"; rounding would give 3, which is out of range and
        // would send nothing.
        if (std::string(c.msg) == "float") {
            atom f;
            atom_setfloat(&f, 2.7);
            args = {f};
        }
        send(c.msg, args);
        if (std::string(c.msg) == "float")
            EXPECT_EQ(log, (std::vector<std::string>{"1: x", "0: int 2"}));
        else
            EXPECT_EQ(log, c.out);
    }
    chooser_flush(chooser);
    // The last choice was index 2, from the float, and its row id is 3.
    EXPECT_EQ(view->selection, (std::vector<void *>{reinterpret_cast<void *>((t_ptr_int)3)}))
        << "the view shows the last choice";
}

TEST_F(Chooser, ManyAppendsRebuildTheRowsOnce)
{
    // Uses up any rebuild still pending from setting up, so that it is not counted below.
    chooser_flush(chooser);
    const long before = chooser_rebuildcount(chooser);
    for (int i = 0; i < 10000; i++) {
        atom a = longatom(i);
        // No flush happens between the messages, so all 10,000 changes are pending together when
        // the single flush comes.
        send("append", {a});
    }
    chooser_flush(chooser);
    EXPECT_EQ(chooser_rebuildcount(chooser) - before, 1);
    EXPECT_EQ(jdataview_getnumrows(model), 10000);
    char text[32];
    // Row id 10000 is index 9999, whose item is the integer 9999. This checks that the one rebuild
    // included the last append and that a number is shown as text.
    jdataview_getcelltext(model, gensym("list"), reinterpret_cast<void *>((t_ptr_int)10000), text, sizeof text);
    EXPECT_STREQ(text, "9999");
}

TEST_F(Chooser, APreviewHandsTheLinkedPlayerTheFullPath)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("chooser-pv-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "kick.wav") << "";
    setattr("autopopulate", {longatom(1)});
    setattr("prefix", {symatom(dir.string().c_str())});
    setattr("prefix_mode", {longatom(2)});
    ASSERT_EQ(chooser_itemcount(chooser), 1);
    // Declared before the player that points at it and alive until after the player is freed.
    std::vector<std::string> plog;
    auto *p = (Player *)object_alloc(player_class());
    p->log = &plog;
    // A cord from the preview outlet to the player links it.
    object_method(chooser, gensym("patchlineupdate"), nullptr, 1L, chooser, 4L, p, 0L);
    send("play", {longatom(0)});
    // At least three lines, since only the first three and their order are checked: open the file,
    // switch looping off, start playing.
    ASSERT_GE(plog.size(), 3u);
    EXPECT_EQ(plog[0].rfind("open ", 0), 0u) << plog[0];
    EXPECT_NE(plog[0].find(dir.filename().string() + "/kick.wav"), std::string::npos)
        << "the full path, as output and drag use: " << plog[0];
    EXPECT_EQ(plog[1], "loop 0");
    EXPECT_EQ(plog[2], "toggleplay");
    // Removing the cord unlinks: nothing more reaches the player.
    object_method(chooser, gensym("patchlineupdate"), nullptr, 0L, chooser, 4L, p, 0L);
    plog.clear();
    send("play", {longatom(0)});
    EXPECT_TRUE(plog.empty());
    // Freed only after the cord is removed, so the chooser is no longer linked to the player when
    // it goes.
    object_free(p);
    fs::remove_all(dir);
}

TEST_F(Chooser, SourceAttributesExcludeEachOtherAndGatherOnlyWhenAsked)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("chooser-src-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "kick.wav") << "";
    std::ofstream(dir / "rack.aif") << "";
    const std::string folder = dir.string();
    // Copies the symbol's text into a string, so the results can be compared by content.
    auto sym = [&](const char *name) { return std::string(object_attr_getsym(chooser, gensym(name))->s_name); };

    // Without autopopulate a prefix resolves but gathers nothing.
    setattr("prefix", {symatom(folder.c_str())});
    EXPECT_EQ(chooser_itemcount(chooser), 0);
    // Has to stop the test on failure, because back() in the next check is undefined for an empty
    // string.
    ASSERT_FALSE(sym("prefix").empty());
    EXPECT_EQ(sym("prefix").back(), '/') << "the resolved prefix ends with the separator";
    log.clear();
    setattr("autopopulate", {longatom(1)});
    EXPECT_EQ(chooser_itemcount(chooser), 2) << "turning autopopulate on gathers at once";
    EXPECT_EQ(log, (std::vector<std::string>{"5: populate 2"}));
    // A filter, then the type list, narrow it; "types" reads back as four letters.
    setattr("filtertext", {symatom("k")});
    EXPECT_EQ(items(), (std::vector<std::string>{"kick.wav"}));
    setattr("filtertext", {symatom("ck")});
    EXPECT_EQ(items().size(), 2u);
    // Neither file is of this type, so the list becomes empty. The name has three letters and
    // reads back padded with a blank to four.
    setattr("types", {symatom("TXT")});
    EXPECT_EQ(items(), (std::vector<std::string>{"<empty>"}));
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(chooser, gensym("types"), &ac, &av), PLIX_ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_STREQ(atom_getsym(av)->s_name, "TXT ");
    sysmem_freeptr(av);
    // Both filters are removed again, or the later counts of two files would not hold.
    setattr("types", {});
    setattr("filtertext", {symatom("")});
    // A file kind clears the prefix; a collection then clears the file kind; an empty collection clears the list
    // and sends nothing.
    setattr("filekind", {symatom("audio")});
    EXPECT_EQ(sym("filekind"), "audio");
    EXPECT_EQ(sym("prefix"), "");
    // Two atoms form one collection name, joined with a space.
    setattr("collection", {symatom("no"), symatom("such")});
    EXPECT_EQ(sym("collection"), "no such");
    EXPECT_EQ(sym("filekind"), "");
    log.clear();
    setattr("collection", {});
    EXPECT_EQ(chooser_itemcount(chooser), 0);
    EXPECT_TRUE(log.empty()) << log.front();
    // A prefix clears a collection and lists the folder again; an empty prefix clears it and gathers nothing.
    setattr("collection", {symatom("another")});
    setattr("prefix", {symatom(folder.c_str())});
    EXPECT_EQ(sym("collection"), "");
    EXPECT_EQ(chooser_itemcount(chooser), 2);
    setattr("prefix", {symatom("")});
    EXPECT_EQ(sym("prefix"), "");
    EXPECT_EQ(chooser_itemcount(chooser), 2) << "the list stays until the next gathering";
    // A prefix that names no folder is kept as given, and gathers nothing.
    setattr("prefix", {symatom("/no/such/folder/here")});
    EXPECT_EQ(sym("prefix"), "/no/such/folder/here");
    EXPECT_EQ(chooser_itemcount(chooser), 2);
    fs::remove_all(dir);
}

/* The "enumvals" of one of the chooser's attributes, as the inspector reads them. */
std::vector<std::string> enumvals(object *chooser, const char *attr)
{
    long ac = 0;
    atom *av = nullptr;
    std::vector<std::string> out;
    if (object_attr_attr_getvalueof(chooser, gensym(attr), gensym("enumvals"), &ac, &av) == PLIX_ERR_NONE) {
        for (long i = 0; i < ac; i++)
            out.push_back(atomtext(av[i]));
        sysmem_freeptr(av);
    }
    return out;
}

TEST_F(Chooser, TheInspectorsChoicesOfKindsAndCollectionsAreTheKnownNames)
{
    // Setting a file kind refreshes the kinds offered: the empty choice first, then every kind's name.
    setattr("filekind", {symatom("audio")});
    const std::vector<std::string> kinds = enumvals(chooser, "filekind");
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], "");
    // Used only in the failure message, to show which kinds were offered.
    std::string all;
    for (const std::string &k : kinds)
        all += "|" + k;
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "audiofile"), kinds.end()) << all;
    // Reading the collection refreshes the collections offered, sorted, with the empty choice.
    long ac = 0;
    atom *av = nullptr;
    // The value itself is not looked at and is freed at once. The read is made for its side effect
    // on the list of choices.
    ASSERT_EQ(object_attr_getvalueof(chooser, gensym("collection"), &ac, &av), PLIX_ERR_NONE);
    sysmem_freeptr(av);
    const std::vector<std::string> names = enumvals(chooser, "collection");
    // An empty list is accepted, so the order is checked only when something is offered. The empty
    // choice in front fits the sorted order, as an empty string compares less than any other.
    if (!names.empty()) {
        EXPECT_EQ(names[0], "");
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    }
}

TEST_F(Chooser, AppearanceAndValueAttributesKeepTheirRules)
{
    append({"a", "b", "c"});
    // The two attributes treat a bad value differently: a header height of 100 or -1 is refused
    // and 20 stays, while a prefix mode is moved to the nearest limit, 7 to 2 and -3 to 0. The
    // order counts, as the refusals need the 20 set first and the check after the loop needs mode
    // 1 left in place.
    const struct {
        const char *attr;
        long set, expected;
    } cases[] = {
        {"headerheight", 20, 20}, {"headerheight", 100, 20}, {"headerheight", -1, 20},
        {"prefix_mode", 7, 2},    {"prefix_mode", -3, 0},    {"prefix_mode", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.attr) + " " + std::to_string(c.set));
        setattr(c.attr, {longatom(c.set)});
        EXPECT_EQ(object_attr_getlong(chooser, gensym(c.attr)), c.expected);
    }
    EXPECT_EQ(jdataview_getcolumnheaderheight(model), 20.0);
    // Turning multiple selection on while prepending falls back to concatenating.
    setattr("multiselect", {longatom(1)});
    EXPECT_EQ(object_attr_getlong(chooser, gensym("prefix_mode")), 0);
    EXPECT_EQ(jdataview_getcanselectmultiple(model), 1);
    // Switched off again so that the choice below is sent as a plain item and index, not as
    // "selecteditems" and "selectedindices".
    setattr("multiselect", {longatom(0)});
    // The value is the current index; setting it chooses as "int" does.
    log.clear();
    atom v = longatom(2);
    ASSERT_EQ(object_setvalueof(chooser, 1, &v), PLIX_ERR_NONE);
    EXPECT_EQ(log, (std::vector<std::string>{"1: c", "0: int 2"}));
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_getvalueof(chooser, &ac, &av), PLIX_ERR_NONE);
    EXPECT_EQ(atom_getlong(av), 2);
    sysmem_freeptr(av);
    // A font size change makes the rows 1.6 times the text height.
    object_attr_setfloat(chooser, gensym("fontsize"), 30.0);
    symbol *family = object_attr_getsym(chooser, gensym("fontname"));
    // The font is built from the chooser's own family, slant and weight, so the height measured
    // here can be compared with the one its rows use. "Arial" steps in only when no family is set.
    t_jfont *f = jfont_create(family && family->s_name[0] ? family->s_name : "Arial", jbox_get_font_slant(chooser),
                              jbox_get_font_weight(chooser), 30.0);
    ASSERT_NE(f, nullptr);
    double w = 0, h = 0;
    jfont_text_measure(f, nullptr, &w, &h);
    jfont_destroy(f);
    // Makes sure a real height was measured; with a height of zero the next comparison could pass
    // without proving anything.
    EXPECT_GT(h, 20.0);
    // The cast cuts the fraction off: a text height of 33.5 gives 53.6 and so rows of 53.
    EXPECT_EQ(jdataview_getheight(model), (long)(1.6 * h));
    // The selection colour is shown disabled while it is not used; the style's inverse text colour is the text's.
    EXPECT_EQ(object_attr_getdisabled(chooser, gensym("selectioncolor")), 1);
    setattr("useselectioncolor", {longatom(1)});
    EXPECT_EQ(object_attr_getdisabled(chooser, gensym("selectioncolor")), 0);
    setattr("useselectioncolor", {longatom(0)});
    EXPECT_EQ(object_attr_getdisabled(chooser, gensym("selectioncolor")), 1);
    EXPECT_EQ(object_attr_attrname_forstylemap(chooser, gensym("textcolor_inverse")), gensym("textcolor"));
}

// Kept outside the fixture because record_preset is installed as a plain function and has no
// access to the test's members. The test clears it before use.
std::vector<std::string> s_presets;
void record_preset(object *obj, t_atom_long value)
{
    s_presets.push_back(std::string(object_classname(obj)->s_name) + " " + std::to_string((long)value));
}

TEST_F(Chooser, DoubleClicksDragsAndPresetsReachTheirOwnOutletsAndSeams)
{
    append({"kick.wav", "notes"});
    // A double-click leaves the double-click outlets, the item first.
    log.clear();
    // Row id 2 is index 1, so "notes" and 1 are expected.
    jdataview_doubleclick(model, gensym("list"), reinterpret_cast<void *>((t_ptr_int)2));
    EXPECT_EQ(log, (std::vector<std::string>{"3: notes", "2: int 1"}));
    setattr("multiselect", {longatom(1)});
    userselects({0, 1});
    // Selecting the rows already sent messages from the single-click outlets, which must not mix
    // with those of the double-click.
    log.clear();
    // Only row id 1 is double-clicked, yet the whole selection goes out, as with a single click.
    jdataview_doubleclick(model, gensym("list"), reinterpret_cast<void *>((t_ptr_int)1));
    EXPECT_EQ(log, (std::vector<std::string>{"3: selecteditems kick.wav notes", "2: selectedindices 0 1"}));
    // A drag object per row: its name is the item, its role the item's file kind; a row that is gone has none.
    object *drag = jdataview_getrowobject(model, reinterpret_cast<void *>((t_ptr_int)1));
    ASSERT_NE(drag, nullptr);
    symbol *name = nullptr;
    object_method(drag, gensym("getname"), &name);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->s_name, "kick.wav");
    EXPECT_STREQ(object_attr_getsym(drag, gensym("dragrole"))->s_name, "audiofile");
    // "notes" has no extension to give it a kind, so its role is the general "file".
    object *plain = jdataview_getrowobject(model, reinterpret_cast<void *>((t_ptr_int)2));
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(object_attr_getsym(plain, gensym("dragrole"))->s_name, "file");
    // There are two items, so id 3 belongs to no row.
    EXPECT_EQ(jdataview_getrowobject(model, reinterpret_cast<void *>((t_ptr_int)3)), nullptr);
    // "preset" hands the current index to the preset seam.
    const browser_presetseams saved = g_browser_presetseams;
    g_browser_presetseams.preset_int = record_preset;
    s_presets.clear();
    // "set" makes index 1 the current one, which is the value "preset" then passes on and the
    // recorder writes as "chooser 1".
    send("set", {longatom(1)});
    send("preset");
    g_browser_presetseams = saved;
    EXPECT_EQ(s_presets, (std::vector<std::string>{"chooser 1"}));
    // The assist texts follow multiple selection.
    char text[512];
    // The number 2 asks about an outlet and 1 about an inlet, followed by its index and the buffer
    // for the text. Multiple selection is still on from above, so outlet 0 is described as
    // "selectedindices".
    object_method(chooser, gensym("assist"), nullptr, 2L, 0L, text);
    EXPECT_STREQ(text, "selectedindices Message (Message or Single-Click)");
    setattr("multiselect", {longatom(0)});
    object_method(chooser, gensym("assist"), nullptr, 2L, 3L, text);
    EXPECT_STREQ(text, "Item (Double-Click)");
    object_method(chooser, gensym("assist"), nullptr, 1L, 0L, text);
    EXPECT_STREQ(text, "Messages");
}

} // namespace
} // namespace chooser_tests

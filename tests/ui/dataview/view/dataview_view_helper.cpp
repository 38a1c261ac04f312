// The table component tests' client, cell controls and fixture (see dataview_view_helper.h).
#include "ui/dataview/view/dataview_view_helper.h"

#include "gui_harness/GuiHarness.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace dataview_view_test {
namespace {

// The object header has to come first, because client_new and the handlers treat the same pointer
// as both an object and a t_client. The state is borrowed: the test owns it and nothing here frees
// it.
struct t_client {
    object ob;
    ClientState *state;
};

struct t_draggable {
    object ob;
    long answer;
};

// Null until makeClasses runs, then kept for the rest of the process, so later fixtures reuse the
// same classes.
plixclass *s_client, *s_draggable, *s_plain;

// Undoes rid from the header: the row id is stored in the pointer value itself, so a row must
// never be dereferenced. A null row reads as 0.
long idof(void *row) { return (long)reinterpret_cast<t_ptr_int>(row); }
const char *nameof(symbol *s) { return s && s->s_name ? s->s_name : "-"; }

// Tags each value with its type so a log line tells a long from a float: 5 gives "L5", 1.5 gives
// "F1.5", symbol x gives "Sx". The %g format keeps six significant digits, so 0.1234567 logs as
// "F0.123457".
std::string atomtext(const atom &a)
{
    char buf[64];
    switch (atom_gettype(&a)) {
    case A_LONG:
        std::snprintf(buf, sizeof buf, "L%ld", (long)atom_getlong(&a));
        return buf;
    case A_FLOAT:
        std::snprintf(buf, sizeof buf, "F%g", (double)atom_getfloat(&a));
        return buf;
    case A_SYM:
        return std::string("S") + nameof(atom_getsym(&a));
    case A_OBJ: {
        object *o = (object *)atom_getobj(&a);
        // The class is checked before the cast, since string_getptr is only meaningful on a string
        // object; null and other objects log as "O?".
        if (o && object_classname(o) == gensym("string"))
            return std::string("O") + string_getptr((t_string *)o);
        return "O?";
    }
    default:
        return "?";
    }
}

void cl_getcelltext(t_client *x, symbol *, void *row, char *text, long maxlen)
{
    auto it = x->state->texts.find(idof(row));
    const std::string t = it != x->state->texts.end() ? it->second : "r" + std::to_string(idof(row));
    // Cuts the text to the caller's buffer, terminator included: with maxlen 4, "hello" arrives as
    // "hel".
    std::snprintf(text, (size_t)maxlen, "%s", t.c_str());
}

// On entry argc is the room in argv, on return the number of values claimed. With values {1, 2.5},
// room for 4 and claimExtra 0, it writes long 1 and float 2.5 and reports 2; with claimExtra 3 it
// still writes two but reports 5.
void cl_getcellvalue(t_client *x, symbol *, void *row, long *argc, atom *argv)
{
    auto it = x->state->values.find(idof(row));
    if (it == x->state->values.end()) {
        *argc = 0;
        // A row without values reports 0 even when claimExtra is set.
        return;
    }
    const long n = std::min<long>(*argc, (long)it->second.size());
    for (long i = 0; i < n; ++i) {
        const double v = it->second[(size_t)i];
        if (v == std::floor(v))
            atom_setlong(argv + i, (t_atom_long)v);
        else
            atom_setfloat(argv + i, v);
    }
    *argc = n + x->state->claimExtra;
}

// With no atoms the line is just "setval 3", so a test can tell an empty value from a missing
// call.
void cl_setval(t_client *x, symbol *, void *row, long argc, atom *argv)
{
    std::string line = "setval " + std::to_string(idof(row));
    for (long i = 0; i < argc; ++i)
        line += " " + atomtext(argv[i]);
    x->state->log.push_back(line);
}

void cl_beginc(t_client *x, symbol *, void *row) { x->state->log.push_back("begin " + std::to_string(idof(row))); }
void cl_endc(t_client *x, symbol *, void *row) { x->state->log.push_back("end " + std::to_string(idof(row))); }

void cl_selected(t_client *x, symbol *col, void *row)
{
    x->state->log.push_back(std::string("selected ") + nameof(col) + " " + std::to_string(idof(row)));
}

// The casts drop the fraction, so a click at 12.9, 4.2 logs as "12 4".
void cl_clickc(t_client *x, symbol *col, void *row, double px, double py)
{
    x->state->log.push_back(std::string("click ") + nameof(col) + " " + std::to_string(idof(row)) + " " +
                            std::to_string((long)px) + " " + std::to_string((long)py));
}

object *cl_getrowobject(t_client *x, void *row)
{
    auto it = x->state->rowobjects.find(idof(row));
    return it != x->state->rowobjects.end() ? it->second : nullptr;
}

// The options are written even for a row of kind 0, and the label argument is left as the caller
// had it.
void cl_rowcomp(t_client *x, symbol *, void *row, long *kind, long *options, symbol **)
{
    auto it = x->state->kinds.find(idof(row));
    *kind = it != x->state->kinds.end() ? it->second : 0;
    *options = x->state->options;
}

void *cl_notify(t_client *x, symbol *, symbol *msg, void *, void *)
{
    x->state->log.push_back(std::string("notify ") + nameof(msg));
    return nullptr;
}

void *dr_candrag(t_draggable *x) { return reinterpret_cast<void *>((t_ptr_int)x->answer); }

// Only fills the constructor slot that class_new takes. Instances come from object_alloc in the
// *_new helpers, which also set the fields.
void *cl_new(void) { return nullptr; }

void makeClasses()
{
    // s_client stands for all three classes, which are made together, so repeated calls register
    // nothing twice.
    if (s_client)
        return;
    s_client = class_new("dvview.client", PLIX_METHOD(cl_new), nullptr, (long)sizeof(t_client), nullptr, 0);
    // Each handler's parameter list has to match what the table passes for that message. The names
    // setval, beginc, endc and clickc must also stay the same as those SetUp gives to column c1.
    class_addmethod(s_client, PLIX_METHOD(cl_getcelltext), "getcelltext", A_CANT, 0);
    class_addmethod(s_client, PLIX_METHOD(cl_getcellvalue), "getcellvalue", A_CANT, 0);
    class_addmethod(s_client, PLIX_METHOD(cl_setval), "setval", A_CANT, 0);
    class_addmethod(s_client, PLIX_METHOD(cl_beginc), "beginc", A_CANT, 0);
    class_addmethod(s_client, PLIX_METHOD(cl_endc), "endc", A_CANT, 0);
    class_addmethod(s_client, PLIX_METHOD(cl_selected), "selected", A_CANT, 0);
    class_addmethod(s_client, PLIX_METHOD(cl_clickc), "clickc", A_CANT, 0);
    class_addmethod(s_client, PLIX_METHOD(cl_getrowobject), "getrowobject", A_CANT, 0);
    class_addmethod(s_client, PLIX_METHOD(cl_rowcomp), "rowcomp", A_CANT, 0);
    class_addmethod(s_client, PLIX_METHOD(cl_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, s_client);
    s_draggable = class_new("dvview.draggable", PLIX_METHOD(cl_new), nullptr, (long)sizeof(t_draggable), nullptr, 0);
    class_addmethod(s_draggable, PLIX_METHOD(dr_candrag), "candrag", A_CANT, 0);
    class_register(csym_nobox, s_draggable);
    // Reuses the draggable's size but has no "candrag" method, which gives tests an object that
    // cannot answer the question.
    s_plain = class_new("dvview.plain", PLIX_METHOD(cl_new), nullptr, (long)sizeof(t_draggable), nullptr, 0);
    class_register(csym_nobox, s_plain);
}

}  // namespace

object *client_new(ClientState *state)
{
    makeClasses();
    auto *x = (t_client *)object_alloc(s_client);
    if (x)
        x->state = state;
    return (object *)x;
}

object *draggable_new(long answer)
{
    makeClasses();
    auto *x = (t_draggable *)object_alloc(s_draggable);
    if (x)
        x->answer = answer;
    return (object *)x;
}

object *plain_new()
{
    makeClasses();
    return (object *)object_alloc(s_plain);
}

object *makeBox(t_jpatcher *patcher, const char *cls, double x, double y, double w, double h)
{
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, w);
    atom_setfloat(r + 3, h);
    dictionary_appendsym(d, gensym("plixclass"), gensym(cls));
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    atom a, rv;
    atom_setobj(&a, (object *)d);
    // Preset to null so that a box that could not be made comes back as null rather than as
    // leftover stack contents.
    atom_setobj(&rv, nullptr);
    jpatcher_newobject(patcher, gensym("newobject"), 1, &a, &rv);
    // The dictionary belongs to this function, and the atom passed above only points at it, so it
    // is freed after the call has finished with it.
    object_free(d);
    return (object *)atom_getobj(&rv);
}

std::vector<std::string> &cellLog()
{
    // Shared by every FakeCell and kept between tests, which is why SetUp clears it.
    static std::vector<std::string> log;
    return log;
}

std::map<int, bool> &returnAnswers()
{
    static std::map<int, bool> answers;
    return answers;
}

// Logs what the setters stored before this call. If neither had run, the line would be "init 0
// c-1", so the log also shows the order of the calls.
void FakeCell::initialize()
{
    cellLog().push_back("init " + std::to_string(idof(rowRef)) + " c" + std::to_string(column));
}

void FakeCell::edit() { cellLog().push_back("edit " + std::to_string(idof(rowRef)) + " c" + std::to_string(column)); }

bool FakeCell::returnKeyPressed()
{
    cellLog().push_back("return " + std::to_string(idof(rowRef)) + " c" + std::to_string(column));
    auto it = returnAnswers().find(column);
    // Looks up by column, whatever the row, and uses find so that asking does not add an entry.
    return it != returnAnswers().end() && it->second;
}

void FakeCell::ownerClosing(bool closing) { cellLog().push_back(closing ? "closing" : "obscured"); }

// Makes a cell for every kind, 0 included, and keeps kind and options in it for tests to inspect.
std::unique_ptr<juce::Component> makeFakeCell(DataViewComponent &, int kind, uint32_t options, symbol *)
{
    return std::make_unique<FakeCell>(kind, options);
}

void TableFixture::SetUp()
{
    // JUCE has to be running before any component exists, so this comes first here and is released
    // last in TearDown.
    gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    // Read before the factory is replaced below, or TearDown would have nothing to restore.
    savedFactory = cellFactory();
    // The tests choose their cells' factory themselves: none unless a test sets one.
    setCellFactory(nullptr);
    cellLog().clear();
    returnAnswers().clear();
    client = client_new(&state);
    ASSERT_NE(client, nullptr);
    model = jdataview_new();
    ASSERT_NE(model, nullptr);
    jdataview_setclient(model, client);
    jdataview_setcolumnheaderheight(model, 20);
    jdataview_setheight(model, 18);
    t_jcolumn *c1 = jdataview_addcolumn(model, gensym("c1"), nullptr);
    ASSERT_NE(c1, nullptr);
    jcolumn_setcellclickmsg(c1, gensym("clickc"));
    jcolumn_setvaluemsg(c1, gensym("setval"), gensym("beginc"), gensym("endc"));
    ASSERT_NE(jdataview_addcolumn(model, gensym("c2"), nullptr), nullptr);
    ASSERT_NE(jdataview_addcolumn(model, gensym("c3"), nullptr), nullptr);
    first = jdataview_getnthsection(model, 0);
    for (long r = 1; r <= 3; ++r)
        jdataview_addrowtosection(model, first, rid(r));
    empty = jdataview_newsection(model, "empty", nullptr, nullptr, 0, 1);
    ASSERT_NE(empty, nullptr);
    jdataview_patchervis(model, nullptr, nullptr);
    ASSERT_EQ(jdataview_numviews(model), 1);
    // The list hands back an untyped pointer, so it is first cast to the view interface and only
    // then checked down to the component.
    table = dynamic_cast<DataViewComponent *>((JDataViewView *)linklist_getindex(model->views, 0));
    ASSERT_NE(table, nullptr);
    table->setSize(300, 150);
    layout();
}

// Also has to cope with a SetUp that stopped at a failed assertion, hence the null checks. The
// order matters: the model hears that its view is going while the table still exists, and the
// client outlives the model that refers to it.
void TableFixture::TearDown()
{
    setCellFactory(savedFactory);
    if (model && table)
        jdataview_patcherinvis(model, nullptr);
    delete table;
    table = nullptr;
    if (model)
        object_free(model);
    model = nullptr;
    if (client)
        object_free(client);
    client = nullptr;
    gui.reset();
}

void TableFixture::layout()
{
    // Without a list box there is nothing to lay out. Otherwise the row count is read again before
    // the rows are placed.
    if (auto *lb = table->getListBox()) {
        lb->updateContent();
        lb->resized();
    }
}

juce::Image TableFixture::paint(const char *name)
{
    // Lets a test change the model and paint straight away, without calling layout itself.
    layout();
    juce::Image img(juce::Image::ARGB, table->getWidth(), table->getHeight(), true);
    {
        // The inner scope ends the drawing context before the image is saved and returned.
        juce::Graphics g(img);
        table->paintEntireComponent(g, false);
    }
    plix_gui_harness::saveImage(img, name);
    return img;
}

}  // namespace dataview_view_test

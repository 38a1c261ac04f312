// The recording view, the recording client classes and the fixture of the data view tests (see
// dataview_helper.h).
#include "patcher/dataview/dataview_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

// Views are owned in the first list and mirrored as plain pointers, in the same order, in the
// second. The two are filled and cleared together, since a pointer left in the second would dangle
// once its owner is gone.
std::vector<std::unique_ptr<DvFakeView>> s_dvviews;
std::vector<DvFakeView *> s_dvviewptrs;

// Names of the notifications whose data DvFakeView::notify reads as a t_celldesc. A name belongs
// here only if its data really points to one, because the cast is unchecked.
const char *const k_dvdescnotices[] = {"selectcell", "editcell", "rowchanged", "columnchanged", "1cellchanged",
                                     "rowenabled", "cellenabled"};

// SetUp installs this as the component seam, so jdataview_patchervis ends up here. The list keeps
// ownership and the caller gets a borrowed pointer, which stays valid while the list grows because
// each view sits in its own allocation.
JDataViewView *dv_make_fakeview(t_jdataview *m)
{
    s_dvviews.push_back(std::make_unique<DvFakeView>(m));
    s_dvviewptrs.push_back(s_dvviews.back().get());
    return s_dvviews.back().get();
}

/* ---- The recording client ---- */

typedef struct _recclient {
    // Must stay the first member: rc_make hands out its address as the object, and the handlers
    // receive that same address back as a t_recclient.
    object ob;
    // Borrowed from whoever made the client and never freed here. The handlers use it without a
    // null check.
    RecClientState *st;
} t_recclient;

plixclass *s_rcfull = nullptr;
plixclass *s_rcbare = nullptr;
// State of the last client made by recclient_new. The comparison gets two row ids and no client,
// so this is its only way to the values and the log.
RecClientState *s_rclast = nullptr;

std::string rc_nm(symbol *s)
{
    return s ? s->s_name : "(null)";
}

void rc_log(t_recclient *x, const std::string &line)
{
    x->st->log.push_back(line);
}

// Joins the message and its arguments with single spaces: "getcelltext", "n", 5 and 256 become
// "getcelltext n 5 256". A bool prints as 1 or 0. Tests match these strings, so a change of format
// changes what they must expect.
template <class... A>
std::string rc_line(const char *msg, A... parts)
{
    std::ostringstream o;
    o << msg;
    ((o << ' ' << parts), ...);
    return o.str();
}

// Hands out no object: clients are made by rc_make, which allocates the instance and fills in the
// state itself.
void *rc_new()
{
    return nullptr;
}

// A row without a text leaves the buffer as the caller prepared it, so a test can tell "no answer"
// from an empty text.
void rc_getcelltext(t_recclient *x, symbol *col, void *row, char *text, long maxlen)
{
    rc_log(x, rc_line("getcelltext", rc_nm(col), dvi(row), maxlen));
    auto it = x->st->texts.find(dvi(row));
    if (it != x->st->texts.end() && maxlen > 0) {
        // strncpy adds no terminator when the source fills the space, hence the explicit zero in
        // the last byte. With maxlen 4, "hello" arrives as "hel".
        std::strncpy(text, it->second.c_str(), (size_t)maxlen - 1);
        text[maxlen - 1] = 0;
    }
}

// On entry argc is the capacity and on return the number of atoms written. With no value for the
// row, or no room, both argc and argv stay as they were.
void rc_getcellvalue(t_recclient *x, symbol *col, void *row, long *argc, atom *argv)
{
    rc_log(x, rc_line("getcellvalue", rc_nm(col), dvi(row), *argc));
    auto it = x->st->values.find(dvi(row));
    if (it != x->st->values.end() && *argc >= 1) {
        atom_setfloat(argv, it->second);
        *argc = 1;
    }
}

// A row without a text answers 0. The look-up by [] also creates an empty entry for it, which a
// later getcelltext finds and answers with an empty string.
void rc_getcelltextlength(t_recclient *x, symbol *col, void *row, long *len)
{
    rc_log(x, rc_line("getcelltextlength", rc_nm(col), dvi(row), *len));
    *len = (long)x->st->texts[dvi(row)].size();
}

void rc_getcellmenu(t_recclient *x, symbol *col, void *row, long *argc, atom *argv, char **enabled, long *current)
{
    rc_log(x, rc_line("getcellmenu", rc_nm(col), dvi(row), *argc));
    // Bounds what is written by the capacity passed in. With room for 3 and 5 items on offer,
    // atoms 0, 1 and 2 are written, argc comes back as 5 and current as 0; with nothing written
    // current is -1.
    const long n = std::min(*argc, x->st->menuitems);
    for (long i = 0; i < n; i++)
        atom_setlong(argv + i, i);
    *argc = x->st->menuitems; // says how many it has; the model cuts the count to what it holds
    if (enabled)
        *enabled = nullptr;
    if (current)
        *current = n > 0 ? 0 : -1;
}

long rc_getcelleditable(t_recclient *x, symbol *col, void *row)
{
    rc_log(x, rc_line("getcelleditable", rc_nm(col), dvi(row)));
    return x->st->editable;
}

void rc_getrowcolor(t_recclient *x, void *row, long parity, t_jrgba *c)
{
    rc_log(x, rc_line("getrowcolor", dvi(row), parity));
    *c = t_jrgba{0.25, 0.5, 0.75, 1};
}

// Logs the request and leaves the colour untouched, so whatever the caller put there before the
// call stands.
void rc_getcellcolor(t_recclient *x, symbol *col, void *row, long parity, t_jrgba *)
{
    rc_log(x, rc_line("getcellcolor", rc_nm(col), dvi(row), parity));
}

void rc_selected(t_recclient *x, symbol *col, void *row)
{
    rc_log(x, rc_line("selected", rc_nm(col), dvi(row)));
}

void rc_unselected(t_recclient *x)
{
    rc_log(x, "unselected");
}

void rc_selectedrow(t_recclient *x, void *row)
{
    rc_log(x, rc_line("selectedrow", dvi(row)));
}

void rc_doubleclick(t_recclient *x, symbol *col, void *row)
{
    rc_log(x, rc_line("doubleclick", rc_nm(col), dvi(row)));
}

void rc_contextualclick(t_recclient *x, symbol *col, void *row)
{
    rc_log(x, rc_line("contextualclick", rc_nm(col), dvi(row)));
}

// Logs whether a patcher view was passed, as 1 or 0, because its address would differ from run to
// run.
void rc_focusgained(t_recclient *x, object *pv)
{
    rc_log(x, rc_line("focusgained", pv != nullptr));
}

void rc_focuslost(t_recclient *x, object *pv)
{
    rc_log(x, rc_line("focuslost", pv != nullptr));
}

// Keeps the record's pointer as well as logging the direction, so a test can go on working with
// the record after the message. The record is not copied.
void rc_sortdata(t_recclient *x, symbol *col, t_jdataview_sortrec *rec)
{
    rc_log(x, rc_line("sortdata", rc_nm(col), (int)rec->direction));
    x->st->sortrec = rec;
}

// Nonzero means a may stay ahead of b, and "less or equal" lets equal rows keep their order.
// Values 3 and 5 answer 1, 5 and 3 answer 0. A row without a value counts as 0, and without any
// state every pair answers 1.
long rc_compare(void *a, void *b)
{
    if (s_rclast && s_rclast->sortinside)
        jdataview_sort(s_rclast->sortinside, dvs("n"), 1); // refused: a sort is under way
    // Tried again at each comparison while set, through all three ways of changing rows: adding
    // 999, deleting 1 and deleting 2 as a batch of one.
    if (s_rclast && s_rclast->changeinside) {              // refused: the rows are being sorted
        jdataview_addrow(s_rclast->changeinside, dvr(999));
        jdataview_deleterow(s_rclast->changeinside, dvr(1));
        std::vector<void *> one = {dvr(2)};
        jdataview_deleterows(s_rclast->changeinside, 1, one.data());
    }
    if (s_rclast)
        s_rclast->log.push_back(rc_line("dvtest_cmp", dvi(a), dvi(b)));
    const double va = s_rclast ? s_rclast->values[dvi(a)] : 0, vb = s_rclast ? s_rclast->values[dvi(b)] : 0;
    return va <= vb;
}

/* A clue text as the data view takes it: a copy of the client's that the view frees once shown. */
char *rc_cluecopy(const char *text)
{
    // A null text stays null, so a test can have the client answer without a headline or a text.
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char *copy = (char *)sysmem_newptr((t_ptr_size)n);
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// Makes two new copies at each call, so the texts in the state remain the test's own and can be
// asked for repeatedly.
void rc_clue(t_recclient *x, symbol *col, void *row, char **headline, char **text, long *ismessage,
             long *isusertext)
{
    rc_log(x, rc_line("dvtest_clue", rc_nm(col), dvi(row)));
    *headline = rc_cluecopy(x->st->clueheadline);
    *text = rc_cluecopy(x->st->cluetext);
    *ismessage = x->st->cluemessage;
    *isusertext = x->st->clueusertext;
}

void rc_click(t_recclient *x, symbol *col, void *row, double px, double py)
{
    rc_log(x, rc_line("dvtest_click", rc_nm(col), dvi(row), px, py));
}

void rc_begin(t_recclient *x, symbol *col, void *row)
{
    rc_log(x, rc_line("dvtest_begin", rc_nm(col), dvi(row)));
}

void rc_end(t_recclient *x, symbol *col, void *row)
{
    rc_log(x, rc_line("dvtest_end", rc_nm(col), dvi(row)));
}

// Logs the count and the first atom as an integer. An empty list logs "0 -1", and argv is not read
// then.
long rc_value(t_recclient *x, symbol *col, void *row, long argc, atom *argv)
{
    rc_log(x, rc_line("dvtest_value", rc_nm(col), dvi(row), argc, argc > 0 ? atom_getlong(argv) : -1));
    return 7;
}

long rc_indent(t_recclient *x, symbol *col, void *row)
{
    rc_log(x, rc_line("getcellindentlevel", rc_nm(col), dvi(row)));
    return x->st->indentlevel;
}

// The kind is logged as it came in, before the answer overwrites it. The two unnamed outputs are
// left alone.
void rc_component(t_recclient *x, symbol *col, void *row, long *kind, long *, symbol **)
{
    rc_log(x, rc_line("dvtest_component", rc_nm(col), dvi(row), *kind));
    *kind = x->st->componentkind;
}

void rc_textcolor(t_recclient *x, symbol *col, void *row, t_jrgba *c)
{
    rc_log(x, rc_line("dvtest_textcolor", rc_nm(col), dvi(row)));
    *c = t_jrgba{1, 0, 0, 1};
}

void rc_paint(t_recclient *x, object *, symbol *col, void *row, long selected, long position, double w, double h)
{
    rc_log(x, rc_line("dvtest_paint", rc_nm(col), dvi(row), selected, position, w, h));
}

void rc_setcontained(t_recclient *x, object *, void *component)
{
    rc_log(x, rc_line("setcontainedcomponent", component != nullptr));
}

object *rc_make(plixclass *c, RecClientState *st)
{
    auto *x = static_cast<t_recclient *>(object_alloc(c));
    // EXPECT_NE records a failure without returning, so the null test below is still needed before
    // the state is set.
    EXPECT_NE(x, nullptr);
    if (!x)
        return nullptr;
    x->st = st;
    return &x->ob;
}

// Registers both classes at the first call and returns early afterwards, so the classes outlive
// single tests. It returns void because the ASSERT macros leave the function with a plain return.
void rc_setup()
{
    if (s_rcfull)
        return;
    s_rcfull = class_new("dvtest.client", PLIX_METHOD(rc_new), nullptr, (long)sizeof(t_recclient), nullptr, 0);
    s_rcbare = class_new("dvtest.bare", PLIX_METHOD(rc_new), nullptr, (long)sizeof(t_recclient), nullptr, 0);
    ASSERT_NE(s_rcfull, nullptr);
    ASSERT_NE(s_rcbare, nullptr);
    struct M {
        method m;
        const char *name;
    };
    // Pairs each handler with its message name. A_CANT messages get their arguments unconverted,
    // so a handler's parameters must match exactly what the sender passes. Unlike the others,
    // rc_compare takes no client first.
    const M full[] = {
        {PLIX_METHOD(rc_getcelltext), "getcelltext"},
        {PLIX_METHOD(rc_getcellvalue), "getcellvalue"},
        {PLIX_METHOD(rc_getcelltextlength), "getcelltextlength"},
        {PLIX_METHOD(rc_getcellmenu), "getcellmenu"},
        {PLIX_METHOD(rc_getcelleditable), "getcelleditable"},
        {PLIX_METHOD(rc_getrowcolor), "getrowcolor"},
        {PLIX_METHOD(rc_getcellcolor), "getcellcolor"},
        {PLIX_METHOD(rc_selected), "selected"},
        {PLIX_METHOD(rc_unselected), "unselected"},
        {PLIX_METHOD(rc_selectedrow), "selectedrow"},
        {PLIX_METHOD(rc_doubleclick), "doubleclick"},
        {PLIX_METHOD(rc_contextualclick), "contextualclick"},
        {PLIX_METHOD(rc_focusgained), "focusgained"},
        {PLIX_METHOD(rc_focuslost), "focuslost"},
        {PLIX_METHOD(rc_sortdata), "sortdata"},
        {PLIX_METHOD(rc_compare), "dvtest_cmp"},
        {PLIX_METHOD(rc_clue), "dvtest_clue"},
        {PLIX_METHOD(rc_click), "dvtest_click"},
        {PLIX_METHOD(rc_begin), "dvtest_begin"},
        {PLIX_METHOD(rc_end), "dvtest_end"},
        {PLIX_METHOD(rc_value), "dvtest_value"},
        {PLIX_METHOD(rc_indent), "getcellindentlevel"},
        {PLIX_METHOD(rc_component), "dvtest_component"},
        {PLIX_METHOD(rc_textcolor), "dvtest_textcolor"},
        {PLIX_METHOD(rc_paint), "dvtest_paint"},
        {PLIX_METHOD(rc_setcontained), "setcontainedcomponent"},
    };
    for (const M &m : full)
        class_addmethod(s_rcfull, m.m, m.name, A_CANT, 0);
    class_addmethod(s_rcbare, PLIX_METHOD(rc_getcelltext), "getcelltext", A_CANT, 0);
    class_addmethod(s_rcbare, PLIX_METHOD(rc_getcellvalue), "getcellvalue", A_CANT, 0);
    class_register(csym_nobox, s_rcfull);
    class_register(csym_nobox, s_rcbare);
}

} // namespace

// Makes this state the one rc_compare reads and logs to. With two full clients alive, sorts by
// "dvtest_cmp" use the values of the second.
object *recclient_new(RecClientState *state)
{
    rc_setup();
    s_rclast = state;
    return rc_make(s_rcfull, state);
}

object *bareclient_new(RecClientState *state)
{
    rc_setup();
    return rc_make(s_rcbare, state);
}

// A plain prefix test, so "getcelltext" also counts the "getcelltextlength" lines and "selected"
// the "selectedrow" ones; end the prefix with a space to tell them apart. Lines shorter than the
// prefix do not match.
long recclient_lastlog_count(const RecClientState &s, const std::string &prefix)
{
    return (long)std::count_if(s.log.begin(), s.log.end(),
                               [&](const std::string &l) { return l.compare(0, prefix.size(), prefix) == 0; });
}

std::vector<DvFakeView *> &dvfakeviews()
{
    return s_dvviewptrs;
}

/* ---- The recording view ---- */

void DvFakeView::attach(object *pv)
{
    patcherview = pv;
    attached = true;
    calls.push_back("attach");
}

// Expects the patcher view it was attached to. The pointer is kept afterwards, so attached is what
// tells the two states apart.
void DvFakeView::detach(object *pv)
{
    EXPECT_EQ(pv, patcherview);
    attached = false;
    calls.push_back("detach");
}

// The cell description is copied by value, so tests can read it after the call; data keeps just
// the pointer. A notice from another model fails the test but is still recorded.
void DvFakeView::notify(t_jdv_notifier *n)
{
    EXPECT_EQ(n->model, model);
    DvNotice d;
    d.name = n->name ? n->name->s_name : "(null)";
    d.data = n->data;
    for (const char *s : k_dvdescnotices)
        if (d.name == s && n->data) {
            d.hasdesc = true;
            d.desc = *static_cast<t_celldesc *>(n->data);
        }
    notices.push_back(d);
}

void **DvFakeView::getselectedrows()
{
    // An empty selection answers null. Otherwise the array has one extra zeroed slot as its end
    // mark: three rows give four slots.
    if (selection.empty())
        return nullptr;
    auto **a = reinterpret_cast<void **>(sysmem_newptrclear((t_ptr_size)(selection.size() + 1) * sizeof(void *)));
    std::copy(selection.begin(), selection.end(), a);
    return a;
}

void DvFakeView::deselectall()
{
    calls.push_back("deselectall");
    selection.clear();
}

void DvFakeView::selectrow(t_jdataview_section *section, t_atom_long position, bool deselectothers)
{
    calls.push_back(std::string("selectrow ") + (deselectothers ? "alone" : "adding"));
    // The old selection goes even when the position turns out to name no row. When adding, a row
    // already selected is entered a second time.
    if (deselectothers)
        selection.clear();
    if (void *row = jdataview_id2row(model, section, position))
        selection.push_back(row);
}

// A position outside the reported headers answers 0, which no column uses because ids start at 1
// after SetUp.
t_atom_long DvFakeView::getcolumnidat(t_atom_long n)
{
    return n >= 0 && n < (t_atom_long)headerids.size() ? headerids[(size_t)n] : 0;
}

void DvFakeView::savecolumnwidths(struct _dictionary *d)
{
    calls.push_back("savecolumnwidths");
    for (t_atom_long i = 0; i < jdataview_getnumcolumns(model); i++) {
        t_jcolumn *c = jdataview_getnthcolumn(model, i);
        // A hidden column is saved under its name with width 0, so its real width is not in the
        // dictionary.
        dictionary_appendlong(d, jcolumn_getname(c), jcolumn_getvisible(c) ? jcolumn_getwidth(c) : 0);
    }
}

// Unlike getselectedrows, an empty section gives an array holding just the null end mark. The
// count leaves that mark out.
void **DvFakeView::getsectionrows(t_jdataview_section *section, t_atom_long *count)
{
    const t_atom_long n = jdataview_section_getnumrows(model, section);
    auto **a = reinterpret_cast<void **>(sysmem_newptrclear((t_ptr_size)(n + 1) * sizeof(void *)));
    for (t_atom_long i = 0; i < n; i++)
        a[i] = jdataview_id2row(model, section, i);
    *count = n;
    return a;
}

void DvFakeView::scrollrowintoview(t_jdataview_section *section, t_atom_long position)
{
    calls.push_back("scrollrow " + std::string(section ? section->name->s_name : "(null)") + " " +
                    std::to_string(position));
}

void DvFakeView::scrollcolumnintoview(t_atom_long columnid)
{
    calls.push_back("scrollcolumn " + std::to_string(columnid));
}

void DvFakeView::scrolltosection(t_jdataview_section *section)
{
    calls.push_back("scrolltosection " + std::string(section ? section->name->s_name : "(null)"));
}

// Start and size are logged as whole numbers with the fraction cut off: 12.75 appears as 12.
void DvFakeView::setscrollvalues(long horizontal, double start, double size)
{
    calls.push_back("setscrollvalues " + std::to_string(horizontal) + " " + std::to_string((long)start) + " " +
                    std::to_string((long)size));
}

void DvFakeView::setscrollbarsvisible(long horizontal, long vertical)
{
    hbar = horizontal;
    vbar = vertical;
}

std::vector<std::string> DvFakeView::names() const
{
    std::vector<std::string> v;
    for (const DvNotice &n : notices)
        v.push_back(n.name);
    return v;
}

long DvFakeView::count(const char *name) const
{
    return (long)std::count_if(notices.begin(), notices.end(), [&](const DvNotice &n) { return n.name == name; });
}

/* ---- The fixture ---- */

void DataViewTest::SetUp()
{
    rc_setup();
    s_dvviews.clear();
    s_dvviewptrs.clear();
    // Has to be in place before a test calls jdataview_patchervis, or the model would get its
    // default component in place of a recording view.
    g_jdataview_seams.dataviewcomponent_new = dv_make_fakeview;
    // Restarting the ids lets a test name column ids whatever tests ran before it.
    jcolumn_resetidcounter();
    jdataview_resetsortrec();
}

void DataViewTest::TearDown()
{
    // Freed back to front. After model, addview, model the list holds the patcher view, the first
    // model and the second, so both models go before the patcher view they may refer to.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
        object_free(*it);
    owned_.clear();
    g_jdataview_seams = g_jdataview_seams_defaults;
    // Dropped after the models, which may still call their views while being freed.
    s_dvviews.clear();
    s_dvviewptrs.clear();
    jcolumn_resetidcounter();
    jdataview_resetsortrec();
}

t_jdataview *DataViewTest::model()
{
    t_jdataview *m = jdataview_new();
    EXPECT_NE(m, nullptr);
    if (m)
        owned_.push_back(&m->d_ob);
    return m;
}

// Every patcher view made here shares pvstate_, so their messages land in one log.
DvFakeView *DataViewTest::addview(t_jdataview *m)
{
    object *pv = rc_make(s_rcfull, &pvstate_);
    EXPECT_NE(pv, nullptr);
    owned_.insert(owned_.begin(), pv); // freed after the models
    // The size before the call shows whether a view was really made; without it, a failed call
    // would return the view of an earlier one.
    const size_t before = s_dvviewptrs.size();
    jdataview_patchervis(m, pv, nullptr);
    EXPECT_EQ(s_dvviewptrs.size(), before + 1);
    return s_dvviewptrs.size() > before ? s_dvviewptrs.back() : nullptr;
}

// A null section gives an empty list, as does one without rows.
std::vector<t_ptr_int> DataViewTest::rows(t_jdataview_section *s)
{
    std::vector<t_ptr_int> v;
    for (t_atom_long i = 0; s && i < indexmap_getsize(s->rows); i++)
        v.push_back(dvi(indexmap_datafromindex(s->rows, i)));
    return v;
}

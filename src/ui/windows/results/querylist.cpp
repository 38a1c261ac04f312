/*
** The "querylist" box (querylist.h). Invariants: each section's query binds its kind as a value, its SQL is
** fixed text; an item's description is looked up once, on first display; a component's model refers to
** its box while the box lives and to nothing after.
*/
#include "ui/windows/results/querylist.h"

#include "browser/catalogue/querykind.h"
#include "browser/db/db.h"
#include "browser/db/plixdb.h"
#include "data/translate/translate.h"
#include "files/kinds/kinds.h"
#include "files/refpages/classinfo.h"
#include "graphics/colour/jrgba.h"
#include "graphics/surface/jsurface.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/lists/HierarchicalListBox.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Named, so that a unity batch never meets these helpers with another box file's of the same name.
namespace querylist_list {
namespace {

/* The sections in their order, each with the file kind (the database's _kind) its query asks for and a
   fixed condition. */
struct SectionSource {
    const char *name;
    // Bound to the query's placeholder by section_query, never pasted into the SQL.
    const char *kind;
    // Appended as it stands to the WHERE clause, so it must be empty or begin with a space and
    // AND.
    const char *condition;
};
// The order here is the order of the sections in the list. Two rows ask for the kind "patcher" and
// split it by package: a non-empty _package goes to the abstractions, a null or empty one to the
// patchers, so no record lands in both.
const SectionSource k_sources[] = {
    {"objects", "object", ""},
    {"abstractions", "patcher", " AND _package <> ''"},
    {"dsp code generator", "gendsp", ""},
    {"glimr code generator", "genglimr", ""},
    {"glimr abstractions", "glimrpatcher", ""},
    {"qor abstractions", "qorpatcher", ""},
    {"poly abstractions", "polypatcher", ""},
    {"pfft abstractions", "pfftpatcher", ""},
    {"clippings", "snippetfile", ""},
    {"patchers", "patcher", " AND (_package IS NULL OR _package = '')"},
    {"tarvix", "plixfortarvix", ""},
    {"midi", "midifile", ""},
    {"audio", "audiofile", ""},
};
constexpr long k_sectioncount = (long)(sizeof k_sources / sizeof k_sources[0]);
// Adding or removing a row stops the build until this number is changed too.
static_assert(k_sectioncount == 13, "the query list has thirteen sections");

// Built from name and kind alone; the other two members start from their defaults.
struct Item {
    symbol *name;
    symbol *kind;
    symbol *digest = nullptr;   // null until looked up; the empty symbol when there is none
    // Whether the item passes the current filter; querylist_performfilter rewrites it for every
    // item.
    bool marked = true;
};

struct Section {
    symbol *name;
    // The number of marked items, not the size of the vector: the two agree only while the filter
    // lets everything through. Row numbers run from 0 to count - 1 over the marked items.
    long count = 0;
    std::vector<Item> items;
    // Kept with the section and not with a box, so each querylist shows the same open and show-all
    // state.
    bool open = true;
    bool showsall = false;
};

// One table shared by all querylist boxes, null until the first box is made. The list holds
// addresses of its elements as section handles, so the vector must not grow or be rebuilt after
// build_sections has filled it.
std::vector<Section> *s_sections;

class QueryListComponent;

// The box header has to stay the first member, since the same pointer is used as a t_querylist and
// as a plain object.
typedef struct _querylist {
    t_jbox q_box;
    // A safe pointer, because the component sits in the view and can be deleted there first; it
    // then reads as null. It is held through a pointer because the struct comes from object_alloc,
    // and querylist_new constructs it explicitly.
    juce::Component::SafePointer<QueryListComponent> *q_component;
    symbol *q_fontname;
    symbol *q_selectedname;
    double q_scrollpos;
    // Room for 63 bytes and the closing zero; set_pattern keeps to that.
    char q_contains[64];
    char q_startswith[64];
} t_querylist;

plixclass *s_querylist_class;

// Checks the class before the cast, so an object of another class, a null one, or a call before
// the class is registered gives null.
t_querylist *querylist_of(object *o)
{
    return o && s_querylist_class && object_class(o) == s_querylist_class ? reinterpret_cast<t_querylist *>(o)
                                                                          : nullptr;
}

// Looks the colour up by its theme name at each call, so painting follows a change of theme; the
// fallback serves when the name has no colour.
juce::Colour named(const char *id, juce::Colour fallback)
{
    t_jrgba c = {0, 0, 0, 1};
    if (jcolor_getcolor(gensym(id), &c, nullptr) != 0)
        return fallback;
    return juce_color_from_jrgba(c);
}

juce::String querylist_text_of(symbol *s)
{
    return s ? juce::String::fromUTF8(s->s_name) : juce::String();
}

/* The text cut to 63 bytes, back to the start of a character. */
void set_pattern(char (&out)[64], const char *text)
{
    text = text ? text : "";
    size_t n = std::min<size_t>(std::strlen(text), 63);
    // A byte of the form 10xxxxxx continues a UTF-8 character. If the first byte left out is one,
    // the cut falls inside a character, so it moves back to that character's lead byte. Example:
    // 62 plain letters and then a two-byte character: the cut at 63 moves to 62 and the character
    // is dropped whole.
    while (n > 0 && n < std::strlen(text) && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        n--;
    std::memcpy(out, text, n);
    out[n] = 0;
}

// The callback that build_sections gives to each query kind; the context is the section's row in
// k_sources. Without a database it returns -1 and the result is left untouched.
long section_query(t_querykind *qk, t_db_result **result)
{
    const auto *source = static_cast<const SectionSource *>(qk->q_context);
    t_database *db = plixdb_getdb();
    if (!db || !source)
        return -1;
    // Only literals from k_sources are joined here; the kind takes the place of the question mark.
    // The names arrive sorted, and the items keep that order.
    const std::string sql = std::string("SELECT _name, _kind FROM _things WHERE _status = '' AND _kind = ?") +
                            source->condition + " ORDER BY _name";
    const char *values[] = {source->kind};
    return db_query_bound(db, result, sql.c_str(), 1, values);
}

void build_sections()
{
    // The database is read once; later boxes reuse the table.
    if (s_sections)
        return;
    s_sections = new std::vector<Section>();
    for (const SectionSource &source : k_sources) {
        Section s;
        s.name = gensym(source.name);
        // The context points into k_sources, which has static lifetime, so it stays valid as long
        // as the query kind does.
        t_querykind *qk = querykind_new((void *)&source, s.name, section_query, nullptr);
        long count = 0;
        symbol **names = nullptr, **kinds = nullptr;
        if (qk)
            object_method(qk, gensym("execute"), &count, &names, &kinds);
        // Items of these two sections get a kind of their own in place of the database's. It
        // travels as the role of a drag; for the icon, getSectionItem turns it back into
        // "patcher".
        symbol *forced = !std::strcmp(source.name, "pfft abstractions")   ? gensym("pfft_patcher")
                         : !std::strcmp(source.name, "poly abstractions") ? gensym("poly_patcher")
                                                                          : nullptr;
        for (long i = 0; i < count; i++)
            s.items.push_back(Item{names[i], forced ? forced : kinds[i]});
        // A query that yields nothing gives a count of 0. The section is added all the same, so
        // the table has one entry for each row of k_sources.
        s.count = (long)s.items.size();
        // Only the arrays are freed; the symbols they listed live on in the items.
        if (names)
            sysmem_freeptr(names);
        if (kinds)
            sysmem_freeptr(kinds);
        if (qk)
            object_free(qk);
        s_sections->push_back(std::move(s));
    }
}

Section *section_named(symbol *name)
{
    if (!s_sections)
        return nullptr;
    // Symbols are unique for their text, so comparing the pointers compares the names.
    for (Section &s : *s_sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

/* The r-th marked item of the section, or null. */
Item *marked_item(Section *s, int row)
{
    if (!s || row < 0)
        return nullptr;
    // The row is counted down on marked items only, since the second test runs only if the first
    // holds. With marks yes, no, yes and row 1, the first item takes the row to 0, the second is
    // passed over and the third is returned.
    for (Item &it : s->items)
        if (it.marked && row-- == 0)
            return &it;
    return nullptr;
}

// The list's model. Its section handles are pointers to the Section entries of s_sections, and
// rows are positions among the marked items, so each row is resolved again through marked_item and
// a row past the end gives null.
class QueryList : public HierarchicalListBoxModel {
public:
    explicit QueryList(t_querylist *x) : owner(x) {}
    // Null once the box is freed, by way of forget; whatever uses it has to test it first.
    t_querylist *owner;

    Section *sec(void *s) { return static_cast<Section *>(s); }

    int getNumSections() override { return s_sections ? (int)s_sections->size() : 0; }
    void *getSectionAtIndex(int i) override
    {
        return s_sections && i >= 0 && i < (int)s_sections->size() ? &(*s_sections)[(size_t)i] : nullptr;
    }
    bool isSectionOpen(void *s) override { return s && sec(s)->open; }
    void sectionSetOpen(void *s, bool open) override
    {
        if (s)
            sec(s)->open = open;
    }
    bool sectionShowsAll(void *s) override { return s && sec(s)->showsall; }
    void sectionSetShowsAll(void *s, bool all) override
    {
        if (s)
            sec(s)->showsall = all;
    }
    // A section in which the filter leaves nothing loses its header too.
    bool isSectionHeaderVisible(void *s) override { return s && sec(s)->count != 0; }
    int getNumRowsForSection(void *s) override { return s ? (int)sec(s)->count : 0; }
    juce::String getSectionHeaderName(void *s) override { return s ? querylist_text_of(sec(s)->name) : juce::String(); }
    int getSectionDefaultShowingItemCount(void *) override { return 10; }
    void getSectionItem(void *s, int row, juce::Image &icon, juce::Image *, juce::String &name,
                        juce::String &description) override
    {
        Item *it = marked_item(sec(s), row);
        if (!it)
            return;
        name = querylist_text_of(it->name);
        if (!it->digest) {
            // The empty symbol is stored before the lookup, so an item without a digest is not
            // looked up again at each repaint.
            it->digest = gensym("");
            if (t_dictionary *info = refpage_classinfo_get(csym_box, it->name)) {
                symbol *d = nullptr;
                if (dictionary_getsym(info, gensym("digest"), &d) == PLIX_ERR_NONE && d)
                    it->digest = d;
            }
        }
        description = querylist_text_of(it->digest);
        symbol *kind = it->kind;
        // The kinds set by build_sections are mapped back to "patcher" to find an icon.
        if (kind && (!std::strcmp(kind->s_name, "pfft_patcher") || !std::strcmp(kind->s_name, "poly_patcher")))
            kind = gensym("patcher");
        // With no kind, no surface or no image, the caller's icon stays as it was passed in.
        if (kind && kind->s_name[0])
            if (t_jsurface *surface = filekind_nametoicon(kind))
                if (juce::Image *image = jgraphics_image_from_surface(surface))
                    icon = *image;
    }
    // A click takes the same path as a selection change, so both set the "selectedname" attribute.
    void sectionItemClicked(void *s, int row, const juce::MouseEvent &) override { selectedRowsChangedInSection(s, row); }
    void sectionItemDoubleClicked(void *s, int row, const juce::MouseEvent &) override
    {
        Item *it = marked_item(sec(s), row);
        if (!owner || !it)
            return;
        // A double click sends the box's listeners the same drag data that a real drag of the row
        // would carry.
        object_notify(owner, gensym("fakedrag"), drag_of(*it));
    }
    void selectedRowsChangedInSection(void *s, int row) override
    {
        Item *it = marked_item(sec(s), row);
        if (owner && it)
            object_attr_setsym(owner, gensym("selectedname"), it->name);
    }
    bool paintSectionRowItem(void *s, int row, juce::Graphics &g, int w, int h, bool selected) override
    {
        juce::Image icon;
        juce::String text, secondary;
        // Fetching the row here means that its first painting also triggers the digest lookup.
        getSectionItem(s, row, icon, nullptr, text, secondary);
        // Selection outranks the stripes; otherwise odd and even rows alternate between two theme
        // colours.
        g.setColour(selected     ? named("inspector_selectedrow", juce::Colour(0xff9fc3ff))
                    : (row & 1) ? named("inspector_background", juce::Colours::white)
                                : named("refbar_stripe2", juce::Colour(0xfff2f2f2)));
        look.paintRowItem(g, w, h, selected, (row & 1) != 0, getSectionItemFont(s, row), icon, nullptr, text,
                          secondary, true);
        return true;
    }
    bool paintSectionHeader(void *s, juce::Graphics &g, int w, int h, bool selected) override
    {
        if (!s)
            return true;
        // The number in brackets is the filtered count, so a title might change from "midi (12)"
        // to "midi (3)" as a filter is applied.
        const juce::String title = querylist_text_of(sec(s)->name) + " (" + juce::String(sec(s)->count) + ")";
        const juce::String more = sectionShowsMoreOrLess(s) ? getSectionHeaderShowMoreText(s) : juce::String();
        look.paintSectionHeader(g, w, h, selected, title, true, sec(s)->open, getSectionHeaderFont(s), more,
                                sec(s)->count > 0 && sec(s)->open);
        return true;
    }
    int getRowHeight() override { return 22; }
    bool getSelectionIsCircular() override { return false; }
    bool getTopIsSelectable() override { return false; }
    juce::String getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) override
    {
        // Only the first of the given rows is dragged; no rows, or a row that is gone, gives an
        // empty description.
        Item *it = rows.size() > 0 ? marked_item(sec(s), rows[0]) : nullptr;
        return it ? juce::String::fromUTF8(jdrag_tostring(drag_of(*it))) : juce::String();
    }

private:
    static t_jdrag *drag_of(const Item &it)
    {
        t_jdrag *d = jdrag_new();
        symbol *role = it.kind;
        // The roles are passed as an array with its length: the address of the one local symbol
        // and 1, or null and 0 when the item has no kind.
        jdrag_additem(d, it.name->s_name, nullptr, role ? 1 : 0, role ? &role : nullptr);
        return d;
    }
    PlixLookAndFeel look;
};

/* The list's drags start from here: a list box drags only inside a drag container. */
class QueryListComponent : public juce::Component, public juce::DragAndDropContainer {
public:
    // The model is made first, because the list box takes a bare pointer to it.
    explicit QueryListComponent(t_querylist *x) : model(std::make_unique<QueryList>(x))
    {
        list = std::make_unique<HierarchicalListBox>(juce::String(), model.get());
        list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(*list);
    }
    ~QueryListComponent() override
    {
        list.reset();   // before the model it refers to
        model.reset();
    }
    void resized() override { list->setBounds(getLocalBounds()); }
    // Called when the box is freed while its component still exists; clicks that come later then
    // find no owner and do nothing.
    void forget() { model->owner = nullptr; }
    HierarchicalListBox *listBox() { return list.get(); }

private:
    std::unique_ptr<QueryList> model;
    std::unique_ptr<HierarchicalListBox> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QueryListComponent)
};

// Null before a view has been made and after the component has been deleted.
QueryListComponent *querylist_component_of(t_querylist *x)
{
    return x->q_component ? x->q_component->getComponent() : nullptr;
}

// Recomputes every mark from one of the two patterns, so the filter applied last replaces the
// other and they do not combine. An empty pattern marks everything, and matching is
// case-sensitive. For "cycle", the contains test passes "mcycle" and "cycle~", while the
// starts-with test passes only the second.
void querylist_performfilter(t_querylist *x, bool contains)
{
    const char *p = contains ? x->q_contains : x->q_startswith;
    const size_t plen = std::strlen(p);
    if (s_sections)
        for (Section &s : *s_sections) {
            long n = 0;
            for (Item &it : s.items) {
                it.marked = !plen || (contains ? std::strstr(it.name->s_name, p) != nullptr
                                               : std::strncmp(it.name->s_name, p, plen) == 0);
                n += it.marked;
            }
            // Must be set before updateContent, because the list asks the model for its row counts
            // from this field.
            s.count = n;
        }
    // Without a component only the marks and counts change.
    if (QueryListComponent *c = querylist_component_of(x)) {
        c->listBox()->updateContent();
        c->listBox()->repaint();
    }
}

void querylist_perform_filter_contains(t_querylist *x, symbol *s)
{
    set_pattern(x->q_contains, s ? s->s_name : "");
    querylist_performfilter(x, true);
}

void querylist_perform_filter_startswith(t_querylist *x, symbol *s)
{
    set_pattern(x->q_startswith, s ? s->s_name : "");
    querylist_performfilter(x, false);
}

// Hands out the section names in table order, including sections whose header is hidden. The array
// is newly allocated and not kept here, so it belongs to the caller; before the table exists, or
// when memory runs out, the results are 0 and null.
void querylist_getcategories(t_querylist *, long *count, symbol ***names)
{
    if (!count || !names)
        return;
    *count = 0;
    *names = nullptr;
    if (!s_sections)
        return;
    auto **out = reinterpret_cast<symbol **>(sysmem_newptr((t_ptr_size)s_sections->size() * (t_ptr_size)sizeof(symbol *)));
    if (!out)
        return;
    for (size_t i = 0; i < s_sections->size(); i++)
        out[i] = (*s_sections)[i].name;
    *names = out;
    *count = (long)s_sections->size();
}

void querylist_scrolltocategory(t_querylist *x, symbol *name)
{
    Section *s = section_named(name);
    QueryListComponent *c = querylist_component_of(x);
    // An unknown name, or a box without a component, leaves the list where it is.
    if (s && c)
        c->listBox()->scrollToSectionHeader(s);
}

void querylist_newpatcherview(t_querylist *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    object_method(view, gensym("getcomponent"));
    auto *c = new QueryListComponent(x);
    c->setVisible(true);
    object_method(view, csym_setcontainedcomponent, x, (juce::Component *)c);
    // Having a parent is the sign that the view took the component. Without one nothing owns it,
    // so it is deleted here and the safe pointer is left unset.
    if (!c->getParentComponent()) {
        delete c;
        return;
    }
    *x->q_component = c;
    // An empty pattern marks every item, so a new view opens on the full list whatever was
    // filtered before. It comes after the safe pointer is set, since the filter reaches the list
    // through it.
    querylist_perform_filter_startswith(x, gensym(""));
}

// Answers the three view messages that need no work here: freepatcherview, patcherview_vis and
// patcherview_invis.
void querylist_nothing(t_querylist *, object *) {}

void *querylist_notify(t_querylist *x, symbol *s, symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->q_box, s, msg, sender, data);
}

void *querylist_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_querylist_class)
        return nullptr;
    auto *x = static_cast<t_querylist *>(object_alloc(s_querylist_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->q_box, 67, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // The first box made triggers the database queries, so the sections are ready before any view
    // asks for rows.
    build_sections();
    x->q_box.b_firstin = &x->q_box.b_ob;
    x->q_component = new juce::Component::SafePointer<QueryListComponent>();
    // The defaults are set before attr_dictionary_process, so that values saved in the dictionary
    // replace them; in the other order, a saved "selectedname" would be lost.
    x->q_selectedname = gensym("");
    x->q_contains[0] = x->q_startswith[0] = 0;
    attr_dictionary_process(x, d);
    jbox_ready(&x->q_box);
    return x;
}

void querylist_free(t_querylist *x)
{
    if (x->q_component) {
        // The component may outlive the box, so its model is cut off first. Deleting q_component
        // frees only the safe pointer, not the component.
        if (QueryListComponent *c = querylist_component_of(x))
            c->forget();
        delete x->q_component;
        x->q_component = nullptr;
    }
    jbox_free(&x->q_box);
}

// Takes over the attribute: one that the class refuses is freed here, and a null one is ignored.
void querylist_addattr(plixclass *c, object *a)
{
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
}

} // namespace
} // namespace querylist_list

// Writes one line for each section that has marked items, such as "midi: a, b", following the
// current filter. Before the first box is made the text is empty.
std::string querylist_describe(void)
{
    using namespace querylist_list;
    std::string out;
    if (!s_sections)
        return out;
    for (const Section &s : *s_sections) {
        if (!s.count)
            continue;
        out += std::string(s.name->s_name) + ":";
        // The first name follows a space, the later ones a comma.
        const char *sep = " ";
        for (const Item &it : s.items)
            if (it.marked) {
                out += sep + std::string(it.name->s_name);
                sep = ", ";
            }
        out += "\n";
    }
    return out;
}

// Null for an object of another class and for a box that has no component at the moment.
HierarchicalListBox *querylist_listbox(object *o)
{
    using namespace querylist_list;
    t_querylist *x = querylist_of(o);
    QueryListComponent *c = x ? querylist_component_of(x) : nullptr;
    return c ? c->listBox() : nullptr;
}

void querylist_initclass(void)
{
    using namespace querylist_list;
    assert(systhread_ismainthread());
    // A second call does nothing, so the class is registered only once.
    if (s_querylist_class)
        return;
    // The query kind class has to exist before a box is made, because build_sections creates
    // objects of it.
    querykind_initclass();
    plixclass *c = class_new("querylist", PLIX_METHOD(querylist_new), PLIX_METHOD(querylist_free),
                             (long)sizeof(t_querylist), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 100. 100.");
    // These attributes read and write the struct's fields by byte offset, so the type named here
    // must match the field: a symbol pointer for the names, a double for the scroll position.
    querylist_addattr(c, attr_offset_new("fontname", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_querylist, q_fontname)));
    querylist_addattr(c, attr_offset_new("selectedname", csym_symbol, 0, nullptr, nullptr,
                                         (long)offsetof(t_querylist, q_selectedname)));
    querylist_addattr(c, attr_offset_new("scrollpos", csym_float64, 0, nullptr, nullptr, (long)offsetof(t_querylist, q_scrollpos)));
    class_addmethod(c, PLIX_METHOD(querylist_perform_filter_contains), "perform_filter_contains", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(querylist_perform_filter_startswith), "perform_filter_startswith", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(querylist_getcategories), "getcategories", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(querylist_scrolltocategory), "scrolltocategory", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(querylist_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(querylist_nothing), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(querylist_nothing), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(querylist_nothing), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(querylist_notify), "notify", A_CANT, 0);
    class_register(csym_box, c);
    // Set last, once the class is complete; querylist_new and querylist_of take a null here to
    // mean that there is no class yet.
    s_querylist_class = c;
}

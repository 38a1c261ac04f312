/*
** The reference list (refbar.h). Invariants: the sections and their entries belong to the list and change
** only on "dictionary_categories" (or creation); a section's visible count is the number of its entries
** marked by the last filter; the filter patterns hold at most 63 bytes and end on a character boundary; a
** component's model refers to the list while the list lives and to nothing after.
*/
#include "ui/windows/refbar/refbar.h"

#include "console/helpopen.h"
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
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Named, so that a unity batch never meets these helpers with another box file's of the same name.
namespace refbar_list {
namespace {

// One row of a section. The symbols are interned names, so an entry copies cheaply and owns
// nothing; the helpers that fill it store null rather than empty text, which lets the drawing code
// choose a fallback with a plain null test.
struct Entry {
    symbol *name = nullptr;
    symbol *ns = nullptr;
    symbol *kind = nullptr;         // null: none
    symbol *digest = nullptr;       // null: none
    symbol *displayname = nullptr;  // null: none
    bool marked = true;
};

// visible starts at 0 although new entries start marked, so a fresh section has no header and no
// rows until a filter has counted it. key is the untranslated dictionary key used for lookups and
// label its translation for display; keep them apart, or lookups would depend on the language.
struct Section {
    symbol *key = nullptr;
    symbol *label = nullptr;
    long visible = 0;
    std::vector<Entry> entries;
    bool open = true;
    bool showsall = false;
};

class RefbarComponent;

typedef struct _refbar {
    // Must stay the first member: the kernel sees the object through its box header, and refbar_of
    // casts an object pointer straight to t_refbar.
    t_jbox r_box;
    // The component made last, which filtering, scrolling and refbar_listbox act on. Weak, so it
    // reads as null once that component is deleted.
    juce::Component::SafePointer<RefbarComponent> *r_component;
    // Weak pointers to the components handed to views, kept so that refbar_free can detach those
    // still alive.
    std::vector<juce::Component::SafePointer<RefbarComponent>> *r_views;
    char r_contains[64];
    char r_startswith[64];
    symbol *r_selectedname;
    symbol *r_fontname;
    double r_scrollpos;
    symbol *r_objectname;
    symbol *r_classnamespace;
    // Sections are held by pointer because the list box gets their addresses as opaque handles: an
    // address stays good while the vector grows, and until the section itself is destroyed.
    std::vector<std::unique_ptr<Section>> *r_sections;
    atom r_selecteditem[2];
} t_refbar;

// Null until refbar_initclass has finished; refbar_of and refbar_new answer null until then.
plixclass *s_refbar_class;

// Turns an untyped object into a list, or null when it is null or of another class. The entry
// points that take an object from outside go through it before touching a field.
t_refbar *refbar_of(object *o)
{
    return o && s_refbar_class && object_class(o) == s_refbar_class ? reinterpret_cast<t_refbar *>(o) : nullptr;
}

// Looks the colour up by name at each call, so a changed theme shows at the next paint; fallback
// is used when the lookup reports an error.
juce::Colour named(const char *id, juce::Colour fallback)
{
    t_jrgba c = {0, 0, 0, 1};
    if (jcolor_getcolor(gensym(id), &c, nullptr) != 0)
        return fallback;
    return juce_color_from_jrgba(c);
}

// Symbol text is UTF-8, which JUCE's plain char constructor does not expect, hence fromUTF8. A
// null symbol gives an empty string.
juce::String refbar_text_of(symbol *s)
{
    return s ? juce::String::fromUTF8(s->s_name) : juce::String();
}

/* The text cut to 63 bytes, back to the start of a character. */
void set_pattern(char (&out)[64], const char *text)
{
    size_t n = std::min<size_t>(std::strlen(text ? text : ""), 63);
    // Bytes of the form 10xxxxxx continue a character. For a 70-byte text with a two-byte
    // character at bytes 62 and 63, n starts at 63, text[63] is a continuation byte, so n drops to
    // 62 and the whole character is left out. Text of 63 bytes or fewer is not shortened, as n
    // then equals its length.
    while (n > 0 && n < std::strlen(text) && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        n--;
    std::memcpy(out, text ? text : "", n);
    out[n] = 0;
}

// Unfilled placeholder texts count as no digest, so they are neither shown in a row nor matched by
// the contains filter.
bool usable_digest(symbol *s)
{
    return s && s->s_name[0] && std::strcmp(s->s_name, "TEXT HERE") != 0 && std::strcmp(s->s_name, "TEXT_HERE") != 0;
}

// A missing key, a value that is not a symbol and an empty symbol all come back as null, so
// callers have one case to test.
symbol *sym_in(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    if (!d || dictionary_getsym(d, gensym(key), &s) != PLIX_ERR_NONE || !s || !s->s_name[0])
        return nullptr;
    return s;
}

t_dictionary *dict_in(t_dictionary *d, symbol *key)
{
    object *o = nullptr;
    if (!d || dictionary_getdictionary(d, key, &o) != PLIX_ERR_NONE)
        return nullptr;
    return (t_dictionary *)o;
}

// Calls f with the dictionary's keys in their stored order. A null dictionary calls nothing, so a
// result of dict_in can be passed on unchecked. The key array is freed afterwards, but the symbols
// in it may be kept, as the entries do.
template <typename F> void each_key(t_dictionary *d, F f)
{
    long n = 0;
    symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != PLIX_ERR_NONE)
        return;
    for (long i = 0; i < n; i++)
        f(keys[i]);
    if (keys)
        dictionary_freekeys(d, n, keys);
}

// Appends an entry for each documented name. The namespace is copied from the list at this moment,
// so changing the classnamespace attribute later leaves existing entries as they were. A name
// whose value is not a dictionary still gets a row: doc is then null, and so are its display name
// and digest.
void add_entries(t_refbar *x, Section &s, t_dictionary *entries, symbol *kind)
{
    each_key(entries, [&](symbol *name) {
        if (std::strcmp(name->s_name, "OBJARG_NAME") == 0)
            return;
        Entry e;
        e.name = name;
        e.ns = x->r_classnamespace;
        e.kind = kind;
        t_dictionary *doc = dict_in(entries, name);
        e.displayname = sym_in(doc, "displayname");
        symbol *digest = sym_in(doc, "digest");
        e.digest = usable_digest(digest) ? digest : nullptr;
        s.entries.push_back(e);
    });
}

// Builds one section of a class's reference page. It is added even when the page has no such key,
// so the order follows the table in refbar_new; an empty section counts 0 visible entries and its
// header stays hidden.
void build_section(t_refbar *x, t_dictionary *info, const char *key, const char *label, bool seealso)
{
    auto s = std::make_unique<Section>();
    s->key = gensym(key);
    s->label = gensym_tr(label);
    t_dictionary *d = dict_in(info, s->key);
    // See-also entries lie one level deeper, grouped by kind. The groups are run together into one
    // section, and the group's key becomes the kind that later picks the icon and what a double
    // click opens.
    if (d && seealso)
        each_key(d, [&](symbol *kind) {
            if (t_dictionary *group = dict_in(d, kind))
                add_entries(x, *s, group, kind);
        });
    else if (d) {
        symbol *kind = !std::strcmp(key, "attributes") ? gensym("attribute")
                       : !std::strcmp(key, "methods")  ? gensym("message")
                       : !std::strcmp(key, "objargs")  ? gensym("argument")
                                                       : nullptr;
        add_entries(x, *s, d, kind);
    }
    x->r_sections->push_back(std::move(s));
}

Section *section_by_key(t_refbar *x, symbol *key)
{
    for (auto &s : *x->r_sections)
        if (s->key == key)
            return s.get();
    return nullptr;
}

/* The r-th entry of the section that passes the filter, or null. */
Entry *visible_entry(Section *s, int row)
{
    if (!s || row < 0)
        return nullptr;
    // row counts down over marked entries alone. With entries A, B, C and B filtered out, row 1
    // passes A (row becomes 0), skips B and answers C. The pointer is into the section's vector
    // and is good until the sections change.
    for (Entry &e : s->entries)
        if (e.marked && row-- == 0)
            return &e;
    return nullptr;
}

bool is_doc_kind(symbol *kind)
{
    return kind && (!std::strcmp(kind->s_name, "vignette") || !std::strcmp(kind->s_name, "tutorial") ||
                    !std::strcmp(kind->s_name, "topic"));
}

// Opens what an entry stands for: a document through the application object, an object through its
// help. Kinds such as attribute, message or argument match neither case, and nothing happens.
void objectinfo_open(const Entry &e)
{
    if (is_doc_kind(e.kind)) {
        std::string file = e.name->s_name;
        // The name is cut before the suffix is added, so the suffix survives: at most 511 + 12 =
        // 523 bytes. The loop backs off to the start of a character, as in set_pattern.
        if (file.size() > 511) {
            size_t n = 511;
            while (n > 0 && (static_cast<unsigned char>(file[n]) & 0xC0) == 0x80)
                n--;
            file.resize(n);
        }
        // Topics share the vignette suffix; tutorials have their own.
        file += !std::strcmp(e.kind->s_name, "tutorial") ? ".plixtut.xml" : ".plixvig.xml";
        object *app = gensym("plix")->s_thing;
        if (!app)
            return;
        atom a;
        atom_setsym(&a, gensym(file.c_str()));
        object_method_typed(app, gensym("showdoc"), 1, &a, nullptr);
        return;
    }
    if (e.kind && !std::strcmp(e.kind->s_name, "object"))
        classname_openhelp(e.displayname ? e.displayname : e.name);
}

// Answers the list box from the sections of the list, using Section addresses as its section
// handles. owner becomes null through RefbarComponent::forget when the list is freed before the
// component; the model then reports no sections.
class RefbarModel : public HierarchicalListBoxModel {
public:
    explicit RefbarModel(t_refbar *x) : owner(x) {}
    t_refbar *owner;

    Section *sec(void *s) { return static_cast<Section *>(s); }

    int getNumSections() override { return owner ? (int)owner->r_sections->size() : 0; }
    void *getSectionAtIndex(int i) override
    {
        return owner && i >= 0 && i < (int)owner->r_sections->size() ? (*owner->r_sections)[(size_t)i].get()
                                                                        : nullptr;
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
    // A section whose entries are all filtered out loses its header too, not just its rows.
    bool isSectionHeaderVisible(void *s) override { return s && sec(s)->visible != 0; }
    int getNumRowsForSection(void *s) override { return s ? (int)sec(s)->visible : 0; }
    juce::String getSectionHeaderName(void *s) override { return s ? refbar_text_of(sec(s)->label) : juce::String(); }
    int getSectionDefaultShowingItemCount(void *) override { return 150; }
    bool getSectionHeaderShowItemCount(void *) override { return false; }
    juce::Font getSectionHeaderFont(void *) override
    {
        return juce::Font(juce::String::fromUTF8(systemfontname()), 14.0f, juce::Font::bold);
    }
    void getSectionItem(void *s, int row, juce::Image &icon, juce::Image *, juce::String &name,
                        juce::String &description) override
    {
        Entry *e = visible_entry(sec(s), row);
        if (!e)
            return;
        // Documents are titled by their digest where they have one, since the name is then a file
        // name; other entries show their name with the digest beside it.
        if (is_doc_kind(e->kind)) {
            name = refbar_text_of(e->digest ? e->digest : e->displayname ? e->displayname : e->name);
            description = juce::String();
        } else {
            // A digest missing from the list's own dictionary is looked up when the row is first
            // asked for, which spares loading a reference page for each entry up front. A usable
            // one is kept in the entry, where later contains filters search it too; otherwise the
            // lookup is repeated next time.
            if (!e->digest)
                if (t_dictionary *info = refpage_classinfo_get(e->ns, e->name)) {
                    symbol *d = sym_in(info, "digest");
                    e->digest = usable_digest(d) ? d : nullptr;
                }
            name = refbar_text_of(e->displayname ? e->displayname : e->name);
            description = refbar_text_of(e->digest);
        }
        symbol *kind = e->kind;
        // The two patcher variants have no icon of their own here and borrow the plain patcher's.
        // icon is left as the caller passed it when there is no kind or no image.
        if (kind && (!std::strcmp(kind->s_name, "pfft_patcher") || !std::strcmp(kind->s_name, "poly_patcher")))
            kind = gensym("patcher");
        if (kind)
            if (t_jsurface *surface = filekind_nametoicon(kind))
                if (juce::Image *image = jgraphics_image_from_surface(surface))
                    icon = *image;
    }
    void sectionItemClicked(void *, int, const juce::MouseEvent &) override {}
    void sectionItemDoubleClicked(void *s, int row, const juce::MouseEvent &) override
    {
        Entry *e = visible_entry(sec(s), row);
        // Entries of a namespace other than box are not opened; a null or empty namespace counts
        // as box.
        if (!e || (e->ns && e->ns != csym_box && e->ns->s_name[0]))
            return;
        const Entry copy = *e;   // opening may run anything, this list's sections included
        objectinfo_open(copy);
    }
    void selectedRowsChangedInSection(void *s, int row) override
    {
        Entry *e = visible_entry(sec(s), row);
        if (!owner || !e)
            return;
        // Taken out of the entry first: setting an attribute may run other code, and nothing below
        // reads the entry again. Picking "size" under "attributes" sets selectedname to size and
        // selecteditem to the pair attributes, size; the key tells apart equal names in different
        // sections.
        symbol *key = sec(s)->key, *name = e->name;
        object_attr_setsym(owner, gensym("selectedname"), name);
        atom av[2];
        atom_setsym(av, key);
        atom_setsym(av + 1, name);
        object_attr_setvalueof(owner, gensym("selecteditem"), 2, av);
    }
    bool paintSectionRowItem(void *s, int row, juce::Graphics &g, int w, int h, bool selected) override
    {
        g.setColour(selected     ? named("inspector_selectedrow", juce::Colour(0xff9fc3ff))
                    : (row & 1) ? named("inspector_background", juce::Colours::white)
                                : named("refbar_stripe2", juce::Colour(0xfff2f2f2)));
        // Text and icon come from getSectionItem, so painting a row may be what fetches its
        // digest.
        juce::Image icon;
        juce::String text, secondary;
        getSectionItem(s, row, icon, nullptr, text, secondary);
        look.paintRowItem(g, w, h, selected, (row & 1) != 0, getSectionItemFont(s, row), icon, nullptr, text,
                          secondary, true);
        return true;
    }
    bool paintSectionHeader(void *s, juce::Graphics &g, int w, int h, bool selected) override
    {
        g.fillAll(named("inspector_header_background", juce::Colour(0xffe4e4e4)));
        g.setColour(named("inspector_headerline", juce::Colour(0xffc0c0c0)));
        g.fillRect(0, 0, w, 1);
        drawDisclosureTriangle(s, g, w, h, isSectionOpen(s), selected, false);
        g.setFont(getSectionHeaderFont(s));
        g.setColour(named("plixwindow_posttext", juce::Colours::black));
        // Text starts at 26 to clear the triangle, so a width of 27 is the least that leaves room
        // (27 - 26 = 1). Justification 33 is JUCE's left (1) plus verticallyCentred (32).
        if (w >= 27)
            g.drawFittedText(getSectionHeaderName(s), 26, 0, w - 26, h - 1, juce::Justification(33), 1);
        return true;
    }
    juce::Colour getSectionHeaderBackgroundColour(void *, bool) override
    {
        return named("refbar_headerline", juce::Colour(0xffc0c0c0));
    }
    juce::Colour getSectionHeaderTextColour(void *, bool) override
    {
        return named("plixwindow_posttext", juce::Colours::black);
    }
    juce::Colour getSectionItemTextColour(void *, int, bool) override
    {
        return named("plixwindow_posttext", juce::Colours::black);
    }
    int getRowHeight() override { return 24; }
    bool getSelectionIsCircular() override { return false; }
    bool getTopIsSelectable() override { return false; }
    juce::String getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) override
    {
        // The drag carries the name of the first selected row; without a row the empty description
        // is returned.
        Entry *e = rows.size() > 0 ? visible_entry(sec(s), rows[0]) : nullptr;
        if (!e)
            return juce::String();
        t_jdrag *d = jdrag_new();
        jdrag_additem(d, e->name->s_name, nullptr, 0, nullptr);
        return juce::String::fromUTF8(jdrag_tostring(d));
    }

private:
    PlixLookAndFeel look;
};

// The view's side of the list: it owns the model and the list box, while the list object keeps
// weak pointers to it. Either may go first: a deleted component reads as null in the list, and a
// freed list calls forget.
class RefbarComponent : public juce::Component {
public:
    explicit RefbarComponent(t_refbar *x) : model(std::make_unique<RefbarModel>(x))
    {
        list = std::make_unique<HierarchicalListBox>(juce::String(), model.get());
        list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(*list);
    }
    ~RefbarComponent() override
    {
        list.reset();   // before the model it refers to
        model.reset();
    }
    void resized() override { list->setBounds(getLocalBounds()); }
    void forget() { model->owner = nullptr; }
    HierarchicalListBox *listBox() { return list.get(); }

private:
    std::unique_ptr<RefbarModel> model;
    std::unique_ptr<HierarchicalListBox> list;
};

// Null before a view has been made, after its component is deleted, and once r_component has been
// freed.
RefbarComponent *refbar_component_of(t_refbar *x)
{
    return x->r_component ? x->r_component->getComponent() : nullptr;
}

/* Whether the symbol's text holds the pattern's bytes (not empty): each place of its first byte is
   compared, which for names and digests is quicker than a general search's set-up. */
bool contains_bytes(symbol *s, const char *p, size_t plen)
{
    // p must not be empty: strchr would then find the terminator and the next search would start
    // beyond the text. strncmp stops at the terminator, so a match attempted near the end does not
    // read past it.
    for (const char *at = std::strchr(s->s_name, p[0]); at; at = std::strchr(at + 1, p[0]))
        if (std::strncmp(at, p, plen) == 0)
            return true;
    return false;
}

// Marks the entries and recounts each section from one of the two patterns. The marks are
// overwritten, not combined, so the latest filter decides alone. Matching is by bytes and thus
// case-sensitive; contains also searches the digest, starts-with the name alone. An empty pattern
// passes everything.
void refbar_filter(t_refbar *x, bool contains)
{
    const size_t plen = std::strlen(x->r_contains);
    for (auto &s : *x->r_sections) {
        long n = 0;
        for (Entry &e : s->entries) {
            if (contains) {
                const char *p = x->r_contains;
                e.marked = !p[0] || contains_bytes(e.name, p, plen) || (e.digest && contains_bytes(e.digest, p, plen));
            } else {
                const char *p = x->r_startswith;
                e.marked = !p[0] || std::strncmp(e.name->s_name, p, std::strlen(p)) == 0;
            }
            n += e.marked;
        }
        s->visible = n;
    }
    // The component is fetched afresh for each call: should updating the content delete it, the
    // weak pointer reads null and the repaint is skipped.
    if (RefbarComponent *c = refbar_component_of(x))
        c->listBox()->updateContent();
    if (RefbarComponent *c = refbar_component_of(x))
        c->listBox()->repaint();
}

// A null or empty symbol stores an empty pattern, which shows all entries again.
void refbar_perform_filter_contains(t_refbar *x, symbol *s)
{
    set_pattern(x->r_contains, s ? s->s_name : "");
    refbar_filter(x, true);
}

void refbar_perform_filter_startswith(t_refbar *x, symbol *s)
{
    set_pattern(x->r_startswith, s ? s->s_name : "");
    refbar_filter(x, false);
}

// Replaces the sections with one per key of d, whose entries are objects. Section and Entry
// pointers taken earlier are dead after the clear. The new sections count 0 visible entries, so
// send a filter message afterwards to show them.
void refbar_dictionary_categories(t_refbar *x, t_dictionary *d)
{
    if (!d)
        return;
    x->r_sections->clear();
    each_key(d, [&](symbol *key) {
        auto s = std::make_unique<Section>();
        s->key = key;
        s->label = gensym_tr(key->s_name);
        if (t_dictionary *entries = dict_in(d, key))
            add_entries(x, *s, entries, gensym("object"));
        x->r_sections->push_back(std::move(s));
    });
}

// Hands out the section keys in order. The array is allocated here and belongs to the caller; the
// symbols in it do not. With no sections, or when memory runs out, the count is 0 and the array
// null.
void refbar_getcategories(t_refbar *x, long *count, symbol ***keys)
{
    if (!count || !keys)
        return;
    *count = (long)x->r_sections->size();
    *keys = *count ? reinterpret_cast<symbol **>(sysmem_newptr((t_ptr_size)*count * sizeof(symbol *))) : nullptr;
    if (*count && !*keys) {
        *count = 0;
        return;
    }
    for (long i = 0; i < *count; i++)
        (*keys)[i] = (*x->r_sections)[(size_t)i]->key;
}

// Does nothing when the key names no section or no component is alive.
void refbar_scrolltocategory(t_refbar *x, symbol *key)
{
    Section *s = section_by_key(x, key);
    RefbarComponent *c = refbar_component_of(x);
    if (s && c)
        c->listBox()->scrollToSectionHeader(s);
}

void refbar_newpatcherview(t_refbar *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    auto *c = new RefbarComponent(x);
    c->setVisible(true);
    // Cast to the base class because the argument travels untyped: the receiver must get the
    // address of a juce::Component.
    object_method(view, csym_setcontainedcomponent, x, (juce::Component *)c);
    // Without a parent the view did not take the component, and nobody else would delete it. Once
    // it has a parent, the list holds it weakly and does not delete it.
    if (!c->getParentComponent()) {
        delete c;
        return;
    }
    *x->r_component = c;
    auto &views = *x->r_views;
    // Pointers to components already deleted are dropped here, so opening and closing views does
    // not make the vector grow without end.
    views.erase(std::remove_if(views.begin(), views.end(),
                               [](const juce::Component::SafePointer<RefbarComponent> &p) {
                                   return p.getComponent() == nullptr;
                               }),
                views.end());
    views.emplace_back();
    views.back() = c;
    // Runs an empty filter to mark and count the entries and refresh the new list box; without it
    // the sections from refbar_new would still count 0 and stay hidden.
    refbar_perform_filter_startswith(x, gensym(""));
}

// Accepts view messages that need no work: a component that goes away clears the weak pointers by
// itself.
void refbar_nothing(t_refbar *, object *) {}

void *refbar_notify(t_refbar *x, symbol *s, symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->r_box, s, msg, sender, data);
}

// Makes a list from its box dictionary; null without one or before the class exists. The defaults
// come first, then the attributes from the dictionary, then the sections, which depend on the
// objectname and classnamespace just read.
void *refbar_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_refbar_class)
        return nullptr;
    auto *x = static_cast<t_refbar *>(object_alloc(s_refbar_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->r_box, 67, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->r_box.b_firstin = &x->r_box.b_ob;
    x->r_component = new juce::Component::SafePointer<RefbarComponent>();
    x->r_views = new std::vector<juce::Component::SafePointer<RefbarComponent>>();
    x->r_sections = new std::vector<std::unique_ptr<Section>>();
    x->r_contains[0] = x->r_startswith[0] = 0;
    x->r_selectedname = gensym("");
    atom_setsym(x->r_selecteditem, gensym(""));
    atom_setsym(x->r_selecteditem + 1, gensym(""));
    attr_dictionary_process(x, d);
    if (!x->r_classnamespace || !x->r_classnamespace->s_name[0])
        x->r_classnamespace = csym_box;
    // With no reference page for the object the list starts without sections and waits for
    // "dictionary_categories".
    if (t_dictionary *info = refpage_classinfo_get(x->r_classnamespace, x->r_objectname)) {
        static const char *const sections[][2] = {{"inlets", "Inlets"},      {"outlets", "Outlets"},
                                                  {"objargs", "Arguments"},  {"methods", "Messages"},
                                                  {"attributes", "Attributes"}, {"examples", "Examples"},
                                                  {"seealsos", "See Also"},  {"tags", "Tags"},
                                                  {"constructors", "Constructors"}};
        for (const auto &s : sections)
            build_section(x, info, s[0], s[1], !std::strcmp(s[0], "seealsos"));
    }
    jbox_ready(&x->r_box);
    return x;
}

void refbar_free(t_refbar *x)
{
    // Detach the living components first: they can outlast the list, and their models would
    // otherwise go on reading sections deleted below. The components themselves are not deleted
    // here.
    for (auto &c : *x->r_views)
        if (RefbarComponent *r = c.getComponent())
            r->forget();
    jbox_free(&x->r_box);
    delete x->r_component;
    x->r_component = nullptr;
    delete x->r_views;
    x->r_views = nullptr;
    delete x->r_sections;
    x->r_sections = nullptr;
}

// The class takes the attribute when adding succeeds; when it fails the attribute is still ours
// and is freed. A null attribute is passed over.
void refbar_addattr(plixclass *c, object *a)
{
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
}

} // namespace
} // namespace refbar_list

// Text of what the filter lets through, one line per section with visible entries, such as
// "Inlets: a, b (digest of b)". Labels are translated, so the text depends on the language. Empty
// for an object that is not a list.
std::string refbar_describe(object *o)
{
    using namespace refbar_list;
    t_refbar *x = refbar_of(o);
    if (!x)
        return std::string();
    std::string out;
    for (auto &s : *x->r_sections) {
        if (!s->visible)
            continue;
        out += std::string(s->label->s_name) + ":";
        const char *sep = " ";
        for (const Entry &e : s->entries) {
            if (!e.marked)
                continue;
            out += sep + std::string(e.name->s_name);
            if (e.digest)
                out += std::string(" (") + e.digest->s_name + ")";
            sep = ", ";
        }
        out += "\n";
    }
    return out;
}

// The list box of the component made last, not owned by the caller; null for another object or
// when that component is gone.
HierarchicalListBox *refbar_listbox(object *o)
{
    using namespace refbar_list;
    t_refbar *x = refbar_of(o);
    RefbarComponent *c = x ? refbar_component_of(x) : nullptr;
    return c ? c->listBox() : nullptr;
}

void refbar_initclass(void)
{
    using namespace refbar_list;
    assert(systhread_ismainthread());
    if (s_refbar_class)
        return;
    plixclass *c = class_new("refbar", PLIX_METHOD(refbar_new), PLIX_METHOD(refbar_free), (long)sizeof(t_refbar),
                             nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 100. 100.");
    refbar_addattr(c, attr_offset_new("fontname", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_refbar, r_fontname)));
    refbar_addattr(c, attr_offset_new("selectedname", csym_symbol, 0, nullptr, nullptr,
                                (long)offsetof(t_refbar, r_selectedname)));
    refbar_addattr(c, attr_offset_array_new("selecteditem", csym_atom, 2, 0, nullptr, nullptr, 0,
                                      (long)offsetof(t_refbar, r_selecteditem)));
    refbar_addattr(c, attr_offset_new("scrollpos", csym_float64, 0, nullptr, nullptr, (long)offsetof(t_refbar, r_scrollpos)));
    // The sections are built from this and classnamespace at creation, so setting either later
    // stores the value without rebuilding anything.
    refbar_addattr(c, attr_offset_new("objectname", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_refbar, r_objectname)));
    refbar_addattr(c, attr_offset_new("classnamespace", csym_symbol, 0, nullptr, nullptr,
                                (long)offsetof(t_refbar, r_classnamespace)));
    class_addmethod(c, PLIX_METHOD(refbar_dictionary_categories), "dictionary_categories", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(refbar_perform_filter_contains), "perform_filter_contains", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(refbar_perform_filter_startswith), "perform_filter_startswith", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(refbar_getcategories), "getcategories", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(refbar_scrolltocategory), "scrolltocategory", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(refbar_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(refbar_nothing), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(refbar_nothing), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(refbar_nothing), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(refbar_notify), "notify", A_CANT, 0);
    class_register(csym_box, c);
    // Set last, so the class becomes usable to refbar_of and refbar_new once its attributes and
    // methods are in place; it also makes later calls return early.
    s_refbar_class = c;
}

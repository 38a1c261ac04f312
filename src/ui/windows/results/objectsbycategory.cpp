/*
** The "obc" box (objectsbycategory.h). Invariants: a category's items array holds count object records, each
** freed with its category; a new filter's categories take the open and shows-all flags of an old category
** of the same name; the application-wide open states are saved before a view's first content is replaced
** and restored after the list has read the new content.
*/
#include "ui/windows/results/objectsbycategory.h"

#include "browser/catalogue/objdata.h"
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
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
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
#include <unordered_map>
#include <vector>

// Named, so that a unity batch never meets these helpers with another box file's of the same name.
namespace obc_list {
namespace {

/* One listed object (class "obc_objectinfo"): the fields the reference lists share. */
typedef struct _obc_objectinfo {
    // Stays the first field: object_alloc, object_free and the catalogue code treat a pointer to
    // the record as a pointer to an object.
    object ob;
    symbol *name;
    symbol *ownerclass;
    symbol *role;
    symbol *digest;
    char matches;
    t_dictionary *info;   // borrowed: the catalogue's entry, or the class's reference information
    symbol *displayname;
} t_obc_objectinfo;

/* One category as this box shows it. */
struct ObcCategory {
    symbol *name;
    // Array of owned records, null when the category has no entries. Slots from fillindex up hold
    // no record and must not be read.
    t_obc_objectinfo **items;
    char open;
    char showsall;
    // Number of slots filled so far. It is raised after each record is stored, so cleanup can rely
    // on it even when filling stopped halfway.
    long fillindex;
    // Number of items shown. obc_performfilter copies it from fillindex once filling has ended, so
    // both agree in a finished category.
    long count;
};

// Declared ahead because the box struct holds a pointer to it while the class itself needs the
// struct.
class ObjectsByCategoryComponent;

typedef struct _obc {
    t_jbox o_box;
    // Held through a heap object because the struct is raw memory whose C++ members would never be
    // constructed. The SafePointer turns null by itself when the component is deleted, so the box
    // never follows a dangling view.
    juce::Component::SafePointer<ObjectsByCategoryComponent> *o_component;
    symbol *o_selectedname;
    symbol *o_fontname;
    symbol *o_dragrole;
    double o_scrollpos;
    // Array of o_count entries. The addresses of its elements serve as the list's section handles,
    // so they are good only until the next filter replaces the array.
    ObcCategory *o_categories;
    // The array being replaced, set aside during obc_performfilter so that its flags can be
    // copied. It is null again when that call returns.
    ObcCategory *o_previous;
    long o_previouscount;
    long o_fillindex;
    long o_count;
} t_obc;

plixclass *s_obc_class;
plixclass *s_objectinfo_class;

/* The open flag of each category name, for every box of the application. */
std::unordered_map<symbol *, bool> &open_states()
{
    // Built on the first call, so it does not depend on the order of static initialisation. The
    // keys are interned symbols, so equal names share one entry whichever box they come from.
    static std::unordered_map<symbol *, bool> table;
    return table;
}

t_obc *obc_of(object *o)
{
    // The class pointer is compared before the cast, so a null object, an object of another class,
    // or a call made before registration gives null.
    return o && s_obc_class && object_class(o) == s_obc_class ? reinterpret_cast<t_obc *>(o) : nullptr;
}

juce::Colour named(const char *id, juce::Colour fallback)
{
    t_jrgba c = {0, 0, 0, 1};
    // A nonzero result means the colour was not found, and the caller's fallback is used in place
    // of the preset black.
    if (jcolor_getcolor(gensym(id), &c, nullptr) != 0)
        return fallback;
    return juce_color_from_jrgba(c);
}

juce::String obc_text_of(symbol *s)
{
    return s ? juce::String::fromUTF8(s->s_name) : juce::String();
}

/* ---- obc_objectinfo ---- */

void objectinfo_getname(t_obc_objectinfo *x, symbol **out)
{
    if (out)
        *out = x->name;
}

void objectinfo_refpagename(t_obc_objectinfo *x, char *buffer)
{
    if (buffer)
        std::strcpy(buffer, x->name ? x->name->s_name : "");
}

void *objectinfo_new(void)
{
    auto *x = static_cast<t_obc_objectinfo *>(object_alloc(s_objectinfo_class));
    if (!x)
        return nullptr;
    // Every symbol field starts as the empty symbol, not null, so a record whose catalogue entry
    // lacks a key can still be read and shown.
    x->name = x->ownerclass = x->role = x->digest = x->displayname = gensym("");
    x->matches = 0;
    x->info = nullptr;
    return x;
}

void objectinfo_initclass()
{
    // A second call returns here, which keeps one class pointer for all the records.
    if (s_objectinfo_class)
        return;
    plixclass *c = class_new("obc_objectinfo", PLIX_METHOD(objectinfo_new), nullptr, (long)sizeof(t_obc_objectinfo),
                             nullptr, 0, 0);
    class_addmethod(c, PLIX_METHOD(objectinfo_getname), "getname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectinfo_getname), "getmsgname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectinfo_refpagename), "refpagename", A_CANT, 0);
    object *a = attr_offset_new("dragrole", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_obc_objectinfo, role));
    // A refused attribute still belongs to the caller, so it is freed here.
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
    class_register(csym_nobox, c);
    s_objectinfo_class = c;
}

/* ---- categories ---- */

void dispose_categories(ObcCategory *cats, long count)
{
    // Null is a normal argument: a box that has not been filtered yet, or whose last filter found
    // nothing, has no array.
    if (!cats)
        return;
    for (long i = 0; i < count; i++) {
        // Runs to fillindex because that is the number of records really stored; the unfilled
        // slots own nothing.
        for (long k = 0; k < cats[i].fillindex; k++)
            object_free(cats[i].items[k]);
        if (cats[i].items)
            sysmem_freeptr(cats[i].items);
    }
    sysmem_freeptr(cats);
}

ObcCategory *category_named(t_obc *x, symbol *name)
{
    // Symbols are interned, so comparing pointers compares names. The result points into the array
    // and has the same short life.
    for (long i = 0; i < x->o_count; i++)
        if (x->o_categories[i].name == name)
            return &x->o_categories[i];
    return nullptr;
}

void notify_clients(t_obc *x, const char *what, void *data)
{
    object_notify(x, gensym(what), data);
}

void set_selected(t_obc *x, t_obc_objectinfo *item)
{
    // A null item, such as one from a row outside the category, leaves the previous selection in
    // place.
    if (item)
        object_attr_setsym(x, gensym("selectedname"), item->name);
}

// The list's view of the box. It copies nothing: each query reads the box's current categories,
// with the address of an ObcCategory passed around as the opaque section handle.
class ObjectsByCategory : public HierarchicalListBoxModel {
public:
    explicit ObjectsByCategory(t_obc *x) : owner(x) {}
    // Set to null by forget() once the box lets go of the view. The model then reports no
    // sections, and its callbacks stop notifying.
    t_obc *owner;

    ObcCategory *cat(void *s) { return static_cast<ObcCategory *>(s); }
    t_obc_objectinfo *item(void *s, int row)
    {
        // Rows come from the list and can be -1 or past the end; both give null, which the callers
        // test for.
        return s && row >= 0 && row < cat(s)->count ? cat(s)->items[row] : nullptr;
    }

    int getNumSections() override { return owner ? (int)owner->o_count : 0; }
    void *getSectionAtIndex(int i) override
    {
        return owner && i >= 0 && i < owner->o_count ? &owner->o_categories[i] : nullptr;
    }
    bool isSectionOpen(void *s) override { return s && cat(s)->open; }
    void sectionSetOpen(void *s, bool open) override
    {
        if (!s)
            return;
        // The flag lives in the category, so it survives a rebuild of the list. Clients are told
        // even when the value is the same, because the number of visible rows depends on it.
        cat(s)->open = open;
        if (owner)
            notify_clients(owner, "countchanged", nullptr);
    }
    bool sectionShowsAll(void *s) override { return s && cat(s)->showsall; }
    void sectionSetShowsAll(void *s, bool all) override
    {
        if (!s)
            return;
        cat(s)->showsall = all;
        if (owner)
            notify_clients(owner, "countchanged", nullptr);
    }
    // An empty category stays in the array but gets no header.
    bool isSectionHeaderVisible(void *s) override { return s && cat(s)->count != 0; }
    int getNumRowsForSection(void *s) override { return s ? (int)cat(s)->count : 0; }
    juce::String getSectionHeaderName(void *s) override { return s ? obc_text_of(cat(s)->name) : juce::String(); }
    int getSectionDefaultShowingItemCount(void *) override { return 10; }
    void getSectionItem(void *s, int row, juce::Image &icon, juce::Image *, juce::String &name,
                        juce::String &description) override
    {
        t_obc_objectinfo *it = item(s, row);
        if (!it)
            return;
        name = obc_text_of(it->name);
        // Items without a digest are completed here, when the list asks for the row, rather than
        // during filtering. A digest found is stored in the record, so the reference information
        // is looked up once; if there is none, the lookup runs again at the next request.
        if (!it->digest || !it->digest->s_name[0])
            if (t_dictionary *info = refpage_classinfo_get(csym_box, it->name)) {
                symbol *d = nullptr;
                if (dictionary_getsym(info, gensym("digest"), &d) == PLIX_ERR_NONE && d)
                    it->digest = d;
                it->info = info;
            }
        if (it->digest && it->digest->s_name[0])
            description = obc_text_of(it->digest);
        // All rows share the icon of the "object" file kind; if it is unavailable the caller's
        // image is left as it was.
        if (t_jsurface *surface = filekind_nametoicon(gensym("object")))
            if (juce::Image *image = jgraphics_image_from_surface(surface))
                icon = *image;
    }
    void sectionItemClicked(void *s, int row, const juce::MouseEvent &e) override
    {
        // Selects before notifying, so a client that reacts to the alt-click already finds the
        // clicked name in selectedname.
        selectedRowsChangedInSection(s, row);
        t_obc_objectinfo *it = item(s, row);
        if (owner && it && e.mods.isAltDown())
            notify_clients(owner, "iconaltclicked", it->name);
    }
    void sectionItemDoubleClicked(void *, int, const juce::MouseEvent &) override
    {
        // The notification names no item. A client that needs it can ask with "getname", which
        // returns the last selected name.
        if (owner)
            notify_clients(owner, "action", gensym("makeone"));
    }
    void selectedRowsChangedInSection(void *s, int row) override
    {
        if (owner)
            set_selected(owner, item(s, row));
    }
    bool paintSectionRowItem(void *s, int row, juce::Graphics &g, int w, int h, bool selected) override
    {
        juce::Image icon;
        juce::String text, secondary;
        // Going through getSectionItem also fetches a missing digest, so that cost falls on rows
        // that are painted. A bad row leaves the texts empty and the icon blank.
        getSectionItem(s, row, icon, nullptr, text, secondary);
        // Selection wins over striping. Otherwise rows alternate from the top of their own
        // category: row 0 gets the stripe, row 1 the plain background, row 2 the stripe.
        g.setColour(selected     ? named("inspector_selectedrow", juce::Colour(0xff9fc3ff))
                    : (row & 1) ? named("inspector_background", juce::Colours::white)
                                : named("refbar_stripe2", juce::Colour(0xfff2f2f2)));
        look.paintRowItem(g, w, h, selected, (row & 1) != 0, itemFont(), icon, nullptr, text, secondary, true);
        return true;
    }
    bool paintSectionHeader(void *s, juce::Graphics &g, int w, int h, bool selected) override
    {
        if (!s)
            return true;
        const juce::String more = sectionShowsMoreOrLess(s) ? getSectionHeaderShowMoreText(s) : juce::String();
        // With 37 items, a category that shows all reads "37" and a shortened one "10 of 37"; the
        // title puts this in brackets after the name. The word between the numbers is translated.
        const juce::String counted =
            cat(s)->showsall ? juce::String(cat(s)->count)
                             : juce::String(getSectionDefaultShowingItemCount(s)) +
                                   juce::String::fromUTF8(gensym_tr(" of ")->s_name) + juce::String(cat(s)->count);
        const juce::String title = obc_text_of(cat(s)->name) + " (" + counted + ")";
        look.paintSectionHeader(g, w, h, selected, title, true, cat(s)->open != 0, headerFont(), more,
                                cat(s)->count > 0 && cat(s)->open);
        return true;
    }
    int getRowHeight() override { return 22; }
    bool getSelectionIsCircular() override { return false; }
    juce::String getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) override
    {
        // A drag carries one item even if several rows are selected: the set is sorted, so this is
        // the topmost. With no usable row the empty description tells the list that there is
        // nothing to drag.
        const int first = rows.size() > 0 ? rows[0] : -1;
        t_obc_objectinfo *it = first >= 0 ? item(s, first) : nullptr;
        if (!it)
            return juce::String();
        t_jdrag *d = jdrag_new();
        jdrag_addsource(d, &it->ob);
        return juce::String::fromUTF8(jdrag_tostring(d));
    }

private:
    static juce::Font itemFont() { return juce::Font(juce::String::fromUTF8(systemfontname()), 13.0f, juce::Font::plain); }
    static juce::Font headerFont() { return juce::Font(juce::String::fromUTF8(systemfontname()), 13.0f, juce::Font::bold); }
    PlixLookAndFeel look;
};

/* The list's drags start from here: a list box drags only inside a drag container. */
class ObjectsByCategoryComponent : public juce::Component, public juce::DragAndDropContainer {
public:
    // The model is made first because the list keeps a raw pointer to it.
    explicit ObjectsByCategoryComponent(t_obc *x) : model(std::make_unique<ObjectsByCategory>(x))
    {
        list = std::make_unique<HierarchicalListBox>(juce::String(), model.get());
        list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(*list);
    }
    ~ObjectsByCategoryComponent() override
    {
        list.reset();   // before the model it refers to
        model.reset();
    }
    void resized() override { list->setBounds(getLocalBounds()); }
    // The component may outlive the box, so the model's link is cut here rather than relying on
    // the view to be deleted in time.
    void forget() { model->owner = nullptr; }
    HierarchicalListBox *listBox() { return list.get(); }
    ObjectsByCategory *listModel() { return model.get(); }
    // True until the first filter has filled this view. It keeps the flags of a view with no
    // content of its own from overwriting the application-wide states.
    bool nothingShownYet = true;

private:
    std::unique_ptr<ObjectsByCategory> model;
    std::unique_ptr<HierarchicalListBox> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ObjectsByCategoryComponent)
};

ObjectsByCategoryComponent *obc_component_of(t_obc *x)
{
    // Null in two cases: the holder was not made, or the component it referred to has been
    // deleted.
    return x->o_component ? x->o_component->getComponent() : nullptr;
}

void save_open_states(ObjectsByCategoryComponent *c)
{
    ObjectsByCategory *m = c->listModel();
    for (int i = 0; i < m->getNumSections(); i++) {
        void *s = m->getSectionAtIndex(i);
        // The header name is turned back into a symbol; interning makes it the same key that
        // restore_open_states looks up later, possibly for another box.
        open_states()[gensym(m->getSectionHeaderName(s).toRawUTF8())] = m->isSectionOpen(s);
    }
}

void restore_open_states(ObjectsByCategoryComponent *c)
{
    ObjectsByCategory *m = c->listModel();
    for (int i = 0; i < m->getNumSections(); i++) {
        void *s = m->getSectionAtIndex(i);
        auto found = open_states().find(gensym(m->getSectionHeaderName(s).toRawUTF8()));
        // Names missing from the table keep the flag they already have, which is open for a
        // category seen for the first time.
        if (found != open_states().end())
            m->sectionSetOpen(s, found->second);
    }
    // Open flags decide how many rows there are, so the list has to count again after they change.
    c->listBox()->updateContent();
}

/* ---- messages ---- */

void obc_performfilter(t_obc *x, t_objdata_filterfn fn, void *data, long flags, long extracount, object **extras)
{
    assert(systhread_ismainthread());
    ObjectsByCategoryComponent *c = obc_component_of(x);
    // Has to come before the categories are replaced: the model reads the box's array directly, so
    // afterwards the old flags could no longer be read by name.
    if (c && !c->nothingShownYet)
        save_open_states(c);
    t_hashtab *answer = objdata_performfilter(fn, data, flags, extracount, extras);
    std::vector<t_objdata_category *> records;
    if (answer) {
        long n = 0;
        symbol **keys = nullptr;
        hashtab_getkeys(answer, &n, &keys);
        for (long i = 0; i < n; i++) {
            object *o = nullptr;
            // The records are borrowed from the answer table, which must therefore stay alive
            // until the new categories are built.
            if (hashtab_lookup(answer, keys[i], &o) == PLIX_ERR_NONE && o)
                records.push_back(reinterpret_cast<t_objdata_category *>(o));
        }
        // The key array is a separate allocation from the table, so it is freed on its own.
        if (keys)
            sysmem_freeptr(keys);
    }
    // The hash table gives its keys in no useful order, so the categories are sorted by name here;
    // names that compare equal keep their relative order.
    std::stable_sort(records.begin(), records.end(), [](t_objdata_category *a, t_objdata_category *b) {
        return objdata_categoryname_compare(a->c_name, b->c_name) < 0;
    });
    x->o_previous = x->o_categories;
    x->o_previouscount = x->o_count;
    // The box counts as empty while the new array is built, so a query in between finds no
    // categories instead of half-filled ones.
    x->o_categories = nullptr;
    x->o_count = 0;
    const long n = (long)records.size();
    // Cleared memory gives every slot a null items pointer and a zero fillindex. No array is
    // allocated for an empty answer.
    auto *cats = n ? reinterpret_cast<ObcCategory *>(sysmem_newptrclear((t_ptr_size)n * (t_ptr_size)sizeof(ObcCategory)))
                   : nullptr;
    long made = 0;
    for (long i = 0; cats && i < n; i++) {
        t_objdata_category *rec = records[(size_t)i];
        // Indexed by made, not i, so the array has no gaps. If the second of three records is
        // skipped, the third goes into slot 1 and made ends at 2.
        ObcCategory &cat = cats[made];
        const long count = (long)linklist_getsize(rec->c_entries);
        cat.name = rec->c_name;
        // New names start open and complete; the loop below then replaces both flags if the box
        // showed that name before. When a view exists, restore_open_states has the last word on
        // open, but not on showsall, which is kept per box.
        cat.open = cat.showsall = 1;
        for (long k = 0; k < x->o_previouscount; k++)
            if (x->o_previous[k].name == cat.name) {
                cat.open = x->o_previous[k].open;
                cat.showsall = x->o_previous[k].showsall;
            }
        cat.items = count ? reinterpret_cast<t_obc_objectinfo **>(
                                sysmem_newptrclear((t_ptr_size)count * (t_ptr_size)sizeof(t_obc_objectinfo *)))
                          : nullptr;
        // Without room for its items the category is dropped: made does not advance, so the next
        // record overwrites this slot.
        if (count && !cat.items)
            continue;
        cat.fillindex = 0;
        for (long k = 0; k < count; k++) {
            auto *entry = static_cast<t_dictionary *>(linklist_getindex(rec->c_entries, k));
            auto *it = static_cast<t_obc_objectinfo *>(objectinfo_new());
            // Running out of memory keeps the records made so far instead of losing the whole
            // category.
            if (!it)
                break;
            symbol *s = nullptr;
            // An entry without a name leaves the empty symbol from objectinfo_new in place.
            if (dictionary_getsym(entry, gensym("name"), &s) == PLIX_ERR_NONE && s)
                it->name = s;
            it->role = gensym("object");
            // Cleared so that the name found above cannot be taken for the digest.
            s = nullptr;
            if (dictionary_getsym(entry, gensym("digest"), &s) == PLIX_ERR_NONE && s)
                it->digest = s;
            it->info = entry;
            cat.items[cat.fillindex++] = it;
        }
        // Counts what was stored, not what was asked for: if the sixth of eight records cannot be
        // made, the category shows five.
        cat.count = cat.fillindex;
        made++;
    }
    x->o_categories = made ? cats : nullptr;
    x->o_count = made;
    // When no category was finished, the box keeps null and the bare array is released here, since
    // nothing else refers to it.
    if (cats && !made)
        sysmem_freeptr(cats);
    // Possible only now, after the old flags have been copied. The list still has to drop its old
    // section handles, which the update below is for.
    dispose_categories(x->o_previous, x->o_previouscount);
    x->o_previous = nullptr;
    x->o_previouscount = 0;
    if (answer)
        object_free(answer);
    if (c) {
        // The list reads the new categories first; restoring then changes their open flags and
        // updates it once more.
        c->listBox()->updateContent();
        c->nothingShownYet = false;
        restore_open_states(c);
        c->listBox()->repaint();
    }
}

void obc_getcategories(t_obc *x, long *count, symbol ***names)
{
    // The names array is allocated for the caller and the box keeps no reference to it. When there
    // are no categories, or names is null, only the count is written.
    if (!count)
        return;
    *count = x->o_count;
    if (!x->o_count || !names)
        return;
    *names = reinterpret_cast<symbol **>(sysmem_newptr((t_ptr_size)x->o_count * (t_ptr_size)sizeof(symbol *)));
    // The count is put back to 0 so that a caller never sees a positive count with a null array.
    if (!*names) {
        *count = 0;
        return;
    }
    for (long i = 0; i < x->o_count; i++)
        (*names)[i] = x->o_categories[i].name;
}

void obc_scrolltocategory(t_obc *x, symbol *name)
{
    ObjectsByCategoryComponent *c = obc_component_of(x);
    ObcCategory *cat = category_named(x, name);
    // Needs both a live view and a category of that name; otherwise the message does nothing.
    if (c && cat)
        c->listBox()->scrollToSectionHeader(cat);
}

void obc_getname(t_obc *x, symbol **out)
{
    if (out)
        *out = x->o_selectedname;
}

void obc_disclosecategory(t_obc *x, symbol *name)
{
    ObjectsByCategoryComponent *c = obc_component_of(x);
    if (!c || !name)
        return;
    ObjectsByCategory *m = c->listModel();
    // The empty symbol stands for all categories and opens them without scrolling.
    if (!name->s_name[0]) {
        for (long i = 0; i < x->o_count; i++)
            m->sectionSetOpen(&x->o_categories[i], true);
        c->listBox()->updateContent();
        return;
    }
    ObcCategory *cat = category_named(x, name);
    if (!cat)
        return;
    // Opens the named category and closes the others: with A, B and C, the name B leaves just B
    // open. An unknown name has already returned, so it closes nothing.
    for (long i = 0; i < x->o_count; i++)
        m->sectionSetOpen(&x->o_categories[i], &x->o_categories[i] == cat);
    c->listBox()->updateContent();
    // Scrolls after the update, because closing the categories above moves the header.
    c->listBox()->scrollToSectionHeader(cat);
}

t_atom_long obc_count(t_obc *x)
{
    ObjectsByCategoryComponent *c = obc_component_of(x);
    // The list's rows include one header per category, which is taken off: two categories showing
    // 4 and 6 items make 12 rows and a count of 10. Without a view the answer is 0.
    return c ? (t_atom_long)(c->listBox()->getNumRows() - x->o_count) : 0;
}

void obc_newpatcherview(t_obc *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    object_method(view, gensym("getcomponent"));
    auto *c = new ObjectsByCategoryComponent(x);
    c->setVisible(true);
    // The cast matters: the class has two bases and the argument goes through an untyped message
    // call, so the pointer must already be the juce::Component one.
    object_method(view, csym_setcontainedcomponent, x, (juce::Component *)c);
    // A parent shows that the view took the component. Without one it still belongs to this
    // function and is deleted, and o_component is left unchanged.
    if (!c->getParentComponent()) {
        delete c;
        return;
    }
    *x->o_component = c;
}

void obc_freepatcherview(t_obc *x, object *)
{
    if (ObjectsByCategoryComponent *c = obc_component_of(x)) {
        // Saves before forget(), because a model without its owner reports no sections and nothing
        // would be stored. The next view filled in any such box picks these states up.
        save_open_states(c);
        c->forget();
    }
    *x->o_component = nullptr;
}

void obc_nothing(t_obc *, object *) {}

void *obc_notify(t_obc *x, symbol *s, symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->o_box, s, msg, sender, data);
}

void *obc_new(symbol *, long argc, atom *argv)
{
    // The box is built from a dictionary alone; without one, or before the class is registered,
    // creation fails with null.
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_obc_class)
        return nullptr;
    auto *x = static_cast<t_obc *>(object_alloc(s_obc_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->o_box, 67, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->o_box.b_firstin = &x->o_box.b_ob;
    x->o_component = new juce::Component::SafePointer<ObjectsByCategoryComponent>();
    x->o_selectedname = gensym("");
    x->o_dragrole = gensym("object");
    x->o_categories = x->o_previous = nullptr;
    x->o_count = x->o_previouscount = x->o_fillindex = 0;
    // Runs after the defaults above, so values saved in the dictionary replace them.
    attr_dictionary_process(x, d);
    // Comes last, when the fields that other methods read have been set.
    jbox_ready(&x->o_box);
    return x;
}

void obc_free(t_obc *x)
{
    if (x->o_component) {
        // Cuts the view off before the categories are freed, since a component that is still on
        // screen would otherwise read released memory.
        if (ObjectsByCategoryComponent *c = obc_component_of(x))
            c->forget();
        delete x->o_component;
        x->o_component = nullptr;
    }
    dispose_categories(x->o_categories, x->o_count);
    x->o_categories = nullptr;
    x->o_count = 0;
    jbox_free(&x->o_box);
}

void obc_addattr(plixclass *c, object *a)
{
    // Takes over the attribute: it ends up either in the class or freed. A null attribute is
    // skipped.
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
}

} // namespace
} // namespace obc_list

std::string obc_describe(object *o)
{
    using namespace obc_list;
    t_obc *x = obc_of(o);
    if (!x)
        return std::string();
    std::string out;
    for (long i = 0; i < x->o_count; i++) {
        const ObcCategory &cat = x->o_categories[i];
        // Gives one line per category, for example "Math [open, ten]: abs (text), sin", where
        // "ten" means the shortened display. The items are all listed whatever the flags say.
        out += std::string(cat.name->s_name) + (cat.open ? " [open, " : " [closed, ") + (cat.showsall ? "all]:" : "ten]:");
        const char *sep = " ";
        for (long k = 0; k < cat.count; k++) {
            out += sep + std::string(cat.items[k]->name->s_name);
            if (cat.items[k]->digest && cat.items[k]->digest->s_name[0])
                out += std::string(" (") + cat.items[k]->digest->s_name + ")";
            sep = ", ";
        }
        out += "\n";
    }
    return out;
}

HierarchicalListBox *obc_listbox(object *o)
{
    using namespace obc_list;
    t_obc *x = obc_of(o);
    ObjectsByCategoryComponent *c = x ? obc_component_of(x) : nullptr;
    return c ? c->listBox() : nullptr;
}

void obc_initclass(void)
{
    using namespace obc_list;
    assert(systhread_ismainthread());
    if (s_obc_class)
        return;
    // Comes first because filling a category allocates records of this class.
    objectinfo_initclass();
    plixclass *c = class_new("obc", PLIX_METHOD(obc_new), PLIX_METHOD(obc_free), (long)sizeof(t_obc), nullptr,
                             A_GIMME, 0);
    // Makes creation pass a dictionary, which obc_new insists on.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 100. 100.");
    // These attributes read and write the struct fields at the given offsets, so the declared type
    // must match the field: a symbol pointer here, a double for scrollpos.
    obc_addattr(c, attr_offset_new("selectedname", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_obc, o_selectedname)));
    obc_addattr(c, attr_offset_new("fontname", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_obc, o_fontname)));
    obc_addattr(c, attr_offset_new("dragrole", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_obc, o_dragrole)));
    obc_addattr(c, attr_offset_new("scrollpos", csym_float64, 0, nullptr, nullptr, (long)offsetof(t_obc, o_scrollpos)));
    // Methods of type A_CANT are called from C code with untyped arguments, so a changed parameter
    // list must be changed at the callers too.
    class_addmethod(c, PLIX_METHOD(obc_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(obc_nothing), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(obc_nothing), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(obc_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(obc_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(obc_getcategories), "getcategories", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(obc_scrolltocategory), "scrolltocategory", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(obc_getname), "getname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(obc_performfilter), "performfilter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(obc_disclosecategory), "disclosecategory", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(obc_count), "count", A_CANT, 0);
    class_register(csym_box, c);
    // Set last: until then obc_new refuses to create a box and obc_of recognises none.
    s_obc_class = c;
}

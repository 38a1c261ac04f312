/*
** The box's circle and inlet menus. One Session lives for one showing: it owns the popup, its submenus, the
** texts of the entries by id and the names each command's enumeration answered; all go when the showing
** ends. The highlight callback is registered only while a circle menu is up. Main thread only.
*/
#include "ui/patcherview/mouse/BoxCircleMenu.h"
#include "ui/patcherview/canvas/canvas_private.h"

#include "graphics/themes/jcolor.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "app/appobject/appobject.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/services/commands/commands.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/services/popup/jpopupmenu.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace BoxCircleMenu {
namespace {

// Built on first use, so a setChooser call made during static initialisation still finds it
// constructed. It starts empty, and choose() then runs the real popup.
Chooser &chooser()
{
    static Chooser c;
    return c;
}

using canvas_private::as;

using EnumFn = void *(*)(object *view, symbol *msg, object *box, long *count, symbol ***texts, void ***images,
                        void ***drawables, object **names, long *keep);

// This value has generatedBit set, so without its own test in trackHighlight it would be taken for
// a generated entry.
constexpr long reservedId = 1194632015;
// Circle menu items that have no id of their own but own a submenu are numbered from here, in menu
// order.
constexpr long firstCounterId = 100;
constexpr long firstInletId = 500;

juce::Component::SafePointer<juce::Component> safe(juce::Component *c)
{
    juce::Component::SafePointer<juce::Component> p;
    p = c;
    return p;
}

struct Session {
    // Ending the text edit or running the modal menu can delete either component. These read as
    // null afterwards, while the references the callers hold would dangle.
    juce::Component::SafePointer<juce::Component> boxRef, canvasRef;
    t_jbox *box = nullptr;
    object *view = nullptr;
    t_jpopupmenu *popup = nullptr;
    std::vector<t_jpopupmenu *> submenus;       // owned until the popup that holds them is shown
    std::map<long, std::string> texts;           // entry id -> its text
    // The value may be null when an enumeration gave no names. sendResult then leaves the fourth
    // atom out.
    std::map<symbol *, object *> names;          // command name -> what its enumeration answered
    // The command whose entry was last reported to the view as highlighted; null when no end of
    // highlighting is owed.
    t_jcommand *tracked = nullptr;
    long counter = firstCounterId;
    // Counts what addEntry added, so headers and separators do not count. A menu left at 0 is not
    // shown.
    int entries = 0;

    Session(BoxComponent &b, PatcherComponent &c) : boxRef(safe(&b)), canvasRef(safe(&c)), box(b.getBox())
    {
        view = c.getHost().getViewForEditing();
    }
    // Runs on the early returns too. The list also holds submenus that were left out for being
    // empty, which no other popup would release.
    ~Session()
    {
        for (auto *m : submenus)
            jpopupmenu_destroy(m);
        jpopupmenu_destroy(popup);
    }

    t_jpopupmenu *newPopup()
    {
        t_jpopupmenu *m = jpopupmenu_create();
        jpopupmenu_setstandardstyle(m, 1, 0, 0);
        return m;
    }

    // When the colour name is null or unknown the header is still added, and the menu's header
    // colour stays as it was.
    void headerIn(t_jpopupmenu *m, const char *text, symbol *colourName)
    {
        t_jrgba on{}, off{};
        if (colourName && jcolor_getcolor(colourName, &on, &off) == PLIX_ERR_NONE)
            jpopupmenu_setheadercolor(m, on);
        jpopupmenu_addheader(m, text);
    }

    // The id must be unique within the showing: a second entry with the same id would replace the
    // text sendResult looks up. The popup call takes a disabled flag, hence the inversion.
    void addEntry(t_jpopupmenu *m, long id, const char *text, bool ticked, bool enabled)
    {
        jpopupmenu_additem(m, id, text, nullptr, ticked ? 1 : 0, enabled ? 0 : 1, nullptr);
        texts[id] = text;
        ++entries;
    }

    /* Asks the view for a command's entries; false when nothing answered. */
    bool enumerate(t_jcommand *c, long *count, symbol ***items, void ***images, void ***drawables, object **named,
                   long *keep)
    {
        *count = 0;
        *items = nullptr;
        *images = *drawables = nullptr;
        *named = nullptr;
        *keep = 0;
        method m = view ? zgetfn(view, c->c_enummsg) : nullptr;
        if (!m)
            return false;
        as<EnumFn>(m)(view, c->c_enummsg, (object *)box, count, items, images, drawables, named, keep);
        // A count without texts is no answer either. Callers skip the command and add nothing for
        // it.
        return *count > 0 && *items != nullptr;
    }

    // Call it after addTexts, which still reads the arrays. The circle menu passes always as
    // false: a set keep leaves everything alone, otherwise texts and images are freed and
    // drawables are not. The inlet menu passes true, so keep is ignored and all three go. The
    // names object is not touched, since sendResult may need it.
    void release(symbol **items, void **images, void **drawables, long keep, bool always)
    {
        if (keep && !always)
            return;
        sysmem_freeptr(items);
        sysmem_freeptr(images);
        if (always)
            sysmem_freeptr(drawables);
    }

    /* The generated texts of one command into target, with ids from base. The markers open and close
       submenus; a submenu's title is the text of the names array at the marker's place. */
    void addTexts(t_jpopupmenu *target, t_jcommand *c, long base, long count, symbol **items, object *named)
    {
        // Holds the enclosing menus with their titles while a submenu is being filled; current and
        // title describe the innermost level.
        std::vector<std::pair<t_jpopupmenu *, std::string>> stack;
        t_jpopupmenu *current = target;
        std::string title;
        for (long j = 0; j < count; j++) {
            // A null text becomes an entry with empty text rather than being dropped, so it keeps
            // its place in the numbering.
            const char *t = items[j] ? items[j]->s_name : "";
            if (std::strcmp(t, "-") == 0) {
                jpopupmenu_addseparator(current);
            } else if (std::strcmp(t, "##pushsubmenu##") == 0) {
                stack.emplace_back(current, title);
                current = newPopup();
                // Recorded at once, so the Session destroys it whether or not it ends up attached
                // to a menu.
                submenus.push_back(current);
                title = nameAt(named, j);
                char colour[256];
                std::snprintf(colour, sizeof colour, "%s_header", c->c_name->s_name);
                headerIn(current, title.c_str(), gensym(colour));
            } else if (std::strcmp(t, "##popsubmenu##") == 0) {
                // A closing marker with nothing open is ignored; reading the back of an empty
                // stack would be undefined.
                if (stack.empty())
                    continue;
                t_jpopupmenu *done = current;
                auto [below, outer] = stack.back();
                stack.pop_back();
                if (countItems(done) > 0)   // an empty submenu is left out
                    jpopupmenu_addsubmenu(below, title.c_str(), done, 0);
                current = below;
                title = outer;
            } else {
                // A leading exclamation mark means ticked and is not part of the text: "!Red"
                // shows as a ticked "Red", and "Red" is what gets sent.
                const bool ticked = t[0] == '!';
                // Markers and separators use up an index too, so j stays the position in the
                // enumeration's own array. For the texts A, push, B, pop, C the ids are base, base
                // + 2 and base + 4.
                addEntry(current, base + j, ticked ? t + 1 : t, ticked, true);
            }
        }
    }

    // Gives an empty title when there is no names object, it is not an atomarray, or it is shorter
    // than the texts.
    static std::string nameAt(object *named, long j)
    {
        long ac = 0;
        atom *av = nullptr;
        if (!named || object_classname(named) != gensym("atomarray") ||
            atomarray_getatoms((t_atomarray *)named, &ac, &av) != PLIX_ERR_NONE || j >= ac)
            return {};
        symbol *sym = atom_getsym(&av[j]);
        return sym ? sym->s_name : "";
    }

    // Items with id 0, as JUCE gives separators and section headers, do not count, so a submenu
    // holding just its header comes out as 0.
    static int countItems(t_jpopupmenu *m)
    {
        int n = 0;
        for (juce::PopupMenu::MenuItemIterator it(*(juce::PopupMenu *)jpopupmenu_getjucemenu(m)); it.next();)
            n += it.getItem().itemID != 0;
        return n;
    }
};

// The callback is registered without user data and finds its session here. Set while showCircle
// waits for the choice, null otherwise.
Session *s_tracking = nullptr;

// The box and inlet of the inlet menu being built.
t_jbox *s_inletMenuBox = nullptr;
// Set around the enumeration and around sending the choice, and cleared straight after each, so
// inletMenuInlet answers 0 in between, even while the menu is open.
long s_inletMenuInlet = 0;

// A null text tells the view that highlighting has ended. A view without the tracking method is
// passed over silently.
void sendTrack(Session &s, t_jcommand *c, const char *text, long index, long enabled, long ticked, void *component)
{
    if (!s.view || !zgetfn(s.view, psym_enumitemtrack))
        return;
    object_method(s.view, psym_enumitemtrack, c->c_name, s.box, text ? gensym(text) : nullptr, (void *)index,
                  (void *)enabled, (void *)ticked, component);
}

void trackHighlight(void *, const char *text, long id, long enabled, long ticked, long hasSubmenu, void *component)
{
    Session *s = s_tracking;
    if (!s)
        return;
    if (text && *text && id != 0 && id != reservedId && !hasSubmenu) {
        // Entries of one-entry commands are not reported, and tracked keeps its value.
        if (!(id & generatedBit))
            return;
        t_jcommand *c = jcommand_fromid((id / 65536) & ~0x4000L);
        if (!c)
            return;
        sendTrack(*s, c, text, id & 0xffff, enabled, ticked, component);
        s->tracked = c;
        return;
    }
    // The pointer is on no reportable entry: the end is sent once, and clearing tracked keeps
    // further such calls quiet.
    if (s->tracked) {
        sendTrack(*s, s->tracked, nullptr, 0, 0, 0, nullptr);
        s->tracked = nullptr;
    }
}

/* Sends the chosen entry as the message its command names. */
void sendResult(Session &s, t_jcommand *c, long result)
{
    atom av[4];
    // The message carries the index, the text and the box, then the names object if there is one.
    // A one-entry command has no index and sends 0.
    atom_setlong(&av[0], (result & generatedBit) ? (result & 0xffff) : 0);
    const auto text = s.texts.find(result);
    atom_setsym(&av[1], gensym(text != s.texts.end() ? text->second.c_str() : ""));
    atom_setobj(&av[2], (object *)s.box);
    long ac = 3;
    if (auto n = s.names.find(c->c_name); n != s.names.end() && n->second) {
        atom_setobj(&av[3], n->second);
        ac = 4;
    }
    // Commands aimed at the application go to its object, the others to the view. With no view
    // nothing is sent.
    object *target = c->c_target == csym_plix ? (object *)plix_get() : s.view;
    // The edit commands answer through a result atom and refuse a call without one.
    atom rv;
    if (target)
        object_method_typed(target, c->c_name, ac, av, &rv);
}

void act(Session &s, t_jmenu *menu, long result)
{
    // Undoes the id arithmetic. With item id 100 and index 3 the result is 100 x 65536 +
    // 0x40000000 + 3 = 1080295427; divided by 65536 it gives 16484, and clearing 0x4000 leaves
    // 100. The low 16 bits give back the 3.
    const long itemId = (result / 65536) & ~0x4000L;
    const long n = (long)linklist_getsize(menu->m_items);
    for (long i = 0; i < n; i++) {
        auto *item = (t_jmenuitem *)linklist_getindex(menu->m_items, i);
        if (!item || item->i_kind == JMENUITEM_SEPARATOR || !item->i_command)
            continue;
        if (item->i_menuid == itemId) {
            sendResult(s, item->i_command, result);
            return;
        }
    }
    cpost("no menu item found %ld %ld\n", itemId, result & 0xffff);
}

long choose(Session &s, bool circle, double x, double y, t_rect above, bool atPoint = false)
{
    // An installed chooser replaces all three ways of showing, and its answer is handled like a
    // real choice.
    if (chooser())
        return chooser()(s.popup, circle, x, y);
    if (circle && atPoint)
        return jpopupmenu_popup(s.popup, 0, x, y);
    if (circle)
        return jpopupmenu_popup_centered(s.popup, 0, x, y);
    juce::ignoreUnused(above);
    return jpopupmenu_popup_abovebox(s.popup, (object *)s.box, s.view, 0, 0);
}

} // namespace

long inletMenuInlet(object *box)
{
    if (!box || !s_inletMenuBox)
        return 0;
    // The caller may hold either the box or the object inside it, so both are compared.
    return box == (object *)s_inletMenuBox || box == jbox_get_object((object *)s_inletMenuBox) ? s_inletMenuInlet : 0;
}

void setChooser(Chooser c)
{
    chooser() = std::move(c);
}

namespace {

void showCircle(BoxComponent &box, PatcherComponent &canvas, const juce::Point<int> *at)
{
    assert(systhread_ismainthread());
    // Made before the edit is ended, so that boxRef is already watching when endEditBox deletes
    // the box's component.
    Session s(box, canvas);
    if (box.isEditing())
        canvas.endEditBox();
    // From here on box is used directly, so a component that went away with its edit must stop the
    // showing.
    if (!s.boxRef)
        return;
    canvas.getSelectedCords().deselectAll();
    canvas.forgetGroupIndividualSelection();
    canvas.getSelectedBoxes().selectOnly(&box);
    // Looked up after the selection has changed: without the menu the box still ends up selected
    // alone.
    t_jmenu *menu = jmenu_lookup(psym_modifymenu);
    if (!menu)
        return;
    s.popup = s.newPopup();
    t_jrgba on{}, off{};
    if (jcolor_getcolor(gensym("patcher_circle_fill"), &on, &off) == PLIX_ERR_NONE)
        jpopupmenu_setheadercolor(s.popup, on);
    // The header names the box's class (or what the box says it is).
    symbol *title = nullptr;
    object *o = jbox_get_object((object *)s.box);
    if (zgetfn((object *)s.box, psym_getmenuclassname))
        title = (symbol *)object_method((object *)s.box, psym_getmenuclassname);
    if (!title)
        title = object_classname(o ? o : (object *)s.box);
    jpopupmenu_addheader(s.popup, title ? title->s_name : "");

    const long n = (long)linklist_getsize(menu->m_items);
    for (long i = 0; i < n; i++) {
        auto *item = (t_jmenuitem *)linklist_getindex(menu->m_items, i);
        if (!item)
            continue;
        if (item->i_kind == JMENUITEM_SEPARATOR) {
            jpopupmenu_addseparator(s.popup);
            continue;
        }
        t_jcommand *c = item->i_command;
        if (!c) {
            cpost("item without a command index %ld\n", i);
            continue;
        }
        // A command without an enumeration message gives one line: a header if flagged so, else an
        // entry whose id has zero low bits and no generatedBit. Without a view it counts as
        // enabled.
        if (!c->c_enummsg || c->c_enummsg == gensym("")) {
            const bool enabled = s.view ? jcommand_getenable(c, s.view) != 0 : true;
            if (c->c_flags & JCOMMAND_FLAG_HEADER)
                jpopupmenu_addheader(s.popup, c->c_label ? c->c_label->s_name : "");
            else
                s.addEntry(s.popup, item->i_menuid * 65536, c->c_label ? c->c_label->s_name : c->c_name->s_name,
                           c->c_checked != 0, enabled);
            continue;
        }
        // The number is written into the menu's item because act() later finds the chosen item by
        // it. Left at 0, several such items would share one id range.
        if (item->i_menuid == 0 && (c->c_flags & JCOMMAND_FLAG_OWNSUBMENU))
            item->i_menuid = s.counter++;
        long count = 0, keep = 0;
        symbol **items = nullptr;
        void **images = nullptr, **drawables = nullptr;
        object *named = nullptr;
        if (!s.enumerate(c, &count, &items, &images, &drawables, &named, &keep))
            continue;
        // Adding generatedBit keeps generated ids apart from the id of a one-entry command with
        // the same item id, even at index 0.
        const long base = item->i_menuid * 65536 + generatedBit;
        if (c->c_flags & JCOMMAND_FLAG_OWNSUBMENU) {
            t_jpopupmenu *sub = s.newPopup();
            s.submenus.push_back(sub);
            s.addTexts(sub, c, base, count, items, named);
            jpopupmenu_addsubmenu(s.popup, c->c_label ? c->c_label->s_name : "", sub, 0);
        } else {
            s.addTexts(s.popup, c, base, count, items, named);
        }
        s.release(items, images, drawables, keep, false);
        s.names[c->c_name] = named;
    }
    if (s.entries == 0)
        return;
    // Centred on the middle of the box's left edge, or at the point given.
    const auto screen = box.getScreenBounds();
    // The component's bounds include a margin around the box, so the margin is added to reach the
    // visible edge: a component at x 200 with margin 5 gives 205.
    const double x = at ? at->x : screen.getX() + box.getMarginForScreen(), y = at ? at->y : screen.getCentreY();
    s_tracking = &s;
    jpopupmenu_setitemcallback(trackHighlight, nullptr);
    const long result = choose(s, true, x, y, {}, at != nullptr);
    jpopupmenu_setitemcallback(nullptr, nullptr);
    // Acts as a last move off the menu, so a command still tracked gets its end before the choice
    // is sent. It has to precede clearing s_tracking, without which trackHighlight returns at
    // once.
    trackHighlight(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    s_tracking = nullptr;
    // 0 means nothing was chosen. The canvas may have been deleted while the modal menu ran.
    if (result != 0 && s.canvasRef)
        act(s, menu, result);
}

} // namespace

void show(BoxComponent &box, PatcherComponent &canvas)
{
    showCircle(box, canvas, nullptr);
}

void showAt(BoxComponent &box, PatcherComponent &canvas, juce::Point<int> screen)
{
    showCircle(box, canvas, &screen);
}

void showInletMenu(BoxComponent &box, PatcherComponent &canvas, long inlet)
{
    assert(systhread_ismainthread());
    Session s(box, canvas);
    t_jmenu *menu = jmenu_lookup(psym_boxinletmenu);
    if (!menu)
        return;
    s.popup = s.newPopup();
    const long n = (long)linklist_getsize(menu->m_items);
    for (long i = 0; i < n; i++) {
        auto *item = (t_jmenuitem *)linklist_getindex(menu->m_items, i);
        if (!item || item->i_kind == JMENUITEM_SEPARATOR || !item->i_command)
            continue;
        t_jcommand *c = item->i_command;
        // Numbered afresh at each showing by place in the menu, skipped items included: the third
        // item gets 502, and its entries start at 502 x 65536 + 0x40000000 = 1106640896.
        item->i_menuid = firstInletId + i;
        long count = 0, keep = 0;
        symbol **items = nullptr;
        void **images = nullptr, **drawables = nullptr;
        object *named = nullptr;
        // The enumeration message has no argument for the inlet, so the view can ask
        // inletMenuInlet for it during the call.
        s_inletMenuBox = s.box;
        s_inletMenuInlet = inlet;
        const bool answered = s.enumerate(c, &count, &items, &images, &drawables, &named, &keep);
        s_inletMenuBox = nullptr;
        s_inletMenuInlet = 0;
        if (!answered)
            continue;
        char colour[256];
        std::snprintf(colour, sizeof colour, "%s_header", c->c_name->s_name);
        // Each answering command gets its own header, as they all share one popup.
        s.headerIn(s.popup, c->c_label ? c->c_label->s_name : "", gensym(colour));
        s.addTexts(s.popup, c, item->i_menuid * 65536 + generatedBit, count, items, named);
        s.release(items, images, drawables, keep, true);
        s.names[c->c_name] = named;
    }
    if (s.entries == 0)
        return;
    // The inlet menu is placed from the box and view, so the point is just zeros; a chooser
    // receives them as they are.
    const long result = choose(s, false, 0, 0, {});
    if (result != 0 && s.canvasRef) {
        // The chosen entry is sent to the inlet the menu was shown for.
        s_inletMenuBox = s.box;
        // Set again for the message itself, so whatever handles it can ask for the inlet as the
        // enumeration did.
        s_inletMenuInlet = inlet;
        act(s, menu, result);
        s_inletMenuBox = nullptr;
        s_inletMenuInlet = 0;
    }
}

} // namespace BoxCircleMenu

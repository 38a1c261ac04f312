/*
** The "_jm" menu objects and the calls over the bar models. The current bar is the one insertions and
** shortcuts go to; the installed bar is the one every window's menu bar shows. Neither ever points at a
** deleted model (the model's destructor clears both). Made-up ids only grow.
*/
#include "ui/services/menus/jm.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/services/menus/PlixMenuBarComponent.h"
#include "ui/services/menus/PlixMenuModel.h"

#include <cassert>
#include <cstring>
#include <map>

extern "C" {
}

namespace {

// Null until jm_initclass has run; jm_new makes no menu before that.
plixclass *s_jm_class = nullptr;
PlixMenuModel *s_jm_current = nullptr;   // the bar insertions go to
PlixMenuModel *s_jm_installed = nullptr; // the bar the windows show
void *s_jm_menuwindow = nullptr;         // the window of the bar whose menu is being refreshed
bool s_jm_updating = false;              // set while the application refreshes a menu before it shows
int64_t s_jm_bogusid = JM_FIRST_BOGUSID;

#define JM_ASSERT_MAIN() assert(systhread_ismainthread())

// Callers count entries from 1 while the list counts from 0, so n = 1 reads index 0. With two
// entries, n = 0 and n = 3 both give null, which the callers treat as nothing to do.
t_jm *entry_at(t_jm *x, long n)
{
    if (!x || !x->j_items || n < 1 || n > (long)linklist_getsize(x->j_items))
        return nullptr;
    return static_cast<t_jm *>(linklist_getindex(x->j_items, n - 1));
}

// An entry is itself a `_jm` object, made by jm_new like a menu, so it also gets a list of its
// own. Null when x has no list or the object could not be made.
t_jm *append_entry(t_jm *x, const char *text)
{
    if (!x || !x->j_items)
        return nullptr;
    t_jm *e = jm_new(0, text);
    if (e)
        linklist_append(x->j_items, e);
    return e;
}

// The pointer is cleared before the windows are told. Code that deletes the model must come
// through here first, while the bars can still detach from it.
void clear_installed()
{
    if (s_jm_installed) {
        s_jm_installed = nullptr;
        PlixMenuBarComponent::showInEveryWindow(nullptr);
    }
}

void *jm_update_deferred(void *, symbol *, short, atom *)
{
    jm_update();
    return nullptr;
}

void call_updatemenu(t_jm *menu)
{
    symbol *plix = csym_plix;
    if (plix->s_thing && menu)
        object_method(plix->s_thing, csym_updatemenu, menu);
}

// Menus nest through submenus that callers may (wrongly) make circular; deeper than this is not built.
constexpr int maxBuildDepth = 64;

// Builds one level and calls itself for submenus. Which kind of item an entry becomes depends on
// the order of the tests: a submenu wins over a separator, a separator over a header, and a header
// over a command. When positions is given, it receives the id of each plain item with its row.
juce::PopupMenu build(t_jm *menu, PlixMenuModel *model, long forPopup, std::map<int, long> *positions, int depth)
{
    juce::PopupMenu result;
    if (!menu || !menu->j_items)
        return result;
    if (depth > maxBuildDepth) {
        error("menu \"%s\": submenus nested more than %d deep (a menu inside itself?) are left out",
              menu->j_text ? menu->j_text->s_name : "", maxBuildDepth);
        return result;
    }
    const long count = (long)linklist_getsize(menu->j_items);
    for (long i = 0; i < count; i++) {
        auto *e = static_cast<t_jm *>(linklist_getindex(menu->j_items, i));
        if (!e)
            continue;
        const juce::String text = juce::String::fromUTF8(e->j_text ? e->j_text->s_name : "");
        if (e->j_submenu) {
            result.addSubMenu(text, build(e->j_submenu, model, forPopup, positions, depth + 1), e->j_enabled != 0, nullptr,
                              e->j_checked != 0, 0);
        } else if (e->j_separator) {
            result.addSeparator();
        } else if (e->j_header) {
            // This branch needs a model, a bar menu and a shortcut defined for the id. A command
            // without a shortcut becomes a plain item below, with its state taken straight from
            // the entry.
            result.addSectionHeader(text);
        } else if (model && !forPopup && e->j_cmdid != 0 && model->getKeyPress(e->j_cmdid)) {
            // The command item takes its enabled state, check mark and shortcut text from getCommandInfo.
            auto &manager = model->getCommandManager();
            const int id = (int)e->j_cmdid;
            // getCommandInfo reads the enabled state and check mark from this entry, so it must be
            // set before addCommandItem asks for them. It is reset right after; otherwise later
            // queries about other commands would report this entry's state.
            model->setCurrentEntry(e);
            juce::Array<juce::CommandID> known;
            model->getAllCommands(known);
            if (!known.contains(id))
                model->addItemsWithCommands(menu); // an entry added after its menu went into the bar
            if (manager.getCommandForID(id) == nullptr) {
                // Registered late (after the bar was set): without this the library drops the item.
                juce::ApplicationCommandInfo info(id);
                model->getCommandInfo(id, info);
                manager.registerCommand(info);
            }
            result.addCommandItem(&manager, id, text);
            model->setCurrentEntry(nullptr);
            model->noteBuiltItem(id, e->j_text);
        } else {
            // Zero cannot serve as an item id, because the popup returns it when nothing was
            // chosen. An entry without a command therefore takes the next made-up id, which still
            // tells it apart from its neighbours.
            const int id = e->j_cmdid != 0 ? (int)e->j_cmdid : (int)s_jm_bogusid++;
            result.addItem(id, text, e->j_enabled != 0, e->j_checked != 0);
            // Rows count from 1 within the entry's own menu, and separators count too: in Open,
            // separator, Close, the last gets row 3. An entry in a submenu gets its row there, and
            // emplace keeps the first row if an id occurs twice.
            if (positions)
                positions->emplace(id, i + 1);
            if (model)
                model->noteBuiltItem(id, e->j_text);
        }
    }
    return result;
}

} // namespace

// The notes of the previous build are dropped once here, not in build, which calls itself for
// submenus and would otherwise lose what the outer levels had noted.
juce::PopupMenu jm_jucemenu(t_jm *menu, PlixMenuModel *model, long forPopup)
{
    JM_ASSERT_MAIN();
    if (model)
        model->forgetBuiltItems();
    return build(menu, model, forPopup, nullptr, 0);
}

extern "C" {

void jm_initclass(void)
{
    if (s_jm_class)
        return;
    plixclass *c = class_new("_jm", PLIX_METHOD(jm_new), PLIX_METHOD(jm_free), (long)sizeof(t_jm), nullptr,
                             A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jm_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_jm_class = c;
}

t_jm *jm_new(long, const char *text)
{
    JM_ASSERT_MAIN();
    // The class is made by the window layer's start-up, before anything asks for a menu.
    assert(s_jm_class);
    if (!s_jm_class) {
        error("jm_new: the menus are not set up");
        return nullptr;
    }
    auto *x = static_cast<t_jm *>(object_alloc(s_jm_class));
    if (!x)
        return nullptr;
    x->j_items = linklist_new();
    x->j_text = gensym(text ? text : "");
    x->j_separator = 0;
    x->j_enabled = 1;
    x->j_checked = 0;
    x->j_header = 0;
    x->j_cmdid = 0;
    x->j_submenu = nullptr;
    x->j_reference = nullptr;
    // The first menu or entry made also makes the current bar, so shortcuts defined before any
    // jm_insertmenu have a model to go to.
    if (!s_jm_current)
        s_jm_current = new PlixMenuModel();
    return x;
}

// Runs for menus and entries alike. The live models let go of x first, so none keeps a pointer to
// it in its bar, as its application menu or as its current entry. The submenu is merely
// referenced: its pointer is dropped and the submenu itself is not freed.
void jm_free(t_jm *x)
{
    for (PlixMenuModel *m : PlixMenuModel::liveModels())
        m->forgetMenu(x);
    if (x->j_items) {
        object_free(x->j_items);
        x->j_items = nullptr;
    }
    x->j_submenu = nullptr;
}

void *jm_notify(t_jm *x, symbol *, symbol *msg, void *sender, void *)
{
    // Reached through the attachment made in jm_assignsubmenu. Comparing the sender keeps the free
    // notice of some other object from clearing the present submenu.
    if (msg == csym_free && sender && sender == x->j_submenu)
        x->j_submenu = nullptr;
    return nullptr;
}

void jm_delete(t_jm *x)
{
    if (x)
        object_free(x);
}

void jm_appenditem(t_jm *x, const char *text)
{
    append_entry(x, text);
}

void jm_appendseparator(t_jm *x)
{
    if (t_jm *e = append_entry(x, ""))
        e->j_separator = 1;
}

long jm_itemcount(t_jm *x)
{
    return x && x->j_items ? (long)linklist_getsize(x->j_items) : 0;
}

void jm_deleteitem(t_jm *x, long n)
{
    // The entries behind the deleted one move up, so after deleting n the former n + 1 answers to
    // n. A caller deleting several should go from the last to the first.
    if (entry_at(x, n))
        linklist_deleteindex(x->j_items, n - 1);
}

void jm_deleteallitems(t_jm *x)
{
    if (x && x->j_items)
        linklist_clear(x->j_items);
}

void jm_setitem(t_jm *x, long n, long flag)
{
    if (t_jm *e = entry_at(x, n))
        e->j_enabled = flag != 0;
}

void jm_checkitem(t_jm *x, long n, long flag)
{
    if (t_jm *e = entry_at(x, n))
        e->j_checked = flag != 0;
}

void jm_setheader(t_jm *x, long n, long flag)
{
    if (t_jm *e = entry_at(x, n))
        e->j_header = flag != 0;
}

short jm_getcheck(t_jm *x, long n, short *out)
{
    t_jm *e = entry_at(x, n);
    // With no such entry the result is 0 and *out keeps its old value.
    if (!e)
        return 0;
    const short c = e->j_checked ? 1 : 0;
    if (out)
        *out = c;
    return c;
}

symbol *jm_settext(t_jm *x, long n, const char *text)
{
    t_jm *e = entry_at(x, n);
    if (!e)
        return nullptr;
    e->j_text = gensym(text ? text : "");
    return e->j_text;
}

namespace {

// Copies text into a caller's buffer of size bytes, NUL included; a text that does not fit is cut at a
// character boundary so the caller never holds half a UTF-8 sequence.
void copy_bounded(char *buffer, long size, const char *text)
{
    if (!buffer || size <= 0)
        return;
    size_t n = std::strlen(text);
    // A text of exactly size bytes does not fit either, as the NUL needs one. The loop looks at
    // the first byte left out and steps back while it continues a character. With size 4 and the
    // bytes a, b, C3, A9, n starts at 3, finds A9, drops to 2, finds C3 and stops, so the buffer
    // holds "ab".
    if (n >= (size_t)size) {
        n = (size_t)size - 1;
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
            n--;
    }
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

} // namespace

void jm_gettext(t_jm *x, long n, char *buffer, long size)
{
    // When there is no entry n the buffer is left untouched, so the caller should set it
    // beforehand.
    if (t_jm *e = entry_at(x, n))
        copy_bounded(buffer, size, e->j_text ? e->j_text->s_name : "");
}

void jm_gettitle(t_jm *x, char *buffer, long size)
{
    if (x)
        copy_bounded(buffer, size, x->j_text ? x->j_text->s_name : "");
}

void jm_setcmdid(t_jm *x, long n, int64_t id)
{
    if (t_jm *e = entry_at(x, n))
        e->j_cmdid = id;
}

int64_t jm_getid(t_jm *entry)
{
    return entry ? entry->j_cmdid : 0;
}

void jm_assignsubmenu(t_jm *x, long n, t_jm *submenu)
{
    t_jm *e = entry_at(x, n);
    // Assigning the same submenu again returns here, which avoids a second attachment to it.
    if (!e || e->j_submenu == submenu)
        return;
    // The old submenu is detached before the new one is attached, so the entry stops listening to
    // a menu it no longer shows. A null submenu just detaches.
    if (e->j_submenu)
        object_detach_byptr(e, e->j_submenu);
    e->j_submenu = submenu;
    if (submenu)
        object_attach_byptr_register(e, submenu, csym_nobox);
}

void jm_setreference(t_jm *x, void *p)
{
    if (x)
        x->j_reference = p;
}

void *jm_getreference(t_jm *x)
{
    return x ? x->j_reference : nullptr;
}

void jm_setshortcut(void *, int64_t id, long kind, long key, long modifiers, long fkey)
{
    JM_ASSERT_MAIN();
    // Goes to the current bar even if the windows show another one, and is dropped when there is
    // no current bar.
    if (s_jm_current)
        s_jm_current->defineKeyPress(id, kind, key, modifiers, fkey);
}

short jm_gethelp(void)
{
    return -1;
}

void jm_copyitems(void) {}

void jm_insertmenu(t_jm *menu, long position)
{
    JM_ASSERT_MAIN();
    // Position is tested for -1 alone, which leaves the menu out of the bar; with other values
    // insertMenu appends it, whatever the number.
    if (position == -1 || !menu)
        return;
    if (!s_jm_current)
        s_jm_current = new PlixMenuModel();
    if (!s_jm_current->insertMenu(menu)) {
        error("jm_insertmenu: the menu bar holds %d menus; menu \"%s\" not added", PlixMenuModel::maxMenus,
              menu->j_text ? menu->j_text->s_name : "");
        return;
    }
    s_jm_current->addItemsWithCommands(menu);
}

void jm_setbar(void *model)
{
    JM_ASSERT_MAIN();
    auto *m = static_cast<PlixMenuModel *>(model);
    // If the bar being replaced is the one on show, the windows are emptied first. This matters
    // most for a null model, which jm_setmainmacmenu ignores: without this step the old bar would
    // stay in the windows. The old model is not deleted here.
    if (s_jm_current && m != s_jm_current && s_jm_current == s_jm_installed)
        clear_installed();
    // Registering before the bar is shown gives the commands their default key presses from the
    // shortcuts defined so far.
    if (m)
        m->registerCommands();
    jm_setmainmacmenu(m);
    s_jm_current = m;
}

void *jm_getbar(void)
{
    return s_jm_installed ? s_jm_installed : s_jm_current;
}

void jm_destroybar(void *model)
{
    JM_ASSERT_MAIN();
    auto *m = static_cast<PlixMenuModel *>(model);
    if (!m)
        return;
    // Both pointers are dropped before the delete. The model's destructor repeats this through
    // jm_forgetmodel, for models deleted by another route, and then finds nothing left to clear.
    if (m == s_jm_installed)
        clear_installed();
    if (m == s_jm_current)
        s_jm_current = nullptr;
    delete m;
}

void jm_shutdown(void)
{
    if (s_jm_current)
        jm_destroybar(s_jm_current);
}

void jm_update(void)
{
    if (!systhread_ismainthread()) {
        // Off the main thread the call is queued and comes back through jm_update_deferred, so the
        // command manager is not touched from here.
        defer_low(nullptr, PLIX_METHOD(jm_update_deferred), nullptr, 0, nullptr);
        return;
    }
    // Skipped while getMenuForIndex has the application refresh a menu; changes made during that
    // refresh would otherwise ask for yet another one.
    if (s_jm_current && !s_jm_updating)
        s_jm_current->getCommandManager().commandStatusChanged();
}

void *jm_getcommandmanager(void)
{
    // Also null during a menu refresh, so callers must test the result at each call and not take
    // null to mean there is no bar.
    if (!s_jm_current || s_jm_updating)
        return nullptr;
    return &s_jm_current->getCommandManager();
}

long jm_popup(t_jm *menu, void *, long, long, long want_id)
{
    JM_ASSERT_MAIN();
    if (!menu)
        return 0;
    call_updatemenu(menu);
    if (s_jm_current)
        s_jm_current->registerCommands();
    std::map<int, long> positions;
    // Built without a model, so the entries become plain items and positions can lead from the
    // chosen id back to a row.
    juce::PopupMenu popup = build(menu, nullptr, 1, &positions, 0);
    // The popup opens at the current event's location, as a context menu does.
    const int chosen = popup.showMenu(juce::PopupMenu::Options().withMousePosition());
    if (chosen == 0)
        return 0;
    // The id may be a made-up one if the entry has no command. The choice is reported and not run;
    // acting on it is up to the caller.
    if (want_id)
        return chosen;
    auto it = positions.find(chosen);
    return it != positions.end() ? it->second : 0;
}

void jm_setmainmacmenu(void *model)
{
    auto *m = static_cast<PlixMenuModel *>(model);
    if (!m)
        return;
    s_jm_installed = m;
    PlixMenuBarComponent::showInEveryWindow(m);
}

long jm_commandinterface_present(void)
{
    // The interface counts as present once its process function differs from the default one.
    // Until then runCommand just posts that the command is not available.
    return g_jm_commandseams.interface_process != g_jm_commandseams_defaults.interface_process ? 1 : 0;
}

} // extern "C"

/* ---- The module's state as the model sees it ---- */

bool jm_updating_get()
{
    return s_jm_updating;
}

void jm_updating_set(bool on)
{
    // getMenuForIndex saves the old value and puts it back afterwards, so a nested refresh does
    // not end the outer one early.
    s_jm_updating = on;
}

void jm_menuwindow_set(void *window)
{
    s_jm_menuwindow = window;
}

void *jm_menuwindow(void)
{
    return s_jm_menuwindow;
}

// Called at the start of the model's destructor, while its members still exist and the bars can
// detach from it. It deletes nothing itself.
void jm_forgetmodel(PlixMenuModel *m)
{
    if (s_jm_installed == m)
        clear_installed();
    if (s_jm_current == m)
        s_jm_current = nullptr;
}

#undef JM_ASSERT_MAIN

// The "menubar" object without windows: its outlets, the script's errors, the written item texts, what its
// choices output, installing once, and the script it saves. The window layer's side is replaced by a stand-in
// that counts installs and restores and gives each item an id as the real one does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "objects/objects_helper.h"
#include "objects/ui/menubar/menubar.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

namespace {

int s_installs = 0, s_restores = 0;
// Not reset with the counters, so ids never repeat between installs. The first one given is 5001,
// which leaves 1 free to serve as an id that no item has.
int64_t s_nextId = 5000;

class StandIn {
public:
    // The current table is copied in the initializer, before the body overwrites two of its
    // entries.
    StandIn() : saved_(g_menubar_seams)
    {
        s_installs = s_restores = 0;
        g_menubar_seams.install = [](t_menubar *x) {
            s_installs++;
            // Every item gets an id, as "itemchosen" finds its item by that number; the tests read
            // it back from i_menuid after the install.
            for (long m = 0; m < x->mb_count; m++)
                for (long i = 0; i < x->mb_menus[m].m_count; i++)
                    x->mb_menus[m].m_items[i].i_menuid = ++s_nextId;
        };
        g_menubar_seams.restore = [](t_menubar *) { s_restores++; };
    }
    // Puts back the whole table, including an editscript entry that a test set itself.
    ~StandIn() { g_menubar_seams = saved_; }

private:
    menubar_seams saved_;
};

// Ties the patcher to a scope, so it is freed even when a fatal assertion leaves the test early.
struct MenubarBox {
    explicit MenubarBox(const std::string &text) { patcher = single_box_patcher(text, &box); }
    ~MenubarBox()
    {
        if (patcher)
            object_free(patcher);
    }
    // Looks the object up through the box at each call, so the box must have been made; tests that
    // could see a failed creation check box first.
    t_menubar *x() const { return reinterpret_cast<t_menubar *>(jbox_get_object(reinterpret_cast<object *>(box))); }
    t_jpatcher *patcher = nullptr;
    t_jbox *box = nullptr;
};

void script(object *o, const std::vector<std::string> &lines)
{
    for (const std::string &l : lines)
        send_text(o, 0, l);
}

// The script as the object saves it into a patcher.
std::string saved_script(t_menubar *x)
{
    t_binbuf *buf = binbuf_new();
    object_method(x, gensym("save"), buf);
    long size = 0;
    // Starts empty; binbuf_totext sizes it and reports the length through size.
    t_handle h = sysmem_newhandle(0);
    std::string text;
    // Zero means success. The string is built from the reported size and not up to a terminator;
    // on failure it stays empty, which no expected script equals.
    if (binbuf_totext(buf, h, &size) == 0)
        text.assign(*h, (size_t)size);
    sysmem_freehandle(h);
    object_free(buf);
    return text;
}

// The box editor's stand-in: notes what it was shown and answers with a fixed text, or cancels (null).
std::string s_editorTitle, s_editorText;
const char *s_editorAnswer = nullptr;

char *edit_with_standin(object *, const char *title, const char *text)
{
    s_editorTitle = title;
    s_editorText = text;
    if (!s_editorAnswer)
        return nullptr;
    // One byte more than the text for its terminator. The block passes to the caller; nothing here
    // frees it.
    char *out = static_cast<char *>(sysmem_newptr((t_ptr_size)std::strlen(s_editorAnswer) + 1));
    std::strcpy(out, s_editorAnswer);
    return out;
}

// The argument is held between 4 and 64: 2 becomes 4, 6 stays 6 and 100 becomes 64. Menus and
// outlets must agree in number, since a choice leaves by the outlet of its menu.
TEST(Menubar, HasOneOutletPerMenuBetweenFourAndSixtyFour)
{
    struct Case {
        const char *text;
        long outlets;
    } cases[] = {{"menubar", 4}, {"menubar 2", 4}, {"menubar 6", 6}, {"menubar 100", 64}};
    for (const Case &c : cases) {
        MenubarBox b(c.text);
        ASSERT_NE(b.box, nullptr) << c.text;
        EXPECT_EQ(outlet_count(&b.x()->mb_ob), c.outlets) << c.text;
        EXPECT_EQ(b.x()->mb_count, c.outlets) << c.text;
    }
}

// The lines go to one bar in order, and the order matters. "file 1 Open" is refused while no
// script is being read; the accepted "about My App" opens one, so later refusals concern the
// arguments. Menu 6 is refused for items until "menutitle 6 Tools" has set it up, after which the
// same "item 6 1 Run" is accepted.
TEST(Menubar, ScriptErrorsNameWhatWasRefused)
{
    MenubarBox b("menubar 6");
    object *o = &b.x()->mb_ob;
    struct Case {
        const char *line;
        const char *posted;
    } cases[] = {
        {"file 1 Open", "file: not reading a script"},
        {"item 5 1 Run", "item: not reading a script"},
        {"about", "about: bad or missing arguments"},
        {"about My App", ""},
        {"file", "file: bad or missing arguments"},
        {"menutitle 4 Tools", "menutitle: index must be >= 5 (was 4)"},
        {"menutitle 7 Tools", "menutitle: index must be <= 6 (was 7)"},
        {"item 3 1 Run", "item: 3 illegal as item number"},
        {"item 6 1 Run", "item: menu 6 not initialized with menutitle message"},
        {"append 6 1 Run", "append: menu 6 not initialized"},
        {"append 4 1 Run", "append: 4 illegal as item number"},
        {"menutitle 6 Tools", ""},
        {"item 6 1 Run", ""},
    };
    for (const Case &c : cases) {
        // One capture per line, so an earlier error cannot stand in for the one expected here.
        post_capture_begin();
        send_text(o, 0, c.line);
        const std::string posted = post_capture_end();
        if (c.posted[0])
            EXPECT_NE(posted.find(c.posted), std::string::npos) << c.line << ": " << posted;
        else
            EXPECT_EQ(posted.find("error"), std::string::npos) << c.line << ": " << posted;
    }
    // Messages count menus from 1 and the array from 0, so menu 6 is at index 5. A count of 1 also
    // shows that the refused item and append lines added nothing.
    EXPECT_EQ(b.x()->mb_menus[5].m_count, 1);
    EXPECT_STREQ(b.x()->mb_menus[5].m_title->s_name, "Tools");
}

// Checks both directions: the written form is taken apart and then put together again, and must
// come back unchanged. "(Cut/X" becomes the text Cut, key X and disabled, then "(Cut/X" once more.
TEST(Menubar, ItemTextsCarryTheDisabledMarkAndTheShortcut)
{
    struct Case {
        const char *written, *text;
        // The shortcut's character code, or 0 when the text has none.
        long key;
        char enabled;
    } cases[] = {
        {"Clear/K", "Clear", 'K', 1}, {"(Clear", "Clear", 0, 0}, {"(Cut/X", "Cut", 'X', 0},
        {"/K", "/K", 0, 1},            // too short to hold a text and a shortcut
        {"Ends/", "Ends/", 0, 1},      {"Plain", "Plain", 0, 1},
    };
    for (const Case &c : cases) {
        char text[MENUBAR_TEXTSIZE];
        // Start values that no row expects, so menubar_parse has to write both results even when
        // there is no shortcut.
        long key = -1;
        char enabled = -1;
        menubar_parse(c.written, text, sizeof text, &key, &enabled);
        EXPECT_STREQ(text, c.text) << c.written;
        EXPECT_EQ(key, c.key) << c.written;
        EXPECT_EQ(enabled, c.enabled) << c.written;
        t_mbitem it = {};
        it.i_text = gensym(text);
        it.i_key = key;
        it.i_enabled = enabled;
        char back[MENUBAR_TEXTSIZE];
        menubar_format(&it, back, sizeof back);
        EXPECT_STREQ(back, c.written);
    }
    // A text longer than the buffer is cut, never written past it.
    std::string longtext(600, 'a');
    char text[MENUBAR_TEXTSIZE];
    long key = 0;
    char enabled = 0;
    menubar_parse(longtext.c_str(), text, sizeof text, &key, &enabled);
    // Of the 600 letters the buffer holds MENUBAR_TEXTSIZE - 1 and a terminator. The long text
    // must stay longer than the buffer for this to test the cut.
    EXPECT_EQ(std::string(text), std::string(MENUBAR_TEXTSIZE - 1, 'a'));
}

TEST(Menubar, ChoicesComeOutOfTheirMenusOutletAndInstallingHappensOnce)
{
    StandIn stand;
    MenubarBox b("menubar 6");
    t_menubar *x = b.x();
    script(&x->mb_ob, {"about Tester", "saveas 3", "file 1 Export", "edit 4 Tidy", "menutitle 5 Tools",
                       "item 5 7 Run/R", "end"});
    // The second "int 1" finds the bar already in effect and must not install again, so the count
    // stays at 1.
    send_text(&x->mb_ob, 0, "int 1");
    send_text(&x->mb_ob, 0, "int 1");
    EXPECT_EQ(s_installs, 1);
    ASSERT_TRUE(x->mb_ineffect);
    rec_clear();
    menubar_notify_all(gensym("customsave"), 0);
    menubar_notify_all(gensym("customsaveas"), 0);
    menubar_notify_all(gensym("customabout"), 0);
    menubar_notify_all(gensym("windowmenuindex"), 2);
    menubar_notify_all(gensym("itemchosen"), x->mb_menus[4].m_items[0].i_menuid);
    menubar_notify_all(gensym("itemchosen"), x->mb_menus[MENUBAR_EDIT].m_items[0].i_menuid);
    menubar_notify_all(gensym("itemchosen"), 1);   // no item has that id
    // The script's own numbers come out: "saveas 3" gives 3 at outlet 1, while save and about give
    // the 2 and 1 this script leaves unset. The item from "item 5 7 Run/R" sits in menu 5, outlet
    // 4, and gives 7; "edit 4 Tidy" gives 4 at outlet 2. The unknown id adds nothing.
    EXPECT_EQ(rec_take(), "o1 int 2 | o1 int 3 | o0 int 1 | o3 int 2 | o4 int 7 | o2 int 4");
    send_text(&x->mb_ob, 0, "int 0");
    EXPECT_EQ(s_restores, 1);
    EXPECT_FALSE(x->mb_ineffect);
    menubar_notify_all(gensym("customabout"), 0);
    EXPECT_EQ(rec_take(), "");   // a bar not in effect hears nothing
}

TEST(Menubar, SavesTheScriptItWasGiven)
{
    // The second argument must survive into the saved "#N menubar 6 2;" line; a bar made without
    // it saves 0 there.
    MenubarBox b("menubar 6 2");
    t_menubar *x = b.x();
    script(&x->mb_ob, {"about My Application", "newitem 2", "saveas 3", "closeitem", "file 1 Export/E",
                       "edit 4 (Tidy", "menutitle 5 Tools", "item 5 7 Run/R", "end"});
    t_binbuf *buf = binbuf_new();
    object_method(x, gensym("save"), buf);
    long size = 0;
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(binbuf_totext(buf, h, &size), 0);
    const std::string text(*h, (size_t)size);
    sysmem_freehandle(h);
    object_free(buf);
    // The leading mark and the shortcut are written back into the item texts, so "(Tidy" and
    // "Export/E" read in again as the same items.
    EXPECT_EQ(text, "#N menubar 6 2;\r#X about My Application;\r#X newitem 2;\r#X saveas 3;\r#X closeitem;\r"
                    "#X file 1 Export/E;\r#X edit 4 (Tidy;\r#X menutitle 5 Tools;\r#X item 5 7 Run/R;\r#X end;\r");
}

TEST(Menubar, DoubleClickEditsTheScriptWithoutItsFirstLineAndRebuildsTheBar)
{
    const std::string before = "#N menubar 6 0;\r#X about Tester;\r#X file 1 Export;\r#X end;\r";
    struct Case {
        const char *name;
        bool editor;          // a box editor is there (else the object says editing is not available)
        const char *answer;   // the edited script, or null for a cancelled dialog
        const char *after;    // the script saved afterwards
        // Counted beyond the install that "int 1" makes before the double click.
        int restores, installs;
        const char *posted;
    } cases[] = {
        {"no editor yet", false, nullptr, before.c_str(), 0, 0, "menubar script: editing is not available yet"},
        {"cancelled", true, nullptr, before.c_str(), 0, 0, ""},
        {"edited", true, "#X about Other;\r#X file 2 Print/P;\r#X menutitle 5 Tools;\r#X item 5 7 Run;\r#X end;\r",
         "#N menubar 6 0;\r#X about Other;\r#X file 2 Print/P;\r#X menutitle 5 Tools;\r#X item 5 7 Run;\r#X end;\r",
         1, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new one per case sets both counters to 0 and, at the end of the turn, takes away the
        // editor chosen below.
        StandIn stand;
        // Without an editor the slot holds its default, as in a process without windows.
        g_menubar_seams.editscript = c.editor ? edit_with_standin : g_menubar_seams_defaults.editscript;
        s_editorTitle.clear();
        s_editorText.clear();
        s_editorAnswer = c.answer;
        MenubarBox b("menubar 6");
        t_menubar *x = b.x();
        script(&x->mb_ob, {"about Tester", "file 1 Export", "end"});
        // The bar is put into effect before the edit, so that an accepted script has an installed
        // bar to replace.
        send_text(&x->mb_ob, 0, "int 1");
        ASSERT_EQ(s_installs, 1);
        ASSERT_EQ(saved_script(x), before);

        post_capture_begin();
        object_method(x, gensym("dblclick"));
        const std::string posted = post_capture_end();

        if (c.editor) {
            EXPECT_EQ(s_editorTitle, "menubar script");
            // The first carriage return ends "#N menubar 6 0;", so the editor must have been shown
            // everything from "#X about Tester;" on.
            EXPECT_EQ(s_editorText, before.substr(before.find('\r') + 1)); // all but the "#N" line
        }
        if (c.posted[0])
            EXPECT_NE(posted.find(c.posted), std::string::npos) << posted;
        else
            EXPECT_EQ(posted.find("error"), std::string::npos) << posted;
        EXPECT_EQ(saved_script(x), c.after);
        // An accepted edit takes the old bar down once and installs the new one, 1 + 1 = 2
        // installs in all. A cancelled or unavailable editor leaves the counts at 0 and 1. In each
        // case the bar ends up in effect.
        EXPECT_EQ(s_restores, c.restores);
        EXPECT_EQ(s_installs, 1 + c.installs);
        EXPECT_TRUE(x->mb_ineffect);
        // The object no longer hears script lines meant for the next box of a patcher file.
        EXPECT_NE(gensym("#X")->s_thing, &x->mb_ob);
        send_text(&x->mb_ob, 0, "int 0");
    }
}

} // namespace

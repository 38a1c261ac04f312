// The MIDI Setup window on the system MIDI object's real ports (the loopback driver's, and two of the test's
// own): "midisetup" opens one window whose data view lists every input and output port in its section; an
// edit through the table changes the port, tells the objects and writes the driver's settings file, while a
// letter or offset that is not one of the menu's is refused by name with nothing changed; a driver's change
// rebuilds the rows without the ports marked for deletion; a deleted port's row goes; and the window closed
// elsewhere comes back where it was closed.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui_harness/GuiHarness.h"
#include "app/prefs/prefs.h"
#include "devices/midi/sysmidi.h"
#include "files/files.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/datacells_seams.h"
#include "ui/windows/midisetup/midisetup.h"
#include "postcapture.h"

namespace MidiSetupGui_tests {
namespace {

namespace gh = plix_gui_harness;

std::vector<t_midiportinfo *> listed(long direction)
{
    std::vector<t_midiportinfo *> v;
    t_linklist *l = sysmidi_getports(direction);
    for (long i = 0; l && i < linklist_getsize(l); i++) {
        auto *p = static_cast<t_midiportinfo *>(linklist_getindex(l, i));
        if (!p->p_deletemark)
            v.push_back(p);
    }
    return v;
}

std::string settingsText(const char *name)
{
    short folder = 0;
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (preferences_path(nullptr, 1, &folder) != 0 || path_topotentialname(folder, "", full, 0) ||
        path_nameconform(full, native, PATH_STYLE_NATIVE, 3))
        return "no settings folder";
    std::ifstream f(std::string(native) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string cell(t_jdataview *dv, const char *column, void *row)
{
    char text[256] = "";
    jdataview_getcelltext(dv, gensym(column), row, text, sizeof text);
    return text;
}

atom along(t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    return a;
}

class GuiMidiSetup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        datacells_fillseams();
        sysmidi_init();
        for (long d = 0; d < 2; d++)
            for (t_midiportinfo *p : listed(d))
                kept.push_back({p, p->p_abbrev, p->p_chanoffset, p->p_enabled});
    }
    void TearDown() override
    {
        if (t_jpatcher *w = midisetup_getwindow())
            object_free(w);
        for (auto &k : kept) {
            k.port->p_abbrev = k.abbrev;
            k.port->p_chanoffset = k.offset;
            k.port->p_enabled = k.enabled;
        }
        for (auto &m : made) {
            m.first->p_deletemark = 1;
            sysmidi_deletemarked(m.second);
        }
        gh::settle();
    }
    t_midiportinfo *addPort(const char *name, long direction)
    {
        t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), 0, gensym(name), nullptr, direction,
                                               SYSMIDI_PORT_ENABLED);
        if (p)
            made.push_back({p, direction});
        return p;
    }
    void driverChanged()
    {
        object_method(sysmidi_getinstance(), gensym("notify"), csym_nobox, gensym("driverchanged"), nullptr, nullptr);
    }
    struct Kept {
        t_midiportinfo *port;
        short abbrev, offset;
        char enabled;
    };
    std::vector<Kept> kept;
    std::vector<std::pair<t_midiportinfo *, long>> made;
    static gh::Session *session_;
};
gh::Session *GuiMidiSetup::session_ = nullptr;

TEST_F(GuiMidiSetup, OneWindowListsEveryPortInItsSection)
{
    const std::vector<t_midiportinfo *> ins = listed(1), outs = listed(0);
    ASSERT_FALSE(ins.empty()) << "the loopback driver's ports are always there";
    ASSERT_FALSE(outs.empty());
    PostCapture posted;
    midisetup_show();
    const std::string opened = posted.text();
    EXPECT_EQ(opened, "") << "opening posts nothing";
    object *controller = midisetup_getcontroller();
    ASSERT_NE(controller, nullptr);
    t_jdataview *dv = midisetup_getdataview();
    ASSERT_NE(dv, nullptr);
    midisetup_show();
    EXPECT_EQ(midisetup_getcontroller(), controller) << "a second opening brings the same window forward";
    gh::settle();

    const struct {
        long direction;
        const std::vector<t_midiportinfo *> &ports;
        const char *section;
    } sides[] = {{1, ins, "Inputs"}, {0, outs, "Outputs"}};
    for (const auto &s : sides) {
        t_jdataview_section *section = midisetup_getsection(s.direction);
        ASSERT_NE(section, nullptr);
        EXPECT_STREQ(jdataview_section_getname(dv, section)->s_name, s.section);
        ASSERT_EQ(jdataview_section_getnumrows(dv, section), (t_atom_long)s.ports.size());
        ASSERT_EQ(midisetup_rowcount(s.direction), (long)s.ports.size());
        for (size_t i = 0; i < s.ports.size(); i++)
            EXPECT_EQ(cell(dv, "name", midisetup_getrow(s.direction, (long)i)), s.ports[i]->p_name->s_name);
    }
    EXPECT_EQ(jdataview_getnumrows(dv), (t_atom_long)(ins.size() + outs.size()));
}

TEST_F(GuiMidiSetup, AnEditChangesThePortAndItsSettingsFileAndABadOneIsRefusedByName)
{
    midisetup_show();
    t_jdataview *dv = midisetup_getdataview();
    ASSERT_NE(dv, nullptr);
    t_midiportinfo *port = listed(1).front();
    void *row = midisetup_getrow(1, 0);
    ASSERT_NE(row, nullptr);
    for (auto &k : kept)   // no other input port holds the letter the test chooses
        if (k.port != port && k.port->p_abbrev == 3)
            k.port->p_abbrev = 0;
    const std::string name = port->p_name->s_name;

    atom a = along(3);
    jdataview_setcellvalue(dv, gensym("abbrev"), row, 1, &a);
    EXPECT_EQ(port->p_abbrev, 3);
    EXPECT_EQ(cell(dv, "abbrev", row), "c");
    a = along(3);
    jdataview_setcellvalue(dv, gensym("offset"), row, 1, &a);
    EXPECT_EQ(port->p_chanoffset, 48);
    EXPECT_EQ(cell(dv, "offset", row), "48");
    {
        // What the table's cells are asked: the value of the offset's menu, and the letter menu with c disabled.
        long count = 1;
        atom value;
        jdataview_getcellvalue(dv, gensym("offset"), row, &count, &value);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(atom_getlong(&value), 3);
        std::vector<atom> items(64);
        count = (long)items.size();
        char *enabled = nullptr;
        long current = -1;
        jdataview_getcellmenu(dv, gensym("abbrev"), row, &count, items.data(), &enabled, &current);
        ASSERT_EQ(count, 27);
        ASSERT_NE(enabled, nullptr);
        EXPECT_STREQ(atom_getsym(&items[3])->s_name, "c");
        EXPECT_EQ(enabled[3], 0) << "the row's own letter is taken";
        EXPECT_EQ(enabled[0], 1);
        EXPECT_EQ(enabled[4], 1);
        sysmem_freeptr(enabled);
    }
    const std::string saved = settingsText("midi@loopback.txt");
    EXPECT_NE(saved.find("#SM portabbrev innum \"" + name + "\" 3;"), std::string::npos) << saved;
    EXPECT_NE(saved.find("#SM portoffset innum \"" + name + "\" 48;"), std::string::npos) << saved;

    const struct {
        const char *column;
        atom chosen;
        const char *error;
    } refused[] = {
        {"abbrev", along(30), "abbreviation 30 refused"},
        {"abbrev", along(-2), "abbreviation -2 refused"},
        {"offset", along(20), "offset item 20 refused"},
        {"offset", along(-1), "offset item -1 refused"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.error);
        PostCapture posted;
        atom chosen = r.chosen;
        jdataview_setcellvalue(dv, gensym(r.column), row, 1, &chosen);
        const std::string text = posted.text();
        EXPECT_NE(text.find(std::string("error: ") + "MIDI Setup: " + r.error), std::string::npos) << text;
        EXPECT_EQ(port->p_abbrev, 3);
        EXPECT_EQ(port->p_chanoffset, 48);
        EXPECT_EQ(settingsText("midi@loopback.txt"), saved) << "nothing written";
    }

    // A letter another input port has is refused too.
    t_midiportinfo *other = addPort("SetupOther", 1);
    ASSERT_NE(other, nullptr);
    other->p_abbrev = 5;
    {
        PostCapture posted;
        a = along(5);
        jdataview_setcellvalue(dv, gensym("abbrev"), row, 1, &a);
        EXPECT_NE(posted.text().find("abbreviation e refused: the port \"SetupOther\" has it"), std::string::npos);
        EXPECT_EQ(port->p_abbrev, 3);
    }

    a = along(0);
    jdataview_setcellvalue(dv, gensym("enable"), row, 1, &a);
    EXPECT_EQ(port->p_enabled, 0);
    EXPECT_NE(settingsText("midi@loopback.txt").find("#SM portenable \"" + name + "\" 0 0;"), std::string::npos)
        << settingsText("midi@loopback.txt");
    a = along(1);
    jdataview_setcellvalue(dv, gensym("enable"), row, 1, &a);
    EXPECT_EQ(port->p_enabled, 1);
}

TEST_F(GuiMidiSetup, AutosetupIsShownInTheCells)
{
    midisetup_show();
    t_jdataview *dv = midisetup_getdataview();
    ASSERT_NE(dv, nullptr);
    object_method(sysmidi_getinstance(), gensym("autosetup"));
    for (long d = 0; d < 2; d++)
        for (long i = 0; i < midisetup_rowcount(d) && i < 26; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(cell(dv, "abbrev", midisetup_getrow(d, i)), std::string(1, (char)('a' + i)));
            EXPECT_EQ(cell(dv, "offset", midisetup_getrow(d, i)), std::to_string(16 * i));
        }
}

TEST_F(GuiMidiSetup, TheRowsFollowTheDriversChangesAndDeletions)
{
    midisetup_show();
    t_jdataview *dv = midisetup_getdataview();
    ASSERT_NE(dv, nullptr);
    const long before = midisetup_rowcount(1);
    t_midiportinfo *a = addPort("SetupAdded", 1), *b = addPort("SetupGoing", 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(midisetup_rowcount(1), before) << "a port made without a driver's change waits for the next rebuild";
    b->p_deletemark = 1;
    driverChanged();
    ASSERT_EQ(midisetup_rowcount(1), before + 1) << "the marked port is not listed";
    EXPECT_EQ(cell(dv, "name", midisetup_getrow(1, before)), "SetupAdded");
    b->p_deletemark = 0;
    driverChanged();
    ASSERT_EQ(midisetup_rowcount(1), before + 2);
    gh::settle();

    a->p_deletemark = 1;
    sysmidi_deletemarked(1);
    made.erase(made.begin());
    ASSERT_EQ(midisetup_rowcount(1), before + 1) << "the deleted port's row went with it";
    EXPECT_EQ(cell(dv, "name", midisetup_getrow(1, before)), "SetupGoing");
    EXPECT_EQ(jdataview_section_getnumrows(dv, midisetup_getsection(1)), before + 1);
    gh::settle();
}

TEST_F(GuiMidiSetup, TheWindowComesBackWhereItWasClosed)
{
    midisetup_show();
    t_jpatcher *w = midisetup_getwindow();
    ASSERT_NE(w, nullptr);
    gh::settle();
    const t_rect moved{140, 120, 420, 300};
    ASSERT_EQ(jpatcher_set_rect(w, &moved), PLIX_ERR_NONE);
    gh::settle();
    object_free(w);
    EXPECT_EQ(midisetup_getcontroller(), nullptr) << "closing frees the controller";
    midisetup_show();
    w = midisetup_getwindow();
    ASSERT_NE(w, nullptr);
    t_rect r{0, 0, 0, 0};
    ASSERT_EQ(jpatcher_get_rect(w, &r), PLIX_ERR_NONE);
    EXPECT_EQ(r.x, moved.x);
    EXPECT_EQ(r.y, moved.y);
    EXPECT_EQ(r.width, moved.width);
    EXPECT_EQ(r.height, moved.height);
}

} // namespace
} // namespace MidiSetupGui_tests

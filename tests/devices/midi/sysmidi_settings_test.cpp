// The system MIDI object's settings messages (letters, offsets, on/off, mapping; by index and by name), the
// ports made and deleted on request with their error texts, "driver", "inportinfo", and the settings files
// written and read back.
#include <gtest/gtest.h>

#include "../../objects/routing_helper.h"
#include "app/prefs/prefs.h"
#include "devices/midi/midi_helper.h"
#include "devices/midi/sysmidi.h"
#include "files/files.h"
#include "files/files_helper.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Every test starts with an empty driver log, deletion allowed and no extra settings line. Members
// are destroyed in reverse order, so ports_ goes before keep_ and has to stay declared after it.
class SysmidiSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        testdriver();
        testdriver_clear();
        // This switch and the extra line below are the test driver's own state and last beyond one
        // test. SysmidiErrors turns deletion off and the settings file test sets an extra line, so
        // both are put back here.
        testdriver_allowdelete(true);
        testdriver_extraline("", 0);
    }
    PortSettingsKeeper keep_;
    TestPorts ports_;
};

TEST_F(SysmidiSettings, ALetterIsTakenOnlyWhenNoOtherPortOfItsDirectionHasIt)
{
    t_midiportinfo *a = ports_.add("LetterA", 1), *b = ports_.add("LetterB", 1), *o = ports_.add("LetterO", 0);
    // Clear any letter of the process's other ports first, so 25 and 26 are free.
    sysmidi_send("portabbrev innum LetterA 25");
    EXPECT_EQ(a->p_abbrev, 25);
    sysmidi_send("portabbrev innum LetterB 25");
    // A refused letter leaves the port as it was, here with 0, which stands for no letter.
    EXPECT_EQ(b->p_abbrev, 0) << "taken by LetterA";
    sysmidi_send("portabbrev outnum LetterO 25");
    EXPECT_EQ(o->p_abbrev, 25) << "an output port may share an input port's letter";
    sysmidi_send("portabbrev innum LetterA 25");
    EXPECT_EQ(a->p_abbrev, 25) << "its own letter again: still taken, nothing changes";
    sysmidi_send("portabbrev innum LetterA 0");
    sysmidi_send("portabbrev innum LetterB 0");
    EXPECT_EQ(a->p_abbrev, 0);
    EXPECT_EQ(b->p_abbrev, 0) << "0 for any number of ports";
    // LetterA gave 25 up by going back to 0, so the request that was refused above now succeeds.
    sysmidi_send("portabbrev innum LetterB 25");
    EXPECT_EQ(b->p_abbrev, 25);
    sysmidi_send("portoffset innum LetterB 48");
    EXPECT_EQ(b->p_chanoffset, 48);
    sysmidi_send("portabbrev innum NoSuchPort 3");   // nothing, nothing posted
}

TEST_F(SysmidiSettings, ByIndexCountsOnlyVisiblePortsAndOutOfRangeDoesNothing)
{
    t_midiportinfo *a = ports_.add("IndexA", 1), *b = ports_.add("IndexB", 1);
    // Other ports may stand in front of these two, so the indices are looked up and not assumed.
    // The test relies on IndexB following directly after IndexA.
    const long ia = sysmidi_porttoindex(a, 1), ib = sysmidi_porttoindex(b, 1);
    ASSERT_EQ(ib, ia + 1);
    a->p_deletemark = 1;   // hidden from the index look-ups at once
    // With IndexA at 2 and IndexB at 3, hiding IndexA moves IndexB to 2, so a message sent to
    // index 2 now reaches IndexB.
    EXPECT_EQ(sysmidi_porttoindex(b, 1), ia);
    sysmidi_send("offset innum " + std::to_string(ia) + " 32");
    EXPECT_EQ(b->p_chanoffset, 32) << "index " << ia << " is now IndexB";
    EXPECT_EQ(a->p_chanoffset, 0);
    // The mark has to be cleared before ib is used again, because IndexB is back at that index
    // only while IndexA is counted.
    a->p_deletemark = 0;
    testdriver_clear();
    sysmidi_send("enable " + std::to_string(ib) + " 0");
    EXPECT_EQ(b->p_enabled, 0);
    EXPECT_EQ(testdriver_log(), std::vector<std::string>{"portenable IndexB 1"}) << "the driver hears the old value";
    // An index past the last input port. If it were brought into range instead of ignored, a port
    // could be switched on by mistake.
    sysmidi_send("enable " + std::to_string(sysmidi_numinports() + 5) + " 1");
    EXPECT_EQ(b->p_enabled, 0);
    sysmidi_send("outenable " + std::to_string(ib) + " 1");   // an output index: not this port
    EXPECT_EQ(b->p_enabled, 0);
}

TEST_F(SysmidiSettings, PortenableAndMappingenableByNameAndDirection)
{
    // One name may serve an input and an output port, since names are looked up within a
    // direction.
    t_midiportinfo *in = ports_.add("Both", 1), *out = ports_.add("Both", 0);
    EXPECT_EQ(in->p_mappingenable, 1) << "input ports take part in mappings from the start";
    EXPECT_EQ(out->p_mappingenable, 0);
    sysmidi_send("portenable Both 0");
    EXPECT_EQ(in->p_enabled, 0);
    EXPECT_EQ(out->p_enabled, 1);
    // The last argument of these two messages is 1 for the output port, and leaving it out means
    // the input port. That is the reverse of ports_.add and sysmidi_nametoport, where 1 stands for
    // input.
    sysmidi_send("portenable Both 0 1");
    EXPECT_EQ(out->p_enabled, 0);
    sysmidi_send("mappingenable Both 1 1");
    EXPECT_EQ(out->p_mappingenable, 1);
    sysmidi_send("mappingenable Both 0");
    EXPECT_EQ(in->p_mappingenable, 0);
    // The suffix comes from the disabled state set by the first message. It is added to the
    // returned name, while the port is still addressed as Both.
    EXPECT_EQ(sysmidi_getportname_decorated(in), gensym("Both (disabled)"));
}

TEST_F(SysmidiSettings, AutosetupGivesLettersAndOffsetsInListOrder)
{
    // Makes sure that there is at least one input port, so that the loop below has something to
    // check.
    ports_.add("Auto", 1);
    sysmidi_send("autosetup");
    // Each direction is numbered from its own start: letters from 1, offsets in steps of 16. The
    // third port, i = 2, gets letter 3 and offset 32.
    for (long direction : {1L, 0L})
        for (long i = 0; i < (direction ? sysmidi_numinports() : sysmidi_numoutports()); i++) {
            t_midiportinfo *p = sysmidi_indextoport(i, direction);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->p_abbrev, i + 1) << p->p_name->s_name;
            EXPECT_EQ(p->p_chanoffset, 16 * i) << p->p_name->s_name;
        }
}

// The message sent and the text that must follow "error: " in what is posted.
struct ErrorCase {
    const char *message;
    const char *posted;
};

class SysmidiErrors : public SysmidiSettings, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(SysmidiErrors, PostTheirTextAndChangeNothing)
{
    // Existing is made as an input port and not as an output port. So creating it again and
    // deleting it fail for reasons of their own, while outportinfo does not find it.
    ports_.add("Existing", 1);
    // With deletion refused by the driver, deleteinport Existing gets past the name look-up and
    // fails at the driver, which is the error text wanted.
    testdriver_allowdelete(false);
    const long ins = sysmidi_numinports(), outs = sysmidi_numoutports();
    PostCapture cap;
    sysmidi_send(GetParam().message);
    const std::string posted = cap.text();
    EXPECT_NE(posted.find(std::string("error: ") + GetParam().posted), std::string::npos) << posted;
    // The counts would show a port that was made or removed although an error was posted.
    EXPECT_EQ(sysmidi_numinports(), ins);
    EXPECT_EQ(sysmidi_numoutports(), outs);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, SysmidiErrors, ::testing::Values(
    ErrorCase{"createinport", "sysmidi: createinport: missing arguments"},
    ErrorCase{"createoutport 3", "sysmidi: createoutport: bad arguments"},
    ErrorCase{"createinport Existing testmidi", "sysmidi: createinport: port Existing already exists"},
    ErrorCase{"createinport Fresh nosuchdriver", "sysmidi: createinport: no driver nosuchdriver"},
    ErrorCase{"createinport Fresh", "sysmidi: createinport: no driver alsaseq"},
    ErrorCase{"deleteinport", "sysmidi: deleteinport: missing arguments"},
    ErrorCase{"deleteoutport 7", "sysmidi: deleteoutport: bad arguments"},
    ErrorCase{"deleteinport Missing", "sysmidi: deleteinport: no port Missing"},
    ErrorCase{"deleteinport Existing", "sysmidi: deleteinport: port Existing cannot be deleted"},
    ErrorCase{"driver 5", "sysmidi_driver: bad message"},
    ErrorCase{"inportinfo Missing someone", "sysmidi: inportinfo: no port Missing"},
    ErrorCase{"outportinfo Existing someone", "sysmidi: outportinfo: no port Existing"}
));
// clang-format on

TEST_F(SysmidiSettings, PortsMadeAndDeletedOnRequestByTheirDriver)
{
    // A driver name in other capitals finds the driver.
    sysmidi_send("createinport Requested TESTMIDI");
    t_midiportinfo *p = sysmidi_nametoport(gensym("Requested"), 1);
    ASSERT_NE(p, nullptr);
    // The mark of a port made by message. A settings file writes a createport line for such a
    // port, as the Made port shows further down.
    EXPECT_EQ(p->p_created, 1);
    sysmidi_send("createoutport Requested testmidi");   // the check is per direction
    ASSERT_NE(sysmidi_nametoport(gensym("Requested"), 0), nullptr);
    sysmidi_send("deleteinport Requested");
    sysmidi_send("deleteoutport Requested");
    // The ports are looked up again by name, because p must not be read once its port has been
    // deleted.
    EXPECT_EQ(sysmidi_nametoport(gensym("Requested"), 1), nullptr);
    EXPECT_EQ(sysmidi_nametoport(gensym("Requested"), 0), nullptr);
    EXPECT_EQ(testdriver_log(), (std::vector<std::string>{"createinport Requested", "createoutport Requested",
                                                          "deleteinport Requested", "deleteoutport Requested"}));
}

/* A receiver of "infolist" bound to a name, which keeps what it got. */
struct t_inforec {
    object ob;
};
// One text shared by all receivers. It is cleared before each send, or an old answer could pass
// for a new one.
std::string s_info;

// The values arrive as a counted list of atoms and are joined with single spaces, symbols by their
// name and everything else as an integer. An empty list leaves s_info empty.
void inforec_infolist(t_inforec *, symbol *, long ac, atom *av)
{
    s_info.clear();
    for (long i = 0; i < ac; i++) {
        s_info += i ? " " : "";
        s_info += av[i].a_type == A_SYM ? av[i].a_w.w_sym->s_name : std::to_string(atom_getlong(av + i));
    }
}

TEST_F(SysmidiSettings, InportinfoSendsTheEightValuesToTheBoundReceiverOnly)
{
    // The class is made and registered once per process, since a static is initialised on the
    // first pass only. Running the test again reuses it.
    static plixclass *c = [] {
        plixclass *k = class_new("inforec", nullptr, nullptr, (long)sizeof(t_inforec), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(inforec_infolist), "infolist", A_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *r = static_cast<object *>(object_alloc(c));
    symbol *name = gensym("sysmidi_info_receiver");
    // The message gives its receiver by name, and the object is found through the symbol's
    // s_thing. Setting that field is all the binding there is.
    name->s_thing = r;
    t_midiportinfo *p = ports_.add("Infoed", 1);
    sysmidi_send("portabbrev innum Infoed 24");
    sysmidi_send("portoffset innum Infoed 64");
    s_info.clear();
    sysmidi_send("inportinfo Infoed sysmidi_info_receiver");
    // The id is given out at run time, so it is put into the expected text from the port. 24 and
    // 64 are the letter and offset set by the two messages above.
    EXPECT_EQ(s_info, "Infoed testmidi " + std::to_string(p->p_id) + " 24 64 1 0 1");
    s_info.clear();
    // The name is unbound before the object is freed at the end, so the symbol is not left
    // pointing at freed memory.
    name->s_thing = nullptr;
    PostCapture cap;
    sysmidi_send("inportinfo Infoed sysmidi_info_receiver");
    EXPECT_EQ(s_info, "") << "nothing bound: nothing sent";
    EXPECT_EQ(cap.text(), "") << "and nothing posted";
    object_free(r);
}

TEST_F(SysmidiSettings, DriverMessagesReachTheDriversThatUnderstandThem)
{
    sysmidi_send("driver ping 3 four");
    EXPECT_EQ(testdriver_log(), std::vector<std::string>{"driver ping 3 four"})
        << "on the main thread the deferred call runs at once";
    testdriver_clear();
    // Neither a message no driver knows nor a driver message without a name may reach the log. It
    // was cleared just before, so the earlier ping cannot hide a mistake.
    sysmidi_send("driver nobodyknows 1");
    sysmidi_send("driver");
    EXPECT_TRUE(testdriver_log().empty());
}

/* ---- Settings files ---- */

std::string settings_file(const std::string &name)
{
    // Gives an empty path when the preferences folder cannot be had.
    short folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0)
        return "";
    return native_of(folder) + "/" + name;
}

std::string slurp_file(const std::string &path)
{
    // Read as binary, so the line ends are compared as they were written. A file that cannot be
    // opened gives an empty text, which then fails the comparison with the expected lines.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(SysmidiSettings, ADriversSettingsAreWrittenAsLinesAndReadBack)
{
    // Both directions share the name, so the file has to keep their settings apart.
    t_midiportinfo *in = ports_.add("Kept", 1), *out = ports_.add("Kept", 0);
    ports_.add("NotKept", 1, SYSMIDI_PORT_ENABLED);   // not saved
    // The created flag puts a createport line in front of this port's other lines. On reading
    // back, the port has to exist before its letter and offset can be set.
    t_midiportinfo *made = ports_.add("Made", 1, SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED | SYSMIDI_PORT_CREATED);
    sysmidi_send("portabbrev innum Kept 23");
    sysmidi_send("portoffset innum Kept 32");
    sysmidi_send("portenable Kept 0");
    sysmidi_send("portoffset outnum Kept 16");
    sysmidi_send("mappingenable Kept 1 1");
    sysmidi_send("portabbrev innum Made 22");
    // The driver adds this line of its own after those of the ports, and it is addressed to #MD
    // instead of #SM.
    testdriver_extraline("remember", 42);
    const std::string path = settings_file("midi@testmidi.txt");
    ASSERT_EQ(sysmidi_saveprefs(testdriver()), 0);
    // Lines end as every text preference file's do; the settings of other drivers' ports are in their files.
    const std::string expected = "plix midi driverselect \"\";\r"
                                 "#SM portabbrev innum Kept 23;\r"
                                 "#SM portoffset innum Kept 32;\r"
                                 "#SM portenable Kept 0 0;\r"
                                 "#SM mappingenable Kept 1 0;\r"
                                 "#SM createport innum Made;\r"
                                 "#SM portabbrev innum Made 22;\r"
                                 "#SM portoffset innum Made 0;\r"
                                 "#SM portenable Made 1 0;\r"
                                 "#SM mappingenable Made 1 0;\r"
                                 "#SM portabbrev outnum Kept 0;\r"
                                 "#SM portoffset outnum Kept 16;\r"
                                 "#SM portenable Kept 1 1;\r"
                                 "#SM mappingenable Kept 1 1;\r"
                                 "#MD remember 42;\r";
    // The whole text is compared, so the order counts too: input ports before output ports, and
    // for each the letter, offset, enabled state and mapping. The last number of an enable or
    // mapping line is 0 for input and 1 for output. NotKept must not appear.
    EXPECT_EQ(slurp_file(path), expected);
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const auto &e : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".plixtmp"), std::string::npos) << "left: " << e.path();

    // Everything changed, then read back.
    ports_.remove(made);
    // The fields are set directly to values that differ from the file's, so 23, 32 and 0 can come
    // back only through the restore.
    in->p_abbrev = 0;
    in->p_chanoffset = 0;
    in->p_enabled = 1;
    out->p_chanoffset = 0;
    out->p_mappingenable = 0;
    // Cleared so that the createinport entry looked for below must come from the restore.
    testdriver_clear();
    ASSERT_EQ(sysmidi_restoreprefs(testdriver()), 0);
    EXPECT_EQ(in->p_abbrev, 23);
    EXPECT_EQ(in->p_chanoffset, 32);
    EXPECT_EQ(in->p_enabled, 0);
    EXPECT_EQ(out->p_chanoffset, 16);
    EXPECT_EQ(out->p_mappingenable, 1);
    EXPECT_EQ(testdriver_remembered(), 42) << "the driver's own line reached it";
    // The port is looked up anew: made pointed to the removed one, and the restore had the driver
    // create another.
    t_midiportinfo *again = sysmidi_nametoport(gensym("Made"), 1);
    ASSERT_NE(again, nullptr) << "a port made on request is asked of its driver again";
    EXPECT_EQ(again->p_abbrev, 22);
    EXPECT_NE(std::find(testdriver_log().begin(), testdriver_log().end(), "createinport Made"), testdriver_log().end());
    // The restore made this port and not ports_, so the test deletes it itself, and the file too,
    // so that nothing later reads these settings.
    sysmidi_send("deleteinport Made");
    std::filesystem::remove(path);
}

// The number of refused lines and a part of the posted text. An empty posted text is strict:
// nothing at all may be posted.
struct RefusedCase {
    const char *text;
    long refused;
    const char *posted;   // a part of what is posted, "" for nothing
};

class SysmidiSettingsText : public SysmidiSettings, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SysmidiSettingsText, OnlyMidiSettingsAreTakenTheRestIsRefusedByLine)
{
    // The lines that set a letter or an offset name this port, so it has to exist for them to be
    // taken without a post.
    ports_.add("Texted", 1);
    const RefusedCase &c = GetParam();
    PostCapture cap;
    // The result counts refused lines and is no error code: one foreign line before a good one
    // gives 1, two unknown driver messages give 2. A setting without its values posts an error but
    // still counts as 0, since its line was passed on.
    EXPECT_EQ(sysmidi_readprefstext(testdriver(), c.text, (long)std::strlen(c.text)), c.refused);
    const std::string posted = cap.text();
    if (*c.posted)
        EXPECT_NE(posted.find(c.posted), std::string::npos) << posted;
    else
        EXPECT_EQ(posted, "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, SysmidiSettingsText, ::testing::Values(
    RefusedCase{"#SM portabbrev innum Texted 3;\n#SM portoffset innum Texted 16;\n", 0, ""},
    RefusedCase{"plix midi driverselect \"\";\n", 0, ""},
    RefusedCase{"plix quit;\n#SM portabbrev innum Texted 3;\n", 1,
                "sysmidi: midi@testmidi.txt: line 1 (plix quit) is ignored: it is addressed to neither"},
    RefusedCase{"#SM autosetup;\n", 1, "line 1 (#SM autosetup) is ignored: it is no MIDI setting"},
    RefusedCase{"#SM createinport X testmidi;\n", 1, "it is no MIDI setting"},
    RefusedCase{"#SM 3;\n", 1, "it names no setting"},
    RefusedCase{"4 5 6;\n", 1, "it names no receiver"},
    // The driver's own lines reach it; what every object answers does not ("free" would free the driver).
    RefusedCase{"#MD remember 5;\n", 0, ""},
    RefusedCase{"#MD free;\n#MD nosuchmessage 1;\n", 2, "line 1 (#MD free) is ignored: the driver has no such message"},
    // A setting without its values is taken as a message, and the message says what it misses.
    RefusedCase{"#SM portabbrev innum;\n", 0, "error: missing arguments for message \"portabbrev\""},
    RefusedCase{"", 0, ""}
));
// clang-format on

} // namespace

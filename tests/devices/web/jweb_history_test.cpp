// The web view box's history without a view: the back/forward stack through visits and steps as the box
// makes them, what a visit records (the slash of a bare host, a revisit of the page on show), the report out
// of an outlet, and the history file: written into $XDG_DATA_HOME/Norvane through a temporary file, its XML
// read back entry for entry, and what the reader refuses or leaves out.
#include <gtest/gtest.h>

#include "devices/web/jweb_history.h"

#include "objects/routing_helper.h"
#include "postcapture.h"

#include "files/files.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the web view box's history functions on a bare t_jweb_historystate and compares what they
// leave behind as plain strings and numbers. History owns one such state; its visit and step
// change it in the order the box would, while stack and entries read its two lists, the walked
// pages and the distinct pages. DataHome points $XDG_DATA_HOME at a directory of its own and has
// to exist before a test writes a file. The tests then go from stepping through visiting and
// reporting to writing and reading, with a fresh state per test or table row.
struct History {
    t_jweb_historystate h{};
    History()
    {
        // This runs again for each History, and several are made in one process, so
        // jweb_history_init has to bear repeated calls.
        jweb_history_init();
        jweb_historystate_init(&h);
    }
    ~History() { jweb_historystate_free(&h); }

    // A page reported its URL, as the box's history callback records it; the text the box keeps.
    std::string visit(const std::string &url, const char *title = "")
    {
        char buf[JWEB_HISTORY_URLMAX];
        strncpy(buf, url.c_str(), sizeof buf - 1);
        // strncpy writes no terminator when the URL fills the space it is given.
        buf[sizeof buf - 1] = 0;
        jweb_history_add(&h, nullptr, buf, gensym(title));
        return buf;
    }
    // "back" or "forward" as the box takes it: the step's URL is read with the new-entry flag off, and the
    // page then reports it.
    std::string step(bool back)
    {
        // The call itself moves the position; a null result means there is no page in that
        // direction, and then nothing is reported either. Callers see "-" for that case.
        symbol *s = back ? jweb_history_back(&h) : jweb_history_forward(&h);
        if (!s)
            return "-";
        // With the flag off the report that follows does not go on the stack as a new page.
        // Nothing here turns it on again, yet the tests expect a later plain visit to be stacked,
        // so the flag holds for one report.
        h.newentry = 0;
        visit(s->s_name);
        return s->s_name;
    }
    // Newest page first, so index 0 is the front and h.position counts from there towards older
    // pages. A state without a stack gives "", the same as an empty one.
    std::string stack() const
    {
        std::string out;
        for (long i = 0; h.stack && i < (long)linklist_getsize(h.stack); i++)
            out += std::string(i ? "," : "") + static_cast<symbol *>(linklist_getindex(h.stack, i))->s_name;
        return out;
    }
    // The pointers still belong to the state's list. Fetch them again after a call that may
    // reorder or replace it, as the tests do after a visit or a read.
    std::vector<t_jweb_history *> entries() const
    {
        std::vector<t_jweb_history *> out;
        for (long i = 0; h.list && i < (long)linklist_getsize(h.list); i++)
            out.push_back(static_cast<t_jweb_history *>(linklist_getindex(h.list, i)));
        return out;
    }
};

// A private $XDG_DATA_HOME for one test.
class DataHome {
public:
    DataHome()
    {
        // mkdtemp overwrites the six X in place, so the template has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/plix_jweb_history_XXXXXX";
        const char *made = mkdtemp(tmpl);
        // A gtest ASSERT returns from its function and cannot be used in a constructor, hence
        // EXPECT and the fallback to an empty dir_.
        EXPECT_NE(made, nullptr);
        dir_ = made ? made : "";
        const char *old = std::getenv("XDG_DATA_HOME");
        // Kept apart from the value, because a variable that was unset must be unset again and not
        // left as an empty string.
        had_ = old != nullptr;
        old_ = old ? old : "";
        setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    }
    ~DataHome()
    {
        if (had_)
            setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (!dir_.empty())
            std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string folder() const { return dir_ + "/Norvane"; }
    // A folder that does not exist gives an empty list, so "nothing was written" holds whether or
    // not the writer made the folder. Names that begin with a dot, "." and ".." among them, are
    // left out, and the order is whatever readdir gives.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        if (DIR *d = opendir(folder().c_str())) {
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.')
                    out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }

private:
    std::string dir_, old_;
    bool had_ = false;
};

// A file that cannot be opened reads as "", so a missing file shows up as a failed comparison or
// search in the test.
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(JwebHistory, BackAndForwardWalkTheStackAndANewVisitDropsTheNewerPages)
{
    History H;
    H.visit("http://a/");
    H.visit("http://b/");
    H.visit("http://c/");
    EXPECT_EQ(H.stack(), "http://c/,http://b/,http://a/");
    EXPECT_EQ(H.h.position, 0);
    EXPECT_EQ(jweb_history_canforward(&H.h), 0);

    // One row is a step in the given direction, the URL it should read, and the state expected
    // after it. The rows build on each other: each starts at the position the previous one left.
    struct Step {
        bool back;
        const char *reads;
        long position, canback, canforward;
    };
    // With three pages the position runs from 0 (c, the newest) to 2 (a, the oldest). Going back
    // is possible below 2 and going forward above 0, so position 1 allows both.
    const Step steps[] = {
        {true, "http://b/", 1, 1, 1},
        {true, "http://a/", 2, 0, 1},
        {true, "-", 2, 0, 1}, // beyond the oldest: nothing read, the position stays
        {false, "http://b/", 1, 1, 1},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(H.step(s.back), s.reads) << s.reads;
        EXPECT_EQ(H.h.position, s.position) << s.reads;
        EXPECT_EQ(jweb_history_canback(&H.h), s.canback) << s.reads;
        EXPECT_EQ(jweb_history_canforward(&H.h), s.canforward) << s.reads;
        EXPECT_EQ(H.stack(), "http://c/,http://b/,http://a/") << "steps leave the stack as it is";
    }
    // The walk ended at position 1, on b. The new visit drops c, which was in front of b, puts d
    // there instead and sets the position back to 0.
    H.visit("http://d/");
    EXPECT_EQ(H.stack(), "http://d/,http://b/,http://a/");
    EXPECT_EQ(H.h.position, 0);
    EXPECT_EQ(H.step(false), "-");
}

TEST(JwebHistory, AnEmptyHistoryStepsNowhere)
{
    History H;
    EXPECT_EQ(jweb_history_back(&H.h), nullptr);
    EXPECT_EQ(jweb_history_forward(&H.h), nullptr);
    EXPECT_EQ(jweb_history_canback(&H.h), 0);
    EXPECT_EQ(jweb_history_canforward(&H.h), 0);
    // A single page is both the newest and the oldest, so position 0 leaves no step in either
    // direction.
    H.visit("http://only/");
    EXPECT_EQ(jweb_history_canback(&H.h), 0) << "one page: nowhere to go back to";
    EXPECT_EQ(jweb_history_back(&H.h), nullptr);
}

TEST(JwebHistory, AVisitCountsOncePerDistinctUrlAndTheFrontPageAgainChangesNothing)
{
    History H;
    H.visit("http://a/", "A");
    H.visit("http://b/", "B");
    // The list has its latest visited page first, so before[0] is b and the mark below lands on
    // the page on show.
    auto before = H.entries();
    ASSERT_EQ(before.size(), 2u);
    before[0]->last_access = 7; // a mark: a reload of the front page must not touch it
    H.visit("http://b/", "B again");
    EXPECT_EQ(H.entries()[0]->last_access, 7);
    EXPECT_EQ(H.entries()[0]->views, 1);
    EXPECT_STREQ(H.entries()[0]->title->s_name, "B");
    EXPECT_EQ(H.stack(), "http://b/,http://a/");

    // Now a is not the page on show, so this is a real visit. Its entry moves to the front with
    // views 2 and the new title, while the stack gains a second a: the list holds one entry per
    // URL, the stack one per visit.
    H.visit("http://a/", "A2");
    auto after = H.entries();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_STREQ(after[0]->url->s_name, "http://a/");
    EXPECT_EQ(after[0]->views, 2);
    EXPECT_STREQ(after[0]->title->s_name, "A2");
    // The time comes from the clock, so the test can ask no more than that it was set.
    EXPECT_GT(after[0]->last_access, 0);
    EXPECT_STREQ(after[1]->url->s_name, "http://b/");
    EXPECT_EQ(H.stack(), "http://a/,http://b/,http://a/");
}

TEST(JwebHistory, ABareHostGetsItsRootSlash)
{
    // The table pins down that the slash does not depend on a scheme with a host: "about:blank"
    // and even the empty URL get one, while a URL that already has a path stays as it is.
    const struct {
        const char *url, *kept;
    } cases[] = {
        {"http://host", "http://host/"},
        {"http://host/", "http://host/"},
        {"file:///tmp/a.html", "file:///tmp/a.html"},
        {"http://host/page", "http://host/page"},
        {"about:blank", "about:blank/"},
        {"", "/"},
    };
    for (const auto &c : cases) {
        // A new state per row keeps the entry count at 1 and stops one row's URL from counting as
        // a revisit in the next.
        History H;
        EXPECT_EQ(H.visit(c.url), c.kept) << c.url;
        ASSERT_EQ(H.entries().size(), 1u) << c.url;
        EXPECT_STREQ(H.entries()[0]->url->s_name, c.kept);
    }
}

TEST(JwebHistory, GetReportsEveryEntryThenDoneAndNothingWithoutAList)
{
    msgrec_setup();
    // The recorder object named h stands at the far end of the outlet and logs what it receives;
    // the "h:" in the expected text is its mark.
    RtPatch P = rt_build({"msgrec h"}, {});
    ASSERT_NE(P.obj(0), nullptr);
    t_outlet *out = outlet_new(nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(outlet_add(out, P.obj(0)), 0);

    History H;
    // The log is shared by whoever records into it, so it is cleared before each call whose
    // messages are compared.
    reclog_clear();
    jweb_history_get(&H.h, out);
    EXPECT_EQ(reclog_joined(), "") << "a box that never loaded a page sends nothing, not even done";

    H.visit("http://a/", "Page A");
    H.visit("http://b/", "B");
    const auto e = H.entries();
    reclog_clear();
    jweb_history_get(&H.h, out);
    // Entries come newest first as URL, title, views and last access. The times are taken from the
    // entries themselves, since they cannot be known beforehand.
    const std::string expect = "h:history http://b/ B 1 " + std::to_string(e[0]->last_access) +
                               "|h:history http://a/ Page A 1 " + std::to_string(e[1]->last_access) +
                               "|h:history done";
    EXPECT_EQ(reclog_joined(), expect);
    // The outlet goes first, while the recorder it is connected to still exists; P.free takes the
    // recorder away.
    outlet_delete(out);
    P.free();
}

TEST(JwebHistory, WrittenFilesGoToTheUserFolderAndReadBackEntryForEntry)
{
    DataHome home;
    History H;
    H.visit("file:///tmp/one.html", "One & <two> \"three\"");
    H.visit("http://h\xc3\xa9te/", "caf\xc3\xa9");
    // The third visit returns to the first URL, so there are two entries: one.html in front with 2
    // views and the title "One", then the accented host with 1.
    H.visit("file:///tmp/one.html", "One");

    // These two names stand for fixed files: "_documentation" becomes
    // jweb_documentation_history.xml and "_default" becomes jweb_history.xml. Both are written
    // from the same state and so must be equal byte for byte.
    for (const char *which : {"_documentation", "_default"}) {
        atom a;
        atom_setsym(&a, gensym(which));
        EXPECT_EQ(jweb_history_write(&H.h, nullptr, 1, &a), 0) << which;
    }
    const std::string doc = home.folder() + "/jweb_documentation_history.xml";
    const std::string text = slurp(doc);
    EXPECT_NE(text.find("<jweb_history>"), std::string::npos) << text;
    EXPECT_NE(text.find("encoding=\"utf-8\""), std::string::npos) << text;
    EXPECT_EQ(text, slurp(home.folder() + "/jweb_history.xml"));
    auto names = home.names();
    // readdir promises no order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"jweb_documentation_history.xml", "jweb_history.xml"}))
        << "no temporary file stays behind";

    short folder = jweb_history_getpath(nullptr);
    ASSERT_NE(folder, 0);
    History back;
    // The result is the number of entries read, here 2; a refused file would give -1.
    ASSERT_EQ(jweb_history_read(&back.h, nullptr, "jweb_documentation_history.xml", folder), 2);
    const auto want = H.entries(), got = back.entries();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
        // URL and title are compared as symbol pointers, which works because gensym gives the same
        // symbol for the same text.
        EXPECT_EQ(got[i]->url, want[i]->url) << i;
        EXPECT_EQ(got[i]->title, want[i]->title) << i;
        EXPECT_EQ(got[i]->views, want[i]->views) << i;
        EXPECT_EQ(got[i]->last_access, want[i]->last_access) << i;
    }
    EXPECT_EQ(back.h.stack, nullptr) << "reading a file steps nowhere";

    // A second write replaces the file whole.
    History other;
    other.visit("http://x/", "X");
    atom a;
    atom_setsym(&a, gensym("_documentation"));
    ASSERT_EQ(jweb_history_write(&other.h, nullptr, 1, &a), 0);
    // back still holds two entries from the first read. One entry now shows both that the file was
    // replaced and that a read replaces the list instead of adding to it.
    ASSERT_EQ(jweb_history_read(&back.h, nullptr, "jweb_documentation_history.xml", folder), 1);
    EXPECT_STREQ(back.entries()[0]->url->s_name, "http://x/");
}

TEST(JwebHistory, WriteRefusesFolderNamesAndWritesNothingWithoutAList)
{
    DataHome home;
    History empty;
    atom a;
    atom_setsym(&a, gensym("_default"));
    // A state that never saw a visit has no list, and the write fails before a file appears, not
    // even an empty one.
    EXPECT_EQ(jweb_history_write(&empty.h, nullptr, 1, &a), -1);
    EXPECT_TRUE(home.names().empty());

    History H;
    H.visit("http://a/");
    // A name with a folder part could lead out of the user folder, so it is refused with a
    // message, and the stat below checks that no file appeared one level up.
    atom_setsym(&a, gensym("../escaped.xml"));
    PostCapture cap;
    EXPECT_EQ(jweb_history_write(&H.h, nullptr, 1, &a), -1);
    EXPECT_NE(cap.text().find("writehistory: ../escaped.xml is not a file name"), std::string::npos);
    struct stat st;
    EXPECT_NE(stat((home.folder() + "/../escaped.xml").c_str(), &st), 0);

    // A plain name is used as it stands, without the mapping the two underscore names get.
    atom_setsym(&a, gensym("mine.xml"));
    EXPECT_EQ(jweb_history_write(&H.h, nullptr, 1, &a), 0);
    EXPECT_NE(slurp(home.folder() + "/mine.xml").find("url=\"http://a/\""), std::string::npos);
}

TEST(JwebHistory, TheReaderKeepsWhatMakesAnEntryAndRefusesOtherDocuments)
{
    // kept is the expected return value: the number of entries, or -1 for a refused text. Of two
    // entries with one URL the first stays, so "a" keeps 0 views and not 5. Numbers that are
    // negative or not whole decimal digits ("-4", "x", "1e3") become 0, a too large one stops at
    // 9223372036854775807, and titles such as "3.5" remain text.
    const struct {
        const char *text;
        long kept;
        const char *urls; // the entries' url/title/views/last_access, ";"-joined
    } cases[] = {
        {"<jweb_history><history_entry url=\"a\" title=\"T\" views=\"3\" last_access=\"9\"/></jweb_history>", 1,
         "a/T/3/9"},
        {"<jweb_history><history_entry url=\"a\"/><history_entry url=\"a\" views=\"5\"/></jweb_history>", 1,
         "a//0/0"},
        {"<jweb_history><history_entry title=\"no url\"/><history_entry url=\"\"/><other url=\"b\"/>"
         "</jweb_history>",
         0, ""},
        {"<jweb_history><history_entry url=\"12\" title=\"3.5\" views=\"-4\" last_access=\"x\"/></jweb_history>",
         1, "12/3.5/0/0"},
        {"<jweb_history><history_entry url=\"b\" views=\"99999999999999999999\" last_access=\"1e3\"/>"
         "</jweb_history>",
         1, "b//9223372036854775807/0"},
        {"<jweb_history/>", 0, ""},
        {"<other><history_entry url=\"a\"/></other>", -1, "kept"},
        {"<jweb_history><history_entry url=\"a\"", -1, "kept"},
        {"", -1, "kept"},
    };
    for (const auto &c : cases) {
        History H;
        // An entry from before the read tells a refusal from an empty file: after -1 it must still
        // be there, after 0 it must be gone.
        H.visit("kept");
        PostCapture cap;
        EXPECT_EQ(jweb_history_frombuffer(&H.h, nullptr, c.text, (long)std::strlen(c.text)), c.kept) << c.text;
        std::string got;
        for (t_jweb_history *e : H.entries()) {
            if (!got.empty())
                got += ";";
            // The surviving entry's time comes from the clock, so for refused texts the URL alone
            // is compared.
            if (c.kept < 0)
                got += e->url->s_name;
            else
                got += std::string(e->url->s_name) + "/" + e->title->s_name + "/" + std::to_string(e->views) +
                       "/" + std::to_string(e->last_access);
        }
        // The visit added the root slash to "kept", hence "kept/" here.
        EXPECT_EQ(got, c.kept < 0 ? "kept/" : c.urls) << c.text;
        const std::string posted = cap.text();
        if (c.kept < 0) {
            EXPECT_NE(posted.find("not a history file"), std::string::npos) << c.text;
        }
    }
}

} // namespace

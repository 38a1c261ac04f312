// The score follower "follow" against a score read from a text sequence in a temporary folder: matching with
// the look-ahead and the time window, late notes absorbed, the octave flag, "next" to the end of the score,
// playback out of the pitch outlet, recording of played pitches, and the creation arguments' errors.
#include <gtest/gtest.h>

#include "../../../postcapture.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The score: pitches 60 62 64 65 67 at 0, 100, 200, 300 and 700 ms, a controller between (not a note), and a
// note-on of velocity 0 (not a score note either).
const char *k_score = "0 144 60 90;\n100 144 62 90;\n150 176 7 100;\n200 144 64 90;\n250 144 64 0;\n"
                      "300 144 65 90;\n700 144 67 90;\n";

std::vector<std::string> g_out;

struct t_followrec {
    object r_ob;
    long r_tag;
};
plixclass *s_frec_class = nullptr;

void frec_int(t_followrec *x, t_atom_long n)
{
    g_out.push_back((x->r_tag ? "p" : "n") + std::to_string((long long)n));
}

void *frec_new(symbol *, long ac, atom *av)
{
    auto *x = (t_followrec *)object_alloc(s_frec_class);
    if (x)
        x->r_tag = ac > 0 ? (long)atom_getlong(av) : 0;
    return x;
}

std::string follow_take()
{
    std::string r;
    for (const std::string &s : g_out)
        r += (r.empty() ? "" : " ") + s;
    g_out.clear();
    return r;
}

class FollowTest : public ::testing::Test {
protected:
    std::string dir;
    std::vector<object *> made;
    void SetUp() override
    {
        if (!s_frec_class) {
            plixclass *c = class_new("followtest_rec", PLIX_METHOD(frec_new), nullptr, (long)sizeof(t_followrec),
                                     nullptr, A_GIMME, 0);
            ASSERT_NE(c, nullptr);
            class_addmethod(c, PLIX_METHOD(frec_int), "int", A_LONG, 0);
            class_register(csym_nobox, c);
            s_frec_class = c;
        }
        char tmpl[] = "/tmp/plix_follow_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::ofstream(dir + "/score.txt") << k_score;
        g_out.clear();
    }
    void TearDown() override
    {
        for (object *o : made)
            object_free(o);
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    object *make(const std::string &args)
    {
        std::vector<atom> av;
        std::istringstream in(args);
        for (std::string w; in >> w;) {
            atom a;
            if (!w.empty() && (std::isdigit((unsigned char)w[0]) || (w[0] == '-' && w.size() > 1 && std::isdigit((unsigned char)w[1]))))
                atom_setlong(&a, std::atoll(w.c_str()));
            else
                atom_setsym(&a, gensym(w == "SCORE" ? (dir + "/score.txt").c_str() : w.c_str()));
            av.push_back(a);
        }
        object *o = (object *)object_new_typed(csym_box, gensym("follow"), (long)av.size(), av.data());
        if (!o)
            return nullptr;
        made.push_back(o);
        for (long k = 0; k < 2; k++) {
            atom tag;
            atom_setlong(&tag, k);
            object *r = (object *)object_new_typed(csym_nobox, gensym("followtest_rec"), 1, &tag);
            made.push_back(r);
            EXPECT_EQ(outlet_add((t_outlet *)outlet_nth(o, k), r), 0);
        }
        return o;
    }
};

void follow_send(object *o, const std::string &text)
{
    std::istringstream in(text);
    std::string sel;
    in >> sel;
    std::vector<atom> av;
    for (std::string w; in >> w;) {
        atom a;
        atom_setlong(&a, std::atoll(w.c_str()));
        av.push_back(a);
    }
    if (std::isdigit((unsigned char)sel[0])) {
        atom a;
        atom_setlong(&a, std::atoll(sel.c_str()));
        typedmess(o, csym_int, 1, &a);
    } else {
        typedmess(o, gensym(sel.c_str()), (short)av.size(), av.data());
    }
}

struct FollowCase {
    const char *args;       // creation arguments (SCORE: the score file)
    std::vector<std::pair<const char *, const char *>> steps;   // message, note outlet output
};

class FollowMatching : public FollowTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowMatching, Steps)
{
    const FollowCase &c = GetParam();
    object *o = make(c.args);
    ASSERT_NE(o, nullptr);
    for (const auto &step : c.steps) {
        follow_send(o, step.first);
        EXPECT_EQ(follow_take(), step.second) << c.args << ": " << step.first;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Score, FollowMatching, ::testing::Values(
    // The first pitch moves on by one.
    FollowCase{"SCORE", {{"follow 0", "n0"}, {"60", "n1"}, {"62", "n2"}}},
    // Two notes skipped (the look-ahead of 2): every number passed is sent, in order; the skipped ones are
    // pending, and a pending note played late is absorbed.
    FollowCase{"SCORE", {{"follow 0", "n0"}, {"64", "n1 n2 n3"}, {"62", ""}, {"60", ""}, {"60", ""}, {"65", "n4"}}},
    // A pitch not among the next notes changes nothing; nor does one past the look-ahead beyond the window.
    FollowCase{"SCORE", {{"follow 0", "n0"}, {"61", ""}, {"67", ""}, {"60", "n1"}}},
    // Past the look-ahead, notes within 150 ms of score time still count: 65 (300 ms) after 60, 62, 64.
    FollowCase{"SCORE", {{"follow 0", "n0"}, {"65", "n1 n2 n3 n4"}}},
    // A look-ahead of 0 and a window of 50 ms: only the expected note and those within 50 ms.
    FollowCase{"SCORE 0 50", {{"follow 0", "n0"}, {"62", ""}, {"60", "n1"}, {"64", ""}, {"62", "n2"}}},
    // The octave flag.
    FollowCase{"-o SCORE", {{"follow 0", "n0"}, {"72", "n1"}, {"50", "n2"}}},
    FollowCase{"SCORE", {{"follow 0", "n0"}, {"72", ""}}},
    // Starting further in, and "next" to the end of the score.
    FollowCase{"SCORE", {{"follow 3", "n3"}, {"67", "n4 n5"}}},
    FollowCase{"SCORE", {{"follow 4", "n4"}, {"next", "p67 n5"}, {"next", "n5"}}},
    // Not following: pitches do nothing.
    FollowCase{"SCORE", {{"60", ""}, {"62", ""}}}
));
// clang-format on

TEST_F(FollowTest, EndOfScoreAndErrorsArePosted)
{
    object *o = make("SCORE");
    ASSERT_NE(o, nullptr);
    {
        PostCapture cap;
        follow_send(o, "next");
        EXPECT_NE(cap.text().find("next: need to turn on follow"), std::string::npos);
    }
    follow_send(o, "follow 4");
    follow_send(o, "next");
    follow_take();
    PostCapture cap;
    follow_send(o, "next");
    EXPECT_EQ(follow_take(), "n5");
    EXPECT_NE(cap.text().find("end of score"), std::string::npos);
}

TEST_F(FollowTest, CreationArgumentErrorsKeepTheDefaults)
{
    struct Case {
        const char *args;
        const char *posted;
    };
    const Case cases[] = {
        {"5", "bad filename"},
        {"missing.txt", "couldn't read missing.txt"},
        {"SCORE foo", "third arg needs an integer"},
        {"SCORE 2 foo", "fourth arg needs an integer"},
    };
    for (const Case &c : cases) {
        PostCapture cap;
        object *o = make(c.args);
        ASSERT_NE(o, nullptr) << c.args;
        EXPECT_NE(cap.text().find(c.posted), std::string::npos) << c.args;
    }
    // The defaults stay: with "SCORE foo" the look-ahead is still 2.
    object *o = make("SCORE foo");
    ASSERT_NE(o, nullptr);
    follow_send(o, "follow 0");
    follow_send(o, "64");
    EXPECT_EQ(follow_take(), "n0 n1 n2 n3");
    PostCapture cap;
    make(std::string(300, 'x') + ".txt");
    EXPECT_NE(cap.text().find("longer than 255"), std::string::npos);
}

TEST_F(FollowTest, PlaybackSendsTheScorePitchesAndRecordingStoresPlayedNotes)
{
    object *o = make("SCORE");
    ASSERT_NE(o, nullptr);
    follow_send(o, "record");
    follow_send(o, "72");
    follow_send(o, "190");   // pitches are kept to 0..127
    follow_send(o, "stop");
    follow_send(o, "follow 0");
    EXPECT_EQ(follow_take(), "n0");
    follow_send(o, "next");
    EXPECT_EQ(follow_take(), "p72 n1");
    follow_send(o, "next");
    EXPECT_EQ(follow_take(), "p62 n2");   // 190 & 127
}

} // namespace

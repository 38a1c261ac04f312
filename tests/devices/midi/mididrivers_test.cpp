// The MIDI drivers that come as plug-in bundles: a drivers' folder of test bundles (which are kept, which left
// out, settings restored after their ports are made), the JACK driver on a JACK server of the test's own
// (dummy back end, no sound hardware) and the ALSA sequencer driver where the machine has the sequencer.
// These tests add drivers for the rest of their process: they run apart from the other MIDI tests.
#include <gtest/gtest.h>

#include "../../objects/routing_helper.h"
#include "app/prefs/prefs.h"
#include "devices/midi/midi_helper.h"
#include "devices/midi/sysmidi.h"
#include "files/files_helper.h"
#include "files/plugins/plugins_helper.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"
#include "schedpoll.h"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

/* Deletes what is left of the ports a driver made (drivers themselves stay). */
void delete_ports_of(symbol *driver)
{
    for (long direction : {1L, 0L}) {
        t_linklist *list = sysmidi_getports(direction);
        for (long i = 0; list && i < (long)linklist_getsize(list); i++) {
            auto *p = static_cast<t_midiportinfo *>(linklist_getindex(list, i));
            if (p->p_driver && reinterpret_cast<t_mididriver *>(p->p_driver)->d_name == driver)
                p->p_deletemark = 1;
        }
        sysmidi_deletemarked(direction);
    }
}

/* Runs a program with its arguments (no shell) and answers its exit status, or -1 when it cannot run. */
int run_program(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MidiDriverFolder, OnlyTheDriversThatSayTheyAreAvailableAreAddedWithTheirSettings)
{
    TempFolder folder;
    copy_test_bundle(folder, "mididriver", "mdgood");
    copy_test_bundle(folder, "mididriver", "mdunavailable");
    copy_test_bundle(folder, "mididriver", "mdnoinfo");
    folder.write("readme.txt", "not a driver\n");
    // Settings of the good driver's port, saved by an earlier run: restored once its ports are made.
    {
        short settings = 0;
        ASSERT_EQ(preferences_path(nullptr, 1, &settings), 0);
        std::ofstream f(native_of(settings) + "/midi@mdgood.txt");
        f << "#SM portabbrev innum \"mdgood in\" 7;\n#SM portoffset outnum \"mdgood out\" 48;\n";
    }
    PostCapture cap;
    EXPECT_EQ(sysmidi_loaddriverfolder(folder.path()), 1);
    EXPECT_EQ(cap.text(), "") << "drivers left out are left out silently";
    t_midiportinfo *in = sysmidi_nametoport(gensym("mdgood in"), 1);
    t_midiportinfo *out = sysmidi_nametoport(gensym("mdgood out"), 0);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->p_abbrev, 7);
    EXPECT_EQ(out->p_chanoffset, 48);
    EXPECT_EQ(sysmidi_nametoport(gensym("mdunavailable in"), 1), nullptr);
    EXPECT_EQ(sysmidi_nametoport(gensym("mdnoinfo in"), 1), nullptr);
    EXPECT_EQ(sysmidi_sendbytes(out, 2, 0xC0, 5, 0), 2) << "bytes reach the plug-in's own sendbytes";
    delete_ports_of(gensym("mdgood"));
}

/* Sends a note from an output object to an input object of two boxes, polling until the input object's
   recorders log what is expected (ten seconds at most): what they logged. */
std::string play_note(const std::string &out, const std::string &in, long pitch, long velocity,
                      const std::string &expected)
{
    RtPatch P = rt_build({out, in}, {});
    if (P.boxes.size() != 2 || !P.obj(0) || !P.obj(1)) {
        P.free();
        return "<no objects>";
    }
    for (long k = 0; k < jbox_numoutlets(P.boxes[1]); k++)
        rt_connect(P.p, P.boxes[1], k, rt_box(P.p, "msgrec " + std::to_string(k), 200, 10 + 30.0 * (double)k), 0);
    reclog_clear();
    rt_send_inlet(P.boxes[0], 1, "int " + std::to_string(velocity));
    rt_send_inlet(P.boxes[0], 0, "int " + std::to_string(pitch));
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (reclog_joined() != expected && Clock::now() < deadline) {
        plixtest_poll_at(systimer_gettime());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string log = reclog_joined();
    P.free();
    return log;
}

/* A JACK server of the test's own, by a name no other test uses, stopped when it goes. */
class JackServer {
public:
    JackServer() : name_("plixtest" + std::to_string(getpid()))
    {
        log_ = "/tmp/" + name_ + ".log";
        std::vector<std::string> args = {"jackd", "-n", name_, "--no-realtime", "-d", "dummy", "-r", "48000",
                                         "-p", "256"};
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        spawned_ = posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~JackServer()
    {
        if (spawned_ && pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        std::remove(log_.c_str());
    }
    JackServer(const JackServer &) = delete;
    JackServer &operator=(const JackServer &) = delete;

    const std::string &name() const { return name_; }
    /* Waits until a client can join it: an empty text, or why it cannot be had. */
    std::string wait_ready()
    {
        if (!spawned_)
            return "jackd could not be started (is jackd2 installed? scripts/setup.sh installs it)";
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                spawned_ = false;
                return "jackd ended at once: " + text_of(log_);
            }
            jack_status_t js{};
            jack_client_t *c = jack_client_open("plixprobe", (jack_options_t)(JackNoStartServer | JackServerName),
                                                &js, name_.c_str());
            if (c) {
                probe_ = c;
                return "";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "jackd did not answer within 30 s: " + text_of(log_);
    }
    jack_client_t *probe() const { return probe_; }
    void close_probe()
    {
        if (probe_)
            jack_client_close(probe_);
        probe_ = nullptr;
    }

private:
    static std::string text_of(const std::string &path)
    {
        std::ifstream f(path);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::string name_, log_;
    pid_t pid_ = -1;
    bool spawned_ = false;
    jack_client_t *probe_ = nullptr;
};

/* The full JACK name of the port of ours whose short name is given, once it exists: "" at the deadline. */
std::string jack_port_of(jack_client_t *probe, const char *shortname)
{
    const char **names = jack_get_ports(probe, nullptr, JACK_DEFAULT_MIDI_TYPE, 0);
    std::string found;
    for (size_t i = 0; names && names[i]; i++) {
        const std::string n = names[i];
        if (n.rfind("Plix", 0) == 0 && n.size() > std::strlen(shortname) &&
            n.compare(n.size() - std::strlen(shortname), std::string::npos, shortname) == 0 &&
            n[n.size() - std::strlen(shortname) - 1] == ':')
            found = n;
    }
    if (names)
        jack_free(names);
    return found;
}

TEST(JackMidi, NoteFromOut1ToIn1ThroughTheJackServerReachesNotein)
{
    JackServer server;
    const std::string why = server.wait_ready();
    ASSERT_EQ(why, "") << "the JACK test needs its own JACK server (jackd -d dummy)";
    setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
    msgrec_setup();
    ASSERT_GE(sysmidi_loaddriverfolder(folder_id(PLIX_TEST_MIDIDRIVERS)), 1) << "the jackmidi driver joins";
    for (const char *n : {"in 1", "in 2"})
        EXPECT_NE(sysmidi_nametoport(gensym(n), 1), nullptr) << n;
    for (const char *n : {"out 1", "out 2"})
        EXPECT_NE(sysmidi_nametoport(gensym(n), 0), nullptr) << n;
    const std::string out1 = jack_port_of(server.probe(), "out 1"), in1 = jack_port_of(server.probe(), "in 1");
    ASSERT_NE(out1, "");
    ASSERT_NE(in1, "");

    // The driver's own "connect", through the system MIDI object's "driver".
    atom av[3];
    atom_setsym(av, gensym("connect"));
    atom_setsym(av + 1, gensym("out 1"));
    atom_setsym(av + 2, gensym("in 1"));
    typedmess(sysmidi_getinstance(), gensym("driver"), 3, av);
    jack_port_t *from = jack_port_by_name(server.probe(), out1.c_str());
    ASSERT_NE(from, nullptr);
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!jack_port_connected_to(from, in1.c_str()) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(jack_port_connected_to(from, in1.c_str())) << out1 << " -> " << in1;

    EXPECT_EQ(play_note("noteout \"out 1\" 3", "notein \"in 1\"", 60, 100, "2:int 3|1:int 100|0:int 60"),
              "2:int 3|1:int 100|0:int 60")
        << "the note went out of out 1, through JACK, into in 1";
    server.close_probe();
    unsetenv("JACK_DEFAULT_SERVER");
}

TEST(AlsaSeqMidi, AVirtualOutputJoinedToAVirtualInputCarriesANote)
{
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing)";
    msgrec_setup();
    ASSERT_GE(sysmidi_loaddriverfolder(folder_id(PLIX_TEST_MIDIDRIVERS)), 1);
    ASSERT_NE(sysmidi_getinstance(), nullptr);
    sysmidi_send("createoutport alsatest-out alsaseq");
    sysmidi_send("createinport alsatest-in alsaseq");
    ASSERT_NE(sysmidi_nametoport(gensym("alsatest-out"), 0), nullptr);
    ASSERT_NE(sysmidi_nametoport(gensym("alsatest-in"), 1), nullptr);
    // Our own virtual ports, joined by the sequencer's own tool.
    const int joined = run_program({"aconnect", "Plix:alsatest-out", "Plix:alsatest-in"});
    ASSERT_EQ(joined, 0) << "aconnect (alsa-utils) joins the two ports";
    EXPECT_EQ(play_note("noteout alsatest-out 2", "notein alsatest-in", 61, 90, "2:int 2|1:int 90|0:int 61"),
              "2:int 2|1:int 90|0:int 61");
    sysmidi_send("deleteoutport alsatest-out");
    sysmidi_send("deleteinport alsatest-in");
}

} // namespace

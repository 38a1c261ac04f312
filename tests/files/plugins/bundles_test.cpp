// Loading plug-in bundles: the entry points and the set-up bracket, the failures and what they post, the
// failure cache and its burst, and the standard error capture around a load.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <zlib.h>

#include "files/files.h"
#include "files/files_helper.h"
#include "files/plugins/plugins.h"
#include "files/plugins/plugins_helper.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_bundles.h"
#include "platform/platform_stderrcapture.h"
#include "postcapture.h"

namespace {

// Gives each test its own folder for bundles and checks afterwards that the load, whether it
// worked or failed, left no process-wide state behind: the class-name binding, the set-up record
// and the redirected standard error.
class BundlesTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, and before the folder member is destroyed.
    void TearDown() override
    {
        // The failure cache outlives a test, so it is emptied here to keep one test's broken
        // bundles from affecting the next.
        external_loadfailclear();
        EXPECT_EQ(gensym("#I")->s_thing, nullptr) << "the class-name binding outlived the load";
        EXPECT_EQ(install_loadingpath(), 0) << "a set-up record was left on the stack";
        EXPECT_FALSE(platform_stderrcapture_active());
    }
    TempFolder folder;
};

TEST_F(BundlesTest, MainOnlyBundleRunsMainUnderTheClassNameAndItsClassAppears)
{
    copy_test_bundle(folder, "mainonly", "plugmain");
    PostCapture cap;
    // The class name differs from the file name on purpose: finding plugmain_cls below shows that
    // the name came from the argument and not from the file.
    EXPECT_EQ(external_load("plugmain.qxo", folder.path(), gensym("plugmain_cls")), 0);
    std::string posted = cap.text();
    EXPECT_EQ(posted.find("error"), std::string::npos) << posted;

    plixclass *c = class_getifloaded(box(), gensym("plugmain_cls"));
    ASSERT_NE(c, nullptr) << "main did not run under \"#I\" = the class name";
    EXPECT_EQ(class_getpath(c), folder.path());
    atom av[3];
    atom_setlong(av, 1);
    atom_setlong(av + 1, 2);
    atom_setlong(av + 2, 3);
    void *x = object_new_typed(box(), gensym("plugmain_cls"), 3, av);
    ASSERT_NE(x, nullptr);
    // The method's result comes back as a pointer, so it is cast to an integer of the same size.
    // Three atoms went in, so the count is 3.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("count"))), 3);
    object_free(x);
}

TEST_F(BundlesTest, EntryPointsComeFromTheBundleItselfNeverFromALibraryItUses)
{
    copy_test_bundle(folder, "mainonly", "plugdeps");
    platform_bundle *b = platform_bundle_create(folder.full("plugdeps.qxo").c_str());
    ASSERT_NE(b, nullptr);
    char why[256];
    ASSERT_EQ(platform_bundle_load(b, why, sizeof why), 0) << why;
    // This fixture has main alone, so ext_main must come back null although the bundle loaded.
    EXPECT_NE(platform_bundle_function(b, "main"), nullptr);
    EXPECT_EQ(platform_bundle_function(b, "ext_main"), nullptr);
    // The C library is one of its dependencies: the loader would find this there.
    EXPECT_EQ(platform_bundle_function(b, "malloc"), nullptr);
    platform_bundle_release(b, 0);
    EXPECT_EQ(platform_bundle_create(folder.full("absent.qxo").c_str()), nullptr);
}

TEST_F(BundlesTest, ExtloadMakesAnInstanceNamedAfterTheFileWhenTheClassNameDiffers)
{
    copy_test_bundle(folder, "mainonly", "plugfile");
    // The bundle registers the class under the name it is given; the file's own name is the fall-back.
    void *x = extload("plugfile.qxo", folder.path(), gensym("plugfile"), 0, nullptr, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("plugfile"));
    object_free(x);
}

TEST_F(BundlesTest, ABundleOpenedAsADocumentLoadsUnderItsObjectName)
{
    plugins_fill_kernel_seams(); // other tests' seam recorders empty the loaders' seams when they end
    copy_test_bundle(folder, "mainonly", "plugdrop");
    // Ties the object name to the file name. dropload below is given only the file, so it has to
    // find plugdrop_object through this entry.
    nametab_add(gensym("plugdrop_object"), gensym("plugdrop"), nullptr, 0);
    EXPECT_EQ(dropload("plugdrop.qxo", folder.path()), 1);
    EXPECT_NE(class_getifloaded(box(), gensym("plugdrop_object")), nullptr);
}

TEST_F(BundlesTest, FailingSetUpIsReportedAndLeavesNothingHalfRegistered)
{
    copy_test_bundle(folder, "failsetup", "plugfail");
    PostCapture cap;
    // The load itself succeeds: the entry point ran; its set-up made no class.
    EXPECT_EQ(external_load("plugfail.qxo", folder.path(), gensym("plugfail_cls")), 0);
    // extload needs a class to make an instance from, so the missing class turns the successful
    // load above into a null result.
    EXPECT_EQ(extload("plugfail.qxo", folder.path(), gensym("plugfail_cls"), 0, nullptr, 0), nullptr);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("error: plugfail_cls: old user interface objects not supported"), std::string::npos)
        << posted;
    // What the executable printed while loading is shown only for a failed load, and never leaks.
    EXPECT_EQ(posted.find("failsetup: loading"), std::string::npos) << posted;
    // Neither the class name that was asked for nor the file's own name, in whatever case, may be
    // left registered.
    EXPECT_EQ(class_getifloaded(box(), gensym("plugfail_cls")), nullptr);
    EXPECT_EQ(class_getifloaded_casefree(box(), gensym("plugfail")), nullptr);
}

struct LoadFailureCase {
    const char *name;
    // In order: a bundle folder with no executable in it, an ELF header for a different processor,
    // and plain text where the executable belongs.
    enum { NO_EXECUTABLE, OTHER_MACHINE, NOT_ELF } kind;
    const char *reason; // a piece of the line posted after the message
};

// Built on BundlesTest so that its clean-up checks also run after each failed load.
class BundleLoadFailures : public BundlesTest, public ::testing::WithParamInterface<LoadFailureCase> {};

TEST_P(BundleLoadFailures, PostTheMessageAndTheReasonAndRestoreStderr)
{
    const LoadFailureCase &c = GetParam();
    std::string bytes = c.kind == LoadFailureCase::OTHER_MACHINE ? elf_header_for_other_machine()
                                                                 : std::string("not an executable\n");
    // A null pointer leaves the executable out altogether; the text prepared above is then unused.
    make_bundle_with(folder, c.name, c.kind == LoadFailureCase::NO_EXECUTABLE ? nullptr : &bytes);
    std::string file = std::string(c.name) + ".qxo";

    PostCapture cap;
    EXPECT_EQ(external_load(file.c_str(), folder.path(), gensym(c.name)), -1);
    // Standard error writes where it did before the load.
    const char after[] = "written after the load\n";
    // Writes to the descriptor itself and not through stdio, so it shows that descriptor 2 was put
    // back.
    ASSERT_EQ(write(STDERR_FILENO, after, sizeof after - 1), static_cast<ssize_t>(sizeof after - 1));
    std::string posted = cap.text();

    // The message ends with a newline and a space because the reason follows on a line of its own,
    // indented by one space.
    std::string message = std::string("error: ") + c.name + ": unable to load object bundle executable\n ";
    size_t at = posted.find(message);
    ASSERT_NE(at, std::string::npos) << posted;
    // Takes the text from the end of the message to the next newline. With the message at 0, 60
    // characters long, and the newline at 100, that is 100 - 0 - 60 = 40 characters. If no newline
    // follows, the count is huge and substr stops at the end of the text.
    std::string reason = posted.substr(at + message.size(), posted.find('\n', at + message.size()) - at - message.size());
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_NE(posted.find("written after the load"), std::string::npos) << "stderr was not restored";
}

// The bundle name doubles as the test's name, so it must be unique and hold only characters that
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleLoadFailures,
    ::testing::Values(LoadFailureCase{"plugnoexe", LoadFailureCase::NO_EXECUTABLE, "plugnoexe.so: cannot open shared object file"},
                      LoadFailureCase{"plugarch", LoadFailureCase::OTHER_MACHINE, "built for another machine architecture"},
                      LoadFailureCase{"plugjunk", LoadFailureCase::NOT_ELF, "plugjunk.so"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BundlesTest, ABrokenBundleIsReportedOncePerBurstAndTriedAgainAfterTheLowQueueRuns)
{
    make_bundle_with(folder, "plugburst", nullptr);
    // Counts how often the text occurs, since a plain find could not tell one report from ten.
    auto count = [](const std::string &s, const std::string &what) {
        size_t n = 0;
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
            n++;
        return n;
    };
    // Ten attempts must give one report: the first failure is remembered, and the later calls
    // return null without posting.
    PostCapture first;
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(extload("plugburst.qxo", folder.path(), gensym("plugburst"), 0, nullptr, 0), nullptr);
    std::string posted = first.text();
    EXPECT_EQ(count(posted, "plugburst: unable to load object bundle executable"), 1u) << posted;
    EXPECT_TRUE(external_loadfailcheck(folder.path(), "plugburst.qxo"));

    // The low-priority queue empties the cache. One service runs at most the queue's throttle of elements,
    // and the start-up queues one for each box class before it: served until the cache is empty.
    for (int i = 0; i < 100 && external_loadfailcheck(folder.path(), "plugburst.qxo"); i++)
        sched_dequeue();
    EXPECT_FALSE(external_loadfailcheck(folder.path(), "plugburst.qxo"));
    // A fresh capture, so the count below sees only what the new attempt posts. One more report
    // shows that the bundle was really tried again.
    PostCapture second;
    EXPECT_EQ(external_load("plugburst.qxo", folder.path(), gensym("plugburst")), -1);
    EXPECT_EQ(count(second.text(), "plugburst: unable to load object bundle executable"), 1u);
}

TEST_F(BundlesTest, AnExecutableWithoutEitherEntryPointIsRefused)
{
    // zlib's shared library is a well-formed executable for this machine with neither entry point.
    Dl_info info{};
    // dladdr names the file that holds the given function. Were zlib linked into the test program,
    // that would be the program itself, which the check for ".so" catches.
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&zlibVersion), &info), 0);
    std::string zlib = info.dli_fname;
    ASSERT_NE(zlib.find(".so"), std::string::npos) << "zlib is linked statically: no shared library to load";
    // Makes the bundle's folders without an executable. copy_file does not overwrite by default,
    // so a file already there would make it throw.
    make_bundle_with(folder, "plugnoentry", nullptr);
    std::filesystem::copy_file(zlib, folder.full("plugnoentry.qxo/Contents/Linux/plugnoentry.so"));
    PostCapture cap;
    EXPECT_EQ(external_load("plugnoentry.qxo", folder.path(), gensym("plugnoentry")), -1);
    EXPECT_NE(cap.text().find("error: plugnoentry: unable to load extern, object has no function named 'ext_main' "
                              "or 'main' \n"),
              std::string::npos);
    // A bundle that opens but has no entry point is remembered as failed just like one that cannot
    // be opened.
    EXPECT_TRUE(external_loadfailcheck(folder.path(), "plugnoentry.qxo"));
}

TEST_F(BundlesTest, FilesThatAreNoBundlesAreRefusedWithTheirMessages)
{
    folder.write("plugsingle", "old single-file plug-in");
    PostCapture cap;
    EXPECT_EQ(external_load("plugsingle", folder.path(), gensym("plugsingle")), -1);
    // A file that does not exist gives a failure but no message, as the last check here confirms;
    // newload posts its own "No such object" report.
    EXPECT_NE(external_load("plugabsent", folder.path(), gensym("plugabsent")), 0);
    // The address 1 points at nothing usable, so the call has to refuse before reading from it.
    EXPECT_EQ(external_bundleload(reinterpret_cast<void *>(1), "plugmem.qxo", "plugmem", folder.path()), -1);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("error: plugsingle: unknown external object type"), std::string::npos) << posted;
    EXPECT_NE(posted.find("error: can't load extern plugmem.qxo from memory"), std::string::npos) << posted;
    EXPECT_EQ(posted.find("plugabsent"), std::string::npos) << posted;
}

TEST_F(BundlesTest, OldCodeFragmentsAreNeverLoadedAndRetiredCallsSaySo)
{
    PostCapture cap;
    EXPECT_EQ(external_fragload(nullptr, "oldfrag", nullptr, folder.path(), 0), 0);
    // Zero silences the message only: the fragment is still not loaded and the result is still 0.
    // The flag goes back to 1 below because it is global.
    g_plix_nocfmload = 0;
    EXPECT_EQ(external_fragload(nullptr, "quietfrag", nullptr, folder.path(), 0), 0);
    g_plix_nocfmload = 1;
    EXPECT_EQ(force_install(), 0);
    std::string posted = cap.text();
    // Named by its full name, which ends in the folder's name and the file's.
    std::string folder_name = folder.dir().substr(folder.dir().rfind('/') + 1);
    // The folder's last component is enough to show that a full name was posted. For a folder
    // /tmp/ab12 the last slash is at 4, so the text from 5 on is "ab12".
    EXPECT_NE(posted.find("/" + folder_name + "/oldfrag: loading old CFM externals disabled\n"), std::string::npos)
        << posted;
    EXPECT_EQ(posted.find("quietfrag"), std::string::npos);
    EXPECT_NE(posted.find("bug: force_install: no longer supported"), std::string::npos);
}

TEST_F(BundlesTest, TheCaptureCutsLinesIntoPiecesAndSkipsEmptyOnes)
{
    PostCapture cap;
    install_openredirect();
    // Longer than one posted piece, to force a cut: 300 characters come out as 255 and then 45.
    std::string longline(300, 'x');
    std::fprintf(stderr, "first\n\nsecond line\n%s\nlast without newline", longline.c_str());
    install_closeredirect();
    // Written after the redirection ended, so it goes straight through, while the captured text
    // waits for install_postredirect. That is why "after" comes first in the expected text.
    std::fputs("after\n", stderr);
    std::fflush(stderr);
    install_postredirect();
    install_postredirect(); // the text is gone after the first
    std::string posted = cap.text();
    // Each captured piece is posted with a space before it and a newline after it, even the last,
    // which had none. The blank line after "first" gives no piece, and "after" has no space
    // because it was not captured.
    std::string expected = "after\n first\n second line\n " + std::string(255, 'x') + "\n " + std::string(45, 'x') +
                           "\n last without newline\n";
    EXPECT_EQ(posted, expected);
}

} // namespace

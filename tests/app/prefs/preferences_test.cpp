// The preferences file and its clients: save and restore of every kind of value, one write per queue run
// however many changes, clients told 1 after the restore and 2 only after a save that reached the disk,
// files that cannot be read set aside as "<name>.bad" with the defaults applied, and the two flags.
#include "app/prefs/prefs_helper.h"
#include "kernel/atoms_helper.h"
#include "postcapture.h"

#include <filesystem>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"
#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

namespace {

// Option variables live in this file, so rebind() does not clear them. A test that checks a
// restore must zero the variable itself first, or the value left by the earlier set would pass for
// a restored one.
char g_opt_a = 0;
char g_opt_b = 0;
char g_opt_hidden = 0;
// No test sets an option with this notifier to -100, so a notifier that never ran cannot look like
// one that did.
long g_notified = -100;
void notifier(void *, long v)
{
    g_notified = v;
}

/* Preferences of every kind a subsystem defines. */
void define_all()
{
    preferences_define("p_long", "long", "A Long", nullptr, "Test", 0, nullptr, nullptr, 0);
    preferences_define("p_f64", "float64", "A Double", nullptr, "Test", 0, nullptr, nullptr, 0);
    preferences_define("p_f32", "float32", "A Float", nullptr, "Test", 0, nullptr, nullptr, 0);
    preferences_define("p_sym", "symbol", "A Symbol", nullptr, "Test", 0, nullptr, nullptr, 0);
    // Same type string as p_long: the type names the kind of each element, not a count. This one
    // becomes a list only because a test sets three values on it.
    preferences_define("p_list", "long", "A List", nullptr, "Test", 0, nullptr, nullptr, 0);
    preferences_define("p_atoms", "atom", "Atoms", nullptr, "Test", 0, nullptr, nullptr, 0);
    // An option differs from the others: its value lives in a char the caller owns, and the
    // notifier hears each value set through the preferences.
    preferences_defineoption("p_opt", "An Option", "Test", &g_opt_a, notifier, 0);
}

// Counts the recorded client calls with one code. The call made after a restore is recorded in the
// same list, so its plain size would count one too many.
long saves(long code = PREFERENCES_CLIENT_SAVED)
{
    long n = 0;
    // The comparison adds 1 for a match and 0 otherwise: recorded codes 1, 2, 2 give 2 with the
    // default code.
    for (const ClientCall &c : g_clientcalls)
        n += c.code == code;
    return n;
}

} // namespace

TEST_F(PrefsTest, EveryKindOfValueSurvivesASaveAndTheNextStartUp)
{
    rebind();
    define_all();
    ASSERT_EQ(preferences_startup(), 0);
    // Too large for 32 bits, so a value cut to an int anywhere between the setter, the file and
    // the getter would show.
    preferences_setlong("p_long", -123456789012LL);
    // 0.125 and 2.5 have exact binary forms, so a difference after the restore comes from the save
    // or the restore, not from rounding of the literal.
    object_attr_setfloat(obj_, gensym("p_f64"), 0.125);
    object_attr_setfloat(obj_, gensym("p_f32"), 2.5);
    // The space checks that the symbol comes back as one symbol and not as two words.
    preferences_setsym("p_sym", gensym("two words"));
    std::vector<atom> list = atoms({1, 2, 3});
    object_attr_setvalueof(obj_, gensym("p_list"), 3, list.data());
    std::vector<atom> mixed = atoms({7, 1.5, "x"});
    preferences_setatoms("p_atoms", 3, mixed.data());
    preferences_setchar("p_opt", -3);
    // The set reaches both the variable and the notifier at once, before any save.
    EXPECT_EQ(g_opt_a, -3);
    EXPECT_EQ(g_notified, -3);
    ASSERT_EQ(preferences_savenow(), 0);

    // From here on a second start is played: cleared variable, fresh binding, the same
    // definitions, then the start-up pass that reads the file. The definitions come first so that
    // the restore finds each preference with its real type.
    g_opt_a = 0;
    rebind();
    define_all();
    ASSERT_EQ(preferences_startup(), 0);
    EXPECT_EQ(preferences_getlong("p_long"), -123456789012LL);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(obj_, gensym("p_f64")), 0.125);
    EXPECT_FLOAT_EQ(preferences_getfloat("p_f32"), 2.5f);
    EXPECT_EQ(preferences_getsym("p_sym"), gensym("two words"));
    long ac = 0;
    atom *av = nullptr;
    // With a count of 0 and a null pointer the getter supplies the memory, and the caller must
    // release it with sysmem_freeptr.
    ASSERT_EQ(preferences_getatoms("p_list", &ac, &av), 0);
    EXPECT_EQ(atoms_text(ac, av), "1 2 3");
    sysmem_freeptr(av);
    // Both are cleared because av still holds the address just freed; the second call must start
    // without a buffer, as the first did.
    ac = 0;
    av = nullptr;
    ASSERT_EQ(preferences_getatoms("p_atoms", &ac, &av), 0);
    EXPECT_EQ(atoms_text(ac, av), "7 1.5 x");
    sysmem_freeptr(av);
    EXPECT_EQ(g_opt_a, -3);
    EXPECT_EQ(preferences_getchar("p_opt"), -3);
}

TEST_F(PrefsTest, TheFileIsTheWritersJsonUnderOneKey)
{
    rebind();
    preferences_define("p_long", "long", "A Long", nullptr, "Test", 0, nullptr, nullptr, 0);
    preferences_startup();
    preferences_setlong("p_long", 5);
    ASSERT_EQ(preferences_savenow(), 0);
    // The whole text is compared, tabs and blank line included, so any change in the writer's
    // layout fails here and not only a wrong value.
    EXPECT_EQ(read(PREFERENCES_FILENAME), "{\n\t\"preferences\" : \t{\n\t\t\"p_long\" : 5\n\t}\n\n}\n");
}

TEST_F(PrefsTest, TheFileHasTheSameBytesWhateverOrderThePreferencesCameIn)
{
    // Keys in byte order, so that a file kept under version control changes only when a value does.
    const std::vector<std::vector<const char *>> orders = {
        {"p_zeta", "p_alpha", "p_mid", "overdrive", "patchline_curved"},
        {"patchline_curved", "p_mid", "overdrive", "p_alpha", "p_zeta"},
    };
    std::vector<std::string> files;
    for (const auto &order : orders) {
        rebind();
        for (const char *name : order)
            preferences_define(name, "long", name, nullptr, "Test", 0, nullptr, nullptr, 0);
        preferences_startup();
        // The value is the length of the name (p_mid gives 5, overdrive 9), so it depends on the
        // key alone and both orders must store the same pairs.
        for (const char *name : order)
            preferences_setlong(name, (long)std::strlen(name));
        ASSERT_EQ(preferences_savenow(), 0);
        files.push_back(read(PREFERENCES_FILENAME));
    }
    EXPECT_EQ(files[0], files[1]);
    // Byte order puts the underscore (0x5F) before the small letters (from 0x61), so p_zeta comes
    // before patchline_curved. A sort that ignores punctuation would swap them.
    EXPECT_EQ(files[0], "{\n\t\"preferences\" : \t{\n\t\t\"overdrive\" : 9,\n\t\t\"p_alpha\" : 7,\n\t\t\"p_mid\" : 5,"
                        "\n\t\t\"p_zeta\" : 6,\n\t\t\"patchline_curved\" : 16\n\t}\n\n}\n");
}

TEST_F(PrefsTest, ManyChangesMakeOneWriteAtTheNextQueueRun)
{
    rebind();
    preferences_define("p_long", "long", "A Long", nullptr, "Test", 0, nullptr, nullptr, 0);
    preferences_define("p_nosave", "long", "Not Saved", nullptr, "Test", 0, nullptr, nullptr,
                       PREFERENCES_FLAG_DONTSAVE);
    preferences_startup();
    // Read after the start-up pass, so the checks below count only the writes that the changes
    // cause.
    long before = preferences_savecount();
    for (int i = 0; i < 10; i++)
        preferences_setlong("p_long", i);
    EXPECT_EQ(preferences_savecount(), before) << "nothing is written before the queue runs";
    // Ten sets share one pending save. It writes the value current when the queue runs, hence 9,
    // the last one set.
    run_queue();
    EXPECT_EQ(preferences_savecount(), before + 1);
    EXPECT_EQ(saves(), 1);
    EXPECT_NE(read(PREFERENCES_FILENAME).find("\"p_long\" : 9"), std::string::npos);
    // A second run with nothing changed shows that the pending save was used up and does not
    // schedule itself again.
    run_queue();
    EXPECT_EQ(preferences_savecount(), before + 1);

    preferences_setlong("p_nosave", 3);
    run_queue();
    EXPECT_EQ(preferences_savecount(), before + 1) << "a preference kept out of the file schedules no write";
}

TEST_F(PrefsTest, TheRestoreAndTheClientsAnswersScheduleNoWrite)
{
    write(PREFERENCES_FILENAME, "{ \"preferences\" : { \"p_long\" : 4 } }");
    rebind();
    preferences_define("p_long", "long", "A Long", nullptr, "Test", 0, nullptr, nullptr, 0);
    // Taken before the start-up pass, unlike in the test above, so that a write made during the
    // restore itself would be counted too.
    long before = preferences_savecount();
    // The client changes a preference from inside the restored call. That change must take effect
    // (8 replaces the file's 4) without scheduling a save, or each start would rewrite the file.
    preferences_addclient([](long code, short) {
        if (code == PREFERENCES_CLIENT_RESTORED)
            preferences_setlong("p_long", 8);
    });
    ASSERT_EQ(preferences_startup(), 0);
    run_queue();
    EXPECT_EQ(preferences_savecount(), before);
    EXPECT_EQ(preferences_getlong("p_long"), 8);
}

TEST_F(PrefsTest, ClientsHearOneAfterTheRestoreAndTwoAfterEachSave)
{
    rebind();
    // The folder is noted before the start so that both calls can be checked for the path they
    // hand to the clients.
    short path = folder();
    ASSERT_EQ(preferences_startup(), 0);
    ASSERT_EQ(g_clientcalls.size(), 1u);
    EXPECT_EQ(g_clientcalls[0].code, PREFERENCES_CLIENT_RESTORED);
    EXPECT_EQ(g_clientcalls[0].path, path);
    // Nothing has changed since the start, yet a direct save still writes and tells the clients;
    // only the queued save depends on a change.
    ASSERT_EQ(preferences_savenow(), 0);
    ASSERT_EQ(g_clientcalls.size(), 2u);
    EXPECT_EQ(g_clientcalls[1].code, PREFERENCES_CLIENT_SAVED);
    EXPECT_EQ(g_clientcalls[1].path, path);
}

TEST_F(PrefsTest, AClientAddedAfterStartUpFirstHearsTheNextSave)
{
    rebind();
    preferences_startup();
    // Static, because a lambda without captures can reach it and still convert to a plain function
    // pointer. It outlives the test body, so it is emptied before use.
    static std::vector<long> late;
    late.clear();
    preferences_addclient([](long code, short) { late.push_back(code); });
    preferences_savenow();
    EXPECT_EQ(late, std::vector<long>{PREFERENCES_CLIENT_SAVED});
}

TEST_F(PrefsTest, AFailedSaveIsPostedAndTheClientsHearNothing)
{
    rebind();
    preferences_define("p_long", "long", "A Long", nullptr, "Test", 0, nullptr, nullptr, 0);
    preferences_startup();
    // a folder where the file should be: it cannot be created
    std::filesystem::create_directory(folder_native() + "/" + PREFERENCES_FILENAME);
    // Capturing starts only now, so the text holds what the save posts and nothing from the
    // start-up pass.
    PostCapture cap;
    EXPECT_NE(preferences_savenow(), 0);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("error: error "), std::string::npos) << posted;
    EXPECT_NE(posted.find("writing plixpreferences.plixpref"), std::string::npos) << posted;
    // The call after the restore is still in the list; only the saved code must be missing, since
    // no file reached the disk.
    EXPECT_EQ(saves(), 0);
}

TEST_F(PrefsTest, AFileThatCannotBeReadIsSetAsideAndTheDefaultsApply)
{
    struct Case {
        const char *what;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated", "{ \"preferences\" : { \"wiggletime\" : 99, \"export_dpi\" : 1"},
        {"not JSON", "wiggletime 99"},
        {"empty", ""},
        {"no preferences key", "{ \"other\" : { \"wiggletime\" : 99 } }"},
        {"an array", "[ 1, 2 ]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An older set-aside file is put there for each case, to show that the new one replaces it
        // and is not refused because the name is taken.
        write(PREFERENCES_FILENAME ".bad", "an older one");
        write(PREFERENCES_FILENAME, c.bytes);
        rebind(true);
        // Moved away from its default, so that 350 afterwards proves the defaults were applied and
        // the value was not merely left alone.
        object_attr_setlong(obj_, gensym("wiggletime"), 1);
        PostCapture cap;
        // An unreadable file is no failure of the start: the answer is still 0, and the user
        // learns of it from the posted text, which names the file and the name it was given.
        ASSERT_EQ(preferences_startup(), 0);
        std::string posted = cap.text();
        EXPECT_NE(posted.find("error: preferences: plixpreferences.plixpref"), std::string::npos) << posted;
        EXPECT_NE(posted.find("plixpreferences.plixpref.bad"), std::string::npos) << posted;
        EXPECT_EQ(read(PREFERENCES_FILENAME ".bad"), c.bytes) << "the user's file is kept whole";
        EXPECT_FALSE(exists(PREFERENCES_FILENAME));
        // The truncated case holds a complete wiggletime of 99 before the cut. Reading 350 shows
        // that a damaged file is refused as a whole, with no part of it restored.
        EXPECT_EQ(preferences_getlong("wiggletime"), 350) << "the defaults apply";
        EXPECT_EQ(preferences_getlong("export_dpi"), 72);
        ASSERT_FALSE(g_clientcalls.empty());
        // Clients hear the restored code even when only the defaults were applied, so they need no
        // separate case for a bad file.
        EXPECT_EQ(g_clientcalls.back().code, PREFERENCES_CLIENT_RESTORED);
    }
}

TEST_F(PrefsTest, NoFileAppliesTheDefaultsWithoutAWord)
{
    rebind(true);
    // As above, a value other than the default makes the 350 below meaningful.
    object_attr_setlong(obj_, gensym("wiggletime"), 1);
    PostCapture cap;
    ASSERT_EQ(preferences_startup(), 0);
    std::string posted = cap.text();
    EXPECT_EQ(posted.find("preferences:"), std::string::npos) << posted;
    EXPECT_EQ(posted.find("error"), std::string::npos) << posted;
    EXPECT_EQ(preferences_getlong("wiggletime"), 350);
    EXPECT_FALSE(exists(PREFERENCES_FILENAME ".bad"));
    atom a;
    // The preference exists and reads 350, but this call answers from the restored file and not
    // from the live value, so without a file it fails.
    EXPECT_EQ(preferences_getatomforkey("wiggletime", &a), -1) << "no file was restored";
}

TEST_F(PrefsTest, HiddenOptionsAreSavedAndUnsavedOnesShown)
{
    rebind();
    preferences_defineoption("o_hidden", "Hidden", "Test", &g_opt_hidden, nullptr, PREFERENCES_FLAG_INVISIBLE);
    preferences_defineoption("o_unsaved", "Unsaved", "Test", &g_opt_b, nullptr, PREFERENCES_FLAG_DONTSAVE);
    // The two flags are independent: invisible leaves saving on, and the flag against saving
    // leaves the option visible.
    EXPECT_EQ(attrattr("o_hidden", "invisible"), 1);
    EXPECT_EQ(attrattr("o_hidden", "save"), 1);
    EXPECT_EQ(attrattr("o_unsaved", "invisible"), 0);
    EXPECT_EQ(attrattr("o_unsaved", "save"), 0);
    preferences_startup();
    preferences_setchar("o_hidden", 1);
    preferences_setchar("o_unsaved", 1);
    ASSERT_EQ(preferences_savenow(), 0);
    std::string text = read(PREFERENCES_FILENAME);
    EXPECT_NE(text.find("\"o_hidden\" : 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("o_unsaved"), std::string::npos) << text;
}

TEST_F(PrefsTest, UnknownKeysAreKeptHiddenUntilTheirOwnerDefinesThem)
{
    write(PREFERENCES_FILENAME,
          "{ \"preferences\" : { \"later\" : 42, \"words\" : [ \"a\", 2 ], \"setmixerasyncmode\" : 1 } }");
    rebind();
    ASSERT_EQ(preferences_startup(), 0);
    plixclass *c = preferences_class();
    EXPECT_EQ(class_attr_get(c, gensym("setmixerasyncmode")), nullptr) << "an obsolete key is skipped";
    // A key nobody has defined becomes a hidden attribute that is still saved. Without that, the
    // next save would drop the settings of a subsystem that has not yet started.
    EXPECT_EQ(attrattr("later", "invisible"), 1);
    EXPECT_EQ(attrattr("later", "save"), 1);
    ASSERT_EQ(preferences_savenow(), 0);
    std::string text = read(PREFERENCES_FILENAME);
    EXPECT_NE(text.find("\"later\" : 42"), std::string::npos) << text;
    // A list mixing a symbol and a number keeps its order and its types, though no definition ever
    // said what it holds.
    EXPECT_NE(text.find("\"words\" : [ \"a\", 2 ]"), std::string::npos) << text;
    EXPECT_EQ(text.find("setmixerasyncmode"), std::string::npos) << text;

    // Static for the same reason as the list of late calls: the setter below must stay free of
    // captures to become a function pointer.
    static t_atom_long received = 0;
    auto setter = [](void *, void *, long ac, atom *av) -> t_plixerr {
        // An empty call gives -1, so the three outcomes stay apart: 0 means the setter never ran,
        // -1 that it got no value, 42 that it got the saved one.
        received = ac > 0 ? atom_getlong(av) : -1;
        return 0;
    };
    // The definition comes after the start-up pass, so the value has to be handed over during this
    // call; no later restore would do it.
    preferences_define("later", "long", "Later", nullptr, "Test", 0, nullptr,
                       PLIX_METHOD(+setter), 0);
    EXPECT_EQ(received, 42) << "the setter receives the restored value";
    EXPECT_EQ(attrattr("later", "invisible"), 0) << "and the preference becomes visible";
}

TEST_F(PrefsTest, TheAtomForAKeyIsTheFilesValueAfterAChange)
{
    write(PREFERENCES_FILENAME, "{ \"preferences\" : { \"p_long\" : 11 } }");
    rebind();
    preferences_define("p_long", "long", "A Long", nullptr, "Test", 0, nullptr, nullptr, 0);
    ASSERT_EQ(preferences_startup(), 0);
    // The queue is not run here, so the file still holds 11 while the live value is already 12.
    preferences_setlong("p_long", 12);
    atom a;
    ASSERT_EQ(preferences_getatomforkey("p_long", &a), 0);
    EXPECT_EQ(atom_getlong(&a), 11);
    EXPECT_EQ(preferences_getlong("p_long"), 12);
}

TEST_F(PrefsTest, ShutdownDropsThePendingSaveAndSavesOnce)
{
    rebind();
    preferences_define("p_long", "long", "A Long", nullptr, "Test", 0, nullptr, nullptr, 0);
    preferences_startup();
    long before = preferences_savecount();
    // This schedules a save for the next queue run, which shutdown must cancel, because it writes
    // the file itself.
    preferences_setlong("p_long", 77);
    preferences_shutdown();
    EXPECT_EQ(preferences_savecount(), before + 1);
    // Were the scheduled save still pending, this run would write a second time and the count
    // would reach before + 2.
    run_queue();
    EXPECT_EQ(preferences_savecount(), before + 1);
    EXPECT_NE(read(PREFERENCES_FILENAME).find("\"p_long\" : 77"), std::string::npos);
    EXPECT_EQ(saves(), 1);
}

TEST_F(PrefsTest, RedefiningAnOptionAfterTheRestoreHandsItTheSavedByte)
{
    write(PREFERENCES_FILENAME, "{ \"preferences\" : { \"o_late\" : 1 } }");
    rebind();
    ASSERT_EQ(preferences_startup(), 0);
    static char var = 0;
    // The start has already read the key without knowing its owner. Defining the option copies the
    // saved 1 into the variable.
    preferences_defineoption("o_late", "Late", "Test", &var, nullptr, 0);
    EXPECT_EQ(var, 1);
    // Written directly, past the setters. The getter then answers 0, which shows that no second
    // copy of the value is kept beside the variable.
    var = 0;
    EXPECT_EQ(preferences_getchar("o_late"), 0) << "the option now reads its variable";
}

TEST_F(PrefsTest, SavingOnlyChangedValuesComparesWithTheClassDefaults)
{
    rebind();
    preferences_define("p_long", "long", "A Long", nullptr, "Test", 0, nullptr, nullptr, 0);
    preferences_define("p_sym", "symbol", "A Symbol", nullptr, "Test", 0, nullptr, nullptr, 0);
    t_dictionary *proto = dictionary_prototypefromclass(preferences_class());
    // The class defaults are read-only, so that is lifted before the two entries are added.
    dictionary_readonly(proto, 0);
    dictionary_appendlong(proto, gensym("p_long"), 5);
    dictionary_appendsym(proto, gensym("p_sym"), gensym("same"));
    // p_long differs from its default (6 against 5) and is written; p_sym is set as well, but to
    // its default, and is left out. What counts is the value, not whether it was set.
    preferences_setlong("p_long", 6);
    preferences_setsym("p_sym", gensym("same"));
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(preferences_savetohandle(obj_, gensym("preferences"), h, 2), 0);
    // The length comes from the handle, so the text need not end in a zero byte. The handle starts
    // empty, the save grows it, and the caller frees it.
    std::string text(*h, sysmem_handlesize(h));
    sysmem_freehandle(h);
    EXPECT_NE(text.find("\"p_long\" : 6"), std::string::npos) << text;
    EXPECT_EQ(text.find("p_sym"), std::string::npos) << text;
}

TEST(PrefsFonts, SystemFontNamesByStyle)
{
    struct Case {
        long bold, italic;
        const char *name;
    };
    // Only exactly 1 turns a style on. Any other value, such as 2, counts as off and gives the
    // regular face, so the arguments are not plain truth values.
    const Case cases[] = {{1, 1, "Lato Heavy Italic"}, {1, 0, "Lato Heavy"}, {0, 1, "Lato Italic"},
                          {0, 0, "Lato Regular"},      {2, 0, "Lato Regular"}, {0, 2, "Lato Regular"}};
    for (const Case &c : cases)
        EXPECT_STREQ(preferences_getsystemfontname_style(c.bold, c.italic)->s_name, c.name)
            << c.bold << " " << c.italic;
    // Symbols are compared by address: gensym gives the same symbol for the same name.
    EXPECT_EQ(preferences_getsystemfontname(), gensym("Lato Regular"));
    EXPECT_EQ(preferences_getdefaultfontname(), gensym("Arial"));
    EXPECT_EQ(preferences_getdefaultfontsize(), 12.0);
}

TEST_F(PrefsTest, ASaveReplacesTheFileWholeAndLeavesNothingBeside)
{
    write(PREFERENCES_FILENAME, "{ \"preferences\" : { \"p_long\" : 1 } }");
    rebind();
    preferences_define("p_long", "long", "A Long", nullptr, "Test", 0, nullptr, nullptr, 0);
    ASSERT_EQ(preferences_startup(), 0);
    struct stat before, after;
    // The inode number tells the two files apart: a rewrite in place keeps it, while a new file
    // made beside the old one, which still exists then, must have another.
    ASSERT_EQ(::stat((folder_native() + "/" + PREFERENCES_FILENAME).c_str(), &before), 0);
    preferences_setlong("p_long", 2);
    run_queue();
    ASSERT_EQ(::stat((folder_native() + "/" + PREFERENCES_FILENAME).c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file renamed over the old one, not the old one rewritten";
    std::vector<std::string> names;
    // The iterator also lists names that begin with a dot, so a hidden temporary file left by the
    // save would appear here and fail the comparison.
    for (const auto &e : std::filesystem::directory_iterator(folder_native()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{PREFERENCES_FILENAME});
}

// Another subsystem restoring its own file without keeping the read dictionary: a key holding a whole
// dictionary must still be there, whole, when the object is saved afterwards.
TEST_F(PrefsTest, AnObjectRestoredWithoutKeepingTheFileSavesANestedValueWhole)
{
    write("own.json", "{ \"defaults\" : { \"nested\" : { \"inner\" : 7 } } }");
    object *x = prefs_test_object_new(false);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(preferences_restore(x, "own.json", gensym("defaults"), folder(), nullptr, nullptr), 0);
    // The restore was given nowhere to leave the dictionary it read, so the nested one must by now
    // belong to the object, or this save would lose it.
    ASSERT_EQ(preferences_savefile(x, gensym("defaults"), "own.json", folder(), 0), 0);
    std::string text = read("own.json");
    EXPECT_NE(text.find("\"inner\" : 7"), std::string::npos) << text;
    // The class is fetched while the object is alive and freed only after it, since a freed object
    // cannot be asked for its class and a live one still needs it.
    plixclass *c = object_class(x);
    object_free(x);
    class_free(c);
}

// A window's rectangle read back from the preferences file: four finite numbers of a sane size are taken
// whole; anything else leaves the kept rectangle as it was and says which preference was refused.
TEST(PreferencesRect, FourFiniteNumbersAreTakenAndAnythingElseIsRefusedByName)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        std::vector<double> in;
        bool taken;
    } cases[] = {
        {{10, 20, 300, 400}, true},
        {{-5, -6, 0, -3}, true}, // small and negative sizes are the window's own rule
        {{10, 20, 300}, false},
        {{10, nan, 300, 400}, false},
        {{10, 20, inf, 400}, false},
        {{10, 20, 300, 2e6}, false},
    };
    for (const Case &c : cases) {
        std::vector<atom> av(c.in.size());
        for (size_t i = 0; i < c.in.size(); i++)
            atom_setfloat(&av[i], c.in[i]);
        // None of the inputs contains these values, so an element written by mistake shows.
        double rect[4] = {1, 2, 3, 4};
        PostCapture cap;
        const t_plixerr r = preferences_readrect("somewindow_rect", (long)av.size(), av.data(), rect);
        const std::string posted = cap.text();
        if (c.taken) {
            EXPECT_EQ(r, PLIX_ERR_NONE);
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(rect[i], c.in[i]) << i;
            EXPECT_EQ(posted, "");
        } else {
            EXPECT_EQ(r, PLIX_ERR_GENERIC);
            // The cases with a bad second, third or fourth number have a good first one. Finding 1
            // here shows that all four are checked before any is stored, so a refusal never leaves
            // a half-changed rectangle.
            EXPECT_EQ(rect[0], 1);
            EXPECT_EQ(rect[3], 4);
            EXPECT_NE(posted.find("somewindow_rect: refused"), std::string::npos) << posted;
        }
    }
    double rect[4] = {1, 2, 3, 4};
    // A right count with no atoms behind it is refused like any other bad input, before anything
    // is read through the pointer.
    EXPECT_EQ(preferences_readrect("somewindow_rect", 4, nullptr, rect), PLIX_ERR_GENERIC);
}

// Saving a patcher to a file: renaming after a save to a new name, the watcher of the file, saving the
// enclosing document, device files, suffix stripping, the clean state, and failed saves that must leave the
// old file and the patcher exactly as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../objectbox/objectbox_helper.h"
#include "../patcher_helper.h"
#include "files_helper.h"
#include "kernel/atoms_helper.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/seams.h"

namespace jpatcher_save_test {

namespace {

namespace fs = std::filesystem;

/* The editing controller stands in as a dictionary holding its top serial number under "top". */
object *fake_controller_new(t_jpatcher *)
{
    // The serial starts at 0 and edit() raises it by one, so two edits before a save leave a
    // serial of 2 to compare with.
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("top"), 0);
    return (object *)d;
}
void fake_controller_free(object *c) { object_free(c); }
t_atom_long fake_topserial(object *c)
{
    // Set beforehand, so the result is defined even if the lookup finds no entry and writes
    // nothing.
    t_atom_long v = 0;
    dictionary_getlong((t_dictionary *)c, gensym("top"), &v);
    return v;
}
void edit(t_jpatcher *p)
{
    // An edit here is nothing but a higher serial. The patcher's text stays the same, so a test
    // that needs a different file text also changes p_title.
    dictionary_appendlong((t_dictionary *)p->p_controller, gensym("top"), fake_topserial(p->p_controller) + 1);
}

/* Records what it is sent: "filechanged" as a watcher's owner, "maketqxd" as the application object. */
struct Recorder {
    // The object header comes first, so that a Recorder pointer and an object pointer can be cast
    // to each other.
    object ob;
    long filechanged;
    // Counts the atoms kept in av, not the atoms sent. Entries of av from this index on are not
    // set.
    long ac;
    atom av[8];
    long maketqxd;
    long goandsave;
    long takesover;                 /* what "goandsave" reports as done */
};
// Made on first use and kept for the whole test process, so that all tests share one registered
// class.
plixclass *s_recorder;

void recorder_filechanged(Recorder *x, char *, long) { x->filechanged++; }
// The answer goes back through done: 1 tells the save that the work is already finished, 0 lets it
// go on and write the file itself.
void recorder_goandsave(Recorder *x, t_jpatcher *, t_handle, long *done)
{
    x->goandsave++;
    *done = x->takesover;
}
void recorder_maketqxd(Recorder *x, symbol *, long ac, atom *av)
{
    x->maketqxd++;
    // Clamped to the size of av: a message with 10 atoms would be recorded as 8 and the last two
    // dropped.
    x->ac = ac > 8 ? 8 : ac;
    for (long i = 0; i < x->ac; i++)
        x->av[i] = av[i];
}

// The caller owns the recorder and frees it with object_free, after taking it out of whatever
// field or symbol it was put in.
Recorder *save_recorder_new()
{
    if (!s_recorder) {
        s_recorder = class_new("savetest_recorder", nullptr, nullptr, (long)sizeof(Recorder), nullptr, 0, 0);
        class_addmethod(s_recorder, PLIX_METHOD(recorder_filechanged), "filechanged", A_CANT, 0);
        class_addmethod(s_recorder, PLIX_METHOD(recorder_maketqxd), "maketqxd", A_GIMME, 0);
        class_addmethod(s_recorder, PLIX_METHOD(recorder_goandsave), "goandsave", A_CANT, 0);
        class_register(gensym("nobox"), s_recorder);
    }
    auto *x = (Recorder *)object_alloc(s_recorder);
    x->filechanged = x->maketqxd = x->ac = x->goandsave = x->takesover = 0;
    return x;
}

/* A device's project: its device kind, annotation and plug-in folder, and the frozen build of its patcher. */
struct Project {
    object ob;
    t_atom_long kind;
    symbol *browsertext;
    t_atom_long pluginvol;
    long changed;
    // Not owned, and null unless a test sets it. It serves only to let the build handler look at
    // the patcher's save path.
    t_jpatcher *patcher;
    // A value other than 0 makes the build fail with that error number.
    t_plixerr builderr;
    // The path has to be noted during the build, because p_savepath is back at 0 once the save has
    // returned.
    short buildsavepath;            /* the patcher's save path while it was built */
};
plixclass *s_project;

// The kind is a number carried in the pointer-sized return value. It is not an address and must
// not be dereferenced.
void *project_kind(Project *x) { return (void *)(t_ptr_int)x->kind; }
void project_parentpatcher_changed(Project *x) { x->changed++; }
// Fills the caller's handle with a fixed device file and returns null, or returns the error number
// cast to a pointer and leaves the handle as it was. The save path is recorded before the error
// check, so a failing build notes it too.
void *project_buildtohandle(Project *x, t_handle h, long, long)
{
    x->buildsavepath = x->patcher ? x->patcher->p_savepath : 0;
    if (x->builderr)
        return (void *)(t_ptr_int)x->builderr;
    // Two blocks of tag, little-endian length and data: 4+4+4 bytes for the kind and 4+4+6 for the
    // patcher, 26 in all. The octal escapes end at the letter that follows, where a hexadecimal
    // one would swallow the 'a'. The array also has a closing zero byte, hence the "- 1" below.
    static const char frozen[] = "ampf\4\0\0\0aaaaptch\6\0\0\0frozen";
    sysmem_resizehandle(h, sizeof frozen - 1);
    std::memcpy(*h, frozen, sizeof frozen - 1);
    return nullptr;
}

Project *jpatcher_save_project_new(t_fourcc kind, const char *browsertext)
{
    if (!s_project) {
        s_project = class_new("savetest_project", nullptr, nullptr, (long)sizeof(Project), nullptr, 0, 0);
        class_addmethod(s_project, PLIX_METHOD(project_kind), "gettqxdtype", A_CANT, 0);
        class_addmethod(s_project, PLIX_METHOD(project_parentpatcher_changed), "parentpatcher_changed", A_CANT, 0);
        class_addmethod(s_project, PLIX_METHOD(project_buildtohandle), "buildtohandle", A_CANT, 0);
        // The attributes are bound to the fields by their offset, so code that knows only the
        // attribute name reads and writes the struct directly. The type given here must agree with
        // the type of the field.
        class_addattr(s_project, attr_offset_new("browsertext", gensym("symbol"), 0, nullptr, nullptr,
                                                 (long)offsetof(Project, browsertext)));
        class_addattr(s_project, attr_offset_new("pluginvol", gensym("long"), 0, nullptr, nullptr,
                                                 (long)offsetof(Project, pluginvol)));
        class_register(gensym("nobox"), s_project);
    }
    auto *x = (Project *)object_alloc(s_project);
    // The fields are set one by one to a project that builds without error and has no patcher.
    // Tests then change the fields they need.
    x->kind = (t_atom_long)kind;
    x->browsertext = gensym(browsertext);
    x->pluginvol = 0;
    x->changed = 0;
    x->patcher = nullptr;
    x->builderr = 0;
    x->buildsavepath = 0;
    return x;
}

std::string handle_text(t_handle h)
{
    // Copies by the handle's size and not up to a zero byte, since device files hold zero bytes in
    // their lengths. A null handle gives an empty string, and the handle stays the caller's to
    // free.
    return h ? std::string(*h, sysmem_handlesize(h)) : std::string();
}

/* The patcher text that savetohandle gives, without its zero byte. */
std::string jpatcher_save_patcher_text(t_jpatcher *p)
{
    t_handle h = nullptr;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand in
    // a function that returns a string.
    EXPECT_EQ(jpatcher_savetohandle(p, &h), 0);
    std::string s = handle_text(h);
    // The text has been copied by now, so the handle can go. Just one closing zero byte is dropped
    // after this; any other would stay in the string and show up in the comparisons.
    sysmem_freehandle(h);
    if (!s.empty() && s.back() == 0)
        s.pop_back();
    return s;
}

// Puts the bytes together from the highest down, so 04 00 00 00 gives 4. The caller must make sure
// that four bytes exist from "at" on. The cast to unsigned char keeps a byte of 0x80 or more from
// being widened as a negative number.
uint32_t jpatcher_save_le32(const std::string &s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--)
        v = (v << 8) | (unsigned char)s[at + (size_t)i];
    return v;
}

/* The data of the first block with that tag, as a device file reader finds it. */
bool device_block(const std::string &file, const char *tag, std::string *data)
{
    // Steps from header to header. With a 4-byte kind block first, the second header is at 0 + 8 +
    // 4 = 12 and its data at 20. Fewer than 8 remaining bytes cannot hold a header and end the
    // walk.
    for (size_t at = 0; at + 8 <= file.size();) {
        uint32_t n = jpatcher_save_le32(file, at + 4);
        // A length that runs past the end of the file means a damaged block, so the search fails
        // even if the tag would match. On failure *data keeps its old value.
        if (at + 8 + n > file.size())
            return false;
        if (file.compare(at, 4, tag) == 0) {
            *data = file.substr(at + 8, n);
            return true;
        }
        at += 8 + n;
    }
    return false;
}

class Saving : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seams are global to the process, so they are copied here and put back in TearDown.
        // The fakes must be in place before test_patcher_new, because the patcher gets its
        // controller while it is being made.
        saved_ = g_jpatcher_seams;
        g_jpatcher_seams.controller_new = fake_controller_new;
        g_jpatcher_seams.controller_free = fake_controller_free;
        g_jpatcher_seams.controller_topserial = fake_topserial;
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->p_controller, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when there may be no patcher. The
        // patcher is freed before the seams are put back, so that its fake controller still meets
        // the fake free function.
        if (p)
            object_free(p);
        g_jpatcher_seams = saved_;
    }
    /* The patcher made a device of the given kind for the host. */
    Project *make_device(t_fourcc kind, const char *browsertext = "")
    {
        // The project is handed to the patcher with p_ownsproject set, and the tests do not free
        // it themselves. The pointer returned is for changing and reading its fields while the
        // patcher lives.
        Project *proj = jpatcher_save_project_new(kind, browsertext);
        p->p_project = (object *)proj;
        p->p_ownsproject = 1;
        object_obex_storeflags(p, gensym("##tqxd##"), nullptr, OBJ_FLAG_DATA);
        return proj;
    }
    // Looked up afresh at each call, since a save may give the patcher another watcher. It must
    // not be used before a save has made a watcher client.
    t_filewatcher *watcher() { return filewatcherclient_watcher(p->p_filewatcher); }

    jpatcher_seams saved_;
    t_jpatcher *p = nullptr;
    // Members are destroyed after TearDown has run, so the folder outlives the patcher that is
    // saved into it.
    Folder dir;
};

/* Binds the application object's name to a recorder for the scope. */
class AppRecorder {
public:
    // Members are initialised in the order they are declared: the recorder is made first, then the
    // old binding is read, and only then does the body replace it.
    AppRecorder() : rec(save_recorder_new()), was_(gensym("plix")->s_thing) { gensym("plix")->s_thing = (object *)rec; }
    ~AppRecorder()
    {
        // The old binding returns before the recorder is freed, so the symbol never points to a
        // freed object.
        gensym("plix")->s_thing = was_;
        object_free(rec);
    }
    Recorder *rec;

private:
    object *was_;
};

} // namespace

TEST_F(Saving, SaveUnderANewNameRenamesWatchesTheNewFileAndLeavesTheOldOne)
{
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "first.plixpat", dir.path(), 0), 0);
    EXPECT_EQ(p->p_name, gensym("first"));
    EXPECT_EQ(p->p_filename, gensym("first.plixpat"));
    EXPECT_EQ(p->p_path, dir.path());
    ASSERT_NE(watcher(), nullptr);
    EXPECT_STREQ(watcher()->filename, "first.plixpat");
    // Read before the next edit, as the expected text is made from the patcher's present state.
    // The copy also serves later to show that the second save did not touch this file.
    const std::string first = dir.read("first.plixpat");
    EXPECT_EQ(first, jpatcher_save_patcher_text(p));

    // The new title makes the two texts differ. Without it the last check of this test would fail,
    // since edit() alone does not change the text.
    p->p_title = gensym("changed");
    edit(p);
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "second.plixpat", dir.path(), 0), 0);
    EXPECT_EQ(p->p_name, gensym("second"));
    EXPECT_EQ(p->p_filename, gensym("second.plixpat"));
    ASSERT_NE(watcher(), nullptr);
    EXPECT_STREQ(watcher()->filename, "second.plixpat");
    EXPECT_EQ(watcher()->path, dir.path());
    EXPECT_EQ(watcher()->started, 1);
    EXPECT_EQ(dir.read("first.plixpat"), first);
    EXPECT_EQ(dir.read("second.plixpat"), jpatcher_save_patcher_text(p));
    EXPECT_NE(dir.read("second.plixpat"), first);
}

TEST_F(Saving, FileTextHasLineFeedsOnlyNoZeroByteAndReadsBack)
{
    // The title holds all three kinds of line end, so a carriage return could reach the file
    // through the content as well as through the writer's own line ends.
    p->p_title = gensym("two\r\nlines\rand one\n");
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "text.plixpat", dir.path(), 0), 0);
    const std::string file = dir.read("text.plixpat");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.find('\r'), std::string::npos);
    // This has to hold before the text is parsed below, because c_str() gives the parser a string
    // that ends at the first zero byte.
    EXPECT_EQ(file.find('\0'), std::string::npos);
    EXPECT_NE(file.find('\n'), std::string::npos);
    t_dictionary *d = dictionary_fromjson(file.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(dictionary_entryisdictionary(d, gensym("patcher")));
    object_free(d);
}

TEST_F(Saving, SavedPatcherIsCleanUntilTheNextEdit)
{
    EXPECT_EQ(jpatcher_getdirty(p), 0);
    edit(p);
    edit(p);
    EXPECT_EQ(jpatcher_getdirty(p), 1);
    EXPECT_EQ(jpatcher_get_dirty(p), 1);
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "clean.plixpat", dir.path(), 0), 0);
    // Two edits took the serial from 0 to 2, and the save remembers that number. The patcher is
    // dirty again once the serial moves on to 3.
    EXPECT_EQ(p->p_savedserial, 2);
    EXPECT_EQ(jpatcher_getdirty(p), 0);
    EXPECT_EQ(jpatcher_getdirty(p), 0);   // asking changes nothing
    edit(p);
    EXPECT_EQ(jpatcher_getdirty(p), 1);
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "clean.plixpat", dir.path(), 0), 0);   // in place
    EXPECT_EQ(jpatcher_getdirty(p), 0);

    // A patcher that may not be saved, or that belongs to a collective, is never dirty.
    edit(p);
    p->p_cansave = 0;
    EXPECT_EQ(jpatcher_getdirty(p), 0);
    // The edit was not forgotten while p_cansave was 0. The field only hides the answer, and the
    // serials still differ when it is set again.
    p->p_cansave = 1;
    EXPECT_EQ(jpatcher_getdirty(p), 1);
    // Setting it dirty changes nothing; only 0 marks it clean.
    EXPECT_EQ(jpatcher_set_dirty(p, 1), 0);
    EXPECT_EQ(jpatcher_getdirty(p), 1);
    EXPECT_EQ(jpatcher_set_dirty(p, 0), 0);
    EXPECT_EQ(jpatcher_getdirty(p), 0);
}

TEST_F(Saving, SaveInPlaceRestartsTheWatcherSoTheWriteIsNoOutsideChange)
{
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "doc.plixpat", dir.path(), 0), 0);
    t_filewatcher *w = watcher();
    ASSERT_NE(w, nullptr);
    // The file on disk carries an old date, as a file saved long ago does.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.full("doc.plixpat").c_str(), old, 0), 0);
    // Starting the watcher again makes it take in the old date. Two saves in quick succession
    // could carry the same date, and then the check for a new one would prove nothing.
    ASSERT_EQ(filewatcher_start(w), 0);
    const t_atom_long olddate = w->moddate;

    edit(p);
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "doc.plixpat", dir.path(), 0), 0);
    EXPECT_EQ(watcher(), w) << "the same watcher goes on watching the same file";
    EXPECT_EQ(w->started, 1);
    uint64_t now = 0;
    ASSERT_EQ(path_getfilemoddate("doc.plixpat", dir.path(), &now), 0);
    EXPECT_NE((t_atom_long)now, olddate);
    // The watcher holds the date of the file as just written, so its next update finds no
    // difference to report.
    EXPECT_EQ(w->moddate, (t_atom_long)now);

    // The report of the write's notices reaches nobody; a real outside change still does.
    Recorder *owner = save_recorder_new();
    object *was = w->owner;
    w->owner = (object *)owner;
    filewatcher_update(w);
    EXPECT_EQ(owner->filechanged, 0);
    // Going back to the old date counts as a change too: what matters is that the date differs
    // from the one the watcher holds, not that it is later.
    ASSERT_EQ(utimensat(AT_FDCWD, dir.full("doc.plixpat").c_str(), old, 0), 0);
    filewatcher_update(w);
    EXPECT_EQ(owner->filechanged, 1);
    w->owner = was;
    object_free(owner);
}

TEST_F(Saving, SubpatcherSavesItsDocumentWithFlagBitZeroAndKeepsItsIdentityOtherwise)
{
    objbox_test_classes();
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "top.plixpat", dir.path(), 0), 0);
    t_jbox *b = objbox_new(p, "p inner");
    ASSERT_NE(b, nullptr);
    // The box keeps its subpatcher in b_firstin, and the subpatcher points back through p_box.
    // That link is how a save can get from the subpatcher to its document.
    auto *sub = (t_jpatcher *)b->b_firstin;
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->p_box, b);

    // Bit 0: the document that holds the subpatcher is written, under the name given.
    edit(p);
    // The subpatcher is what is passed, but the text written is that of p, and it is p that
    // becomes clean. The subpatcher keeps its own name and has no path.
    ASSERT_EQ(jpatcher_saveto(sub, nullptr, "top.plixpat", dir.path(), 1), 0);
    EXPECT_EQ(dir.read("top.plixpat"), jpatcher_save_patcher_text(p));
    EXPECT_EQ(jpatcher_getdirty(p), 0);
    EXPECT_EQ(sub->p_name, gensym("inner"));
    EXPECT_EQ(sub->p_path, 0);

    // Without it the subpatcher alone is written to a file of its own, and stays what it was in its parent.
    ASSERT_EQ(jpatcher_saveto(sub, nullptr, "alone.plixpat", dir.path(), 0), 0);
    EXPECT_EQ(dir.read("alone.plixpat"), jpatcher_save_patcher_text(sub));
    EXPECT_EQ(sub->p_name, gensym("inner"));
    EXPECT_EQ(sub->p_path, 0);
    // A patcher that lives in a box takes on nothing from the file it was written to, so no
    // watcher is made for it either.
    EXPECT_EQ(sub->p_filewatcher, nullptr);
    EXPECT_EQ(p->p_filename, gensym("top.plixpat"));
}

TEST_F(Saving, SuffixOfThePatcherFileTypeIsStrippedFromTheName)
{
    struct Case {
        const char *given;
        char legacy;
        const char *name;
    };
    // One suffix at most is removed, and upper or lower case does not matter:
    // "twice.plixpat.plixpat" keeps its first suffix. Suffixes of other file types stay in the
    // name. With legacy set, both ".pat" and ".plixpat" are taken off.
    const Case cases[] = {
        {"plain.plixpat", 0, "plain"},
        {"UPPER.PLIXPAT", 0, "UPPER"},
        {"twice.plixpat.plixpat", 0, "twice.plixpat"},
        {"other.txt", 0, "other.txt"},
        {"device.tqxd", 0, "device.tqxd"},
        {"nosuffix", 0, "nosuffix"},
        {"old.pat", 1, "old"},
        {"new.plixpat", 1, "new"},
    };
    for (const Case &c : cases) {
        p->p_legacycreation = c.legacy;
        // Each row fills one of these two fields and expects the other to be empty, so what the
        // row before left behind must be cleared.
        p->p_filename = gensym("");
        p->p_openedfilename = gensym("");
        jpatcher_filename(p, gensym(c.given), 0);
        EXPECT_EQ(p->p_name, gensym(c.name)) << c.given;
        EXPECT_EQ(p->p_path, 0) << c.given;
        // The numeric form remembers the file it was opened from; any other patcher keeps its file name.
        EXPECT_EQ(p->p_filename, gensym(c.legacy ? "" : c.given)) << c.given;
        EXPECT_EQ(p->p_openedfilename, gensym(c.legacy ? c.given : "")) << c.given;
    }
    // The loaders tell a patcher its file by message: name, path id, format.
    p->p_legacycreation = 0;
    std::vector<atom> told = atoms({"told.plixpat", 0, 0});
    object_method_typed(p, gensym("filename"), (long)told.size(), told.data(), nullptr);
    EXPECT_EQ(p->p_name, gensym("told"));
    EXPECT_EQ(p->p_filename, gensym("told.plixpat"));
}

TEST_F(Saving, UnfrozenDeviceFileHoldsKindThenPatcherAndIsAnnouncedOnce)
{
    Project *proj = make_device(PLIX_FOURCC('m', 'm', 'm', 'm'), "lfo");
    p->p_title = gensym("device title");
    AppRecorder app;
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "dev.tqxd", dir.path(), 0), 0);

    const std::string file = dir.read("dev.tqxd");
    ASSERT_GE(file.size(), 16u);
    EXPECT_EQ(file.substr(0, 4), "ampf");
    EXPECT_EQ(jpatcher_save_le32(file, 4), 4u);
    EXPECT_EQ(file.substr(8, 4), "mmmm");
    EXPECT_EQ(file.substr(12, 4), "ptch");
    // The patcher block starts its data after 12 bytes of kind block and 8 bytes of its own
    // header. A length of the file size less 20 means that it runs to the very end, with nothing
    // after it.
    EXPECT_EQ(jpatcher_save_le32(file, 16), file.size() - 20);
    std::string kind, text;
    ASSERT_TRUE(device_block(file, "ampf", &kind));
    ASSERT_TRUE(device_block(file, "ptch", &text));
    EXPECT_EQ(kind, "mmmm");
    EXPECT_EQ(text, jpatcher_save_patcher_text(p));
    EXPECT_EQ(text.find('\0'), std::string::npos);

    // The loader makes the patcher again from the patcher block.
    auto *back = (t_jpatcher *)jpatcher_load_frombuffer("back.plixpat", dir.path(), text.c_str(),
                                                        (long)text.size(), 0, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(object_classname(back), gensym("jpatcher"));
    EXPECT_EQ(back->p_title, gensym("device title"));
    object_free(back);

    // ASSERT here and on the next check, because the atoms read below are only set if the message
    // came with all four.
    ASSERT_EQ(app.rec->maketqxd, 1);
    ASSERT_EQ(app.rec->ac, 4);
    EXPECT_EQ(atom_getsym(&app.rec->av[0]), gensym("midi"));
    EXPECT_EQ(atom_getsym(&app.rec->av[1]), gensym("dev.tqxd"));
    EXPECT_EQ(atom_getlong(&app.rec->av[2]), dir.path());
    EXPECT_EQ(atom_getsym(&app.rec->av[3]), gensym("lfo"));
    EXPECT_EQ(proj->pluginvol, dir.path());
    EXPECT_EQ(proj->changed, 1);
}

TEST_F(Saving, DeviceKindOfTheProjectNamesTheBlockAndTheAnnouncement)
{
    struct Case {
        t_fourcc kind;
        const char *block;
        const char *word;
    };
    // The last row has a kind that is none of the known three: it is written and announced as an
    // audio device.
    const Case cases[] = {
        {PLIX_FOURCC('m', 'm', 'm', 'm'), "mmmm", "midi"},
        {PLIX_FOURCC('i', 'i', 'i', 'i'), "iiii", "instrument"},
        {PLIX_FOURCC('a', 'a', 'a', 'a'), "aaaa", "audio"},
        {PLIX_FOURCC('x', 'y', 'z', 'w'), "aaaa", "audio"},
    };
    Project *proj = make_device(0);
    for (const Case &c : cases) {
        proj->kind = (t_atom_long)c.kind;
        t_handle h = nullptr;
        ASSERT_EQ(jpatcher_savetarvixdevicetohandle(p, &h), 0);
        std::string kind;
        EXPECT_TRUE(device_block(handle_text(h), "ampf", &kind));
        EXPECT_EQ(kind, c.block);
        sysmem_freehandle(h);

        // A new recorder for each row starts its count at 0, so the count checked is that of this
        // one save.
        AppRecorder app;
        ASSERT_EQ(jpatcher_saveto(p, nullptr, "kind.tqxd", dir.path(), 0), 0);
        ASSERT_EQ(app.rec->maketqxd, 1) << c.word;
        EXPECT_EQ(app.rec->ac, 3) << "no annotation without a browser text";
        EXPECT_EQ(atom_getsym(&app.rec->av[0]), gensym(c.word));
    }
}

TEST_F(Saving, FailedSaveLeavesTheOldFileAndThePatcherAsTheyWere)
{
    struct Case {
        const char *what;
        const char *to;   // the file written: the old file itself for a save in place
        bool needsuser;   // the superuser writes into read-only folders
        // Sets up the cause of the failure and may redirect *path, which starts as the case's own
        // folder. undo runs straight after the save, before anything is checked.
        std::function<void(const Folder &, short *path)> arrange;
        std::function<void()> undo;
    };
    // Static, so that the two lambdas, which capture nothing, can both reach it.
    static struct rlimit oldlimit;
    const Case cases[] = {
        {"the write is cut short", "old.plixpat", false,
         [](const Folder &, short *) {
             // Going over the file size limit raises this signal, which would end the test process
             // by default. With the signal ignored the write fails with an error instead.
             std::signal(SIGXFSZ, SIG_IGN);
             getrlimit(RLIMIT_FSIZE, &oldlimit);
             struct rlimit small = oldlimit;
             // Only the soft limit is lowered. The hard limit stays, so undo may raise the soft
             // one again without special rights.
             small.rlim_cur = 64;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [] { setrlimit(RLIMIT_FSIZE, &oldlimit); }},
        {"the folder was replaced by a file", "new.plixpat", false,
         [](const Folder &f, short *path) {
             // The folder must exist while its path id is fetched. It is then replaced by a plain
             // file of the same name, which leaves an id under which no file can be created.
             fs::create_directory(f.full("gone"));
             char file[MAX_FILENAME_CHARS];
             ASSERT_EQ(path_frompathname(f.full("gone").c_str(), path, file), 0);
             fs::remove(f.full("gone"));
             std::ofstream(f.full("gone")) << "x";
         },
         [] {}},
        {"the name is a folder", "taken.plixpat", false,
         [](const Folder &f, short *) { fs::create_directory(f.full("taken.plixpat")); }, [] {}},
        {"the folder is read-only", "old.plixpat", true,
         [](const Folder &f, short *) { fs::permissions(f.dir(), fs::perms::owner_read | fs::perms::owner_exec); },
         [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsuser && geteuid() == 0)
            continue;   // the superuser writes anyway
        // Each case has its own folder and patcher, so the damage done by one does not reach the
        // next.
        Folder f;
        t_jpatcher *x = test_patcher_new();
        ASSERT_NE(x, nullptr);
        ASSERT_EQ(jpatcher_saveto(x, nullptr, "old.plixpat", f.path(), 0), 0);
        const std::string before = f.read("old.plixpat");
        x->p_title = gensym("a title long enough to make the new text differ from the old one");
        edit(x);
        ASSERT_EQ(jpatcher_getdirty(x), 1);
        // Symbols are unique for their text, so comparing the pointers later is enough to compare
        // the names.
        symbol *name = x->p_name, *filename = x->p_filename;
        const t_atom_long path = x->p_path;
        const object *w = x->p_filewatcher;

        short target = f.path();
        c.arrange(f, &target);
        const char *to = c.to;
        PostCapture cap;
        t_plixerr err = jpatcher_saveto(x, nullptr, to, target, 0);
        // The size limit applies to the whole process, so it is lifted before any other file could
        // be written.
        c.undo();
        std::string posted = cap.text();
        fs::permissions(f.dir(), fs::perms::owner_all);

        EXPECT_NE(err, 0);
        EXPECT_NE(posted.find("jpatcher_saveto: error " + std::to_string(err) + " writing " + to), std::string::npos)
            << posted;
        EXPECT_EQ(f.read("old.plixpat"), before);
        EXPECT_EQ(x->p_name, name);
        EXPECT_EQ(x->p_filename, filename);
        EXPECT_EQ(x->p_path, path);
        EXPECT_EQ(x->p_filewatcher, w);
        EXPECT_EQ(jpatcher_getdirty(x), 1);
        // A name with "plixtmp" in it would be a temporary file of the failed save, which must be
        // gone as well.
        for (const std::string &n : f.names())
            EXPECT_EQ(n.find("plixtmp"), std::string::npos) << "left behind: " << n;
        object_free(x);
    }
}

TEST_F(Saving, FailedDeviceSaveIsNotAnnounced)
{
    make_device(PLIX_FOURCC('a', 'a', 'a', 'a'));
    // A folder that already has the file's name makes the write fail after the device has been put
    // together, which is the point where an announcement could slip out.
    fs::create_directory(dir.full("busy.tqxd"));
    AppRecorder app;
    PostCapture cap;
    EXPECT_NE(jpatcher_saveto(p, nullptr, "busy.tqxd", dir.path(), 0), 0);
    cap.text();
    EXPECT_EQ(app.rec->maketqxd, 0);
}

TEST_F(Saving, WriteAndWriteAsMessagesSaveThroughTheSameWrite)
{
    const std::string full = dir.full("msg.plixpat");
    atom a;
    // The whole path goes in as one symbol. The checks below show it split into the file name and
    // the path id of its folder.
    atom_setsym(&a, gensym(full.c_str()));
    object_method_typed(p, gensym("writeas"), 1, &a, nullptr);
    ASSERT_TRUE(dir.exists("msg.plixpat"));
    EXPECT_EQ(p->p_filename, gensym("msg.plixpat"));
    EXPECT_EQ(p->p_path, dir.path());

    p->p_title = gensym("rewritten");
    edit(p);
    // Sent without arguments, so the file name and folder must come from what "writeas" left in
    // the patcher.
    object_method_typed(p, gensym("write"), 0, nullptr, nullptr);
    EXPECT_EQ(dir.read("msg.plixpat"), jpatcher_save_patcher_text(p));
    EXPECT_EQ(jpatcher_getdirty(p), 0);
}

TEST_F(Saving, FrozenDeviceIsBuiltByItsProjectBeforeAnyFileIsTouched)
{
    Project *proj = make_device(PLIX_FOURCC('a', 'a', 'a', 'a'));
    // Gives the build handler the patcher to look at, so that it can note the save path in force
    // during the build.
    proj->patcher = p;
    object_obex_storelong(p, gensym("frozen"), 1);

    // A failing build ends the save with its error; nothing is written or announced.
    proj->builderr = -7;
    {
        // The inner scope unbinds this recorder before the next one is bound further down, so each
        // counts its own save only.
        AppRecorder app;
        PostCapture cap;
        EXPECT_EQ(jpatcher_saveto(p, nullptr, "frozen.tqxd", dir.path(), 0), -7);
        cap.text();
        EXPECT_EQ(app.rec->maketqxd, 0);
    }
    EXPECT_FALSE(dir.exists("frozen.tqxd"));
    EXPECT_EQ(p->p_filename, gensym(""));

    // A build that works is written as it is, built while the save path names the target folder.
    proj->builderr = 0;
    AppRecorder app;
    PostCapture cap;
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "frozen.tqxd", dir.path(), 0), 0);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("freezing device..."), std::string::npos) << posted;
    EXPECT_NE(posted.find("freeze complete"), std::string::npos) << posted;
    EXPECT_EQ(proj->buildsavepath, dir.path());
    EXPECT_EQ(p->p_savepath, 0);
    // The length of 26 is needed: without it the string would end at the first zero byte, after
    // "ampf" and the byte 4.
    EXPECT_EQ(dir.read("frozen.tqxd"), std::string("ampf\4\0\0\0aaaaptch\6\0\0\0frozen", 26));
    EXPECT_EQ(app.rec->maketqxd, 1);
}

TEST_F(Saving, SaverObjectMayTakeOverTheSave)
{
    Recorder *saver = save_recorder_new();
    p->p_saver = (object *)saver;
    saver->takesover = 1;
    EXPECT_EQ(jpatcher_saveto(p, nullptr, "taken.plixpat", dir.path(), 0), 0);
    EXPECT_EQ(saver->goandsave, 1);
    EXPECT_FALSE(dir.exists("taken.plixpat"));
    EXPECT_EQ(p->p_filename, gensym(""));

    // The saver is asked again on the second save, so its count goes to 2, but now it declines and
    // the file is written in the ordinary way.
    saver->takesover = 0;
    EXPECT_EQ(jpatcher_saveto(p, nullptr, "taken.plixpat", dir.path(), 0), 0);
    EXPECT_EQ(saver->goandsave, 2);
    EXPECT_TRUE(dir.exists("taken.plixpat"));
    // Cleared before the saver is freed, because the patcher lives on until TearDown and would
    // otherwise hold a pointer to a freed object.
    p->p_saver = nullptr;
    object_free(saver);
}

} // namespace jpatcher_save_test

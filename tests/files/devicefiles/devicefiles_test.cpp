// Device patcher files through the typed loader: the kind block before the patcher block, unknown kinds and
// blocks, a frozen device whose patcher is the main entry of an embedded collective, the version check, the
// device's top patcher, damaged files (lengths past the end, blocks past 2 GiB), and a device file written by
// the patcher's own save loading back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/files_helper.h"
#include "postcapture.h"

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"

namespace {

// Least significant byte first, the order block lengths have in a device file: le32(4) gives the
// bytes 04 00 00 00.
std::string le32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; i++)
        s.push_back(char((v >> (8 * i)) & 0xff));
    return s;
}

// Four bytes of tag, four of length, then the data. The length leaves out the eight header bytes,
// so block("ampf", "aaaa") is 12 bytes long and says 4. The tag is written as given and must be
// four characters.
std::string block(const std::string &tag, const std::string &data)
{
    return tag + le32(uint32_t(data.size())) + data;
}

// The marker tells the test which of several patcher texts was loaded. The extra text goes in
// unchanged behind the number, so it has to start with a comma: patchertext(5, ",\"nested\":1")
// gives {"patcher":{"marker":5,"nested":1}}.
std::string patchertext(long marker, const std::string &extra = "")
{
    return "{\"patcher\":{\"marker\":" + std::to_string(marker) + extra + "}}";
}

/* What the stand-in patcher saw while it was made. */
struct Seen {
    // The object pointers in this record are plain copies without a reference, so they may be
    // followed only while the patcher is alive.
    object *self = nullptr;
    // Stays -1 when the patcher was made without a dictionary or the dictionary has no marker.
    long marker = -1;
    long istop = -1;                  /* fileutils_is_lowload_tqxd(self) */
    t_atom_long tqxdtype = -1;        /* -1: absent */
    t_atom_long frozen = -1;
    // The collective as named by the device's info dictionary, and below it as handed over in the
    // prototype. A frozen device must give the same object both ways.
    object *infocollective = nullptr;
    object *protocollective = nullptr;
    t_ptr_int protovol = 0;
    std::string protofilename;
};

// In order of construction, with an outer patcher before the ones nested in it.
std::vector<Seen> s_seen;
// The prototype waiting for the next patcher; null when none is pending.
t_hashtab *s_nextproto = nullptr;
plixclass *s_device_class = nullptr;

// The object header has to come first, because the object system handles a StandIn through a
// pointer to it.
struct StandIn {
    object ob;
    object *collective;
};

symbol *standin_namespace()
{
    return gensym("devicetest");
}

// Swaps and returns the previous value, so the loader can restore what it replaced, and passing
// null both takes the pending prototype and clears it.
t_hashtab *standin_setproto(t_hashtab *p)
{
    t_hashtab *old = s_nextproto;
    s_nextproto = p;
    return old;
}

// Records what the loader has set up at the moment a patcher is constructed, since the info
// dictionary and the prototype are gone once the load returns.
void *standin_new(symbol *, long ac, atom *av)
{
    auto *x = static_cast<StandIn *>(object_alloc(s_device_class));
    if (!x)
        return nullptr;
    x->collective = nullptr;
    Seen s;
    s.self = &x->ob;
    // The loader passes the patcher's dictionary as the single argument. A nested patcher is made
    // with no arguments, so it has no dictionary, keeps marker -1 and cannot ask for another
    // nested one.
    t_dictionary *pd = ac == 1 ? static_cast<t_dictionary *>(atom_getobj(av)) : nullptr;
    t_atom_long v = 0;
    // dictionary_getlong returns 0 on success, hence the negation.
    if (pd && !dictionary_getlong(pd, gensym("marker"), &v))
        s.marker = long(v);
    // Asked before any nested patcher is made. The first patcher to ask becomes the device's top
    // patcher, so asking later would let the nested one take its place.
    s.istop = fileutils_is_lowload_tqxd(x);
    if (t_dictionary *info = fileutils_get_tqxd_info()) {
        if (dictionary_getlong(info, gensym("tqxdtype"), &v) == 0)
            s.tqxdtype = v;
        if (dictionary_getlong(info, gensym("frozen"), &v) == 0)
            s.frozen = v;
        dictionary_getobject(info, gensym("collective"), &s.infocollective);
    }
    // Only the first patcher takes the prototype, as the patcher model does.
    if (t_hashtab *proto = standin_setproto(nullptr)) {
        object *o = nullptr;
        if (hashtab_lookup(proto, gensym("collective"), &o) == 0 && o) {
            s.protocollective = o;
            // The new patcher keeps the collective beyond the load, so it takes a reference of its
            // own; standin_free gives it back.
            object_retain(o);
            x->collective = o;
        }
        // The table's values are object pointers, but this one is a number stored in the pointer,
        // and the file name below is a symbol.
        if (hashtab_lookup(proto, gensym("vol"), &o) == 0)
            s.protovol = t_ptr_int(o);
        if (hashtab_lookup(proto, gensym("###pluginfilename###"), &o) == 0 && o)
            s.protofilename = reinterpret_cast<symbol *>(o)->s_name;
    }
    // Stored before the nested patcher is made, so that index 0 is the outer one.
    s_seen.push_back(s);
    // A patcher asking for a nested one makes it now, as a subpatcher box would.
    if (pd && !dictionary_getlong(pd, gensym("nested"), &v) && v)
        object_new_typed(standin_namespace(), csym_jpatcher, 0, nullptr);
    return x;
}

// Balances the reference taken in standin_new. For a frozen device this is what lets the
// collective close together with its patcher.
void standin_free(StandIn *x)
{
    if (x->collective)
        object_release(x->collective);
}

/* The application's answer to the version check, and what it was asked. */
std::vector<std::vector<t_atom_long>> s_asked;
// High enough that no version used here is refused until a test lowers it.
t_atom_long s_refuse_from_major = 1000;

// Null accepts the version and anything else refuses it. The question is recorded before it is
// answered, so refused versions can be checked as well.
void *app_checkversion(object *, t_atom_long major, t_atom_long minor, t_atom_long revision)
{
    s_asked.push_back({major, minor, revision});
    return major >= s_refuse_from_major ? reinterpret_cast<void *>(1) : nullptr;
}

class DeviceFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The class stays registered after a test ends, so only the first test makes it and later
        // ones reuse it.
        if (!s_device_class) {
            s_device_class = class_new("jpatcher", PLIX_METHOD(standin_new), PLIX_METHOD(standin_free), sizeof(StandIn),
                                nullptr, A_GIMME, 0);
            ASSERT_EQ(class_register(standin_namespace(), s_device_class), 0);
        }
        // Saved before being replaced, both for TearDown and for the round-trip test, which puts
        // them back early to work with the patcher model's own class.
        savedns_ = g_files_loadpatcherseams.patcher_namespace;
        savedproto_ = g_files_loadpatcherseams.setnextobexprototype;
        g_files_loadpatcherseams.patcher_namespace = standin_namespace;
        g_files_loadpatcherseams.setnextobexprototype = standin_setproto;
        s_seen.clear();
        s_asked.clear();
        s_refuse_from_major = 1000;
    }
    void TearDown() override
    {
        // Patchers are freed before the loader's functions are restored. A test that frees one of
        // these itself has to take it out of made_ first, or it would be freed twice.
        for (void *p : made_)
            object_free(p);
        g_files_loadpatcherseams.patcher_namespace = savedns_;
        g_files_loadpatcherseams.setnextobexprototype = savedproto_;
        EXPECT_EQ(fileutils_get_tqxd_info(), nullptr) << "a device load left its context";
        EXPECT_EQ(g_loader_inlowload, 0);
    }
    // Loads through the same typed entry point for every test and keeps the result for TearDown. A
    // failed load gives null and leaves nothing to free.
    void *load(const std::string &name)
    {
        void *p = lowload_type(name.c_str(), dir.path(), fcc("tqxd"), 0, nullptr, 0);
        if (p)
            made_.push_back(p);
        return p;
    }
    /* A collective file's bytes: an ordinary entry first, then the main patcher. */
    std::string collective_bytes(const std::string &mainpatcher)
    {
        t_xpcoll *x = nullptr;
        EXPECT_EQ(xpcoll_beginwrite("c.qxf", dir.path(), &x), 0);
        if (!x)
            return "";
        auto add = [&](const std::string &text, const char *name, long flags) {
            // The handle is still the test's after the entry has been added, so it is freed here.
            t_handle h = sysmem_newhandle(t_ptr_size(text.size()));
            std::memcpy(*h, text.data(), text.size());
            EXPECT_NE(xpcoll_addhandle(x, h, name, fcc("JSON"), 0, 0, flags, 0), nullptr);
            sysmem_freehandle(h);
        };
        // The helper comes first and carries marker 7. A loader that took the first entry instead
        // of the one flagged as main patcher would be caught by its marker.
        add(patchertext(7), "helper.plixpat", 0);
        add(mainpatcher, "device.plixpat", XPCOLL_FLAG_MAINPATCHER);
        EXPECT_EQ(xpcoll_endwrite(x), 0);
        freeobject(reinterpret_cast<object *>(x));
        return read_file(dir.full("c.qxf"));
    }
    // Reads the whole file in binary, as the bytes are later embedded in a device file. A file
    // that cannot be opened gives an empty string.
    static std::string read_file(const std::string &full)
    {
        std::string out;
        FILE *f = std::fopen(full.c_str(), "rb");
        if (!f)
            return out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        std::fclose(f);
        return out;
    }

    TempFolder dir;
    std::vector<void *> made_;
    symbol *(*savedns_)(void) = nullptr;
    t_hashtab *(*savedproto_)(t_hashtab *) = nullptr;
};

TEST_F(DeviceFiles, TheKindMustComeBeforeThePatcherAndOnlyKnownKindsAreRecorded)
{
    const std::string ptch = block("ptch", patchertext(3));
    // A kind is judged by its first four bytes, so "mmmmextra" counts as "mmmm". An unknown, short
    // or empty kind still lets the patcher load but records no type. In the last case the first
    // patcher block, marker 9, is passed over because no kind has been seen, and the one after the
    // kind is used.
    struct Case {
        const char *what;
        std::string bytes;
        bool loads;
        t_atom_long tqxdtype; /* -1: not recorded */
    } cases[] = {
        {"audio", block("ampf", "aaaa") + ptch, true, t_atom_long(fcc("aaaa"))},
        {"instrument", block("ampf", "iiii") + ptch, true, t_atom_long(fcc("iiii"))},
        {"midi", block("ampf", "mmmmextra") + ptch, true, t_atom_long(fcc("mmmm"))},
        {"unknown kind", block("ampf", "xyzw") + ptch, true, -1},
        {"kind too short", block("ampf", "aa") + ptch, true, -1},
        {"empty kind", block("ampf", "") + ptch, true, -1},
        {"other blocks skipped",
         block("info", "abc") + block("ampf", "mmmm") + block(std::string(4, '\0'), "zz") + ptch + block("tail", "1"),
         true, t_atom_long(fcc("mmmm"))},
        {"patcher before kind", ptch + block("ampf", "aaaa"), false, -1},
        {"no kind", block("info", "abc") + ptch, false, -1},
        {"no patcher", block("ampf", "aaaa"), false, -1},
        {"kind after other patcher block", block("ptch", patchertext(9)) + block("ampf", "iiii") + ptch, true,
         t_atom_long(fcc("iiii"))},
    };
    for (const Case &c : cases) {
        s_seen.clear();
        dir.write("dev.tqxd", c.bytes);
        void *p = load("dev.tqxd");
        EXPECT_EQ(p != nullptr, c.loads) << c.what;
        if (!c.loads) {
            // A refused file must not get as far as constructing a patcher and then dropping it.
            EXPECT_TRUE(s_seen.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(s_seen.size(), 1u) << c.what;
        EXPECT_EQ(s_seen[0].marker, 3) << c.what;
        EXPECT_EQ(s_seen[0].tqxdtype, c.tqxdtype) << c.what;
        // Plain patcher text leaves no frozen entry at all, rather than one with the value 0.
        EXPECT_EQ(s_seen[0].frozen, -1) << c.what;
        EXPECT_EQ(s_seen[0].protofilename, "dev.tqxd") << c.what;
        EXPECT_EQ(s_seen[0].istop, 1) << c.what;
    }
}

TEST_F(DeviceFiles, DamagedFilesGiveNoPatcherAndNoReadPastTheirEnd)
{
    const std::string kind = block("ampf", "aaaa");
    const std::string text = patchertext(1);
    // The cases cut the file at each stage of reading a block: tag, length, data, and the skipping
    // of a block nobody asked for. "Patcher one byte past the end" is the smallest overrun, with
    // all the data present and a length one too high.
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"tag cut short", "amp"},
        {"length cut short", "ampf\x04\x00"},
        {"kind longer than the file", "ampf" + le32(0xFFFFFFFFu) + "aaaa"},
        {"patcher one byte past the end", kind + "ptch" + le32(uint32_t(text.size() + 1)) + text},
        {"patcher length huge", kind + "ptch" + le32(0xFFFFFFF0u) + text},
        {"skipped block past the end", "junk" + le32(0x7FFFFFF0u) + kind + block("ptch", text)},
        {"skipped block past the end after the kind", kind + "junk" + le32(0x10000u) + block("ptch", text)},
    };
    for (const Case &c : cases) {
        dir.write("bad.tqxd", c.bytes);
        // A value that is neither null nor a real handle, so finding null afterwards proves that
        // the call cleared it.
        t_handle h = reinterpret_cast<t_handle>(1);
        EXPECT_EQ(loader_loadtqxd_tohandle("bad.tqxd", dir.path(), &h), -1) << c.what;
        EXPECT_EQ(h, nullptr) << c.what;
        EXPECT_EQ(load("bad.tqxd"), nullptr) << c.what;
    }
    EXPECT_TRUE(s_seen.empty());

    // A length past the end is refused before anything is read or allocated for it: the answer is -1, and
    // the reason is posted naming the file and the block.
    const struct {
        const char *what, *block;
        std::string bytes;
        // Where the file position must be left: 12 bytes of kind block plus the 8 bytes of the
        // next header make 20. Anything further would mean that data had been read.
        uint64_t stop;
    } refused[] = {
        {"wanted block", "ptch", kind + "ptch" + le32(0xFFFFFFF0u) + text, kind.size() + 8},
        {"skipped block", "junk", kind + "junk" + le32(0x10000u) + block("ptch", text), kind.size() + 8},
    };
    t_filehandle fh = nullptr;
    t_fourcc type = 0;
    t_ptr_size size = 0;
    t_handle h = nullptr;
    for (const auto &r : refused) {
        dir.write("bad.tqxd", r.bytes);
        ASSERT_EQ(path_opensysfile("bad.tqxd", dir.path(), &fh, PATH_READ_PERM), 0);
        // Goes in as the wanted tag and comes out as the tag found, so it has to be set again
        // before each call.
        type = fcc("ptch");
        h = reinterpret_cast<t_handle>(1);
        PostCapture cap;
        EXPECT_EQ(loader_loadtqxd_nextblock_oftype(fh, &type, &size, &h), -1) << r.what;
        EXPECT_NE(cap.text().find(std::string("bad.tqxd: device file cut short inside its '") + r.block + "' block"),
                  std::string::npos)
            << r.what;
        EXPECT_EQ(h, nullptr) << r.what;
        uint64_t pos = 0;
        sysfile_getpos(fh, &pos);
        EXPECT_EQ(pos, r.stop) << r.what << ": the block's data was read";
        sysfile_close(fh);
    }

    // A file that simply has no such block answers -1 without a word: that is an answer, not a fault.
    dir.write("good.tqxd", kind + block("ptch", text));
    ASSERT_EQ(path_opensysfile("good.tqxd", dir.path(), &fh, PATH_READ_PERM), 0);
    // A tag that does not occur in the file, so both blocks are skipped and the end is reached in
    // an orderly way.
    type = fcc("none");
    {
        PostCapture cap;
        EXPECT_EQ(loader_loadtqxd_nextblock_oftype(fh, &type, &size, &h), -1);
        EXPECT_EQ(cap.text(), "");
    }
    sysfile_close(fh);

    // The control: the same file with the right length reads, tag and size given back.
    dir.write("good.tqxd", kind + block("ptch", text));
    ASSERT_EQ(path_opensysfile("good.tqxd", dir.path(), &fh, PATH_READ_PERM), 0);
    // 0 asks for the next block whatever its tag, and the tag comes back in type.
    type = 0;
    ASSERT_EQ(loader_loadtqxd_nextblock_oftype(fh, &type, &size, &h), 0);
    EXPECT_EQ(type, fcc("ampf"));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(*h, 4), "aaaa");
    sysmem_freehandle(h);
    // The search goes on from where the last call stopped, just behind the kind block. Blocks can
    // therefore be asked for only in file order.
    type = fcc("ptch");
    ASSERT_EQ(loader_loadtqxd_nextblock_oftype(fh, &type, &size, &h), 0);
    EXPECT_EQ(std::string(*h, size), text);
    sysmem_freehandle(h);
    // Nothing is left after the patcher block, so even a request for any block answers -1 with a
    // null handle.
    type = 0;
    EXPECT_EQ(loader_loadtqxd_nextblock_oftype(fh, &type, &size, &h), -1);
    EXPECT_EQ(h, nullptr);
    sysfile_close(fh);
}

TEST_F(DeviceFiles, BlocksReachingPast2GiBAreRefusedWithAnError)
{
    // A sparse file just over 2 GiB whose patcher block ends past the limit, and one whose skipped block does.
    const std::string kind = block("ampf", "aaaa");
    // 2 GiB plus 256 bytes.
    const uint64_t filesize = 0x80000100ull;
    // Both blocks lie fully inside the file, so only the size limit can refuse them. The first
    // ends exactly at the end of the file; the second ends at 20 + 0x7FFFFFF8 = 0x8000000C, 12
    // bytes past 2 GiB.
    struct Case {
        const char *what;
        std::string head;
    } cases[] = {
        {"patcher block", kind + "ptch" + le32(uint32_t(filesize - kind.size() - 8))},
        {"skipped block", kind + "junk" + le32(0x7FFFFFF8u)},
    };
    for (const Case &c : cases) {
        dir.write("big.tqxd", c.head);
        // Extends the file without writing the gap, so the test needs no real 2 GiB of data.
        ASSERT_EQ(truncate(dir.full("big.tqxd").c_str(), off_t(filesize)), 0) << c.what;
        t_filehandle fh = nullptr;
        ASSERT_EQ(path_opensysfile("big.tqxd", dir.path(), &fh, PATH_READ_PERM), 0);
        t_fourcc type = fcc("ptch");
        t_ptr_size size = 0;
        t_handle h = nullptr;
        {
            // Kept in a block of its own so that this capture has ended before the one for the
            // full load begins.
            PostCapture cap;
            EXPECT_EQ(loader_loadtqxd_nextblock_oftype(fh, &type, &size, &h), -1) << c.what;
            EXPECT_NE(cap.text().find("error: big.tqxd: device file too large"), std::string::npos) << c.what;
        }
        EXPECT_EQ(h, nullptr);
        sysfile_close(fh);
        PostCapture cap;
        EXPECT_EQ(load("big.tqxd"), nullptr) << c.what;
        EXPECT_NE(cap.text().find("big.tqxd: device file too large"), std::string::npos) << c.what;
    }
}

TEST_F(DeviceFiles, AFrozenDeviceLoadsTheMainPatcherOfItsCollective)
{
    // Marker 42 is on the main patcher only; the helper entry in the same collective has 7.
    const std::string coll = collective_bytes(patchertext(42));
    ASSERT_EQ(coll.substr(0, 4), "qx@c");
    dir.write("frozen.tqxd", block("ampf", "iiii") + block("ptch", coll));
    void *p = load("frozen.tqxd");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(s_seen.size(), 1u);
    const Seen &s = s_seen[0];
    EXPECT_EQ(s.marker, 42) << "the patcher text is not the main-patcher entry";
    EXPECT_EQ(s.frozen, 1);
    EXPECT_EQ(s.tqxdtype, t_atom_long(fcc("iiii")));
    ASSERT_NE(s.protocollective, nullptr);
    // One object reached by both routes, not two openings of the same collective.
    EXPECT_EQ(s.infocollective, s.protocollective);
    EXPECT_EQ(object_classname(s.protocollective), gensym("xpcoll"));
    ASSERT_GT(s.protovol, 0);
    // The collective stays open as a volume while its patcher holds it, and closes with the patcher.
    auto *x = reinterpret_cast<t_xpcoll *>(s.protocollective);
    // The volume number from the prototype leads back to the same collective, so files inside it
    // can be found while the patcher lives.
    EXPECT_EQ(xpcoll_fromvolid(short(s.protovol)), x);
    EXPECT_NE(xpcoll_getnamedentry(x, "helper.plixpat"), nullptr);
    // Drops the last reference to the collective, which the lookup below confirms.
    object_free(p);
    // The patcher has just been freed, so TearDown must not see it again.
    made_.clear();
    EXPECT_EQ(xpcoll_fromvolid(short(s.protovol)), nullptr);
}

TEST_F(DeviceFiles, ABrokenOrEmptyCollectiveMakesNoPatcher)
{
    // Both start with the collective's tag, so neither is read as patcher text: one ends right
    // after it and the other goes on with bytes that make no sense.
    struct Case {
        const char *what;
        std::string data;
        bool loads;
    } cases[] = {
        {"header only", "qx@c", false},
        {"garbage after the magic", "qx@c" + std::string(40, '\xff'), false},
    };
    for (const Case &c : cases) {
        s_seen.clear();
        dir.write("broken.tqxd", block("ampf", "aaaa") + block("ptch", c.data));
        PostCapture cap;
        EXPECT_EQ(load("broken.tqxd") != nullptr, c.loads) << c.what;
        cap.text();
        EXPECT_TRUE(s_seen.empty()) << c.what;
    }
}

TEST_F(DeviceFiles, TheApplicationMayRefuseTheVersionAMissingVersionIsNotChecked)
{
    // A small application object whose only method is the version check, so the test decides the
    // answer.
    plixclass *appclass = class_new("devicetestapp", nullptr, nullptr, sizeof(object), nullptr, 0);
    class_addmethod(appclass, PLIX_METHOD(app_checkversion), "checkpatcherversion", A_CANT, 0);
    class_register(csym_nobox, appclass);
    object *app = static_cast<object *>(object_alloc(appclass));
    // The application is reached through this symbol, so the current one is kept and put back at
    // the end.
    object *savedapp = csym_plix->s_thing;
    csym_plix->s_thing = app;
    s_refuse_from_major = 9;
    // Missing parts are filled from 5, 1 and 8: a lone major of 8 is asked about as 8, 1, 8, and
    // an empty appversion as 5, 1, 8. Only a patcher without the entry is loaded unasked.
    struct Case {
        const char *what;
        std::string extra;
        bool loads;
        std::vector<t_atom_long> asked; /* empty: not asked */
    } cases[] = {
        {"no appversion", "", true, {}},
        {"defaults for missing parts", ",\"appversion\":{\"major\":8}", true, {8, 1, 8}},
        {"all parts", ",\"appversion\":{\"major\":6,\"minor\":2,\"revision\":3}", true, {6, 2, 3}},
        {"refused", ",\"appversion\":{\"major\":9,\"minor\":0,\"revision\":0}", false, {9, 0, 0}},
        {"empty appversion", ",\"appversion\":{}", true, {5, 1, 8}},
    };
    for (const Case &c : cases) {
        s_asked.clear();
        s_seen.clear();
        dir.write("v.tqxd", block("ampf", "aaaa") + block("ptch", patchertext(1, c.extra)));
        EXPECT_EQ(load("v.tqxd") != nullptr, c.loads) << c.what;
        // The question comes before construction, so a refused version leaves no record of a
        // patcher at all.
        EXPECT_EQ(s_seen.size(), c.loads ? 1u : 0u) << c.what;
        if (c.asked.empty())
            EXPECT_TRUE(s_asked.empty()) << c.what;
        else {
            ASSERT_EQ(s_asked.size(), 1u) << c.what;
            EXPECT_EQ(s_asked[0], c.asked) << c.what;
        }
    }
    // Put back before the object is freed, so the symbol at no time points at freed memory.
    csym_plix->s_thing = savedapp;
    object_free(app);
}

TEST_F(DeviceFiles, OnlyTheFirstPatcherOfADeviceIsItsTopPatcher)
{
    dir.write("nest.tqxd", block("ampf", "mmmm") + block("ptch", patchertext(5, ",\"nested\":1")));
    void *p = load("nest.tqxd");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(s_seen.size(), 2u);
    EXPECT_EQ(s_seen[0].istop, 1);
    EXPECT_EQ(s_seen[1].istop, 0) << "the nested patcher was taken as the device's top patcher";
    // Nobody owns the nested patcher, so the test frees it; the outer one is in made_.
    object_free(s_seen[1].self);

    // Outside a device load nothing is recorded; nested device loads each answer for themselves.
    EXPECT_EQ(fileutils_is_lowload_tqxd(p), 0);
    EXPECT_EQ(fileutils_is_lowload_tqxd(nullptr), 0);
    t_dictionary *outer = dictionary_new();
    t_dictionary *inner = dictionary_new();
    // Never set up as objects; only their addresses are used, to stand for two different patchers.
    object a, b;
    eventcontext_begin(EVENTCONTEXT_KIND_LOADING, EVENTCONTEXT_VARIANT_TQXD, t_ptr_int(outer), nullptr);
    EXPECT_EQ(fileutils_is_lowload_tqxd(&a), 1);
    // A construction context between the two device loads. It carries no device info and must not
    // get in the way of finding the right one.
    eventcontext_begin(EVENTCONTEXT_KIND_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, nullptr);
    eventcontext_begin(EVENTCONTEXT_KIND_LOADING, EVENTCONTEXT_VARIANT_TQXD, t_ptr_int(inner), nullptr);
    EXPECT_EQ(fileutils_get_tqxd_info(), inner);
    EXPECT_EQ(fileutils_is_lowload_tqxd(&b), 1);
    // The outer load has a as its top patcher, but the question is answered by the innermost
    // device load, where b was first.
    EXPECT_EQ(fileutils_is_lowload_tqxd(&a), 0);
    // Two ends, for the inner device load and the construction context, so the outer load is
    // current again.
    eventcontext_end();
    eventcontext_end();
    EXPECT_EQ(fileutils_get_tqxd_info(), outer);
    // The outer load still remembers a, which asked first.
    EXPECT_EQ(fileutils_is_lowload_tqxd(&b), 0);
    // Null as the patcher answers 1 and leaves no top patcher recorded, so the next one to ask,
    // here b, takes the place that a had.
    EXPECT_EQ(fileutils_is_lowload_tqxd(nullptr), 1);
    EXPECT_FALSE(dictionary_hasentry(outer, csym_patcher));
    EXPECT_EQ(fileutils_is_lowload_tqxd(&b), 1);
    eventcontext_end();
    // Freed only after the contexts that refer to them have ended.
    object_free(outer);
    object_free(inner);
}

TEST_F(DeviceFiles, ADeviceFileWrittenByThePatchersSaveLoadsBack)
{
    // The patcher model's own class makes and saves the patcher; the loader makes it again from the file.
    g_files_loadpatcherseams.patcher_namespace = savedns_;
    // Undoes SetUp for this test alone. TearDown writes the same two values again, which changes
    // nothing.
    g_files_loadpatcherseams.setnextobexprototype = savedproto_;
    auto *p = static_cast<t_jpatcher *>(object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr));
    ASSERT_NE(p, nullptr);
    p->p_title = gensym("round trip title");
    t_handle h = nullptr;
    ASSERT_EQ(jpatcher_savetarvixdevicetohandle(p, &h), 0);
    // Built with an explicit length because the block lengths contain zero bytes, at which a plain
    // C string would stop.
    const std::string bytes(*h, sysmem_handlesize(h));
    sysmem_freehandle(h);
    object_free(p);
    // The least a file can hold before its patcher text: a 12-byte kind block and the 8-byte
    // header of the patcher block.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 12), "ampf" + le32(4) + "aaaa");
    // The patcher block is the last one and its length covers everything behind the first 20
    // bytes, with no padding left over.
    EXPECT_EQ(bytes.substr(12, 8), "ptch" + le32(uint32_t(bytes.size() - 20)));

    dir.write("saved.tqxd", bytes);
    auto *back = static_cast<t_jpatcher *>(load("saved.tqxd"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(object_classname(back), csym_jpatcher);
    // gensym gives one symbol per text, so comparing pointers compares the titles.
    EXPECT_EQ(back->p_title, gensym("round trip title"));
}

} // namespace

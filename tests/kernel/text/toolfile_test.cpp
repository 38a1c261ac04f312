// Old patcher file forms: golden bytes of the binary form, reading back, refused and damaged files,
// staged writes that leave the old file whole, and loading straight into evaluation.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "kernel/kernel_testing.h"
#include "files/path.h"
#include "kernel/atoms_helper.h"
#include "kernel/symbols/atom.h"
#include "kernel/text/binbuf.h"
#include "kernel/objcore_helper.h"
#include "kernel/objects/object.h"
#include "kernel/recorder_helper.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/text/toolfile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Gives each test a fresh directory, its path number and an empty binbuf, so files with the same
// name in different tests can't meet.
class ToolfileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::snprintf(dir_, sizeof dir_, "/tmp/plix_toolfile_XXXXXX");
        // mkdtemp replaces the X characters inside dir_ itself, so the path number can be looked
        // up only after this call.
        ASSERT_NE(mkdtemp(dir_), nullptr);
        ASSERT_EQ(path_frompathname(dir_, &path_, nullptr), 0);
        b_ = binbuf_new();
    }
    void TearDown() override
    {
        object_free(b_);
        // rmdir removes only an empty directory, so whatever a test left behind has to go first.
        for (const std::string &f : files())
            std::remove((std::string(dir_) + "/" + f).c_str());
        rmdir(dir_);
    }
    std::string full(const char *name) { return std::string(dir_) + "/" + name; }
    void put(const char *name, const Bytes &bytes)
    {
        FILE *f = std::fopen(full(name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // A file that can't be opened gives the same empty result as an empty file. The callers
    // compare with contents that aren't empty, so a missing file still fails them.
    Bytes get(const char *name)
    {
        Bytes out;
        FILE *f = std::fopen(full(name).c_str(), "rb");
        if (!f)
            return out;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back((unsigned char)c);
        std::fclose(f);
        return out;
    }
    // Lists the directory without its two dot entries. The tests use it to prove that no temporary
    // file is left, so it must not filter anything else.
    std::vector<std::string> files()
    {
        std::vector<std::string> out;
        if (DIR *d = opendir(dir_)) {
            while (dirent *e = readdir(d))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                    out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }
    // The text goes in without a terminating zero, so its length has to be passed along. The
    // handle still belongs to this method after the parse and is freed here.
    void text(const std::string &t)
    {
        t_handle h = sysmem_newhandle(t.size());
        std::memcpy(*h, t.data(), t.size());
        binbuf_text(b_, h, long(t.size()));
        sysmem_freehandle(h);
    }
    // Renders a binbuf as code:text pairs, which lets two binbufs be compared as strings.
    std::string atoms(t_binbuf *b) { return binbuf_coded(b); }

    char dir_[64];
    short path_ = 0;
    t_binbuf *b_ = nullptr;
};

} // namespace

TEST_F(ToolfileTest, GoldenBytesOfTheBinaryForm)
{
    text("foo 3 -1 300 70000 2.5; foo");
    ASSERT_EQ(binbuf_write(b_, "golden.pat", path_, 1), 0);
    // The name foo occurs twice in the text but is spelled out once in the file, so the table also
    // pins down how a repeated symbol is stored.
    Bytes want = {0x02, 0x00, 0x00, 0x00, 0x70, 'f', 'o', 'o', 0x00, 0x53, 0x12, 0xFF, 0xFF, 0x12, 0x2C, 0x01,
                  0x14, 0x70, 0x11, 0x01, 0x00, 0x24, 0x00, 0x00, 0x20, 0x40, 0xA0, 0x70};
    EXPECT_EQ(get("golden.pat"), want);
    EXPECT_EQ(files(), std::vector<std::string>{"golden.pat"}); // no temporary file left behind

    t_binbuf *back = binbuf_new();
    EXPECT_EQ(binbuf_read(back, "golden.pat", path_, 1), 0);
    // The form of the last file read is left in a global, so check it before another read replaces
    // it.
    EXPECT_EQ(g_bf_lastform, 2);
    EXPECT_EQ(atoms(back), atoms(b_));
    object_free(back);
}

TEST_F(ToolfileTest, EveryKindOfAtomRoundTrips)
{
    // The integers sit on both sides of the 8-, 16- and 32-bit limits, such as -32768 and -32769,
    // where the stored width may change.
    std::string t = "r $1 $2-x, -32768 -32769 255 256 65536 -2147483648 2147483647 0.25 -1.5;";
    for (int i = 0; i < 300; i++) // indexes beyond 15 and 255
        t += " s" + std::to_string(i);
    // Names a low and a high symbol again, so that both are looked up by index rather than spelled
    // out. The doubled $3y does the same for a symbol with a dollar argument.
    t += "; s7 s299 $3y $3y";
    text(t);
    ASSERT_EQ(binbuf_write(b_, "kinds.pat", path_, 1), 0);
    t_binbuf *back = binbuf_new();
    ASSERT_EQ(binbuf_read(back, "kinds.pat", path_, 1), 0);
    EXPECT_EQ(atoms(back), atoms(b_));
    object_free(back);
}

TEST_F(ToolfileTest, RefusedHeaders)
{
    // The result tells the refusals apart: 1 is kept for the old format, and -1 stands for a bad
    // magic number or a file too short for its header.
    const struct {
        Bytes bytes;
        long result;
        const char *posted;
    } cases[] = {
        {{0x04, 0, 0, 0, 0x53}, -1, "v4.pat: bad magic number"},
        {{0x01, 0, 0, 0, 0x53}, -1, "v4.pat: bad magic number"},
        {{0x00, 0, 0, 1, 0x53}, 1, "v4.pat: can't read old format files"},
        {{0x02, 0}, -1, "v4.pat: error"},
    };
    for (const auto &c : cases) {
        put("v4.pat", c.bytes);
        // The capture lives for one row only, so a message from an earlier row can't satisfy the
        // check of a later one.
        PostCapture cap;
        EXPECT_EQ(binbuf_read(b_, "v4.pat", path_, 1), c.result);
        EXPECT_NE(cap.text().find(c.posted), std::string::npos) << c.posted;
        EXPECT_EQ(binbuf_countatoms(b_), 0);
    }
}

TEST_F(ToolfileTest, DamagedFilesAreReadErrors)
{
    const struct {
        Bytes bytes;
        const char *posted;
    } cases[] = {
        {{0x02, 0, 0, 0, 0x53, 0x71}, "refers to symbol 1, but only 0 symbols came before"},
        {{0x02, 0, 0, 0, 0x70, 'a', 0, 0x31, 40}, "refers to symbol 40, but only 1 symbols came before"},
        {{0x02, 0, 0, 0, 0x53, 0x12, 0xFF}, "ends inside an atom"},
        {{0x02, 0, 0, 0, 0x70, 'a', 'b'}, "ends inside an atom"},
    };
    for (const auto &c : cases) {
        put("bad.pat", c.bytes);
        PostCapture cap;
        EXPECT_EQ(binbuf_read(b_, "bad.pat", path_, 1), -1);
        std::string posted = cap.text();
        EXPECT_NE(posted.find(c.posted), std::string::npos) << posted;
        EXPECT_NE(posted.find("bad.pat: read failed"), std::string::npos) << posted;
        // No partial result is kept: whatever was read before the damage is gone, and the same b_
        // can serve the next row.
        EXPECT_EQ(binbuf_countatoms(b_), 0);
    }
}

TEST_F(ToolfileTest, BadTagEndsTheAtoms)
{
    put("tag.pat", {0x02, 0, 0, 0, 0x53, 0xE0, 0x54});
    PostCapture cap;
    // Unlike a file that breaks off inside an atom, an unknown tag is not a failure: the read
    // returns 0, keeps the atom before the tag and ignores the byte after it. The posted 224 is
    // 0xE0 in decimal.
    EXPECT_EQ(binbuf_read(b_, "tag.pat", path_, 1), 0);
    EXPECT_NE(cap.text().find("bad file byte 224"), std::string::npos);
    EXPECT_EQ(atoms(b_), "1:3");
}

TEST_F(ToolfileTest, NumbersBeyond32BitsAreReported)
{
    // Such a value is reported, but the write still returns 0 and stores the low 32 bits. So
    // 2147483648 comes back as -2147483648, -2147483649 as 2147483647, and 1 shifted left by 40 as
    // 0.
    for (t_atom_long v : {2147483648LL, -2147483649LL, 1LL << 40}) {
        binbuf_clear(b_);
        atom a;
        atom_setlong(&a, v);
        binbuf_insert(b_, nullptr, 1, &a);
        PostCapture cap;
        EXPECT_EQ(binbuf_write(b_, "big.pat", path_, 1), 0);
        EXPECT_NE(cap.text().find("bf_putatom: atom contains value too big for binbuf!"), std::string::npos) << v;
        t_binbuf *back = binbuf_new();
        ASSERT_EQ(binbuf_read(back, "big.pat", path_, 1), 0);
        // The casts repeat that truncation through unsigned types. The semicolon at the end was
        // not in the atom inserted above, but it is part of what is read back.
        EXPECT_EQ(atoms(back), std::to_string(int32_t(uint32_t(uint64_t(v)))) .insert(0, "1:") + " 10:;");
        object_free(back);
    }
}

TEST_F(ToolfileTest, FailedWritesLeaveTheOldFileWhole)
{
    Bytes old = {'o', 'l', 'd', '!'};
    std::string big;
    // The text has to be far larger than the 4096-byte limit set below, so that the write breaks
    // off midway. 20000 words of at least six bytes each, with the space, give more than 120000
    // bytes.
    for (int i = 0; i < 20000; i++)
        big += "word" + std::to_string(i) + " ";
    text(big);
    std::string longname(40, 'n'); // too long for a temporary name of its own
    // The table keeps only c_str pointers, so this string and longname must outlive it.
    std::string fullname = full("abs.pat");
    // The rows cross plain, long and absolute names with the binary and text forms. The name
    // column is what binbuf_write receives; onfile is the entry then found in the directory.
    struct {
        const char *name;
        short path;
        const char *onfile;
        short binary;
    } cases[] = {
        {"plain.pat", path_, "plain.pat", 1},
        {longname.c_str(), path_, longname.c_str(), 1},
        {fullname.c_str(), 0, "abs.pat", 1},
        {"plain.txt", path_, "plain.txt", 0},
        {fullname.c_str(), 0, "abs.pat", 0},
    };
    for (const auto &c : cases) {
        put(c.onfile, old);
        {
            // The limit and the capture end with this inner block, before the old contents are
            // checked and the next row writes its file.
            FileSizeLimit limit(4096);
            PostCapture cap;
            EXPECT_EQ(binbuf_write(b_, c.name, c.path, c.binary), 1) << c.onfile;
            EXPECT_NE(cap.text().find("error"), std::string::npos);
        }
        EXPECT_EQ(get(c.onfile), old) << c.onfile;
        EXPECT_EQ(files().size(), 1u) << c.onfile; // no temporary file left either
        // Without this the next row would find two files where it expects one.
        std::remove(full(c.onfile).c_str());
    }
}

TEST_F(ToolfileTest, TextFilesRoundTrip)
{
    text("#N vpatcher 10 20; #P message \"a b\" $1, 2.5;");
    ASSERT_EQ(binbuf_write(b_, "old.txt", path_, 0), 0);
    Bytes bytes = get("old.txt");
    // Each semicolon ends a line in the text form, and the symbol with a space gets its quotes
    // back. Without them a b would read back as two symbols.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "#N vpatcher 10 20;\n#P message \"a b\" $1, 2.5;\n");
    t_binbuf *back = binbuf_new();
    EXPECT_EQ(binbuf_read(back, "old.txt", path_, 0), 0);
    EXPECT_EQ(g_bf_lastform, 0);
    EXPECT_EQ(atoms(back), atoms(b_));
    object_free(back);
    PostCapture cap;
    // The earlier binbuf has been freed, so back is given a new one inside the call, which is
    // freed below although the read failed.
    EXPECT_EQ(binbuf_read(back = binbuf_new(), "missing.txt", path_, 0), -1);
    EXPECT_NE(cap.text().find("missing.txt: can't load, error"), std::string::npos);
    object_free(back);
}

TEST_F(ToolfileTest, ToolfileReadsWhatIsThere)
{
    put("four", {1, 2, 3, 4});
    t_toolfile *tf = toolfile_new("four", path_, 0);
    ASSERT_NE(tf, nullptr);
    char buf[10];
    // Asking for ten bytes of a four-byte file is no error: the count actually read comes back,
    // and toolfile_getc then reports the end as -1.
    EXPECT_EQ(toolfile_fread(tf, buf, 10), 4);
    EXPECT_EQ(toolfile_getc(tf), -1);
    EXPECT_EQ(toolfile_length(tf), 4);
    // The position counts from the start of the file, so 2 leads to the third byte. It also works
    // after the end has been reached.
    toolfile_seek(tf, 2);
    EXPECT_EQ(toolfile_getc(tf), 3);
    // The call must not move the position: the next byte read is still the fourth.
    EXPECT_EQ(toolfile_burp(tf), 0);
    EXPECT_EQ(toolfile_getc(tf), 4);
    EXPECT_EQ(toolfile_getc(tf), -1);
    object_free(tf);
    EXPECT_EQ(toolfile_new("absent", path_, 0), nullptr);
}

TEST_F(ToolfileTest, FastloadEvaluatesAndConvertsMacRoman)
{
    recorder *r = recorder_new();
    // While the name is bound to the recorder, a message in the file that starts with fast1 goes
    // to r, which notes what it received.
    recorder_bind("fast1", r);
    // fast1 caf<Mac Roman e acute> $1;
    put("fast.pat", {0x03, 0, 0, 0, 0x70, 'f', 'a', 's', 't', '1', 0, 0x71, 'c', 'a', 'f', 0x8E, 0, 0xC1, 0xA0});
    atom args[2];
    // $1 takes its value from args[1], so 42 appears in the message and this first atom does not.
    atom_setlong(&args[0], 0);
    atom_setlong(&args[1], 42);
    // Cleared by hand before each load, so that the check after it shows what that load did and
    // not what an earlier one left.
    g_bf_cantunlock = 0;
    EXPECT_EQ(bf_fastload("fast.pat", path_, 1, 2, args), r);
    EXPECT_EQ(g_bf_cantunlock, 1); // version 3
    g_bf_cantunlock = 0;
    ASSERT_EQ(r->got->size(), 1u);
    EXPECT_EQ((*r->got)[0], "caf\xC3\xA9 42");

    put("hdr.pat", {0x05, 0, 0, 0});
    PostCapture cap;
    // A bad header gives null, so the caller can tell it from a load that returned an object.
    EXPECT_EQ(bf_fastload("hdr.pat", path_, 1, 0, nullptr), nullptr);
    EXPECT_NE(cap.text().find("hdr.pat: can't open, bad header."), std::string::npos);

    t_handle h = sysmem_newhandle(9);
    const unsigned char mem[] = {0x02, 0, 0, 0, 0x70, 'f', 'a', 's', 't'};
    std::memcpy(*h, mem, sizeof mem);
    // The block may move when it grows, so the copy below takes its address from *h again.
    sysmem_resizehandle(h, 14);
    const unsigned char rest[] = {'1', 0, 0x53, 0xA0, 0};
    std::memcpy(*h + 9, rest, sizeof rest);
    // The handle holds 14 bytes but only 13 are passed, so the length and not the handle's size
    // decides where reading ends. Don't touch or free h after this call.
    EXPECT_EQ(bf_singlefast(h, 13, 0, nullptr), r); // the handle is consumed
    EXPECT_EQ(g_bf_cantunlock, 0);
    EXPECT_EQ(r->got->back(), "int 3");
    // The name must let go of the recorder before it is freed, or fast1 would still lead to a dead
    // object.
    recorder_bind("fast1", nullptr);
    object_free(r);
}

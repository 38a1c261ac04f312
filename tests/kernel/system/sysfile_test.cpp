// File streams on memory and on temporary files: positions and ranges, growth, spool copies that report
// their errors, text reading and writing with line endings and encodings, and files replaced whole.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/kernel_testing.h"
#include "files/path.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/system/sysfile.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

namespace {

// A fresh folder per test, registered as a path id, removed with everything in it afterwards.
class SysfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/plix-sysfile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The id lets tests open files through the path calls, while dir_ lets the helpers reach
        // the same files without them.
        ASSERT_EQ(path_frompathname(dir_.c_str(), &path_, nullptr), 0);
    }
    // entries() closes its directory scan before the first deletion, and rmdir comes last because
    // it succeeds only on an empty folder.
    void TearDown() override
    {
        for (const std::string &name : entries())
            std::remove((dir_ + "/" + name).c_str());
        rmdir(dir_.c_str());
    }
    std::string full(const std::string &name) const { return dir_ + "/" + name; }
    void put(const std::string &name, const std::string &bytes) const
    {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the test opens it. Binary mode keeps line endings as given.
        std::ofstream(full(name), std::ios::binary) << bytes;
    }
    // Reads the disk directly, so a test sees what another reader would see while a stream is
    // still open. A missing file gives an empty string, the same as an empty one.
    std::string get(const std::string &name) const
    {
        std::ifstream in(full(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Hidden names are listed too, so a temporary file left behind in the folder would raise the
    // count.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        if (DIR *d = opendir(dir_.c_str())) {
            while (dirent *e = readdir(d))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    // A failed open is recorded without stopping the test, so callers that depend on the handle
    // check it for null themselves.
    t_filehandle open_read(const std::string &name)
    {
        t_filehandle fh = nullptr;
        EXPECT_EQ(path_opensysfile(name.c_str(), path_, &fh, PATH_READ_PERM), 0);
        return fh;
    }
    // Nothing written through this handle shows under the name until sysfile_close succeeds.
    t_filehandle create(const std::string &name)
    {
        t_filehandle fh = nullptr;
        EXPECT_EQ(path_createsysfile(name.c_str(), path_, 0, &fh), 0);
        return fh;
    }

    std::string dir_;
    short path_ = 0;
};

// Takes the length from the handle and not from a terminator, so zero bytes inside and surplus
// bytes at the end both take part in comparisons.
std::string sysfile_contents(t_handle h) { return std::string(*h, sysmem_handlesize(h)); }

} // namespace

TEST(SysfileMemory, ReadsAreCutAtTheEndAndPositionsClamp)
{
    t_handle h = handle_of("0123456789");
    t_filehandle fh = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, 0, &fh), 0);
    // No flags were asked for; the stream adds this one to mark the handle as not its own, and
    // sysfile_close leaves it allocated.
    EXPECT_EQ(fh->f_flags, uint32_t(SYSFILE_EXTERNALHANDLE));
    ASSERT_EQ(sysfile_setpos(fh, SYSFILE_FROMSTART, 8), 0);
    char buf[8] = {};
    // Five bytes are asked for at position 8 of 10. The count comes back as 2 and the result is
    // still 0, so the caller has to look at the count.
    t_ptr_size n = 5;
    EXPECT_EQ(sysfile_read(fh, &n, buf), 0);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(sysfile_setpos(fh, SYSFILE_FROMSTART, 20), 0);
    uint64_t pos = 0;
    EXPECT_EQ(sysfile_getpos(fh, &pos), 0);
    EXPECT_EQ(pos, 10u);
    n = 3;
    EXPECT_EQ(sysfile_write(fh, &n, "abc"), -1); // not writeable
    EXPECT_EQ(sysfile_close(fh), 0);
    EXPECT_EQ(sysfile_contents(h), "0123456789"); // borrowed: still the caller's
    sysmem_freehandle(h);
}

TEST(SysfileMemory, GrowableStreamDoublesAndIsCutAtClose)
{
    t_handle h = sysmem_newhandle(0);
    t_filehandle fh = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITEABLE | SYSFILE_GROWABLE, &fh), 0);
    std::string expect;
    // The chunks are 7 or 8 bytes long, 790 in all, so a handle that starts empty has to grow
    // several times.
    for (int i = 0; i < 100; i++) {
        std::string chunk = "line " + std::to_string(i) + "\n";
        t_ptr_size n = chunk.size();
        ASSERT_EQ(sysfile_write(fh, &n, chunk.data()), 0);
        ASSERT_EQ(n, chunk.size());
        expect += chunk;
    }
    uint64_t size = 0;
    EXPECT_EQ(sysfile_geteof(fh, &size), 0);
    EXPECT_EQ(size, expect.size());
    // While the stream is open the handle may hold spare room beyond the data, so its size is not
    // the text's size. Only after sysfile_close can the handle be read as the exact contents.
    EXPECT_GE(sysmem_handlesize(h), expect.size());
    EXPECT_EQ(sysfile_close(fh), 0);
    EXPECT_EQ(sysfile_contents(h), expect);
    sysmem_freehandle(h);
}

TEST(SysfileMemory, CallerBlockStreams)
{
    // Six bytes with the terminator, but the stream is told of five, so writes cannot reach the
    // terminator and the block stays usable as a string.
    char block[6] = "abcde";
    t_filehandle fh = nullptr;
    // A block supplied by the caller has a fixed size, so a growable stream on it is refused.
    EXPECT_EQ(sysfile_openptrsize(block, 5, SYSFILE_GROWABLE, &fh), -1);
    ASSERT_EQ(sysfile_openptrsize(block, 5, SYSFILE_WRITEABLE, &fh), 0);
    EXPECT_EQ(sysfile_setpos(fh, SYSFILE_FROMSTART, 3), 0);
    t_ptr_size n = 4;
    EXPECT_EQ(sysfile_write(fh, &n, "XYZW"), 0);
    EXPECT_EQ(n, 2u); // cut to what fits
    EXPECT_STREQ(block, "abcXY");
    // Shortening moves only the stream's end. The bytes after it stay in the block, which still
    // reads "abcXY" after closing.
    EXPECT_EQ(sysfile_seteof(fh, 3), 0);
    EXPECT_EQ(sysfile_seteof(fh, 6), -1); // beyond the caller's block
    uint64_t pos = 0;
    sysfile_getpos(fh, &pos);
    EXPECT_EQ(pos, 3u); // pulled back to the new end
    EXPECT_EQ(sysfile_close(fh), 0);
    EXPECT_STREQ(block, "abcXY");
}

TEST_F(SysfileTest, ByteRangePositionsAndReads)
{
    put("range.bin", "0123456789abcdefghij0123456789");
    t_filehandle fh = open_read("range.bin");
    ASSERT_NE(fh, nullptr);
    // Start 10 and length 10 select "abcdefghij". From here on, positions and the end of file are
    // counted within that range.
    ASSERT_EQ(sysfile_subfile(fh, 10, 10), 0);
    // The order of the rows matters, because moves relative to the mark start where the row before
    // ended: 0 + 4 = 4, 4 - 2 = 2, 2 - 9 stops at 0, 0 + 50 stops at 10. The last two modes leave
    // the position alone and still return 0.
    struct Step {
        long mode;
        int64_t offset;
        uint64_t want; // position within the range afterwards
    } steps[] = {
        {SYSFILE_FROMSTART, 4, 4},   {SYSFILE_FROMSTART, -4, 0}, {SYSFILE_FROMSTART, 99, 10},
        {SYSFILE_FROMLEOF, 5, 10},   {SYSFILE_FROMLEOF, -3, 7},  {SYSFILE_FROMLEOF, -100, 0},
        {SYSFILE_FROMMARK, 4, 4},    {SYSFILE_FROMMARK, -2, 2},  {SYSFILE_FROMMARK, -9, 0},
        {SYSFILE_FROMMARK, 50, 10},  {SYSFILE_FROMMARK, -4, 10}, // at the end nothing moves
        {SYSFILE_ATMARK, 3, 10},     {7, 3, 10},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(sysfile_setpos(fh, s.mode, s.offset), 0);
        // 99 lies outside the range of 0 to 10, so a getpos that stored nothing would be noticed.
        uint64_t pos = 99;
        ASSERT_EQ(sysfile_getpos(fh, &pos), 0);
        EXPECT_EQ(pos, s.want) << "mode " << s.mode << " offset " << s.offset;
    }
    char buf[16] = {};
    // The steps left the mark at the end of the range, so this read delivers nothing and reports
    // the end, although the file itself goes on.
    t_ptr_size n = 4;
    EXPECT_EQ(sysfile_read(fh, &n, buf), SYSFILE_EOF);
    EXPECT_EQ(n, 0u);
    sysfile_setpos(fh, SYSFILE_FROMLEOF, -3);
    // Sixteen are asked for and three remain. A range returns 0 for such a short read, whereas the
    // plain file in the next test returns SYSFILE_EOF.
    n = 16;
    EXPECT_EQ(sysfile_read(fh, &n, buf), 0);
    EXPECT_EQ(std::string(buf, n), "hij");
    uint64_t size = 0;
    EXPECT_EQ(sysfile_geteof(fh, &size), 0);
    EXPECT_EQ(size, 10u);
    // A range can be neither resized nor written.
    EXPECT_EQ(sysfile_seteof(fh, 4), -1);
    n = 1;
    EXPECT_EQ(sysfile_write(fh, &n, "x"), -1);
    EXPECT_EQ(sysfile_close(fh), 0);
}

TEST_F(SysfileTest, PlainFileReadsAndPositions)
{
    put("plain.txt", "hello world");
    t_filehandle fh = open_read("plain.txt");
    ASSERT_NE(fh, nullptr);
    char buf[32] = {};
    // Asking for 32 of 11 bytes gives the end-of-file code together with all the data, so a caller
    // must not discard the buffer on that code.
    t_ptr_size n = 32;
    EXPECT_EQ(sysfile_read(fh, &n, buf), SYSFILE_EOF); // the system's end-of-file code, passed through
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(sysfile_setpos(fh, SYSFILE_FROMLEOF, -5), 0);
    n = 5;
    EXPECT_EQ(sysfile_read(fh, &n, buf), 0);
    EXPECT_EQ(std::string(buf, 5), "world");
    // A plain file reports a negative position as an error, where a byte range pulls it up to 0.
    EXPECT_NE(sysfile_setpos(fh, SYSFILE_FROMSTART, -1), 0);
    n = 1;
    EXPECT_NE(sysfile_write(fh, &n, "x"), 0); // opened for reading
    EXPECT_EQ(sysfile_close(fh), 0);

    // Preset to a non-null value to show that a failed open clears it.
    t_filehandle missing = reinterpret_cast<t_filehandle>(1);
    EXPECT_NE(path_opensysfile("nothing.txt", path_, &missing, PATH_READ_PERM), 0);
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(path_opensysfile("plain.txt", 1, &missing, PATH_READ_PERM), 0);  // no collectives here
    EXPECT_NE(path_opensysfile("plain.txt", -999, &missing, PATH_READ_PERM), 0);
}

TEST_F(SysfileTest, ResourceFileIsThePlainFile)
{
    put("res.txt", "resource");
    t_filehandle fh = nullptr;
    ASSERT_EQ(path_openressysfile("res.txt", path_, &fh, PATH_READ_PERM), 0);
    ASSERT_NE(fh, nullptr);
    EXPECT_TRUE(fh->f_flags & SYSFILE_RESFILE);
    char buf[16] = {};
    // Exactly the file's eight bytes are requested, so the read ends at the last byte without
    // reporting end of file.
    t_ptr_size n = 8;
    EXPECT_EQ(sysfile_read(fh, &n, buf), 0);
    EXPECT_EQ(std::string(buf, n), "resource");
    EXPECT_EQ(sysfile_close(fh), 0);

    t_filehandle missing = reinterpret_cast<t_filehandle>(1);
    EXPECT_NE(path_openressysfile("nothing.txt", path_, &missing, PATH_READ_PERM), 0);
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(path_openressysfile("res.txt", 1, &missing, PATH_READ_PERM), 0); // collectives not served
}

TEST_F(SysfileTest, WholeReadsIntoHandleAndBlock)
{
    put("whole.txt", "0123456789");
    t_filehandle fh = open_read("whole.txt");
    // Starting from null, the call allocates the handle and the test frees it.
    t_handle h = nullptr;
    EXPECT_EQ(sysfile_readtohandle(fh, &h), 0);
    EXPECT_EQ(sysfile_contents(h), "0123456789");
    sysmem_freehandle(h);
    // Six of the ten bytes remain from here. The read tries for the file's full size, so it
    // reports the end, yet still hands over a block that has to be freed.
    sysfile_setpos(fh, SYSFILE_FROMSTART, 4);
    char *p = nullptr;
    EXPECT_EQ(sysfile_readtoptr(fh, &p), SYSFILE_EOF); // started past the beginning
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p, sysmem_ptrsize(p)), "456789"); // only what was read
    sysmem_freeptr(p);
    sysfile_close(fh);
}

TEST_F(SysfileTest, CreatedFileReplacesTheOldOneOnlyAtClose)
{
    put("doc.txt", "old contents");
    t_filehandle fh = create("doc.txt");
    ASSERT_NE(fh, nullptr);
    t_ptr_size n = 3;
    EXPECT_EQ(sysfile_write(fh, &n, "new"), 0);
    EXPECT_EQ(get("doc.txt"), "old contents"); // a reader meanwhile sees the whole old file
    EXPECT_EQ(sysfile_close(fh), 0);
    EXPECT_EQ(get("doc.txt"), "new");
    EXPECT_EQ(entries().size(), 1u); // no temporary file left

    // Opened for writing, the old contents are there to change in place.
    ASSERT_EQ(path_opensysfile("doc.txt", path_, &fh, PATH_RW_PERM), 0);
    // Offset 0 from the end places the mark after "new", so the four bytes are appended.
    sysfile_setpos(fh, SYSFILE_FROMLEOF, 0);
    n = 4;
    EXPECT_EQ(sysfile_write(fh, &n, "er!!"), 0);
    EXPECT_EQ(sysfile_close(fh), 0);
    EXPECT_EQ(get("doc.txt"), "newer!!");
}

TEST_F(SysfileTest, FailedWriteLeavesTheOldFileWhole)
{
    put("keep.txt", "precious");
    std::string big(8192, 'z');
    t_filehandle fh = create("keep.txt");
    ASSERT_NE(fh, nullptr);
    // Declared outside the block so that the results can be checked after the limit object is
    // gone.
    t_plixerr werr, cerr;
    {
        // Both the write and the close must run while this object exists: 8192 bytes do not fit
        // under 1000, and closing is the moment when the old file would be replaced.
        FileSizeLimit limit(1000);
        t_ptr_size n = big.size();
        werr = sysfile_write(fh, &n, big.data());
        cerr = sysfile_close(fh);
    }
    EXPECT_NE(werr, 0);
    EXPECT_EQ(cerr, werr); // close reports the failure too
    EXPECT_EQ(get("keep.txt"), "precious");
    // The unfinished temporary file was removed as well.
    EXPECT_EQ(entries().size(), 1u);
}

TEST_F(SysfileTest, SpoolCopyKeepsToTheCountAndReportsErrors)
{
    std::string source;
    // The letter depends on the offset modulo 26, so a copy starting a few bytes off would not
    // compare equal.
    for (int i = 0; i < 3000; i++)
        source += char('a' + i % 26);
    put("src.bin", source);

    // A count of 0 stands for the source's whole size, not for what is left after its position.
    // From 2500, 3000 bytes are wanted and 500 exist, hence the end-of-file code; from 100, a
    // count of 2900 ends exactly at the last byte and returns 0.
    struct Case {
        uint64_t from, count;
        t_plixerr want;
        std::string copied;
    } cases[] = {
        {0, 0, 0, source},                        // whole source
        {0, 1000, 0, source.substr(0, 1000)},     // no overshoot past the count
        {2500, 0, SYSFILE_EOF, source.substr(2500)}, // whole size asked from the middle: source ends first
        {100, 2900, 0, source.substr(100)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        t_filehandle src = open_read("src.bin");
        sysfile_setpos(src, SYSFILE_FROMSTART, int64_t(c.from));
        // The destination starts with contents of its own, which the copy has to overwrite from
        // position 0.
        t_handle h = handle_of("leftover bytes beyond what is copied ............................");
        t_filehandle dst = nullptr;
        sysfile_openhandle(h, SYSFILE_WRITEABLE | SYSFILE_GROWABLE, &dst);
        EXPECT_EQ(sysfile_spoolcopy(src, dst, c.count), c.want);
        uint64_t size = 0;
        sysfile_geteof(dst, &size);
        EXPECT_EQ(size, c.copied.size()); // ended at the destination's position
        sysfile_close(dst);
        EXPECT_EQ(sysfile_contents(h), c.copied);
        sysmem_freehandle(h);
        sysfile_close(src);
    }

    // Write errors: a read-only memory stream, one too small to take everything, and a full disk.
    t_filehandle src = open_read("src.bin");
    char small[10];
    t_filehandle dst = nullptr;
    // Flags of 0 give a stream that refuses writes, so the copy fails however little is asked for.
    sysfile_openptrsize(small, sizeof small, 0, &dst);
    EXPECT_EQ(sysfile_spoolcopy(src, dst, 100), -1);
    sysfile_close(dst);
    // Put back to the start so that the next copy does not depend on how much the failed one had
    // read.
    sysfile_setpos(src, SYSFILE_FROMSTART, 0);
    sysfile_openptrsize(small, sizeof small, SYSFILE_WRITEABLE, &dst);
    // Ten of 100 bytes fit. sysfile_write would return 0 with a smaller count here, but the spool
    // copy turns a short write into an error.
    EXPECT_EQ(sysfile_spoolcopy(src, dst, 100), -1);
    sysfile_close(dst);

    sysfile_setpos(src, SYSFILE_FROMSTART, 0);
    put("copy.bin", "the old copy");
    dst = create("copy.bin");
    t_plixerr err, cerr;
    {
        FileSizeLimit limit(1000);
        // The count of 0 asks for all 3000 bytes, three times the limit. The failure is reported
        // by the copy and again by the close, and the existing file is kept.
        err = sysfile_spoolcopy(src, dst, 0);
        cerr = sysfile_close(dst);
    }
    EXPECT_NE(err, 0);
    EXPECT_NE(cerr, 0);
    EXPECT_EQ(get("copy.bin"), "the old copy");
    sysfile_close(src);
}

TEST_F(SysfileTest, SpoolCopyOfEmptySourceEndsTheDestination)
{
    put("empty", "");
    t_filehandle src = open_read("empty");
    t_handle h = handle_of("stale");
    t_filehandle dst = nullptr;
    sysfile_openhandle(h, SYSFILE_WRITEABLE, &dst);
    // With nothing to copy, the destination is still ended at its current position, so "stale" is
    // cut from five bytes to two.
    sysfile_setpos(dst, SYSFILE_FROMSTART, 2);
    EXPECT_EQ(sysfile_spoolcopy(src, dst, 0), 0);
    uint64_t size = 0;
    sysfile_geteof(dst, &size);
    EXPECT_EQ(size, 2u);
    sysfile_close(dst);
    sysfile_close(src);
    sysmem_freehandle(h);
}

TEST_F(SysfileTest, ReadTextFile)
{
    // The carriage return is the last byte of one chunk and the line feed the first of the next; a
    // converter that forgot it in between would produce two line ends.
    std::string split(4095, 'x');
    split += "\r\ny"; // the pair straddles the first 4,096-byte chunk
    // 3000 lines make 9000 bytes here and 12000 in the CRLF form, so converting either into the
    // other changes the length over several chunks.
    std::string many_lf;
    for (int i = 0; i < 3000; i++)
        many_lf += "ab\n";
    std::string many_crlf;
    for (int i = 0; i < 3000; i++)
        many_crlf += "ab\r\n";
    // The byte-order mark comes first, then each character as low byte and high byte. Explicit
    // lengths are needed because the zero high bytes would end a C string early.
    std::string utf16le("\xFF\xFE", 2);
    for (char ch : std::string("caf"))
        utf16le += std::string(1, ch) + std::string(1, '\0');
    utf16le += std::string("\xE9\x00\r\x00\n\x00", 6);

    struct Case {
        const char *what;
        std::string file;
        // Counts bytes read from the file, before line ends are converted, and 0 sets no limit:
        // four bytes of "a\nb\nc\nd\n" become the six bytes "a\r\nb\r\n".
        uint64_t maxlen;
        long flags;
        // Rows that want -1 still expect the file's unconverted bytes in the handle, so a caller
        // can go on with the raw data after the error.
        t_plixerr want;
        // Includes the terminator when the flags ask for one, since the whole handle is compared:
        // the empty file with TEXT_NULL_TERMINATE gives one zero byte.
        std::string text;
    } cases[] = {
        {"to LF", "a\r\nb\rc\n", 0, TEXT_LB_NATIVE, 0, "a\nb\nc\n"},
        {"to CRLF", "a\r\nb\rc\n", 0, TEXT_LB_PC, 0, "a\r\nb\r\nc\r\n"},
        {"to CR", "a\r\nb\rc\n", 0, TEXT_LB_MAC, 0, "a\rb\rc\r"},
        {"lowest bit wins", "a\nb", 0, TEXT_LB_MAC | TEXT_LB_PC, 0, "a\rb"},
        {"unix", "a\r\n\r\nb", 0, TEXT_LB_UNIX, 0, "a\n\nb"},
        {"split pair", split, 0, TEXT_LB_NATIVE, 0, std::string(4095, 'x') + "\ny"},
        {"as is", "a\r\nb", 0, 0, 0, "a\r\nb"},
        {"terminated", "abc", 0, TEXT_NULL_TERMINATE, 0, std::string("abc\0", 4)},
        {"terminated converted", "a\r\nb", 0, TEXT_LB_NATIVE | TEXT_NULL_TERMINATE, 0, std::string("a\nb\0", 4)},
        {"max length", "abcdef", 4, 0, 0, "abcd"},
        {"max length converted", "a\nb\nc\nd\n", 4, TEXT_LB_PC, 0, "a\r\nb\r\n"},
        {"max length converted long", many_lf, 3000, TEXT_LB_PC, 0, [] {
             // The limit of 3000 source bytes covers 1000 lines of three bytes, which grow to 4000
             // bytes, more than the limit itself.
             std::string s;
             for (int i = 0; i < 1000; i++)
                 s += "ab\r\n";
             return s;
         }()},
        {"growth", many_lf, 0, TEXT_LB_PC, 0, many_crlf},
        {"shrink", many_crlf, 0, TEXT_LB_NATIVE, 0, many_lf},
        {"utf-8 mark dropped", "\xEF\xBB\xBFhi", 0, 0, 0, "hi"},
        {"utf-8 mark dropped terminated", "\xEF\xBB\xBFhi", 0, TEXT_NULL_TERMINATE, 0, std::string("hi\0", 3)},
        {"utf-16le", utf16le, 0, TEXT_LB_NATIVE, 0, "caf\xC3\xA9\n"},
        {"utf-16le to CRLF", utf16le, 0, TEXT_LB_PC | TEXT_NULL_TERMINATE, 0, std::string("caf\xC3\xA9\r\n\0", 8)},
        {"utf-16le as is", utf16le, 0, 0, 0, "caf\xC3\xA9\r\n"},
        {"utf-16be", std::string("\xFE\xFF\x00h\x00\xE9\x00\n", 8), 0, TEXT_LB_MAC, 0, "h\xC3\xA9\r"},
        {"mac roman", "\xD2quote\xD3", 0, TEXT_NULL_TERMINATE, 0, std::string("\xE2\x80\x9Cquote\xE2\x80\x9D\0", 12)},
        {"bytes kept", "\xD2quote\xD3", 0, TEXT_ENCODING_USE_FILE, 0, "\xD2quote\xD3"},
        {"binary", std::string("\0\0\0\0abcdef", 10), 0, 0, -1, std::string("\0\0\0\0abcdef", 10)},
        // A zero character inside would leave text that is not valid UTF-8 (and that C code reads cut short).
        {"mac roman holding a zero", std::string("\xD2hi\0there", 9), 0, 0, -1, std::string("\xD2hi\0there", 9)},
        {"utf-16le holding a zero", std::string("\xFF\xFE" "a\0\0\0b\0", 8), 0, TEXT_LB_NATIVE, -1,
         std::string("\xFF\xFE" "a\0\0\0b\0", 8)},
        {"empty", "", 0, TEXT_NULL_TERMINATE | TEXT_LB_NATIVE, 0, std::string("\0", 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put("text.txt", c.file);
        t_filehandle fh = open_read("text.txt");
        // Passed in empty; the reader resizes it to the length of the converted text.
        t_handle h = sysmem_newhandle(0);
        EXPECT_EQ(sysfile_readtextfile(fh, h, c.maxlen, c.flags), c.want);
        EXPECT_EQ(sysfile_contents(h), c.text);
        sysmem_freehandle(h);
        sysfile_close(fh);
    }
    // Without a file and a handle there is nothing to do, and that counts as success.
    EXPECT_EQ(sysfile_readtextfile(nullptr, nullptr, 0, 0), 0);
}

TEST_F(SysfileTest, WriteTextFile)
{
    // A zero byte at the end of the text is not written to the file, so "x\n" with its terminator
    // becomes "x\r\n". Empty text leaves an empty file.
    struct Case {
        std::string text;
        long flags;
        std::string file;
    } cases[] = {
        {std::string("x\n\0", 3), TEXT_LB_PC, "x\r\n"},
        {"a\r\nb\rc\n", TEXT_LB_NATIVE, "a\nb\nc\n"},
        {"a\nb", TEXT_LB_MAC, "a\rb"},
        {"a\r\nb", 0, "a\r\nb"},
        {std::string(5000, 'q') + "\n", TEXT_LB_PC, std::string(5000, 'q') + "\r\n"},
        {"", TEXT_LB_PC, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        put("out.txt", "a much longer text that was there before");
        t_filehandle fh = nullptr;
        // Opened in place instead of created anew, so the longer old text is still there and the
        // writer has to cut it off.
        ASSERT_EQ(path_opensysfile("out.txt", path_, &fh, PATH_WRITE_PERM), 0);
        t_handle h = handle_of(c.text);
        EXPECT_EQ(sysfile_writetextfile(fh, h, c.flags), 0);
        EXPECT_EQ(sysfile_close(fh), 0);
        EXPECT_EQ(get("out.txt"), c.file); // cut after the new text
        sysmem_freehandle(h);
    }
    char ro[4];
    t_filehandle mem = nullptr;
    // No write flag is given, so the failure has to come back through sysfile_writetextfile.
    sysfile_openptrsize(ro, sizeof ro, 0, &mem);
    t_handle h = handle_of("abc");
    EXPECT_EQ(sysfile_writetextfile(mem, h, TEXT_LB_NATIVE), -1);
    sysfile_close(mem);
    sysmem_freehandle(h);
}

TEST_F(SysfileTest, TextRoundTripThroughFiles)
{
    // The empty line would reveal line ends that were merged, the two-byte character would reveal
    // a changed encoding, and the last line has no line end that could be added unnoticed.
    const std::string text = "first line\nsecond \xC3\xA9 line\n\nlast";
    for (long flags : {TEXT_LB_NATIVE, TEXT_LB_MAC, TEXT_LB_PC}) {
        t_filehandle fh = create("round.txt");
        t_handle h = handle_of(text);
        ASSERT_EQ(sysfile_writetextfile(fh, h, flags), 0);
        ASSERT_EQ(sysfile_close(fh), 0);
        fh = open_read("round.txt");
        // The handle that supplied the text also receives it back, so its old contents must be
        // replaced, not added to. Reading converts to line feeds whichever ending was written.
        ASSERT_EQ(sysfile_readtextfile(fh, h, 0, TEXT_LB_NATIVE), 0);
        EXPECT_EQ(sysfile_contents(h), text) << flags;
        sysfile_close(fh);
        sysmem_freehandle(h);
    }
}

TEST_F(SysfileTest, PathCalls)
{
    put("a.txt", "alpha");
    put("b.txt", "a longer beta text");
    // Copying a file onto itself succeeds and must leave it intact, because the copies below read
    // it again.
    EXPECT_EQ(path_overwritefile("a.txt", path_, "a.txt", 0), 0);
    // The target is longer than the source, so a leftover tail would show in the comparison.
    EXPECT_EQ(path_overwritefile("a.txt", path_, "b.txt", 0), 0);
    EXPECT_EQ(get("b.txt"), "alpha");
    EXPECT_EQ(path_overwritefile("a.txt", path_, "c.txt", 0), 0); // made when missing
    EXPECT_EQ(get("c.txt"), "alpha");
    EXPECT_EQ(get("a.txt"), "alpha"); // the source stays

    // The message is posted and not returned, so it has to be captured around the call.
    post_capture_begin();
    EXPECT_NE(path_overwritefile("missing.txt", path_, "b.txt", 0), 0);
    EXPECT_NE(post_capture_end().find("missing.txt: error -43 renaming file"),
              std::string::npos);
    EXPECT_EQ(get("b.txt"), "alpha");

    char name[MAX_FILENAME_CHARS];
    short id = 0;
    // Splits a full name into folder id and file name. The folder was registered in SetUp, so the
    // same id comes back.
    ASSERT_EQ(path_frompathname(full("a.txt").c_str(), &id, name), 0);
    EXPECT_EQ(id, path_);
    EXPECT_STREQ(name, "a.txt");
    char out[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(path_, "a.txt", out), 0);
    char native[MAX_PATH_CHARS];
    ASSERT_EQ(path_nameconform(out, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT), 0);
    EXPECT_EQ(std::string(native), full("a.txt")); // the system's own form of the same name
    // The file has to exist for a full name to be made; a name that is merely well formed is not
    // enough.
    EXPECT_NE(path_topathname(path_, "gone.txt", out), 0);

    EXPECT_EQ(path_deletefile("c.txt", path_), 0);
    EXPECT_EQ(path_deletefile("c.txt", path_), -1);
    EXPECT_EQ(access(full("c.txt").c_str(), F_OK), -1);
}

TEST_F(SysfileTest, ReadOnlyTargetIsNotReplaced)
{
    // Root is not held back by permission bits, so the 0444 mode below would have no effect.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    put("a.txt", "alpha");
    put("ro.txt", "locked");
    chmod(full("ro.txt").c_str(), 0444);
    post_capture_begin();
    EXPECT_EQ(path_overwritefile("a.txt", path_, "ro.txt", 0), -5000);
    EXPECT_NE(post_capture_end().find("ro.txt: file is read-only"), std::string::npos);
    EXPECT_EQ(get("ro.txt"), "locked");
    t_filehandle fh = nullptr;
    // The refusal comes when the file is created, not at close, so no data is written in vain.
    EXPECT_NE(path_createsysfile("ro.txt", path_, 0, &fh), 0);
    chmod(full("ro.txt").c_str(), 0644);
}

namespace {

struct Watcher {
    // Kept first, so that the address given to sysfile_setobject is also the address of the whole
    // Watcher.
    object ob;
    long closed;
};

void watcher_fclose(Watcher *x) { x->closed++; }

} // namespace

TEST(SysfileMemory, AttachedObjectIsToldAtClose)
{
    // Built once and kept for later runs in the same process. The class is not registered under a
    // name; object_alloc gets it directly.
    static plixclass *c = [] {
        plixclass *k = class_new("sysfile_test_watcher", nullptr, nullptr, long(sizeof(Watcher)), nullptr, 0);
        // The name has to be "fclose", since that is the message the stream sends when it closes.
        class_addmethod(k, as_method(watcher_fclose), "fclose", A_CANT, 0);
        return k;
    }();
    auto *w = static_cast<Watcher *>(object_alloc(c));
    ASSERT_NE(w, nullptr);
    // The class has no constructor, so the count is set by hand before it is relied on.
    w->closed = 0;
    t_handle h = handle_of("abc");
    t_filehandle fh = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, 0, &fh), 0);
    // Attached before the close, and not owned by the stream: the object is told once and left
    // allocated, so its count can still be read and the test frees both it and the handle.
    sysfile_setobject(fh, &w->ob);
    EXPECT_EQ(sysfile_close(fh), 0);
    EXPECT_EQ(w->closed, 1);
    object_free(w);
    sysmem_freehandle(h);
}

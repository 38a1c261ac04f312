// Collectives: the exact bytes the writer gives (the empty collective, one entry "a.txt", text padding),
// writer-to-reader round trips with several entries and types, look-up by name and type through the file
// layer's calls, the lifetime of a collective held only by its open entries, and a table of damaged and
// hostile files that must be refused with an error and nothing read outside them.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/files_helper.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Type codes are four bytes, so a three-letter type is filled out with a trailing space.
const t_fourcc PNG = PLIX_FOURCC('P', 'N', 'G', ' ');

// Big-endian bytes of the file format, built by hand so the expected files do not come from the writer.
std::string be32(uint32_t v)
{
    // The four NULs are overwritten from the top byte down: i = 0 shifts by 24 and i = 3 by 0, so
    // 0x01020304 gives the bytes 01 02 03 04 on a machine of either byte order.
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
    return s;
}

std::string chunk(const char *type, const std::string &payload)
{
    // The length counts its own four bytes and the four of the type, so an empty payload gives 8.
    // Exactly four characters are read from type, which must therefore point at no fewer.
    return std::string(type, 4) + be32(uint32_t(payload.size() + 8)) + payload;
}

std::string num(const char *type, uint32_t v)
{
    return chunk(type, be32(v));
}

std::string text(const char *type, const std::string &t)
{
    // The NUL goes in before the padding, so a name whose length is already a multiple of 4 still
    // grows by four bytes: "abcd" becomes 8 bytes and a chunk of 16, while "a.txt" takes 6, is
    // padded to 8 and also gives 16.
    std::string p = t + std::string(1, '\0');
    while (p.size() % 4)
        p += '\0';
    return chunk(type, p);
}

std::string header(uint64_t diroffset)
{
    // The offset is stored as two 32-bit halves, high half first, which makes the header 8 + 8 =
    // 16 bytes. It counts from the start of the file, and nothing ties it to the real place of the
    // directory, so a test can pass a wrong one.
    return chunk("qx@c", be32(uint32_t(diroffset >> 32)) + be32(uint32_t(diroffset)));
}

// A whole collective: header, the data, then a directory of the given 'dire' payloads.
std::string collective(const std::string &data, const std::vector<std::string> &dires)
{
    std::string dir;
    for (const std::string &d : dires)
        dir += chunk("dire", d);
    // The data starts right after the 16-byte header, so the directory begins at 16 plus the
    // data's size; the 7 bytes "abcdefg" used below put it at 23. No padding is added between data
    // and directory.
    return header(16 + data.size()) + data + chunk("dlst", dir);
}

// Gives the payload of one 'dire' chunk, without the chunk's own type and length, which
// collective() adds. Size and offset are written as given and not compared with any data, so
// damaged entries can be described too. A null name leaves the 'fnam' field out, while an empty
// one writes a field that holds just zeros.
std::string dire(const char *name, uint32_t size, uint32_t offset, uint32_t flags = 0, const char *type = "TEXT")
{
    std::string d = chunk("type", std::string(type, 4));
    if (name)
        d += text("fnam", name);
    return d + num("sz32", size) + num("of32", offset) + num("vers", 0) + num("flag", flags) + num("mdat", 0);
}

// The caller owns the handle and frees it with sysmem_freehandle. A handle is a pointer to the
// block's pointer, hence the copy through *h; a failed allocation comes back as null.
t_handle handle_of(const std::string &bytes)
{
    t_handle h = sysmem_newhandle(t_ptr_size(bytes.size()));
    if (h && !bytes.empty())
        memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::string read_all(t_filehandle fh)
{
    std::string out;
    char buf[64];
    for (;;) {
        // The count is both input and output: it goes in as the room in the buffer and comes back
        // as the bytes read, so it must be set again on each pass. A count of zero ends the loop,
        // and the return code is not looked at.
        t_ptr_size n = sizeof buf;
        sysfile_read(fh, &n, buf);
        if (!n)
            break;
        out.append(buf, size_t(n));
    }
    return out;
}

// One entry to hand to the writer. The data is a std::string so that it can hold NUL bytes, which
// the collective stored inside another one depends on.
struct Added {
    const char *name;
    std::string data;
    t_fourcc type;
    t_fourcc restype;
    long flags;
};

// Every test gets its own temporary folder and starts from the default search seams, so a seam
// changed in one test does not reach the next.
class Collectives : public ::testing::Test {
protected:
    void SetUp() override { g_files_collsearchseams = g_files_collsearchseams_defaults; }

    // Writes a collective of the entries with the writer.
    void write(const std::string &name, const std::vector<Added> &entries)
    {
        // A failed ASSERT returns from this helper and not from the test that called it, so such a
        // test goes on to its own checks of the file.
        t_xpcoll *x = nullptr;
        ASSERT_EQ(xpcoll_beginwrite(name.c_str(), dir.path(), &x), 0);
        for (const Added &a : entries) {
            t_handle h = handle_of(a.data);
            // The last argument is the modification date, left at zero here; tests that need
            // another date call the writer themselves. The handle is freed straight after the
            // call, so the writer has to take the bytes while it runs.
            EXPECT_NE(xpcoll_addhandle(x, h, a.name, a.type, a.restype, 128, a.flags, 0), nullptr) << a.name;
            sysmem_freehandle(h);
        }
        // Finishing comes before freeing: endwrite completes the file with its directory, and
        // freeobject then disposes of the writing object, which the tests do not use again.
        EXPECT_EQ(xpcoll_endwrite(x), 0);
        freeobject(reinterpret_cast<object *>(x));
    }

    // Opens and holds a reference so the collective outlives the entries opened from it.
    t_xpcoll *open(const std::string &name)
    {
        // Without the reference, closing the last open entry would free the collective under the
        // test. Each caller has to balance it with xpcoll_dereference, and has to check for null,
        // which is what a refused file gives.
        t_xpcoll *x = xpcoll_open(name.c_str(), dir.path(), QXAC, 0, 0, nullptr);
        if (x)
            xpcoll_reference(x);
        return x;
    }

    std::string entry_bytes(t_xpcoll *x, const char *name)
    {
        t_xpcentry *e = xpcoll_getnamedentry(x, name);
        t_filehandle fh = nullptr;
        // The marker keeps a missing or unopenable entry apart from an entry of no bytes, which
        // gives an empty string.
        if (!e || xpcoll_openentry(x, e, &fh))
            return "<none>";
        std::string s = read_all(fh);
        // Closing drops the entry's hold on the collective, so x must be kept alive by something
        // else, such as the reference taken in open(), if the caller is to use it afterwards.
        sysfile_close(fh);
        return s;
    }

    TempFolder dir;
};

// The 24 bytes are the 16-byte header and a directory chunk of 8 with nothing in it. The directory
// offset is 16 because no data comes between them.
TEST_F(Collectives, EmptyCollectiveIs24Bytes)
{
    write("empty.qxf", {});
    const std::string expect = std::string("qx@c") + be32(16) + be32(0) + be32(16) + "dlst" + be32(8);
    EXPECT_EQ(slurp(dir.full("empty.qxf")), expect);
}

// The lengths build up from the inside: 12 for the type, 16 for the name and five number fields of
// 12 make 88, the entry chunk adds 8 for 96 and the directory chunk 8 more for 104. The five data
// bytes at 16 to 20 put the directory at 21, which shows that it is not aligned.
TEST_F(Collectives, OneEntryGoldenBytes)
{
    write("one.qxf", {{"a.txt", "hello", TEXT, 0, 0}});
    std::string fnam = std::string("fnam") + be32(16) + "a.txt" + std::string(3, '\0');
    std::string d = std::string("type") + be32(12) + "TEXT" + fnam + "sz32" + be32(12) + be32(5) + "of32" + be32(12) +
                    be32(16) + "vers" + be32(12) + be32(0) + "flag" + be32(12) + be32(0) + "mdat" + be32(12) + be32(0);
    ASSERT_EQ(d.size(), 88u);
    const std::string expect =
        std::string("qx@c") + be32(16) + be32(0) + be32(21) + "hello" + "dlst" + be32(104) + "dire" + be32(96) + d;
    EXPECT_EQ(slurp(dir.full("one.qxf")), expect);
}

TEST_F(Collectives, NamesArePaddedToFourBytes)
{
    // The 'fnam' field's length for names of 1 to 6 letters: NUL, then zeros up to a multiple of 4.
    const struct {
        const char *name;
        uint32_t length;
    } cases[] = {{"a", 12},      {"abc", 12},     {"abcd", 16},    {"a.txt", 16},
                 {"abcdef", 16}, {"abcdefg", 16}, {"abcdefgh", 20}};
    for (const auto &c : cases) {
        write("pad.qxf", {{c.name, "x", TEXT, 0, 0}});
        const std::string file = slurp(dir.full("pad.qxf"));
        // The first match is the field itself, since the only data before the directory is the
        // single letter "x".
        const size_t at = file.find("fnam");
        ASSERT_NE(at, std::string::npos) << c.name;
        EXPECT_EQ(file.substr(at + 4, 4), be32(c.length)) << c.name;
        // Everything from the end of the name to the end of the field must be zero. For "abcd"
        // that is 16 - 8 - 4 = 4 bytes, the NUL and three of padding; for "abc" it is just the
        // NUL.
        EXPECT_EQ(file.substr(at + 8 + strlen(c.name), c.length - 8 - strlen(c.name)),
                  std::string(c.length - 8 - strlen(c.name), '\0'))
            << c.name;
    }
}

TEST_F(Collectives, RoundTripFindsEntriesByNameTypeAndMainMark)
{
    // The order matters to the checks below. Data is laid out in the order of adding, so "abc"
    // takes 16 to 18 and the main entry starts at 19; "Foo.txt" has to precede "foo.txt" to be the
    // one found; and the resource entry has to be last.
    write("set.qxf", {{"abc", "123", TEXT, 0, 0},
                      {"Main.plixpat", "{\"patcher\":{}}", JSON, 0, 0x11},
                      {"Foo.txt", "first", TEXT, 0, 0},
                      {"foo.txt", "second", TEXT, 0, 0},
                      {"pic.png", "PNGDATA", PNG, 0, 0x20},
                      {"hidden.txt", "res", TEXT, PLIX_FOURCC('T', 'E', 'X', 'T'), 0x10}});
    t_xpcoll *x = open("set.qxf");
    ASSERT_NE(x, nullptr);
    EXPECT_GE(xpcoll_getvol(x), 10);

    t_xpcentry *abc = xpcoll_getnamedentry(x, "abc");
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(abc->e_offset, 16);
    EXPECT_EQ(abc->e_size, 3);
    t_xpcentry *main = xpcoll_getnamedentry(x, "main.plixpat");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->e_offset, 19);
    // The look-up ignored case, but the entry keeps the spelling it was written with.
    EXPECT_STREQ(main->e_filename->s_name, "Main.plixpat");
    EXPECT_EQ(xpcoll_getnamedentry(x, nullptr), main); // the resource entry is flagged 0x10 too, and skipped
    EXPECT_EQ(entry_bytes(x, "MAIN.PLIXPAT"), "{\"patcher\":{}}");
    EXPECT_EQ(entry_bytes(x, "FOO.TXT"), "first"); // duplicates: the first wins
    EXPECT_EQ(entry_bytes(x, "pic.png"), "PNGDATA");
    // The name matches but the type does not, so the typed look-up gives nothing; the next line
    // shows that the entry is there under its own type.
    EXPECT_EQ(xpcoll_gettypenamedentry(x, "pic.png", TEXT), nullptr);
    EXPECT_NE(xpcoll_gettypenamedentry(x, "pic.png", PNG), nullptr);
    EXPECT_EQ(xpcoll_getnamedentry(x, "hidden.txt"), nullptr);
    // One entry with flag 0x20, here pic.png, is enough to give 1.
    EXPECT_EQ(xpcoll_haslowpriority(x), 1);

    // The resource entry keeps its flag with 0x02 added, and its resource type and id.
    t_xpcentry *res = x->c_entries;
    // Walks to the end of the list, relying on the entries being linked in the order they were
    // added. The resource entry is reached this way because the look-up by name passes over it.
    while (res && res->e_next)
        res = res->e_next;
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->e_flags, 0x12);

    t_xpcentry **found = nullptr;
    long count = 0;
    // Matches a part of the name without regard to case, so "OO" finds both "Foo.txt" and
    // "foo.txt". The array belongs to the caller, who frees it.
    xpcoll_getmatchingentries(x, "OO", &found, &count);
    EXPECT_EQ(count, 2);
    sysmem_freeptr(found);
    xpcoll_getmatchingentries(x, "zzz", &found, &count);
    EXPECT_EQ(count, 0);
    // With no match the pointer is set to null, which also replaces the address of the array freed
    // just above.
    EXPECT_EQ(found, nullptr);
    xpcoll_dereference(x);
}

TEST_F(Collectives, FileLayerFindsEntriesInTheVolume)
{
    write("vol.qxf", {{"Main.plixpat", "{}", JSON, 0, 0x11},
                      {"notes.txt", "some notes", TEXT, 0, 0},
                      {"low.txt", "low", TEXT, 0, 0x20}});
    t_xpcoll *x = open("vol.qxf");
    ASSERT_NE(x, nullptr);
    // An open collective has a volume number that the file calls accept in place of a folder's
    // path. It is fetched now because the checks after the dereference need the number when x may
    // no longer be used.
    const short vol = xpcoll_getvol(x);

    t_fileinfo info;
    ASSERT_EQ(path_fileinfo("NOTES.txt", vol, &info), 0);
    EXPECT_EQ(info.type, TEXT);
    EXPECT_EQ(path_exists(vol, "missing.txt"), 0);
    // With a type list, an entry of another type counts as not found and the result is nonzero; a
    // null list with a count of 0 takes any type.
    const t_fourcc onlyjson[] = {JSON};
    t_fourcc type = 0;
    EXPECT_NE(xpcoll_gettype("notes.txt", vol, onlyjson, 1, &type), 0);
    EXPECT_EQ(xpcoll_gettype("notes.txt", vol, nullptr, 0, &type), 0);

    t_filehandle fh = nullptr;
    ASSERT_EQ(path_opensysfile("notes.txt", vol, &fh, PATH_READ_PERM), 0);
    EXPECT_EQ(read_all(fh), "some notes");
    uint64_t eof = 0;
    EXPECT_EQ(sysfile_geteof(fh, &eof), 0);
    // The end of the file is the entry's own size, the 10 bytes of "some notes", and not the end
    // of the collective that holds it.
    EXPECT_EQ(eof, 10u);
    sysfile_close(fh);

    short path = 0;
    char name[MAX_FILENAME_CHARS];
    // Goes from the volume number back to the collective's own file, giving its folder and its
    // name separately.
    ASSERT_EQ(path_collpathnamefrompath(vol, &path, name), 0);
    EXPECT_EQ(path, dir.path());
    EXPECT_STREQ(name, "vol.qxf");

    // The look-up along the search order reaches open collectives, flagging low-priority entries.
    short outpath = 0;
    // Set by both searches below: 0 for an ordinary entry and 1 for one written with flag 0x20, so
    // the caller can tell the two apart although both are found.
    long low = 0;
    EXPECT_EQ(xpcoll_filesearch("notes.txt", 0, &outpath, &type, nullptr, 0, &low), 0);
    EXPECT_EQ(outpath, vol);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(xpcoll_filesearch("low.txt", 0, &outpath, &type, nullptr, 0, &low), 0);
    EXPECT_EQ(low, 1);
    char look[MAX_FILENAME_CHARS] = "notes.txt";
    ASSERT_EQ(locatefile_extended(look, &outpath, &type, nullptr, 0), 0);
    EXPECT_EQ(outpath, vol);
    EXPECT_EQ(type, TEXT);

    xpcoll_dereference(x);
    // Dropping the one reference ends the collective, after which its volume number leads nowhere
    // and opening through it fails.
    EXPECT_EQ(xpcoll_fromvolid(vol), nullptr);
    EXPECT_NE(path_opensysfile("notes.txt", vol, &fh, PATH_READ_PERM), 0);
}

TEST_F(Collectives, LoadersOpenCollectivesThroughTheirSeams)
{
    write("doc.qxf", {{"a.txt", "A", TEXT, 0, 0}});
    ASSERT_NE(g_files_documentseams.xpcoll_open, nullptr);
    // The seam hands back an untyped pointer and takes no file type, unlike xpcoll_open. The cast
    // is checked by looking the collective up again by its volume number.
    auto *x = static_cast<t_xpcoll *>(g_files_documentseams.xpcoll_open("doc.qxf", dir.path(), 0, 0, nullptr));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(xpcoll_fromvolid(xpcoll_getvol(x)), x);
    EXPECT_NE(xpcoll_getnamedentry(x, "a.txt"), nullptr);
    // The seam is called without open(), so no reference is held yet; taking one and dropping it
    // again lets go of the collective.
    xpcoll_reference(x);
    xpcoll_dereference(x);
    dir.write("junk.qxf", "not a collective");
    // Keeps the error posted for the junk file out of the test's output.
    PostCapture quiet;
    EXPECT_EQ(g_files_documentseams.xpcoll_open("junk.qxf", dir.path(), 0, 0, nullptr), nullptr);
}

TEST_F(Collectives, LastClosedEntryFreesAnUnloadedCollective)
{
    write("life.qxf", {{"a.txt", "A", TEXT, 0, 0}, {"b.txt", "B", TEXT, 0, 0}});
    // Opened without the helper on purpose: with no reference taken, the two entries opened below
    // are all that holds the collective.
    t_xpcoll *x = xpcoll_open("life.qxf", dir.path(), QXAC, 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    const short vol = xpcoll_getvol(x);
    t_filehandle a = nullptr, b = nullptr;
    ASSERT_EQ(path_opensysfile("a.txt", vol, &a, PATH_READ_PERM), 0);
    ASSERT_EQ(path_opensysfile("b.txt", vol, &b, PATH_READ_PERM), 0);
    sysfile_close(a);
    EXPECT_EQ(xpcoll_fromvolid(vol), x); // b still holds it
    EXPECT_EQ(read_all(b), "B");
    sysfile_close(b);
    // The second close frees the collective, so x is a dangling pointer from here on and the check
    // goes by the volume number alone.
    EXPECT_EQ(xpcoll_fromvolid(vol), nullptr);
}

TEST_F(Collectives, ReaderTakesOddButSoundDirectories)
{
    const std::string data = "abcdefg";
    // A hex escape runs on over any hex digits that follow it, so a letter from a to f right after
    // one would be swallowed. The "t" and "." here end the escapes cleanly.
    const std::string composed = "\xC3\xA9t\xC3\xA9.txt";     // été.txt, composed
    const std::string decomposed = "e\xCC\x81te\xCC\x81.txt"; // the same with combining accents
    // The data fills 16 to 22 and the directory starts at 23. In the case with repeated fields the
    // offset 99 lies outside the file, but the later 20 replaces it, so the entry is the single
    // byte "e". The empty entry sits at 23, just past the last data byte, which is allowed because
    // it has no bytes to read.
    const struct {
        const char *what;
        std::string bytes;
        const char *lookup;
        t_fourcc type;
    } cases[] = {
        {"unknown field", collective(data, {dire("a.txt", 3, 16) + num("zzzz", 7)}), "a.txt", TEXT},
        {"other chunk in directory",
         header(23) + data + chunk("dlst", chunk("junk", "1234") + chunk("dire", dire("b.txt", 2, 19))), "b.txt", TEXT},
        {"xcfm reads as iLaF", collective(data, {dire("c.so", 1, 16, 0, "xcfm")}), "c.so",
         PLIX_FOURCC('i', 'L', 'a', 'F')},
        {"fields in any order, repeats overwrite",
         collective(data, {num("of32", 99) + text("fnam", "x.txt") + num("sz32", 1) + num("of32", 20) +
                           chunk("type", "TEXT")}),
         "X.TXT", TEXT},
        {"decomposed name found composed", collective(data, {dire(decomposed.c_str(), 1, 16)}), composed.c_str(), TEXT},
        {"bundle sub-entry", collective(data, {dire("foo.qxo/zipfile", 1, 16)}), "foo.qxo/zipfile", TEXT},
        {"resource file of a bundle", collective(data, {dire("foo.qxo/resfile/icon.png", 1, 16)}),
         "foo.qxo/resfile/icon.png", TEXT},
        {"dots inside a name", collective(data, {dire("a..b.txt", 1, 16)}), "a..b.txt", TEXT},
        {"empty entry at the end", collective(data, {dire("z.txt", 0, 23)}), "z.txt", TEXT},
    };
    for (const auto &c : cases) {
        dir.write("odd.qxf", c.bytes);
        PostCapture quiet;
        t_xpcoll *x = open("odd.qxf");
        ASSERT_NE(x, nullptr) << c.what;
        t_xpcentry *e = xpcoll_getnamedentry(x, c.lookup);
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(e->e_type, c.type) << c.what;
        // File offsets are turned into positions in the data by taking off the 16 header bytes;
        // "b.txt" with offset 19 and size 2 must give "de".
        EXPECT_EQ(entry_bytes(x, c.lookup), data.substr(size_t(e->e_offset - 16), size_t(e->e_size))) << c.what;
        // The cases share one file name, so the collective is let go before the next case writes
        // over the file.
        xpcoll_dereference(x);
    }
}

TEST_F(Collectives, DamagedAndHostileFilesAreRefused)
{
    const std::string data = "abcdefg";
    // The one sound file of this test, 127 bytes long; the truncated cases are cut from it. Losing
    // the last 5 bytes leaves a directory whose stated length runs past the end of the file.
    const std::string good = collective(data, {dire("a.txt", 3, 16)});
    const std::string longname(600, 'n');
    // A broken chunk layout is reported as a failure in making the directory, while an entry with
    // a bad range or name gets a message of its own. The range cases sit close to the limits: 8
    // bytes from 16 end at 24, one past the directory's start at 23, and 0x80000000 is one more
    // than a signed 32-bit number can hold.
    const struct {
        const char *what;
        std::string bytes;
        const char *message; // part of the error posted
    } cases[] = {
        {"empty file", "", "making directory"},
        {"truncated header", good.substr(0, 10), "making directory"},
        {"header shorter than its own fields", chunk("qx@c", "1234") + chunk("dlst", ""), "making directory"},
        {"header length below 8", std::string("qx@c") + be32(4) + be32(0) + be32(16), "making directory"},
        {"header length beyond the file", std::string("qx@c") + be32(0xFFFFFFF0u) + be32(0) + be32(16),
         "making directory"},
        {"directory offset beyond the file", header(0xFFFFFFFFFFull) + data + chunk("dlst", ""), "making directory"},
        {"directory offset past 2 GiB", header(0x80000000ull) + data + chunk("dlst", ""), "making directory"},
        {"directory not dlst", header(23) + data + chunk("dlsx", ""), "making directory"},
        {"directory length beyond the file", header(23) + data + "dlst" + be32(0x7FFFFFFF) + chunk("dire", ""),
         "making directory"},
        {"truncated directory", good.substr(0, good.size() - 5), "making directory"},
        {"entry chunk beyond the directory", header(23) + data + chunk("dlst", std::string("dire") + be32(5000)),
         "making directory"},
        {"field length below 8", collective(data, {std::string("type") + be32(3) + "TEXT"}), "making directory"},
        {"number field too short", collective(data, {chunk("sz32", "12") + dire("a.txt", 3, 16)}), "making directory"},
        {"name without NUL", collective(data, {chunk("fnam", "abcd") + num("sz32", 1) + num("of32", 16)}),
         "making directory"},
        {"name longer than 511 bytes", collective(data, {dire(longname.c_str(), 1, 16)}), "making directory"},
        {"data beyond the file", collective(data, {dire("a.txt", 300, 16)}), "runs past the end of the entry data"},
        {"size beyond the file", collective(data, {dire("a.txt", 0x7FFFFFFF, 16)}),
         "runs past the end of the entry data"},
        {"offset beyond 2 GiB", collective(data, {dire("a.txt", 1, 0x80000000u)}), "beyond 2 GiB"},
        {"size beyond 2 GiB", collective(data, {dire("a.txt", 0xFFFFFFFFu, 16)}), "beyond 2 GiB"},
        {"data running into the directory", collective(data, {dire("a.txt", 8, 16)}), "runs past the end"},
        {"unnamed entry beyond the file", collective(data, {dire(nullptr, 1, 4096)}), "runs past the end"},
        {"parent folder", collective(data, {dire("../evil.txt", 1, 16)}), "not a plain file name"},
        {"dot dot alone", collective(data, {dire("..", 1, 16)}), "not a plain file name"},
        {"folder in the name", collective(data, {dire("a/b.txt", 1, 16)}), "not a plain file name"},
        {"absolute name", collective(data, {dire("/etc/passwd", 1, 16)}), "not a plain file name"},
        {"backslash", collective(data, {dire("a\\b.txt", 1, 16)}), "not a plain file name"},
        {"escaping resource file", collective(data, {dire("foo.qxo/resfile/../../x", 1, 16)}), "not a plain file name"},
        {"empty name", collective(data, {dire("", 1, 16)}), "not a plain file name"},
    };
    for (const auto &c : cases) {
        dir.write("bad.qxf", c.bytes);
        post_capture_begin();
        t_xpcoll *x = xpcoll_open("bad.qxf", dir.path(), QXAC, 0, 0, nullptr);
        const std::string posted = post_capture_end();
        EXPECT_EQ(x, nullptr) << c.what;
        EXPECT_NE(posted.find("error: "), std::string::npos) << c.what << ": " << posted;
        EXPECT_NE(posted.find(c.message), std::string::npos) << c.what << ": " << posted;
        EXPECT_EQ(slurp(dir.full("bad.qxf")), c.bytes) << c.what; // the file is left as it was
        // Reached only if a bad file was accepted; letting go of it keeps one failure from
        // disturbing the next case.
        if (x)
            xpcoll_dereference(x);
    }
}

TEST_F(Collectives, LegacyResourceCollectivesSaySo)
{
    // The contents are not a collective of any kind, yet the message is the one about legacy
    // files, so the type that was asked for decides the answer and not the bytes.
    dir.write("old.qxf", "anything");
    post_capture_begin();
    EXPECT_EQ(xpcoll_open("old.qxf", dir.path(), PLIX_FOURCC('p', 'l', 'x', 'c'), 0, 0, nullptr), nullptr);
    const std::string posted = post_capture_end();
    EXPECT_NE(posted.find("error: old.qxf: legacy resource-file collectives are not supported"), std::string::npos)
        << posted;
}

TEST_F(Collectives, WriterRefusesNamesThatAreNotPlain)
{
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("w.qxf", dir.path(), &x), 0);
    t_handle h = handle_of("data");
    // Besides parent folders and separators, the list holds the empty name and a path that begins
    // like a bundle's resource file but ends in "..", so the bundle form is no way around the
    // rule.
    const char *bad[] = {"../up.txt", "a/b.txt", "a\\b", "..", "", "x/resfile/.."};
    for (const char *name : bad) {
        PostCapture quiet;
        EXPECT_EQ(xpcoll_addhandle(x, h, name, TEXT, 0, 0, 0, 0), nullptr) << name;
    }
    // A refused name must not spoil the writer: the same handle is still good, a plain name is
    // still taken, and the file read back holds that one entry and no trace of the others.
    EXPECT_NE(xpcoll_addhandle(x, h, "ok.txt", TEXT, 0, 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    EXPECT_EQ(xpcoll_endwrite(x), 0);
    freeobject(reinterpret_cast<object *>(x));
    t_xpcoll *r = open("w.qxf");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(entry_bytes(r, "ok.txt"), "data");
    EXPECT_EQ(r->c_entries->e_next, nullptr);
    xpcoll_dereference(r);
}

TEST_F(Collectives, WriterCopiesOpenFilesAndTakesOffsetsInOrder)
{
    dir.write("src.bin", "12345");
    t_filehandle src = nullptr;
    ASSERT_EQ(path_opensysfile("src.bin", dir.path(), &src, PATH_READ_PERM), 0);
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("f.qxf", dir.path(), &x), 0);
    t_handle h = handle_of("abc");
    ASSERT_NE(xpcoll_addhandle(x, h, "three", TEXT, 0, 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    // The date is above 2147483647, the largest signed 32-bit number, so it survives the round
    // trip only if it is kept unsigned. The writer copies the bytes during the call, which lets
    // the source be closed on the next line.
    t_xpcentry *e = xpcoll_addfilehandle(x, "five", src, TEXT, 3000000000u, 0x08);
    sysfile_close(src);
    ASSERT_NE(e, nullptr);
    // The three bytes of "abc" fill 16 to 18, so the copied file starts at 19, and its size of 5
    // comes from the open file. The entry is looked at before freeobject ends the collective it
    // belongs to.
    EXPECT_EQ(e->e_offset, 19);
    EXPECT_EQ(e->e_size, 5);
    EXPECT_EQ(xpcoll_endwrite(x), 0);
    freeobject(reinterpret_cast<object *>(x));
    const std::string file = slurp(dir.full("f.qxf"));
    EXPECT_EQ(file.substr(8, 8), be32(0) + be32(24)); // the directory follows the 8 data bytes
    t_xpcoll *r = open("f.qxf");
    ASSERT_NE(r, nullptr);
    t_xpcentry *five = xpcoll_getnamedentry(r, "five");
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->e_moddate, 3000000000u);
    EXPECT_EQ(five->e_flags, 0x08);
    EXPECT_EQ(entry_bytes(r, "five"), "12345");
    xpcoll_dereference(r);
}

TEST_F(Collectives, RewritingKeepsTheOldFileUntilTheEnd)
{
    write("keep.qxf", {{"old.txt", "old", TEXT, 0, 0}});
    const std::string before = slurp(dir.full("keep.qxf"));
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("keep.qxf", dir.path(), &x), 0);
    t_handle h = handle_of("new data");
    ASSERT_NE(xpcoll_addhandle(x, h, "new.txt", TEXT, 0, 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    // Data has been added by now, yet the file under the final name still has its old bytes; the
    // new ones take its place at endwrite.
    EXPECT_EQ(slurp(dir.full("keep.qxf")), before);
    EXPECT_EQ(xpcoll_endwrite(x), 0);
    freeobject(reinterpret_cast<object *>(x));
    t_xpcoll *r = open("keep.qxf");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(entry_bytes(r, "new.txt"), "new data");
    // The new file replaces the old one as a whole, so entries of the earlier collective are not
    // carried over.
    EXPECT_EQ(xpcoll_getnamedentry(r, "old.txt"), nullptr);
    xpcoll_dereference(r);
}

// Kept outside the test because the lambda put into the seam captures nothing and can reach it
// only at this scope.
std::vector<std::string> g_edited;

TEST_F(Collectives, LoadOpensInitTextsThenFlaggedDocuments)
{
    // One entry is meant to open for each of two reasons, and three must not: "other.txt" lacks
    // flag 0x01, "init-x" lacks the star after "init", and "pic.png" has the flag but is not a
    // text.
    write("load.qxf", {{"doc.txt", "plain words", TEXT, 0, 0x01},
                       {"other.txt", "plain words", TEXT, 0, 0},
                       {"init-x", "plain words", TEXT, 0, 0},
                       {"init*a", "plain words", TEXT, 0, 0},
                       {"pic.png", "PNG", PNG, 0, 0x01}});
    files_editorseams saved = g_files_editorseams;
    g_edited.clear();
    g_files_editorseams.openfile = [](const char *name, short) -> long {
        g_edited.push_back(name);
        return 0;
    };
    t_xpcoll *x = open("load.qxf");
    ASSERT_NE(x, nullptr);
    {
        PostCapture quiet;
        EXPECT_EQ(xpcoll_load(x, 0, nullptr), 0);
    }
    g_files_editorseams = saved;
    // The init text comes first although it stands fourth in the file, so the load makes a pass
    // for those before it turns to the flagged documents.
    EXPECT_EQ(g_edited, (std::vector<std::string>{"init*a", "doc.txt"}));
    EXPECT_EQ(xpcoll_fromvolid(xpcoll_getvol(x)), x); // the load's own reference is gone, ours stays
    xpcoll_dereference(x);
}

TEST_F(Collectives, NamedDataOutlivesItsLastFileForItsReleaseTime)
{
    t_handle h = handle_of("kept");
    // Builds a collective from bytes in memory with no file behind it. Its one entry takes the
    // symbol's name, and the handle can be freed at once because the bytes have been taken.
    t_xpcoll *x = xpcoll_fromnameddata(h, 1, gensym("kept.txt"));
    sysmem_freehandle(h);
    ASSERT_NE(x, nullptr);
    const short vol = xpcoll_getvol(x);
    t_filehandle fh = nullptr;
    ASSERT_EQ(path_opensysfile("kept.txt", vol, &fh, PATH_READ_PERM), 0);
    EXPECT_EQ(read_all(fh), "kept");
    sysfile_close(fh);
    EXPECT_EQ(xpcoll_fromvolid(vol), x); // a file collective would be gone here
    // Freeing the object ends the collective directly, without waiting for its release time, and
    // its volume number is given up with it.
    freeobject(reinterpret_cast<object *>(x));
    EXPECT_EQ(xpcoll_fromvolid(vol), nullptr);
}

TEST_F(Collectives, TraceDescribesTheDirectory)
{
    t_xpcoll *w = nullptr;
    // Written by hand because the write() helper leaves the date at zero, and the trace has to
    // show a real one.
    ASSERT_EQ(xpcoll_beginwrite("trace.qxf", dir.path(), &w), 0);
    t_handle h = handle_of("hello");
    ASSERT_NE(xpcoll_addhandle(w, h, "a.txt", TEXT, 0, 0, 0x10, 3000000000u), nullptr);
    sysmem_freehandle(h);
    EXPECT_EQ(xpcoll_endwrite(w), 0);
    freeobject(reinterpret_cast<object *>(w));
    xpcoll_setdebug(1);
    post_capture_begin();
    t_xpcoll *x = open("trace.qxf");
    const std::string posted = post_capture_end();
    // Turned off before the next ASSERT, so that a failed open cannot leave tracing on for later
    // tests.
    xpcoll_setdebug(0);
    ASSERT_NE(x, nullptr);
    // Each line is searched for on its own, so their order is not checked. The directory starts at
    // 16 + 5 = 21, flags are shown in hex, so 0x10 reads "10", and the date is counted in seconds
    // from the start of 1904, with no zeros put before single digits.
    for (const char *line :
         {"(trace.qxf) reading directory: starts at offset 21\n", "--- chunk type dire:\n", "  filetype: TEXT\n",
          "  filename: a.txt\n", "  size: 5\n", "  offset: 16\n", "  item flags: 10\n",
          "  file mod date: 1/24/1999, 5:20:0\n", "-------\n", "---- end of directory for "})
        EXPECT_NE(posted.find(line), std::string::npos) << line << " in " << posted;
    xpcoll_dereference(x);
}

TEST_F(Collectives, CollectiveInsideACollectiveReadsItsOwnBytes)
{
    write("inner.qxf", {{"deep.txt", "deep bytes", TEXT, 0, 0}});
    const std::string inner = slurp(dir.full("inner.qxf"));
    // Offsets inside the inner collective count from its own first byte. It starts at 16 + 28 = 44
    // in the outer file, so "deep bytes", at 16 within the inner one, lies at 60 in the outer.
    write("outer.qxf", {{"pad.txt", "padding before the inner one", TEXT, 0, 0}, {"inner.qxf", inner, QXAC, 0, 0}});
    t_xpcoll *outer = open("outer.qxf");
    ASSERT_NE(outer, nullptr);
    // The outer's volume number stands where a folder would. That matters because a plain
    // inner.qxf also lies in the temporary folder, and opening it from there would test nothing
    // new.
    t_xpcoll *in = xpcoll_open("inner.qxf", xpcoll_getvol(outer), QXAC, 0, 0, nullptr);
    ASSERT_NE(in, nullptr);
    xpcoll_reference(in);
    EXPECT_EQ(entry_bytes(in, "deep.txt"), "deep bytes");
    // The inner collective is let go first, as its bytes are inside the outer one.
    xpcoll_dereference(in);
    xpcoll_dereference(outer);
}

TEST_F(Collectives, ACollectiveBeingWrittenHidesNoOpenOne)
{
    write("open.qxf", {{"shared.txt", "from the open one", TEXT, 0, 0}});
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("building.qxf", dir.path(), &w), 0);
    t_handle h = handle_of("being written");
    // Gives the unfinished collective an entry of the same name as the open one, so a search that
    // also looked into collectives being written could return the wrong volume.
    ASSERT_NE(xpcoll_addhandle(w, h, "shared.txt", TEXT, 0, 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    t_xpcoll *x = open("open.qxf");
    ASSERT_NE(x, nullptr);
    short path = 0;
    t_fourcc type = 0;
    long low = 0;
    EXPECT_EQ(xpcoll_filesearch("shared.txt", 0, &path, &type, nullptr, 0, &low), 0);
    EXPECT_EQ(path, xpcoll_getvol(x));
    // With a null handle the call creates nothing and looks for an open collective holding that
    // name; it too must pass over the one being written.
    EXPECT_EQ(xpcoll_fromnameddata(nullptr, 0, gensym("shared.txt")), x);
    EXPECT_EQ(xpcoll_endwrite(w), 0);
    freeobject(reinterpret_cast<object *>(w));
    xpcoll_dereference(x);
}

TEST_F(Collectives, MainPatcherOpensWithoutAName)
{
    write("app.qxf", {{"helper.txt", "h", TEXT, 0, 0}, {"App.plixpat", "{\"patcher\":{\"boxes\":[]}}", JSON, 0, 0x11}});
    t_xpcoll *x = open("app.qxf");
    ASSERT_NE(x, nullptr);
    t_filehandle fh = nullptr;
    // A null name stands for the main entry, the one flagged 0x10. It is the second entry here, so
    // taking the first one would give "h" instead.
    ASSERT_EQ(xpcoll_openfile(nullptr, xpcoll_getvol(x), &fh, PATH_READ_PERM), 0);
    EXPECT_EQ(read_all(fh), "{\"patcher\":{\"boxes\":[]}}");
    sysfile_close(fh);
    short path = 0;
    t_fourcc type = 0;
    long low = 0;
    // The search follows the same rule: no name but a volume number finds the main entry and
    // reports its type.
    EXPECT_EQ(xpcoll_filesearch(nullptr, xpcoll_getvol(x), &path, &type, nullptr, 0, &low), 0);
    EXPECT_EQ(type, JSON);
    xpcoll_dereference(x);
}

TEST_F(Collectives, NamedDataIsFoundByItsName)
{
    t_handle h = handle_of("named bytes");
    t_xpcoll *x = xpcoll_fromnameddata(h, 1, gensym("Thing.txt"));
    sysmem_freehandle(h);
    ASSERT_NE(x, nullptr);
    // The symbol differs from the one used at creation in its case, so the match is made on the
    // text without regard to case and not on the symbol itself.
    EXPECT_EQ(xpcoll_fromnameddata(nullptr, 0, gensym("thing.txt")), x);
    EXPECT_EQ(entry_bytes(x, "thing.txt"), "named bytes");
    freeobject(reinterpret_cast<object *>(x));
}

} // namespace

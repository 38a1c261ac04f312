// The file object over small files in a temporary folder: values in both byte orders down to the bytes on
// disk, short reads, lines with every break, text with encoding and break conversion, files created in a
// named folder, the attributes' words and types, and what a closed object does.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/files_helper.h"
#include "files/search/search.h"
#include "postcapture.h"

#include "kernel/atoms_helper.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool exists(const std::string &name)
{
    std::ifstream f(name);
    return f.good();
}

// One "obfile" instance made by name, freed at the end of the scope.
class File {
public:
    explicit File(std::vector<atom> args)
    {
        x_ = static_cast<object *>(object_new_typed(gensym("nobox"), gensym("obfile"), long(args.size()),
                                                    args.empty() ? nullptr : args.data()));
        EXPECT_NE(x_, nullptr);
    }
    File(const std::string &name, const std::string &access) : File({S(name), S(access)}) {}
    ~File()
    {
        if (x_)
            freeobject(x_);
    }
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    object *obj() const { return x_; }

    // Sends a message that answers; the answer atom (A_NOTHING when it was left alone).
    atom call(const char *msg, std::vector<atom> args = {}, t_plixerr *err = nullptr) const
    {
        atom rv;
        t_plixerr e = object_method_typed(x_, gensym(msg), long(args.size()), args.empty() ? nullptr : args.data(), &rv);
        if (err)
            *err = e;
        return rv;
    }
    t_atom_long count(const char *msg, std::vector<atom> args) const
    {
        atom rv = call(msg, args);
        EXPECT_EQ(rv.a_type, A_LONG) << msg;
        return rv.a_w.w_long;
    }
    // The atoms of an answered array (freed here); empty when nothing was answered.
    std::vector<atom> values(const char *msg, t_atom_long n) const
    {
        atom rv = call(msg, {L(n)});
        std::vector<atom> out;
        if (rv.a_type == A_NOTHING)
            return out;
        EXPECT_EQ(rv.a_type, A_OBJ) << msg;
        t_atomarray *a = static_cast<t_atomarray *>(atom_getobj(&rv));
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms(a, &ac, &av);
        out.assign(av, av + ac);
        freeobject(&a->ob);
        return out;
    }
    std::vector<t_atom_long> longs(const char *msg, t_atom_long n) const
    {
        std::vector<t_atom_long> out;
        for (const atom &a : values(msg, n))
            out.push_back(atom_getlong(&a));
        return out;
    }
    std::vector<double> floats(const char *msg, t_atom_long n) const
    {
        std::vector<double> out;
        for (const atom &a : values(msg, n))
            out.push_back(atom_getfloat(&a));
        return out;
    }
    // A line, or "<none>" when the answer was left empty.
    std::string line(std::vector<atom> args = {}) const
    {
        atom rv = call("readline", args);
        return rv.a_type == A_SYM ? std::string(rv.a_w.w_sym->s_name) : std::string("<none>");
    }
    std::string text(std::vector<atom> args = {}) const
    {
        atom rv = call("readtext", args);
        if (rv.a_type != A_OBJ)
            return "<none>";
        t_string *s = static_cast<t_string *>(atom_getobj(&rv));
        std::string t = string_getptr(s) ? string_getptr(s) : "";
        freeobject(&s->ob);
        return t;
    }

    void set(const char *attr, const std::string &v) const { object_attr_setsym(x_, gensym(attr), gensym(v.c_str())); }
    void setlong(const char *attr, t_atom_long v) const { object_attr_setlong(x_, gensym(attr), v); }
    std::string sym(const char *attr) const { return object_attr_getsym(x_, gensym(attr))->s_name; }
    t_atom_long num(const char *attr) const { return object_attr_getlong(x_, gensym(attr)); }
    void open() const { object_method_typed(x_, gensym("open"), 0, nullptr, nullptr); }
    void close() const { object_method_typed(x_, gensym("close"), 0, nullptr, nullptr); }

private:
    object *x_ = nullptr;
};

std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s.push_back(static_cast<char>(c));
    return s;
}

TEST(ObFile, SwapHelpersReverseInPlace)
{
    unsigned char four[4] = {1, 2, 3, 4};
    byteorder_swap_pointer_32(four);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(four), 4), bytes({4, 3, 2, 1}));
    unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    byteorder_swap_pointer_64(eight);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(eight), 8), bytes({8, 7, 6, 5, 4, 3, 2, 1}));
}

// Each row writes values in one byte order, checks the bytes on disk, and reads them back.
TEST(ObFile, ValuesInBothByteOrders)
{
    struct Row {
        const char *write, *read, *order;
        std::vector<atom> in;
        std::string disk;
        std::vector<double> back;
    };
    const Row rows[] = {
        {"writeint16", "readint16", "big", {L(1), L(256), L(-1)}, bytes({0, 1, 1, 0, 0xFF, 0xFF}), {1, 256, -1}},
        {"writeint16", "readint16", "little", {L(1), L(256), L(-1)}, bytes({1, 0, 0, 1, 0xFF, 0xFF}), {1, 256, -1}},
        {"writeint16", "readint16", "native", {L(0x1234)}, bytes({0x34, 0x12}), {0x1234}},
        {"writeint16", "readint16", "big", {L(70000)}, bytes({0x11, 0x70}), {4464}},  // the low 16 bits
        {"writeint32", "readint32", "big", {L(1), L(-2)}, bytes({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE}), {1, -2}},
        {"writeint32", "readint32", "little", {L(0x01020304)}, bytes({4, 3, 2, 1}), {0x01020304}},
        {"writefloat32", "readfloat32", "big", {F(1.0), L(-2)}, bytes({0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0}), {1.0, -2.0}},
        {"writefloat32", "readfloat32", "little", {F(0.1)}, bytes({0xCD, 0xCC, 0xCC, 0x3D}), {double(0.1f)}},
        {"writefloat64", "readfloat64", "big", {F(1.0)}, bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}), {1.0}},
        {"writefloat64", "readfloat64", "native", {F(-0.5)}, bytes({0, 0, 0, 0, 0, 0, 0xE0, 0xBF}), {-0.5}},
        // Floats written as integers saturate at the field's bounds instead of wrapping.
        {"writeint16", "readint16", "big", {F(40000.7), F(-1e20), F(-3.9)},
         bytes({0x7F, 0xFF, 0x80, 0x00, 0xFF, 0xFD}), {32767, -32768, -3}},
        {"writeint32", "readint32", "little", {F(1e300), F(std::nan(""))}, bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}),
         {2147483647, 0}},
    };
    TempFolder tmp;
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.write) + " " + r.order + " #" + std::to_string(n));
        std::string name = tmp.full("v" + std::to_string(n++) + ".bin");
        {
            File f(name, "write");
            ASSERT_EQ(f.num("isopen"), 1);
            f.set("byteorder", r.order);
            EXPECT_EQ(f.count(r.write, r.in), t_atom_long(r.in.size()));
        }
        EXPECT_EQ(slurp(name), r.disk);
        File g(name, "read");
        g.set("byteorder", r.order);
        EXPECT_EQ(g.floats(r.read, 100), r.back);
    }
}

TEST(ObFile, FloatsBeyondSinglePrecisionBecomeInfinite)
{
    TempFolder tmp;
    std::string name = tmp.full("inf.bin");
    {
        File f(name, "write");
        EXPECT_EQ(f.count("writefloat32", {F(1e300), F(-1e300), F(3.4028235e38)}), 3);
    }
    File g(name, "read");
    std::vector<double> v = g.floats("readfloat32", 3);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(v[1], -std::numeric_limits<double>::infinity());
    EXPECT_EQ(v[2], double(std::numeric_limits<float>::max()));
}

TEST(ObFile, ShortReadsGiveTheWholeValuesThatArrived)
{
    TempFolder tmp;
    tmp.write("ten.bin", bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    File f(tmp.full("ten.bin"), "read");
    ASSERT_EQ(f.num("isopen"), 1);
    EXPECT_EQ(f.num("eof"), 10);
    f.setlong("position", 6);
    EXPECT_EQ(f.longs("readbytes", 10), (std::vector<t_atom_long>{6, 7, 8, 9}));
    EXPECT_EQ(f.num("position"), 10);
    EXPECT_TRUE(f.values("readbytes", 1).empty()); // at the end: the answer is left alone
    f.setlong("position", 3);
    EXPECT_EQ(f.longs("readint32", 2).size(), 1u);  // 7 bytes left: one whole value
    f.setlong("position", 9);
    EXPECT_TRUE(f.values("readint16", 1).empty());  // one byte is no value
    f.setlong("position", 0);
    EXPECT_TRUE(f.values("readbytes", 0).empty());
    EXPECT_TRUE(f.values("readbytes", -3).empty());
    EXPECT_EQ(f.num("position"), 0);
    atom none = f.call("readbytes");
    EXPECT_EQ(none.a_type, A_NOTHING);
    // A huge count reads what there is.
    EXPECT_EQ(f.longs("readbytes", t_atom_long(1) << 60).size(), 10u);
}

TEST(ObFile, CharsAndStrings)
{
    TempFolder tmp;
    std::string name = tmp.full("chars.bin");
    {
        File f(name, "write");
        EXPECT_EQ(f.count("writechars", {S("abc"), S("d"), S("")}), 3);
        EXPECT_EQ(f.count("writestring", {S("hi")}), 2);
        EXPECT_EQ(f.count("writebytes", {L(0), L(0x41), L(-1), L(256 + 0x42), F(300.0)}), 5);
    }
    EXPECT_EQ(slurp(name), bytes({'a', 'd', 0, 'h', 'i', 0, 'A', 0xFF, 'B', 0xFF}));
    File g(name, "read");
    std::vector<atom> c = g.values("readchars", 3);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_STREQ(atom_getsym(&c[0])->s_name, "a");
    EXPECT_STREQ(atom_getsym(&c[1])->s_name, "d");
    EXPECT_STREQ(atom_getsym(&c[2])->s_name, ""); // byte 0
    atom s = g.call("readstring", {L(3)});
    ASSERT_EQ(s.a_type, A_SYM);
    EXPECT_STREQ(s.a_w.w_sym->s_name, "hi");
    atom cut = g.call("readstring", {L(100)}); // cut at the zero byte that begins it
    ASSERT_EQ(cut.a_type, A_SYM);
    EXPECT_STREQ(cut.a_w.w_sym->s_name, "A\xFF" "B\xFF");
}

TEST(ObFile, LinesWithEveryBreak)
{
    struct Row {
        std::string contents;
        t_atom_long max;   // 0: the default
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"line-one\r\nline-two\n", 0, {"line-one", "line-two", "<none>"}},
        {"a\rb\rc", 0, {"a", "b", "c", "<none>"}},
        {"a\n\nb\n", 0, {"a", "", "b", "<none>"}},
        {"\r\n", 0, {"", "<none>"}},
        {"abcdefgh\n", 4, {"abcd", "efgh", "", "<none>"}},          // a long line comes in pieces
        {"abc\r\ndef", 4, {"abc", "def", "<none>"}},                 // the LF after a CR at the cut is taken
        {"abc\r\rdef", 4, {"abc", "", "def", "<none>"}},
        {"", 0, {"<none>"}},
    };
    TempFolder tmp;
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE("#" + std::to_string(n));
        std::string name = "l" + std::to_string(n++) + ".txt";
        tmp.write(name, r.contents);
        File f(tmp.full(name), "read");
        ASSERT_EQ(f.num("isopen"), 1);
        std::vector<std::string> got;
        for (size_t i = 0; i < r.lines.size(); i++)
            got.push_back(r.max ? f.line({L(r.max)}) : f.line());
        EXPECT_EQ(got, r.lines);
    }
    tmp.write("pos.txt", "ab\r\ncd\n");
    File f(tmp.full("pos.txt"), "read");
    EXPECT_EQ(f.line(), "ab");
    EXPECT_EQ(f.num("position"), 4); // just after the break
    EXPECT_EQ(f.line(), "cd");
    EXPECT_EQ(f.num("position"), 7);
}

TEST(ObFile, WriteLineUsesTheChosenBreak)
{
    const std::pair<const char *, const char *> rows[] = {
        {"dos", "x\r\n"}, {"mac", "x\r"}, {"unix", "x\n"}, {"native", "x\n"}, {"other", "x\n"}};
    TempFolder tmp;
    for (const auto &r : rows) {
        std::string name = tmp.full(std::string(r.first) + ".txt");
        {
            File f(name, "write");
            f.set("linebreak", r.first);
            EXPECT_EQ(f.sym("linebreak"), std::string(r.first) == "other" ? "native" : r.first);
            EXPECT_EQ(f.count("writeline", {S("x")}), 1); // the break is not counted
        }
        EXPECT_EQ(slurp(name), r.second) << r.first;
    }
}

TEST(ObFile, ReadTextConvertsBreaksAndEncoding)
{
    TempFolder tmp;
    tmp.write("t.txt", "\xEF\xBB\xBF" "a\r\nb\rc\n");
    File f(tmp.full("t.txt"), "read");
    EXPECT_EQ(f.text(), "a\nb\nc\n");
    f.setlong("position", 3);
    EXPECT_EQ(f.text({L(4)}), "a\r\nb\r\nc\r\n");
    f.setlong("position", 3);
    EXPECT_EQ(f.text({L(2)}), "a\rb\rc\r");
    // UTF-16 text with its byte-order mark comes out as UTF-8.
    tmp.write("wide.txt", bytes({0xFF, 0xFE, 'h', 0, 0xE9, 0, '\r', 0, '\n', 0}));
    File g(tmp.full("wide.txt"), "read");
    EXPECT_EQ(g.text(), "h\xC3\xA9\n");
}

TEST(ObFile, CreatesInTheNamedFolder)
{
    TempFolder tmp;
    tmp.mkdir("sub");
    File f(tmp.full("sub/new.bin"), "write");
    ASSERT_EQ(f.num("isopen"), 1);
    EXPECT_EQ(f.sym("filename"), "new.bin");
    short sub = 0;
    char file[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(tmp.full("sub").c_str(), &sub, file), 0);
    char expect[MAX_PATH_CHARS];
    ASSERT_EQ(path_topotentialname(sub, "", expect, 0), 0);
    EXPECT_EQ(f.sym("foldername"), expect);
    EXPECT_EQ(f.count("writestring", {S("made")}), 4);
    f.close();
    EXPECT_EQ(f.num("isopen"), 0);
    EXPECT_EQ(slurp(tmp.full("sub/new.bin")), "made");
    // Opened again: the folder is known, the bare name is opened there.
    f.set("access", "read");
    f.open();
    ASSERT_EQ(f.num("isopen"), 1);
    EXPECT_EQ(f.num("eof"), 4);

    // A folder that does not exist: nothing is made and the object stays closed.
    File g(tmp.full("nosuch/new.bin"), "write");
    EXPECT_EQ(g.num("isopen"), 0);
    EXPECT_FALSE(exists(tmp.full("nosuch/new.bin")));
    // Reading a name that is not there fails.
    File h(tmp.full("missing.bin"), "read");
    EXPECT_EQ(h.num("isopen"), 0);
    EXPECT_FALSE(exists(tmp.full("missing.bin")));
}

// After opening, "filetype" holds the four characters of the type, a short one's blanks included.
TEST(ObFile, TypesOfCreatedFiles)
{
    const std::pair<const char *, const char *> rows[] = {
        {"", "TEXT"}, {"bin", "bin "}, {"JSONX", "JSON"}, {"ab", "ab  "}};
    TempFolder tmp;
    int n = 0;
    for (const auto &r : rows) {
        File f({});
        f.set("filename", tmp.full("t" + std::to_string(n++)));
        f.set("filetype", r.first);
        f.set("access", "write");
        f.open();
        ASSERT_EQ(f.num("isopen"), 1);
        EXPECT_EQ(f.sym("filetype"), r.second) << r.first;
    }
}

TEST(ObFile, ConstructionArgumentsAndAttributeWords)
{
    TempFolder tmp;
    File f({S(tmp.full("c.txt")), S("write"), S("TEXT"), S("JSON")});
    ASSERT_EQ(f.num("isopen"), 1);
    EXPECT_EQ(f.sym("filetype"), "TEXT");
    EXPECT_EQ(f.sym("access"), "write");
    symbol *types[4] = {};
    EXPECT_EQ(object_attr_getsym_array(f.obj(), gensym("typelist"), 4, types), 2);
    EXPECT_STREQ(types[1]->s_name, "JSON");
    f.set("access", "nonsense");
    EXPECT_EQ(f.sym("access"), "read");
    f.set("access", "readwrite");
    EXPECT_EQ(f.sym("access"), "readwrite");
    f.set("byteorder", "big");
    EXPECT_EQ(f.sym("byteorder"), "big");
    f.set("byteorder", "middle");
    EXPECT_EQ(f.sym("byteorder"), "native");
    f.setlong("isopen", 0); // cannot be set
    EXPECT_EQ(f.num("isopen"), 1);
    // Any access word but "read" and "write" given at construction reads and writes (the file is made).
    File g({S(tmp.full("g.txt")), S("both")});
    EXPECT_EQ(g.num("isopen"), 1);
    EXPECT_EQ(g.count("writestring", {S("xy")}), 2);
    g.setlong("position", 0);
    EXPECT_EQ(g.longs("readbytes", 2), (std::vector<t_atom_long>{'x', 'y'}));
}

// Type symbols become four-character codes (first four characters, blanks after a short one) and restrict
// the look-up; the type found is then the object's file type.
TEST(ObFile, TypeListRestrictsTheLookUp)
{
    TempFolder tmp;
    tmp.write("x.txt", "hi");
    const std::pair<const char *, bool> rows[] = {{"TEXTX", true}, {"TEXT", true}, {"TE", false}, {"JSON", false}};
    for (const auto &r : rows) {
        File f({S(tmp.full("x.txt")), S("read"), S("JSON"), S(r.first)});
        EXPECT_EQ(f.num("isopen"), r.second ? 1 : 0) << r.first;
        if (r.second) {
            EXPECT_EQ(f.sym("filetype"), "TEXT");
        }
    }
}

TEST(ObFile, ClosedObjectTransfersNothing)
{
    File f({});
    EXPECT_EQ(f.num("isopen"), 0);
    EXPECT_EQ(f.num("position"), 0);
    EXPECT_EQ(f.num("eof"), 0);
    EXPECT_EQ(f.sym("foldername"), "");
    for (const char *w : {"writebytes", "writechars", "writestring", "writeint16", "writeint32", "writefloat32",
                          "writefloat64", "writeline"})
        EXPECT_EQ(f.count(w, {L(1)}), 0) << w;
    for (const char *r : {"readbytes", "readchars", "readstring", "readint16", "readint32", "readfloat32",
                          "readfloat64"})
        EXPECT_EQ(f.call(r, {L(4)}).a_type, A_NOTHING) << r;
    EXPECT_EQ(f.line(), "<none>");
    t_plixerr err = 0;
    EXPECT_EQ(f.call("readtext", {}, &err).a_type, A_NOTHING);
    EXPECT_EQ(err, -1);
    f.setlong("position", 5);
    f.setlong("eof", 5);
    EXPECT_EQ(f.num("eof"), 0);
}

// Writes go to a temporary file that replaces the target at close: a file opened for reading and writing
// reads back what was written, the rest of an existing file stays, and the target on disk is whole (the
// old contents) until the close.
TEST(ObFile, ReadWriteReadsBackWhatItWrote)
{
    TempFolder tmp;
    tmp.write("rw.txt", "hello world");
    File f(tmp.full("rw.txt"), "readwrite");
    ASSERT_EQ(f.num("isopen"), 1);
    f.setlong("position", 6);
    EXPECT_EQ(f.count("writestring", {S("there")}), 5);
    f.setlong("position", 0);
    atom s = f.call("readstring", {L(64)});
    ASSERT_EQ(s.a_type, A_SYM);
    EXPECT_STREQ(s.a_w.w_sym->s_name, "hello there");
    EXPECT_EQ(slurp(tmp.full("rw.txt")), "hello world");
    f.setlong("eof", 5);
    EXPECT_EQ(f.num("eof"), 5);
    f.close();
    EXPECT_EQ(slurp(tmp.full("rw.txt")), "hello");

    // "write" on an existing file writes over its start and keeps the rest.
    tmp.write("w.txt", "abcdef");
    {
        File g(tmp.full("w.txt"), "write");
        EXPECT_EQ(g.count("writestring", {S("XY")}), 2);
    } // freeing closes
    EXPECT_EQ(slurp(tmp.full("w.txt")), "XYcdef");
}

TEST(ObFile, ReopeningClosesTheOldFileFirst)
{
    TempFolder tmp;
    tmp.write("a.txt", "aaa");
    File f(tmp.full("a.txt"), "write");
    EXPECT_EQ(f.count("writestring", {S("b")}), 1);
    f.set("filename", tmp.full("missing/b.txt"));
    f.set("access", "read");
    f.open(); // fails, but the old file was written out first
    EXPECT_EQ(f.num("isopen"), 0);
    EXPECT_EQ(slurp(tmp.full("a.txt")), "baa");
}

} // namespace

// Message buffers: storage, editing, text in both lexical rule sets, and evaluation to bound receivers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/atoms_helper.h"
#include "kernel/symbols/atom.h"
#include "kernel/text/binbuf.h"
#include "kernel/objects/object.h"
#include "kernel/objcore_helper.h"
#include "kernel/text/readatom.h"
#include "kernel/recorder_helper.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

namespace {

// Checks a message buffer by its own calls against a listing of type code and value for each atom:
// 3:foo is a symbol, 1:5 an int, 10:; a semicolon and 11:, a comma. Buf owns one buffer per test
// and hides the handles the text calls need. A separator takes a type byte but no 8-byte cell, so
// type indexes and cell offsets advance at different rates. An evaluation test that binds a
// recorder to a name unbinds it before freeing it, so the name never refers to a dead object.
struct Buf {
    // Released by the destructor, so it is freed even when a failed ASSERT leaves the test early.
    t_binbuf *b = binbuf_new();
    ~Buf() { object_free(b); }
    void text(const std::string &t, bool replace = true)
    {
        // The block holds the characters alone, with no ending zero, so the length must be passed
        // along.
        t_handle h = sysmem_newhandle(t.size());
        std::memcpy(*h, t.data(), t.size());
        EXPECT_EQ(replace ? binbuf_text(b, h, long(t.size())) : binbuf_addtext(b, h, long(t.size())), 0);
        sysmem_freehandle(h);
    }
    std::string totext()
    {
        // Starts empty and is filled by binbuf_totext; the string is then built from the reported
        // size, not from a terminator.
        t_handle h = sysmem_newhandle(0);
        long size = -1;
        EXPECT_EQ(binbuf_totext(b, h, &size), 0);
        std::string s(*h, size_t(size));
        sysmem_freehandle(h);
        return s;
    }
    // Every atom as code:text.
    std::string atoms() { return binbuf_coded(b); }
};

} // namespace

TEST(Binbuf, NewIsEmpty)
{
    Buf x;
    EXPECT_EQ(binbuf_countatoms(x.b), 0);
    EXPECT_EQ(x.b->b_typecap, 8);
    // b_used counts the type region as well as the cells, so an empty buffer stands at 8, not 0.
    EXPECT_EQ(x.b->b_used, 8);
    EXPECT_EQ(sysmem_handlesize(x.b->b_data), 8u);
    EXPECT_EQ(x.totext(), "");
    EXPECT_EQ(binbuf_eval(x.b, 0, nullptr, nullptr), nullptr);
}

TEST(Binbuf, InsertTurnsPoundArgumentsIntoDollars)
{
    Buf x;
    std::vector<atom> av = {S("foo"), S("#1"), S("#2x"), S("#12")};
    binbuf_insert(x.b, nullptr, long(av.size()), av.data());
    // A single digit after # makes an argument, with or without a tail (#2x gives $2x), but the
    // two digits of #12 leave it a symbol. binbuf_insert adds the closing semicolon itself.
    EXPECT_EQ(x.atoms(), "3:foo 12:$1 13:$2x 3:#12 10:;");
    // Five atoms but four cells, since the semicolon has none.
    EXPECT_EQ(x.b->b_used - x.b->b_typecap, 4 * 8);
}

TEST(Binbuf, VinsertFormats)
{
    Buf x;
    binbuf_vinsert(x.b, "sfl", gensym("x"), 0.1, 3);
    // The two cursors move together, ti through the types and doff through the cells, so pass the
    // same pair to successive reads.
    long ti = 0, doff = 0;
    atom a;
    binbuf_getatom(x.b, &ti, &doff, &a);
    EXPECT_EQ(a.a_w.w_sym, gensym("x"));
    binbuf_getatom(x.b, &ti, &doff, &a);
    EXPECT_EQ(a.a_type, A_FLOAT);
    // The value goes through single precision on its way in, so it equals 0.1f widened, not the
    // double 0.1.
    EXPECT_EQ(a.a_w.w_float, double(0.1f));
    int32_t v = 0;
    EXPECT_EQ(binbuf_getint32(x.b, &ti, &doff, &v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(binbuf_getsemi(x.b, &ti, &doff), 0);
    EXPECT_EQ(binbuf_getatom(x.b, &ti, &doff, &a), 1);
    EXPECT_EQ(a.a_type, A_NOTHING);
}

TEST(Binbuf, ManyAtomsGrowTheStore)
{
    Buf x;
    for (int i = 0; i < 5000; i++) {
        std::vector<atom> av = {S("n"), L(i)};
        binbuf_insert(x.b, nullptr, 2, av.data());
    }
    // Each round stores a symbol, an int and the added semicolon: 5000 * 3.
    EXPECT_EQ(binbuf_countatoms(x.b), 15000);
    long ti = 0, doff = 0;
    atom a;
    for (int i = 0; i < 5000; i++) {
        binbuf_getatom(x.b, &ti, &doff, &a);
        binbuf_getatom(x.b, &ti, &doff, &a);
        ASSERT_EQ(a.a_w.w_long, i);
        ASSERT_EQ(binbuf_getsemi(x.b, &ti, &doff), 0);
    }
}

TEST(Binbuf, DeleteRemovesAtomsAndCells)
{
    Buf x;
    // Cells start after a and 1 at offset 16, and b and 2 end at 32; the semicolon at index 5
    // moves the type index only. Both end bounds are exclusive.
    x.text("a 1; b 2; c 3;");
    // "b 2 ;" are type indexes 3..5 and the cells 16..32.
    binbuf_delete(x.b, 3, 6, 16, 32);
    EXPECT_EQ(x.atoms(), "3:a 1:1 10:; 3:c 1:3 10:;");
    EXPECT_EQ(x.totext(), "a 1;\rc 3;\r");
    std::vector<atom> more = {S("d")};
    binbuf_insert(x.b, nullptr, 1, more.data());
    EXPECT_EQ(x.atoms(), "3:a 1:1 10:; 3:c 1:3 10:; 3:d 10:;");
    // Cell offsets count from the end of the type region, so the end of the cells is b_used less
    // b_typecap.
    binbuf_delete(x.b, 0, long(binbuf_countatoms(x.b)), 0, x.b->b_used - x.b->b_typecap);
    EXPECT_EQ(binbuf_countatoms(x.b), 0);
    EXPECT_EQ(x.atoms(), "");
}

TEST(Binbuf, SetAndAppendConvertSymbols)
{
    Buf x;
    std::vector<atom> av = {S("r"), S("$1"), S(";"), S("a\\;b"), S(",")};
    binbuf_set(x.b, nullptr, short(av.size()), av.data());
    // The backslash keeps a;b one symbol and is dropped, while a bare ; or , turns into a
    // separator.
    EXPECT_EQ(x.atoms(), "3:r 12:$1 10:; 3:a;b 11:,");
    std::vector<atom> more = {S("z")};
    binbuf_append(x.b, nullptr, 1, more.data());
    // Five atoms plus z: unlike binbuf_insert, neither call adds a semicolon.
    EXPECT_EQ(binbuf_countatoms(x.b), 6);
}

TEST(Binbuf, TextRoundTrip)
{
    Buf x;
    x.text("r1 bang; r1 set 5, 6; \"a b\" 2.5 $1 $2-x \\$1;");
    EXPECT_EQ(x.atoms(), "3:r1 3:bang 10:; 3:r1 3:set 1:5 11:, 1:6 10:; 3:a b 2:2.50 12:$1 13:$2-x 3:$1 10:;");
    std::string text = x.totext();
    // Writing restores what reading needs: quotes around a symbol with a space, and a backslash
    // before the $1 that is a symbol and not an argument.
    EXPECT_EQ(text, "r1 bang;\rr1 set 5, 6;\r\"a b\" 2.5 $1 $2-x \\$1;\r");
    Buf y;
    y.text(text);
    EXPECT_EQ(y.atoms(), x.atoms());
}

TEST(Binbuf, TextReadOnSeveralThreadsAtOnce)
{
    // Every text read stores the process-wide error flag; a plain store there is a data race that the
    // ThreadSanitizer run reports. Each thread's buffer holds exactly its own text.
    std::vector<std::thread> threads;
    // Shared by reference, so it must outlive the threads; they are joined before it is read.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; t++)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; i++) {
                // Written the way binbuf_totext ends a message, with a semicolon and carriage
                // return, so that the two strings can be equal.
                std::string expected = "r" + std::to_string(t) + " set " + std::to_string(i) + ";\r";
                Buf x;
                x.text(expected);
                if (x.totext() != expected)
                    wrong++;
            }
        });
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Binbuf, AddTextKeepsSeparatorsAsSymbols)
{
    Buf x;
    x.text("first;");
    x.text("r1 bang; r1 set 5, 6", false);
    // The first semicolon came through binbuf_text and has code 10; those from binbuf_addtext have
    // code 3, plain symbols.
    EXPECT_EQ(x.atoms(), "3:first 10:; 3:r1 3:bang 3:; 3:r1 3:set 1:5 3:, 1:6");
}

TEST(Binbuf, OldLexicalRulesReadOldText)
{
    long was = cmdlex_setoldreadatom(1);
    Buf x;
    x.text("plix v2; #P \"abc\" \"a b\";");
    // Put back right after the read, or the old rules would carry over into later tests.
    cmdlex_setoldreadatom(was);
    // Under the old rules a quoted single word keeps its quotes, while "a b" loses them.
    EXPECT_EQ(x.atoms(), "3:plix 3:v2 10:; 3:#P 3:\"abc\" 3:a b 10:;");
    EXPECT_EQ(binbuf_chkload(x.b), 1);
}

// The curly quotes group three words into one symbol. The literal is split after \xD4 because the
// letters c, a and f would otherwise be read as more hex digits.
TEST(Binbuf, MacRomanTextWithCurlyQuotes)
{
    Buf x;
    // Mac Roman: 0xD4 and 0xD5 are the curly single quotes, 0x8E is e with an acute accent.
    x.text("msg \xD4" "caf\x8E au lait\xD5 end");
    EXPECT_EQ(x.atoms(), "3:msg 3:caf\xC3\xA9 au lait 3:end");
}

TEST(Binbuf, SmartQuotesBecomeStraightQuotes)
{
    // A writable array, since the text is edited in place: each 3-byte quote shrinks to one byte,
    // taking 11 bytes to 7.
    char text[] = "\xE2\x80\x98hi\xE2\x80\x99 \xC3\xA9";
    binbuf_smartquotestoquotes(text, long(std::strlen(text)));
    EXPECT_STREQ(text, "\"hi\" \xC3\xA9");
}

TEST(Binbuf, EvalReachesBoundReceivers)
{
    recorder *r = recorder_new();
    recorder_bind("r1", r);
    Buf x;
    x.text("r1 bang; r1 set 5, 6");
    EXPECT_EQ(binbuf_eval(x.b, 0, nullptr, nullptr), r);
    // The comma keeps r1 as receiver, so the lone 6 reaches it as an int message; the last message
    // is sent without a closing semicolon.
    std::vector<std::string> want = {"bang", "set 5", "int 6"};
    EXPECT_EQ(*r->got, want);
    recorder_bind("r1", nullptr);
    object_free(r);
}

TEST(Binbuf, EvalWithReceiverAndArguments)
{
    recorder *r = recorder_new();
    recorder_bind("target7", r);
    Buf x;
    // The messages up to the first semicolon go to the receiver passed in, so $3 there is a
    // selector. After a semicolon the first atom names the receiver: $3 gives target7, but $4
    // gives the int 3 and $9, past the four arguments, gives 0.
    x.text("1 2, 2.5, $1 $2, $3 go; $3 again; $4 x; $9 y;");
    std::vector<atom> args = {S("hello"), L(4), S("target7"), L(3)};
    PostCapture cap;
    binbuf_eval(x.b, short(args.size()), args.data(), &r->ob);
    std::string posted = cap.text();
    std::vector<std::string> want = {"list 1 2", "float 2.50", "hello 4", "target7 go", "again"};
    EXPECT_EQ(*r->got, want);
    EXPECT_NE(posted.find("3: not a symbol"), std::string::npos) << posted;
    EXPECT_NE(posted.find("0: not a symbol"), std::string::npos) << posted; // padding of argpad
    recorder_bind("target7", nullptr);
    object_free(r);
}

TEST(Binbuf, EvalErrorsSkipOneMessage)
{
    recorder *r = recorder_new();
    recorder_bind("r1", r);
    Buf x;
    // An error skips to the next separator only, so "r1 after" still arrives. With no arguments
    // given, $1 stays as it is and $2-sfx loses its dollar sign.
    x.text("nobody here; r1 ok; 5 no, r1 after; r1 $1 x; r1 $2-sfx;");
    PostCapture cap;
    binbuf_make(x.b, 0, nullptr, nullptr);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("nobody: no such object"), std::string::npos) << posted;
    EXPECT_NE(posted.find("5: not a symbol"), std::string::npos) << posted;
    EXPECT_NE(posted.find("\"$\" variable out of range"), std::string::npos) << posted;
    std::vector<std::string> want = {"ok", "after", "$1 x", "2-sfx"};
    EXPECT_EQ(*r->got, want);
    recorder_bind("r1", nullptr);
    object_free(r);
}

TEST(Binbuf, AevalPoundPlaceholdersAndRangeErrors)
{
    recorder *r = recorder_new();
    std::vector<atom> av = {S("m"), S("#i1"), S("#f2"), S("#x1")};
    atom d;
    d.a_type = A_DOLLAR;
    d.a_w.w_long = 5;
    av.push_back(d);
    PostCapture cap;
    aeval(long(av.size()), av.data(), 0, nullptr, &r->ob);
    EXPECT_NE(cap.text().find("\"$\" variable out of range (5)"), std::string::npos);
    ASSERT_EQ(r->got->size(), 1u);
    // With no arguments, #i1 becomes int 0 and #f2 float 0, while #x1 and $5 stay; the range error
    // does not stop the message.
    EXPECT_EQ((*r->got)[0], "m 0 0.00 #x1 $5");
    object_free(r);
}

TEST(Binbuf, ChkloadAndIspound)
{
    Buf x;
    x.text("#N vpatcher;");
    EXPECT_EQ(binbuf_chkload(x.b), 1);
    x.text("#P thing;");
    EXPECT_EQ(binbuf_chkload(x.b), 0);
    atom a = S("#3");
    EXPECT_EQ(ispound(&a), 1);
    a = S("#x");
    EXPECT_EQ(ispound(&a), 0);
    a = L(3);
    EXPECT_EQ(ispound(&a), 0);
}

TEST(Binbuf, GetHandleAndInsHandle)
{
    Buf x;
    x.text("table 1 2 3");
    t_handle h = nullptr;
    long n = 0;
    EXPECT_EQ(binbuf_gethandle(x.b, &h, &n, gensym("table")), 0);
    ASSERT_EQ(n, 3);
    Buf y;
    binbuf_inshandle(y.b, h, n);
    // The handle carries bare ints, and binbuf_inshandle adds no semicolon after them.
    EXPECT_EQ(y.atoms(), "1:1 1:2 1:3");
    sysmem_freehandle(h);
    EXPECT_EQ(binbuf_gethandle(x.b, &h, &n, gensym("other")), 1);
    EXPECT_EQ(binbuf_loadeval(x.b, 0, nullptr, nullptr), nullptr);
}

TEST(Binbuf, TheClassAnswersSetAndAppend)
{
    Buf x;
    std::vector<atom> av = {S("a"), L(1)};
    typedmess(&x.b->b_ob, gensym("set"), 2, av.data());
    typedmess(&x.b->b_ob, gensym("append"), 2, av.data());
    EXPECT_EQ(x.atoms(), "3:a 1:1 3:a 1:1");
}

TEST(Binbuf, DeletingEverythingThenAddingReadsBackWhatWasAdded)
{
    // Three atoms in an 8-byte type region: deleting them all leaves a 6-byte region, and the next atom's cell
    // must be written where reading looks for it (right after that region).
    Buf x;
    std::vector<atom> three = {S("a"), L(1), L(2)};
    binbuf_append(x.b, nullptr, 3, three.data());
    binbuf_delete(x.b, 0, 3, 0, 3 * 8);
    EXPECT_EQ(x.atoms(), "");
    std::vector<atom> more = {L(42), S("b")};
    binbuf_append(x.b, nullptr, 2, more.data());
    EXPECT_EQ(x.atoms(), "1:42 3:b");
    // Both new atoms have cells, so exactly 16 bytes follow the type region.
    EXPECT_EQ(x.b->b_used - x.b->b_typecap, 2 * 8);
}

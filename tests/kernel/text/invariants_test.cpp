// Invariant checks of atom buffers and message buffers: a mixed run of changes passes the check after every
// change (and, where the automatic checks are compiled in, runs it), and a broken buffer is caught.
#include <gtest/gtest.h>

#include "kernel/atoms_helper.h"
#include "kernel/invariants.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"
#include "kernel/text/binbuf.h"
#include "kernel/invariants_helper.h"

#include <cstring>
#include <string>
#include <vector>

using invariants_test::rerun_for_death_tests;
using invariants_test::run_steps;

namespace {

// Runs atom buffers and message buffers through chains of changes in which each step works on what
// the one before left, so the order of steps matters. The death tests then damage one field at a
// time and expect the check to stop with the message for that rule. EXPECT_DEATH runs the check in
// a child process, so the parent goes on with the same buffer and must repair the field before the
// next check or the free. The separator built here gets a type byte in a message buffer but no
// cell.
atom SEMI() { atom a; a.a_type = A_SEMI; a.a_w.w_long = 0; return a; }

} // namespace

TEST(Invariants, AtomBufferChangesKeepTheBlockSized)
{
    std::vector<atom> two = {S("x"), L(2)};
    std::vector<atom> dollar = {S("#1"), S("$2")};
    std::vector<atom> args = {L(0), L(7), L(8)};
    // Captured by reference, because steps that take &b may replace the block and later steps must
    // see the new pointer.
    t_atombuf *b = nullptr;
    std::string text = "p 1 2; q";
    // A handle is a pointer to a data pointer, so &t serves as one over the string's own
    // characters; text must stay alive and unchanged while it is used.
    char *t = text.data();
    run_steps(PLIX_CHECK_ATOMBUF,
              {
                  {"new", [&] { b = atombuf_new(0, nullptr); }},
                  {"append", [&] { atombuf_append(&b, nullptr, 2, two.data()); }},
                  {"prepend", [&] { atombuf_prepend(&b, nullptr, 2, dollar.data()); }},
                  {"substitute", [&] { atombuf_subst(b, &two[1], 0); }},
                  {"convert symbols", [&] { atombuf_set(b, 0, 0); }},
                  {"replace arguments", [&] { atombuf_replaceargs(b, 3, args.data(), '$', 1); }},
                  {"replace", [&] { atombuf_replace(&b, nullptr, 0, nullptr); }},
                  {"from text", [&] { atombuf_text(&b, &t, long(text.size())); }},
              },
              [&] { atombuf_check(b); });
    // The text replaced all earlier atoms: p, 1, 2, the semicolon and q.
    EXPECT_EQ(atombuf_count(b), 5);
    atombuf_free(b);
}

TEST(InvariantsDeathTest, AtomBufferCountPastTheBlock)
{
    rerun_for_death_tests();
    std::vector<atom> two = {S("x"), L(2)};
    t_atombuf *b = atombuf_new(2, two.data());
    // Claims a third atom in a block made for two.
    b->a_argc = 3;
    EXPECT_DEATH(atombuf_check(b), "holds every atom");
    b->a_argc = 2;
    atombuf_free(b);
}

TEST(Invariants, MessageBufferChangesKeepTypesAndCellsInStep)
{
    t_binbuf *b = binbuf_new();
    std::vector<atom> msg = {S("a"), L(1), SEMI(), S("b"), L(2), L(3), SEMI()};
    std::vector<atom> pound = {S("c"), S("#1")};
    std::string text = "d 4; e 5 6;";
    char *t = text.data();
    t_handle longs = sysmem_newhandle(3 * sizeof(t_atom_long));
    // The second message, b 2 3 and its semicolon, has type indexes 3 to 6 and cells 16 to 40, as
    // a and 1 fill the first 16 bytes. The full delete computes its bounds when the step runs, not
    // when the list is built, and the append after it checks that an emptied buffer can be filled
    // again.
    run_steps(PLIX_CHECK_BINBUF,
              {
                  {"append", [&] { binbuf_append(b, nullptr, short(msg.size()), msg.data()); }},
                  {"insert", [&] { binbuf_insert(b, nullptr, long(pound.size()), pound.data()); }},
                  {"vinsert", [&] { binbuf_vinsert(b, "sl", gensym("f"), 9); }},
                  {"insert a handle", [&] { binbuf_inshandle(b, longs, 3); }},
                  {"delete the second message", [&] { binbuf_delete(b, 3, 7, 16, 40); }},
                  {"add text", [&] { binbuf_addtext(b, &t, long(text.size())); }},
                  {"delete everything", [&] {
                       binbuf_delete(b, 0, long(binbuf_countatoms(b)), 0, b->b_used - b->b_typecap);
                   }},
                  {"append after", [&] { binbuf_append(b, nullptr, 3, msg.data()); }},
                  {"set", [&] { binbuf_set(b, nullptr, short(msg.size()), msg.data()); }},
                  {"text", [&] { binbuf_text(b, &t, long(text.size())); }},
                  {"clear", [&] { binbuf_clear(b); }},
              },
              [&] { binbuf_check(b); });
    sysmem_freehandle(longs);
    object_free(b);
}

TEST(InvariantsDeathTest, MessageBufferTypesAndCellsOutOfStep)
{
    rerun_for_death_tests();
    t_binbuf *b = binbuf_new();
    std::vector<atom> msg = {S("a"), L(1), SEMI()};
    binbuf_append(b, nullptr, short(msg.size()), msg.data());
    // Leaves one cell for the two atoms that need one, a and 1.
    b->b_used -= 8;
    EXPECT_DEATH(binbuf_check(b), "one cell per non-separator atom");
    b->b_used += 8;
    unsigned char *types = reinterpret_cast<unsigned char *>(*b->b_data);
    // Index 3 is the byte just past the three types, which has to be zero.
    types[3] = A_LONG;
    EXPECT_DEATH(binbuf_check(b), "a zero byte ends the types");
    types[3] = 0;
    // A count equal to the capacity leaves no room for that zero byte, so the count must stay
    // below b_typecap.
    b->b_count = b->b_typecap;
    EXPECT_DEATH(binbuf_check(b), "the type region holds the types");
    b->b_count = 3;
    // With all three fields repaired the check passes, so the deaths above came from the damage
    // alone.
    binbuf_check(b);
    object_free(b);
}

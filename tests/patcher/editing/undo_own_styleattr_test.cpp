// A style attribute a box holds as its own, at the value its style would give, is saved; one that follows its
// style is not. Edits that make a box again from its recorded dictionary (typing that remakes it, removing,
// replacing) must give back which of the two it was: undoing them, or cancelling them, gives back the saved
// patcher exactly, and redoing them the edited one.
#include <gtest/gtest.h>

#include <string>

#include "../files/files_helper.h"
#include "../objectbox/objectbox_helper.h"
#include "../patcher_helper.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/editing_helper.h"
#include "patcher/patcher_boxes.h"

namespace undo_own_styleattr_test {

namespace {

symbol *FS() { return gensym("fontsize"); }

struct UndoOwnStyleAttrTest : ::testing::Test {
    testclock clock;
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    /* A fresh patcher for each case. */
    void fresh()
    {
        if (p)
            object_free(p);
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        ASSERT_NE(c, nullptr);
    }
    void TearDown() override
    {
        if (p)
            object_free(p);
    }

    /* The saved patcher, and for each box whether its font size follows its style. */
    std::string state()
    {
        std::string s = files_savetext(p);
        for (t_llelem *e = p->p_boxes->l_head; e; e = e->next) {
            auto *b = static_cast<t_jbox *>(e->thing);
            s += std::string("\n") + jbox_get_id(b)->s_name + " font size follows its style: " +
                 std::to_string(object_attr_getinherited(&b->b_ob, FS()));
        }
        return s;
    }
};

/* {"boxes": [an object box "obt.io 1 1"]}, for the caller to free. */
t_dictionary *replacement()
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("plixclass"), gensym("newobj"));
    dictionary_appendstring(d, gensym("text"), "obt.io 1 1");
    atom r[4];
    atom_setfloat(r, 300);
    atom_setfloat(r + 1, 40);
    atom_setfloat(r + 2, 100);
    atom_setfloat(r + 3, 22);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("box"), (object *)d);
    t_dictionary *frag = dictionary_new();
    atom e;
    atom_setobj(&e, outer);
    dictionary_appendatoms(frag, gensym("boxes"), 1, &e);
    return frag;
}

enum class Edit { type_remaking, remove, replace };
enum class End { cancel, undo_and_redo };

} // namespace

TEST_F(UndoOwnStyleAttrTest, ABoxMadeAgainKeepsWhetherItsFontSizeIsItsOwn)
{
    struct Case {
        const char *what;
        bool own;   // the box's font size is its own, at the style's value
        Edit edit;
        End end;
    };
    const Case cases[] = {
        {"own size, typing that remakes the box, cancelled", true, Edit::type_remaking, End::cancel},
        {"own size, typing that remakes the box, undone", true, Edit::type_remaking, End::undo_and_redo},
        {"own size, box removed, cancelled", true, Edit::remove, End::cancel},
        {"own size, box removed, undone", true, Edit::remove, End::undo_and_redo},
        {"own size, box replaced, undone", true, Edit::replace, End::undo_and_redo},
        {"size from the style, typing that remakes the box, undone", false, Edit::type_remaking,
         End::undo_and_redo},
        {"size from the style, box removed, undone", false, Edit::remove, End::undo_and_redo},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        fresh();
        t_jbox *b = objbox_new(p, "obt.io 3 2", 60, 220);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(objbox_new(p, "obt.io 1 1", 250, 260), nullptr);   // so that removing leaves a box
        atom a = obj(b);
        if (k.own) {
            // Scaling with the font makes the size the box's own; setting the style's size keeps it so.
            t_rect r = {60, 220, 70, 40};
            jpatchercontroller_setboxrect(c, 3, &a, gensym("patching_rect"), &r);
            ASSERT_EQ(object_attr_getinherited(&b->b_ob, FS()), 0);
            clock.advance(1000);
            atom twelve;
            atom_setfloat(&twelve, 12);
            jpatchercontroller_setattr(c, 1, &a, FS(), -1, 1, &twelve);
            ASSERT_EQ(b->b_fontsize, 12.);
            ASSERT_EQ(object_attr_getinherited(&b->b_ob, FS()), 0);
            ASSERT_NE(files_savetext(p).find("\"fontsize\" : 12.0"), std::string::npos);
        } else {
            ASSERT_EQ(object_attr_getinherited(&b->b_ob, FS()), 1);
        }
        clock.advance(1000);
        const std::string before = state();
        jpatchercontroller_begintransaction(c, "step");
        if (k.edit == Edit::type_remaking) {
            jpatchercontroller_beginentertext(c, &a);
            jpatchercontroller_entertext(c, &a, 0, "obt.io 2 2 extra");
        } else if (k.edit == Edit::remove) {
            jpatchercontroller_removeobjects(c, 1, &a);
        } else {
            t_dictionary *frag = replacement();
            jpatchercontroller_replaceboxes(c, frag, 1, &a, 0);
            object_free(frag);
        }
        if (k.end == End::cancel) {
            jpatchercontroller_canceltransaction(c, 1);
            EXPECT_EQ(state(), before) << "cancelled";
        } else {
            jpatchercontroller_endtransaction(c);
            const std::string after = state();
            ASSERT_NE(after, before) << "the step changed nothing";
            jpatchercontroller_undo(c);
            EXPECT_EQ(state(), before) << "undo";
            jpatchercontroller_redo(c);
            EXPECT_EQ(state(), after) << "redo";
        }
    }
}

} // namespace undo_own_styleattr_test

// Undo-step names of localised edits come from the "transactions" texts once the application has started: a
// key the texts hold reads as its text, any other key as itself, so unlike steps never share a name.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "data/translate/translate.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_editing.h"

TEST(TransactionTexts, LocalisedStepsAreNamedFromTheTransactionsTexts)
{
    ASSERT_NE(g_jpatchercontroller_seams.transaction_text, nullptr);
    t_dictionary *element = dictionary_new();
    dictionary_appendsym(element, gensym("id"), gensym("plixtest_resize"));
    dictionary_appendsym(element, gensym("label"), gensym("Resize Boxes"));
    t_dictionary *category = dictionary_new();
    dictionary_appendsym(category, gensym("class"), gensym("transactions"));
    atom a;
    atom_setobj(&a, element);
    dictionary_appendatoms(category, gensym("elements"), 1, &a);
    ASSERT_EQ(localize_class_fromdictionary(category), 0);
    object_free(category);

    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(p, nullptr);
    auto *c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
    ASSERT_NE(c, nullptr);
    const struct {
        const char *key, *name;
    } cases[] = {{"plixtest_resize", "Resize Boxes"}, {"plixtest_unknown", "plixtest_unknown"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.key);
        ASSERT_EQ(jpatchercontroller_begintransaction_localized(c, gensym(k.key)), 0);
        ASSERT_NE(c->c_opencommand, nullptr);
        EXPECT_STREQ(c->c_opencommand->c_name, k.name);
        jpatchercontroller_canceltransaction(c, 0);
    }
    object_free(p);
}

// The key-command tables scripts define through the application object: the record "lookupcommand" answers
// (its argument count, 0, the action and its atoms), the order of the arguments (the name first when
// defining, the context first when looking up), the insert-object look-up, the instructions stored for a
// record, a redefinition, and which records may run in a patcher of a class namespace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/appobject/appmsg_helper.h"
#include "app/commands/app_commands.h"
#include "kernel/atoms_helper.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

namespace {

/* The answer of a looking-up message: the record's atoms as text, "" for the empty symbol, "?" otherwise. */
std::string lookup(const char *selector, std::vector<atom> args)
{
    atom rv;
    atom_setlong(&rv, -1);
    object_method_typed(appobject(), gensym(selector), (long)args.size(), args.empty() ? nullptr : args.data(), &rv);
    if (atom_gettype(&rv) == A_SYM)
        return atom_getsym(&rv)->s_name[0] ? std::string("sym ") + atom_getsym(&rv)->s_name : "";
    if (atom_gettype(&rv) != A_OBJ)
        return "?";
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)atom_getobj(&rv), &ac, &av);
    return atoms_text(ac, av);
}

TEST(KeyCommands, ARecordAnswersItsCountAndActionUnderContextThenName)
{
    ASSERT_NE(appobject(), nullptr);
    appsend("definecommand", atoms({"kc_n", "patcher", "insertobj", "kc_newobj_class"}));
    appsend("definecommand", atoms({"kc_z", "patcher", "zoomkey", 2, "fast"}));
    struct Case {
        std::vector<atom> args;
        std::string answer;
    } cases[] = {
        {atoms({"patcher", "kc_n"}), "1 0 insertobj kc_newobj_class"},
        {atoms({"patcher", "kc_z"}), "2 0 zoomkey 2 fast"},
        {atoms({"kc_n", "patcher"}), ""},       // the definition's order finds nothing
        {atoms({"patcher"}), ""},               // one atom
        {atoms({"patcher", "kc_unknown"}), ""},
        {atoms({"nocontext", "kc_n"}), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lookup("lookupcommand", c.args), c.answer) << atoms_text((long)c.args.size(), (atom *)c.args.data());
    ASSERT_NE(interface_lookupinsertobj(gensym("kc_newobj_class")), nullptr);
    EXPECT_STREQ(interface_lookupinsertobj(gensym("kc_newobj_class"))->s_name, "kc_n");
    EXPECT_EQ(interface_lookupinsertobj(gensym("kc_never_inserted")), nullptr);
}

TEST(KeyCommands, TooFewAtomsDefineNothingAndARedefinitionReplacesTheRecordAndItsInstructions)
{
    ASSERT_NE(appobject(), nullptr);
    appsend("definecommand", atoms({"kc_short", "patcher"}));
    EXPECT_EQ(lookup("lookupcommand", atoms({"patcher", "kc_short"})), "");

    appsend("definecommand", atoms({"kc_r", "patcher", "zoomkey"}));
    appsend("definecommandinstructions", atoms({"patcher", "kc_r", "press twice"}));
    EXPECT_EQ(lookup("lookupcommandinstructions", atoms({"patcher", "kc_r"})), "sym press twice");
    // Instructions for a record that does not exist are refused.
    appsend("definecommandinstructions", atoms({"patcher", "kc_absent", "never"}));
    EXPECT_EQ(lookup("lookupcommandinstructions", atoms({"patcher", "kc_absent"})), "");

    appsend("definecommand", atoms({"kc_r", "patcher", "keycommandmenu", "x"}));
    EXPECT_EQ(lookup("lookupcommand", atoms({"patcher", "kc_r"})), "1 0 keycommandmenu x");
    EXPECT_EQ(lookup("lookupcommandinstructions", atoms({"patcher", "kc_r"})), "");
}

TEST(KeyCommands, ARecordRunsForItsActionOrTheBoxNamespaceOrAnInsertableClass)
{
    ASSERT_NE(appobject(), nullptr);
    struct Case {
        std::vector<atom> record;
        const char *ns;
        long enabled;
    } cases[] = {
        {atoms({0, 0, "keycommandmenu"}), "kc_other", 1},
        {atoms({0, 0, "zoomkey"}), "kc_other", 1},
        {atoms({0, 0, "anything"}), "box", 1},
        {atoms({0, 0, "anything"}), "kc_other", 0},
        {atoms({1, 0, "insertobj", "kc_no_such_class"}), "kc_other", 0},
        {atoms({0, 0}), "box", 0},  // no action
    };
    for (Case &c : cases) {
        t_atomarray *rec = atomarray_new((long)c.record.size(), c.record.data());
        EXPECT_EQ(interface_keycommand_enabled(rec, gensym(c.ns)), c.enabled)
            << atoms_text((long)c.record.size(), c.record.data()) << " in " << c.ns;
        object_free(rec);
    }
}

} // namespace

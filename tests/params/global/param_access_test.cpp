// Parameters by long name through a patcher's hub: a Float, an Int and an Enum answer with their box, their
// range and their value (real and normalised) and take a value set by name; a Blob, an unknown name and an
// object without a hub answer nothing, and a set without a number is refused.
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "params/global/param_access.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <vector>

namespace param_access_tests {
namespace {

/* The value by name, real and normalised; {} when refused. */
std::vector<double> access_value_of(object *x, const char *name)
{
    std::vector<double> out;
    long ac = 0;
    atom *av = nullptr;
    if (parameter_api_getvalue(x, gensym(name), &ac, &av) != 0)
        return out;
    EXPECT_EQ(ac, 1);
    out.push_back(atom_getfloat(av));
    sysmem_freeptr(av);
    av = nullptr;
    if (parameter_api_getnormalizedvalue(x, gensym(name), &ac, &av) != 0)
        return {};
    out.push_back(atom_getfloat(av));
    sysmem_freeptr(av);
    return out;
}

} // namespace

TEST(ParamAccess, NumericParametersAnswerByNameAndOthersDoNot)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_jbox *level = named_dial(hp.p, "level");
    ASSERT_NE(record_of(level), nullptr);
    ASSERT_EQ(hub_param_set(record_of(level), "parameter_range 0 200"), 0);
    ASSERT_NE(set_dial(hp.p, "steps", {"parameter_type 1", "parameter_range 10 20"}), nullptr);
    ASSERT_NE(set_dial(hp.p, "mode", {"parameter_type 2", "parameter_enum lo mid hi"}), nullptr);
    ASSERT_NE(set_dial(hp.p, "bytes", {"parameter_type 3"}), nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    object *p = (object *)hp.p;

    const struct {
        const char *name;
        long type;
        double min, max, set;
        std::vector<double> read;   // real, normalised
    } table[] = {
        {"level", 0, 0, 200, 50, {50, 0.25}},
        {"steps", 1, 10, 20, 15, {15, 0.5}},
        {"mode", 2, 0, 2, 2, {2, 1.0}},
    };
    for (const auto &row : table) {
        EXPECT_EQ(parameter_api_verify_paramname(p, gensym(row.name)), 1) << row.name;
        t_param_api_info info = {};
        ASSERT_EQ(parameter_api_getinfo(p, gensym(row.name), &info), 0) << row.name;
        ASSERT_NE(info.owner, nullptr);
        EXPECT_EQ(info.type, row.type) << row.name;
        EXPECT_EQ(info.minimum, row.min) << row.name;
        EXPECT_EQ(info.maximum, row.max) << row.name;
        object *box = parameter_api_box_fromparamname(p, gensym(row.name));
        ASSERT_NE(box, nullptr) << row.name;
        EXPECT_EQ(jbox_get_object(box), info.owner) << row.name;
        atom a;
        atom_setfloat(&a, row.set);
        ASSERT_EQ(parameter_api_setvalue(p, gensym(row.name), 1, &a), 0) << row.name;
        EXPECT_EQ(access_value_of(p, row.name), row.read) << row.name;
    }
    EXPECT_EQ(hubdial_of(level)->value, 50) << "the owner took the value";

    // a Blob, a name nobody has, an object without a hub
    object *nohub = (object *)dictionary_new();
    const struct {
        object *x;
        const char *name;
    } refused[] = {{p, "bytes"}, {p, "nosuch"}, {nohub, "level"}, {nullptr, "level"}};
    for (const auto &row : refused) {
        EXPECT_EQ(parameter_api_verify_paramname(row.x, gensym(row.name)), 0) << row.name;
        EXPECT_EQ(parameter_api_box_fromparamname(row.x, gensym(row.name)), nullptr) << row.name;
        t_param_api_info info = {};
        EXPECT_EQ(parameter_api_getinfo(row.x, gensym(row.name), &info), -1) << row.name;
        atom a;
        atom_setfloat(&a, 1);
        EXPECT_EQ(parameter_api_setvalue(row.x, gensym(row.name), 1, &a), -1) << row.name;
        EXPECT_EQ(access_value_of(row.x, row.name), std::vector<double>{}) << row.name;
    }
    object_free(nohub);
    EXPECT_EQ(parameter_api_setvalue(p, gensym("level"), 0, nullptr), -1) << "no number";
    EXPECT_EQ(access_value_of(p, "level"), (std::vector<double>{50, 0.25})) << "unchanged";
}

} // namespace param_access_tests

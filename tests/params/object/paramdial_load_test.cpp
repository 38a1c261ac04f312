// Parameter mode saved with the box and read back: a fixture patcher of the test plug-in's dials, opened by
// the application's loader, gives each dial its record with the saved settings; saving and loading again
// keeps them; a dial left out of parameter mode stays out.
#include <gtest/gtest.h>

#include "params/param_box_helper.h"

#include "data/boxtext/boxtext.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/object/object_params.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

/* The boxes of the patcher in their order. */
std::vector<object *> boxes_of(t_jpatcher *p)
{
    std::vector<object *> out;
    for (object *b = jpatcher_get_firstobject((t_jpatcher *)p); b; b = (object *)jbox_get_nextobject((t_jbox *)b))
        out.push_back(b);
    return out;
}

std::string paramdial_load_saved_text(t_jpatcher *p)
{
    t_handle h = nullptr;
    EXPECT_EQ(jpatcher_savetohandle(p, &h), 0);
    std::string s = h ? std::string(*h, sysmem_handlesize(h)) : std::string();
    if (h)
        sysmem_freehandle(h);
    return s;
}

/* What the fixture's dials hold as parameters: the first a Float in Hertz, the second an Enum, the third none. */
void expect_fixture_dials(t_jpatcher *p, const char *when)
{
    std::vector<object *> boxes = boxes_of(p);
    ASSERT_EQ(boxes.size(), 3u) << when;
    struct Case {
        const char *attr;
        const char *expect;
    };
    const Case cutoff[] = {
        {"parameter_type", "0"},        {"parameter_longname", "Cutoff"}, {"parameter_shortname", "Cut"},
        {"parameter_range", "20 2000"}, {"parameter_unitstyle", "3"},     {"parameter_exponent", "2"},
        {"parameter_initial", "440"},   {"parameter_initial_enable", "1"}, {"parameter_order", "2"},
        {"parameter_invisible", "0"},
    };
    const Case shape[] = {
        {"parameter_type", "2"},       {"parameter_longname", "Shape"}, {"parameter_range", "sine square saw"},
        {"parameter_invisible", "1"},  {"parameter_unitstyle", "10"},
    };
    // The boxes by their scripting names (the order of a patcher's list is not the file's).
    auto named = [&](const char *name) -> object * {
        for (object *b : boxes)
            if (jbox_get_varname((t_jbox *)b) == gensym(name))
                return jbox_get_object(b);
        return nullptr;
    };
    object *first = named("cutoff");
    object *second = named("cutoff[1]");
    object *third = named("plain");
    ASSERT_TRUE(first && second && third) << when;
    for (object *o : {first, second}) {
        EXPECT_EQ(object_parameter_is_parameter(o), 1) << when;
        ASSERT_NE(object_attr_get(o, gensym("valueof")), nullptr) << when;
    }
    for (const Case &c : cutoff)
        EXPECT_EQ(attr_text(object_parameter_getparameter(first), c.attr), c.expect) << when << " " << c.attr;
    for (const Case &c : shape)
        EXPECT_EQ(attr_text(object_parameter_getparameter(second), c.attr), c.expect) << when << " " << c.attr;
    EXPECT_EQ(object_parameter_getparameter(third), nullptr) << when << ": out of parameter mode, no record";
    EXPECT_EQ(object_attr_get(third, gensym("valueof")), nullptr) << when;
}

TEST(ParamDialLoad, ParameterModeIsSavedWithTheBoxAndReadBack)
{
    ASSERT_EQ(load_paramdial(), 0) << "the test plug-in's dial class";
    short fixtures = 0;
    char file[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname(PLIX_TEST_PARAM_FIXTURES, &fixtures, file), 0);
    auto *p = (t_jpatcher *)jpatcher_load("paramdials.plixpat", fixtures, 0, nullptr);
    ASSERT_NE(p, nullptr);
    expect_fixture_dials(p, "opened");
    const std::string text = paramdial_load_saved_text(p);
    EXPECT_NE(text.find("\"parameter_longname\" : \"Cutoff\""), std::string::npos);
    object_free(p);

    auto *back = (t_jpatcher *)jpatcher_load_frombuffer("back.plixpat", fixtures, text.c_str(), (long)text.size(),
                                                        0, nullptr);
    ASSERT_NE(back, nullptr);
    expect_fixture_dials(back, "saved and read again");
    EXPECT_EQ(paramdial_load_saved_text(back), text) << "a second save writes the same";
    object_free(back);
    drain_main_queue();
}

} // namespace

// The documented names the reference-page openers work out: the video library's movie and grab classes as
// they are, registered help names, "jpatcher" as "patcher", and the "mc." names (the wrapper's help name, a
// class writing its own page name, else the name as it is).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/helpopen.h"
#include "files/kinds/kinds.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

struct t_pagenamer {
    object ob;
};

void pagenamer_refpagename(t_pagenamer *, char *name)
{
    std::strcpy(name, "zqwritten.page");
}

object *pagenamer_new()
{
    static plixclass *c = [] {
        plixclass *k = class_new("zqpagenamer", nullptr, nullptr, sizeof(t_pagenamer), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(pagenamer_refpagename), "refpagename", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return (object *)object_alloc(c);
}

TEST(RefpageNames, EachClassNameHasItsDocumentedName)
{
    nametab_add(gensym("zqaliased"), gensym("zqfile"), gensym("zqdocumented"), 0);
    nametab_add(gensym("mc.zqwrapped"), gensym("mc.wrapper~"), gensym("zqwrappedhelp"), 0);
    nametab_add(gensym("mc.zqown"), gensym("mc.zqown"), gensym("zqownhelp"), 0);
    nametab_add(gensym("gmr.qt.movie"), gensym("zqmoviefile"), gensym("zqmoviehelp"), 0);
    object *namer = pagenamer_new();
    const struct {
        const char *name;
        object *x;
        const char *documented;
    } cases[] = {
        {"gmr.qt.movie", nullptr, "gmr.qt.movie"}, // as it is, whatever its help name
        {"zqaliased", nullptr, "zqdocumented"},
        {"zqunregistered", nullptr, "zqunregistered"},
        {"jpatcher", nullptr, "patcher"},
        {"mc.zqwrapped", nullptr, "mc.zqwrappedhelp"},
        {"mc.zqown", nullptr, "mc.zqown"},
        {"mc.zqown", namer, "zqwritten.page"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(object_refpage_objname2objname_impl(gensym(c.name), c.x, csym_box)->s_name, c.documented)
            << c.name;
    EXPECT_EQ(object_refpage_objname2objname(gensym("zqaliased"), nullptr, csym_box), gensym("zqdocumented"));
    EXPECT_EQ(classname_openrefpage(gensym("zqaliased")), 1);
    EXPECT_EQ(classname_openrefpage(csym_emptyname), 0);
    EXPECT_EQ(classname_openrefpage(nullptr), 0);
    object_free(namer);
}

} // namespace

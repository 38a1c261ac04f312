/*
** The object category finder (finder.h). Invariants: categories are in case-insensitive order of name and
** each category's classes in case-insensitive order of class name, equal names in order of arrival; a
** category exists only with at least one class.
*/
#include "browser/catalogue/finder.h"

#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

struct FinderCategory {
    symbol *name;
    std::vector<symbol *> classes;
};

std::vector<FinderCategory> &finder_categories()
{
    static std::vector<FinderCategory> list;
    return list;
}

bool caseless_less(symbol *a, symbol *b)
{
    return strcasecmp(a->s_name, b->s_name) < 0;
}

/* A new block of the symbols, or null (count then 0) when none can be had. */
symbol **symbol_block(const std::vector<symbol *> &names, long *count)
{
    auto **out = reinterpret_cast<symbol **>(sysmem_newptr((t_ptr_size)(names.size() * sizeof(symbol *))));
    if (!out) {
        *count = 0;
        return nullptr;
    }
    std::copy(names.begin(), names.end(), out);
    *count = (long)names.size();
    return out;
}

} // namespace

PLIX_EXTERN_C_BEGIN

long finder_symaddclass(symbol *category, symbol *classname)
{
    assert(systhread_ismainthread());
    if (!category || !classname || !category->s_name[0] || !classname->s_name[0]) {
        error("oblist: refused a class without a %s", !category || !category->s_name[0] ? "category" : "name");
        return 0;
    }
    auto &cats = finder_categories();
    auto it = std::find_if(cats.begin(), cats.end(), [&](const FinderCategory &c) { return c.name == category; });
    if (it == cats.end()) {
        // Before the first record that sorts after the new one: equal names keep their order of arrival.
        auto at = std::upper_bound(cats.begin(), cats.end(), category,
                                   [](symbol *s, const FinderCategory &c) { return caseless_less(s, c.name); });
        it = cats.insert(at, FinderCategory{category, {}});
    }
    auto &classes = it->classes;
    classes.insert(std::upper_bound(classes.begin(), classes.end(), classname, caseless_less), classname);
    return 0;
}

void finder_test(void)
{
    assert(systhread_ismainthread());
    for (const FinderCategory &c : finder_categories()) {
        post("cat: %s", c.name->s_name);
        for (symbol *s : c.classes)
            post(" %s", s->s_name);
    }
}

void finder_getcategories(long *count, symbol ***categories)
{
    if (!count)
        return;
    std::vector<symbol *> names;
    for (const FinderCategory &c : finder_categories())
        names.push_back(c.name);
    *count = (long)names.size();
    if (names.empty() || !categories)
        return;
    *categories = symbol_block(names, count);
}

void finder_getclasses(symbol *category, long *count, symbol ***classes)
{
    if (!count)
        return;
    *count = 0;
    for (const FinderCategory &c : finder_categories())
        if (c.name == category && !c.classes.empty() && classes) {
            *classes = symbol_block(c.classes, count);
            return;
        }
}

void finder_addclass(const char *, const char *) {}

void finder_reset_for_tests(void)
{
    finder_categories().clear();
}

PLIX_EXTERN_C_END

// A find master of the tests' own: a kernel object that records the find bar's messages by name, and the
// corner it was given when a result label was pressed.
#ifndef PLIX_TESTS_UI_WINDOWS_FIND_FIND_MASTER_HELPER_H
#define PLIX_TESTS_UI_WINDOWS_FIND_FIND_MASTER_HELPER_H

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <string>
#include <vector>

namespace find_test {

// The kernel object has to stay the first member, since the same address is used both as a Master
// and as an object. The vector belongs to the test and must outlive the master; x and y hold the
// corner from the latest press on a result label.
struct Master {
    object ob;
    std::vector<std::string> *heard;
    double x, y;
};

// The name serves both as the end of the function's name and, turned into a string, as the
// recorded text, so the two cannot drift apart.
#define FIND_TEST_PLAIN(name)                                                                                  \
    inline void master_##name(Master *m) { m->heard->push_back(#name); }
FIND_TEST_PLAIN(findtextchanged)
FIND_TEST_PLAIN(findreturnkeypressed)
FIND_TEST_PLAIN(finddoneclicked)
FIND_TEST_PLAIN(findselectallclicked)
FIND_TEST_PLAIN(findnextclicked)
FIND_TEST_PLAIN(findprevclicked)
#undef FIND_TEST_PLAIN

inline void master_results1(Master *m, double x, double y)
{
    m->heard->push_back("findresults1clicked");
    m->x = x;
    m->y = y;
}

inline void master_results2(Master *m, double x, double y)
{
    m->heard->push_back("findresults2clicked");
    m->x = x;
    m->y = y;
}

// The class is made on the first call and kept in a static, so later masters share it and it is
// registered once.
inline plixclass *master_class()
{
    static plixclass *c = nullptr;
    if (c)
        return c;
    // No constructor or free function is given: master_new fills the fields after allocation, and
    // the plain pointer and doubles need no clean-up.
    c = class_new("find_testmaster", nullptr, nullptr, (long)sizeof(Master), nullptr, 0);
    // The handlers take plain C arguments and not atoms: the master alone for the first six, and
    // two doubles after it for the result labels.
    class_addmethod(c, PLIX_METHOD(master_findtextchanged), "findtextchanged", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(master_findreturnkeypressed), "findreturnkeypressed", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(master_finddoneclicked), "finddoneclicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(master_findselectallclicked), "findselectallclicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(master_findnextclicked), "findnextclicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(master_findprevclicked), "findprevclicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(master_results1), "findresults1clicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(master_results2), "findresults2clicked", A_CANT, 0);
    class_register(csym_nobox, c);
    return c;
}

/* A new master (free it with object_free) recording into the vector. */
inline Master *master_new(std::vector<std::string> *heard)
{
    auto *m = static_cast<Master *>(object_alloc(master_class()));
    m->heard = heard;
    // Starting at -1 makes it visible whether a result message has delivered a corner yet.
    m->x = m->y = -1;
    return m;
}

} // namespace find_test

#endif

// Window list items without windows on screen: a stand-in object with a "title" attribute takes the window's
// place, since an item reads nothing of its window but that. Titles are cut to the buffer and to 511 bytes on
// a whole UTF-8 character, and items sort in byte order of their titles with "<untitled>" for none.
#include <gtest/gtest.h>

#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/windowlist/windowitem.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace windowitem_tests {
namespace {

struct TitledWindow {
    object ob;
    symbol *title;
};

plixclass *titled_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("windowitem_testwindow", nullptr, nullptr, (long)sizeof(TitledWindow), nullptr, 0);
        class_addattr(k, attr_offset_new("title", csym_symbol, 0, nullptr, nullptr,
                                         (long)offsetof(TitledWindow, title)));
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

class WindowItem : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (object *o : made)
            object_free(o);
    }
    // An item of a window titled so; null title: a window without one; nowindow: an item of no window.
    t_windowitem *item(const char *title, bool nowindow = false)
    {
        t_jwind *w = nullptr;
        if (!nowindow) {
            auto *tw = static_cast<TitledWindow *>(object_alloc(titled_class()));
            tw->title = title ? gensym(title) : nullptr;
            made.push_back(&tw->ob);
            w = reinterpret_cast<t_jwind *>(tw);
        }
        t_windowitem *x = windowitem_new(w, this);
        made.push_back(&x->wi_ob);
        return x;
    }
    std::string menutitle(const t_windowitem *x, size_t capacity)
    {
        std::vector<char> buf(capacity + 8, 'X');
        windowitem_makemenutitle(x, buf.data(), capacity);
        // Nothing is written past the capacity.
        for (size_t i = capacity; i < buf.size(); i++)
            EXPECT_EQ(buf[i], 'X') << "byte " << i << " past a capacity of " << capacity;
        return std::string(buf.data());
    }
    std::vector<object *> made;
};

TEST_F(WindowItem, AnItemHoldsItsWindowAndDatum)
{
    t_windowitem *x = item("a");
    EXPECT_NE(x->wi_window, nullptr);
    EXPECT_EQ(x->wi_data, this);
    EXPECT_EQ(object_classname(x), gensym("windowitem"));
}

TEST_F(WindowItem, MenuTitlesAreCutOnAWholeCharacter)
{
    const std::string e_acute = "\xC3\xA9";          // two bytes
    const std::string euro = "\xE2\x82\xAC";         // three bytes
    const std::string clef = "\xF0\x9D\x84\x9E";     // four bytes
    struct Case {
        std::string title;
        size_t capacity;
        std::string expected;
    };
    const std::string a510(510, 'a'), a509(509, 'a'), a508(508, 'a');
    const std::vector<Case> cases = {
        {"plain", 64, "plain"},
        {"plain", 4, "pla"},
        {"plain", 1, ""},
        // At the 511-byte limit: a character that would end past it goes whole.
        {a510 + e_acute, 1024, a510},
        {a509 + e_acute, 1024, a509 + e_acute},
        {a510 + euro, 1024, a510},
        {a509 + euro, 1024, a509},
        {a508 + euro, 1024, a508 + euro},
        {a508 + clef, 1024, a508},
        {std::string(600, 'b'), 1024, std::string(511, 'b')},
        // At a small buffer: the buffer decides.
        {"ab" + euro + "c", 5, "ab"},
        {"ab" + euro + "c", 6, "ab" + euro},
        {clef + clef, 8, clef},
        {e_acute, 2, ""},
    };
    for (const Case &c : cases) {
        const std::string got = menutitle(item(c.title.c_str()), c.capacity);
        EXPECT_EQ(got, c.expected) << c.title.size() << " bytes into " << c.capacity;
        EXPECT_LE(got.size(), 511u);
    }
}

TEST_F(WindowItem, AnItemWithoutWindowOrTitleIsUntitled)
{
    EXPECT_EQ(menutitle(item(nullptr), 64), "<untitled>");
    EXPECT_EQ(menutitle(item(""), 64), "<untitled>");
    EXPECT_EQ(menutitle(item(nullptr, true), 64), "<untitled>");
}

TEST_F(WindowItem, ItemsSortInByteOrderOfTheirTitles)
{
    // Each row: titles in the order they sort. No title sorts as "<untitled>": after what is below "<",
    // before letters; capitals before small letters.
    const std::vector<std::vector<const char *>> rows = {
        {"1 first", nullptr, "A", "a"},
        {"Zebra", "apple"},
        {"", "B"},
        {"abc", "abcd", "abd"},
        {"a\xC3\xA9", "a\xE2\x82\xAC"},
    };
    for (const auto &row : rows) {
        std::vector<t_windowitem *> items;
        for (const char *t : row)
            items.push_back(item(t));
        std::vector<t_windowitem *> sorted(items.rbegin(), items.rend());
        std::stable_sort(sorted.begin(), sorted.end(), [](const t_windowitem *a, const t_windowitem *b) {
            return windowitem_comparetitles(a, b) < 0;
        });
        EXPECT_EQ(sorted, items) << row.front();
        for (size_t i = 0; i + 1 < items.size(); i++) {
            EXPECT_LT(windowitem_comparetitles(items[i], items[i + 1]), 0) << i;
            EXPECT_GT(windowitem_comparetitles(items[i + 1], items[i]), 0) << i;
        }
    }
}

TEST_F(WindowItem, TitlesCompareOnTheirFirst511Bytes)
{
    const std::string common(511, 'c');
    EXPECT_EQ(windowitem_comparetitles(item((common + "a").c_str()), item((common + "b").c_str())), 0);
    EXPECT_LT(windowitem_comparetitles(item((std::string(510, 'c') + "a").c_str()), item(common.c_str())), 0);
    EXPECT_EQ(windowitem_comparetitles(item(nullptr), item("<untitled>")), 0);
}

} // namespace
} // namespace windowitem_tests

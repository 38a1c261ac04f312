// The built-in package's reference pages: every class registered in the "box" namespace has one in the
// package's "docs" folder, read through the class-information provider into the keys the reference list and
// sidebar read, with a digest; the messages and attributes a page lists are the class's own. The test names
// every class without a page or digest; the classes are those the system registers, taken as the tests start,
// and a plug-in's classes are left to the plug-in. With PLIX_REFPAGE_DUMP naming a file, it also writes there
// what the registry knows of each class (scripts/gen_refpages.py reads it to write the pages).
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/refpages/classinfo.h"
#include "files/search/search.h"
#include "files/search/search_fixture.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

const char *const k_sections[] = {"inlets", "outlets", "objargs", "methods", "attributes", "seealsos", "tags"};

std::vector<std::string> registered_box_classes()
{
    long n = 0;
    symbol **names = nullptr;
    std::vector<std::string> out;
    if (class_namespace_getclassnames(gensym("box"), &n, &names) == 0) {
        for (long i = 0; i < n; i++)
            out.push_back(names[i]->s_name);
        sysmem_freeptr(names);
    }
    std::sort(out.begin(), out.end());
    return out;
}

/* The box classes the system registers as it starts, taken before any test runs (tests register classes of
   their own), with the system's classes registered on first use once they are. */
std::vector<std::string> &startup_classes()
{
    static std::vector<std::string> names;
    return names;
}

class StartupClasses : public ::testing::Environment {
public:
    void SetUp() override { startup_classes() = registered_box_classes(); }
};
::testing::Environment *const s_startup = ::testing::AddGlobalTestEnvironment(new StartupClasses);

const char *const k_on_first_use[] = {"jpatcher"};

std::vector<std::string> box_classes()
{
    std::vector<std::string> out = startup_classes();
    for (const char *name : k_on_first_use)
        if (std::find(out.begin(), out.end(), name) == out.end() && class_getifloaded(gensym("box"), gensym(name)))
            out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

/* The class's message selectors, each with its argument-type codes. */
std::vector<std::pair<std::string, std::string>> methods_of(plixclass *c)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (long i = 1; c->c_messlist && i < c->c_messcount; i++) {
        const messlist &m = c->c_messlist[i];
        if (!m.m_sym)
            continue;
        std::string types;
        for (int k = 0; k < MSG_MAXARG && m.m_type[k]; k++)
            types += std::to_string((int)m.m_type[k]) + (m.m_type[k + 1] ? "," : "");
        out.push_back({m.m_sym->s_name, types});
    }
    return out;
}

std::vector<std::string> attributes_of(plixclass *c)
{
    std::vector<std::string> out;
    long n = 0;
    symbol **keys = nullptr;
    if (c->c_attributes && hashtab_getkeys(c->c_attributes, &n, &keys) == 0) {
        for (long i = 0; i < n; i++)
            out.push_back(keys[i]->s_name);
        sysmem_freeptr(keys);
    }
    std::sort(out.begin(), out.end());
    return out;
}

/* The type of a class attribute ("long", "atom", ...), "" when it has none. */
std::string attr_type(plixclass *c, const std::string &attr)
{
    object *a = class_attr_get(c, gensym(attr.c_str()));
    symbol *type = a ? attr_gettype((t_attr *)a) : nullptr;
    return type ? type->s_name : "";
}

/* An attribute's attribute (its "label") as text, "" when it has none. */
std::string attr_attr_text(plixclass *c, const std::string &attr, const char *which)
{
    long ac = 0;
    atom *av = nullptr;
    std::string out;
    if (class_attr_attr_getvalueof(c, gensym(attr.c_str()), gensym(which), &ac, &av) == PLIX_ERR_NONE && av) {
        long size = 0;
        char *text = nullptr;
        if (ac > 0 && atom_gettext(ac, av, &size, &text, 0) == 0 && text)
            out = text;
        sysmem_freeptr(text);
        sysmem_freeptr(av);
    }
    return out;
}

std::string json_text(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\')
            out += '\\';
        if (ch < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", ch);
            out += hex;
            continue;
        }
        out += (char)ch;
    }
    return out + "\"";
}

void dump(const char *file, const std::vector<std::string> &classes)
{
    std::ofstream out(file);
    out << "{\n";
    for (size_t i = 0; i < classes.size(); i++) {
        plixclass *c = class_findbyname(gensym("box"), gensym(classes[i].c_str()));
        out << "  " << json_text(classes[i]) << ": {\"external\": " << (c && class_isexternal(c) ? "true" : "false")
            << ", \"methods\": {";
        if (c) {
            const auto methods = methods_of(c);
            for (size_t k = 0; k < methods.size(); k++)
                out << (k ? ", " : "") << json_text(methods[k].first) << ": " << json_text(methods[k].second);
        }
        out << "}, \"attributes\": {";
        if (c) {
            const auto attrs = attributes_of(c);
            for (size_t k = 0; k < attrs.size(); k++)
                out << (k ? ", " : "") << json_text(attrs[k]) << ": {\"type\": "
                    << json_text(attr_type(c, attrs[k]))
                    << ", \"label\": " << json_text(attr_attr_text(c, attrs[k], "label")) << "}";
        }
        out << "}}" << (i + 1 < classes.size() ? "," : "") << "\n";
    }
    out << "}\n";
}

std::vector<std::string> entry_names(t_dictionary *page, const char *section)
{
    std::vector<std::string> out;
    object *o = nullptr;
    if (dictionary_getdictionary(page, gensym(section), &o) != PLIX_ERR_NONE || !o)
        return out;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered((t_dictionary *)o, &n, &keys) == PLIX_ERR_NONE) {
        for (long i = 0; i < n; i++)
            out.push_back(keys[i]->s_name);
        dictionary_freekeys((t_dictionary *)o, n, keys);
    }
    return out;
}

// On the search tests' clean slate, with only the package's documentation folder on the search path.
class BuiltinPagesTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        refpage_classinfo_invalidate();
        // The fixtures folder is the tests folder's "fixtures", which may not exist: the checkout is above it.
        std::string root = PLIX_TEST_FIXTURES;
        root = root.substr(0, root.rfind("/tests/"));
        const std::string docs = root + "/resources/packages/Plix/docs";
        const short id = native_folder_id(docs);
        ASSERT_NE(id, 0) << docs;
        path_build(path_searchlist(), id, 0);
        path_buildcache();
    }
    void TearDown() override
    {
        refpage_classinfo_invalidate();
        SearchTest::TearDown();
    }
};

TEST_F(BuiltinPagesTest, EveryBoxClassHasAPageWithADigestListingItsOwnMessagesAndAttributes)
{
    const std::vector<std::string> classes = box_classes();
    ASSERT_GT(classes.size(), 20u);
    // Operators whose names a file name cannot hold as they are are among the classes checked.
    for (const char *op : {"/", "%", "<=", ">>", "|", "*"})
        EXPECT_NE(std::find(classes.begin(), classes.end(), op), classes.end()) << op << " is not registered";
    if (const char *file = std::getenv("PLIX_REFPAGE_DUMP"))
        dump(file, classes);
    std::string missing, undigested, refused, strangers;
    PostCapture posts;
    for (const std::string &name : classes) {
        // A plug-in's classes bring their own pages; operators such as division ("/") are filed in percent form.
        plixclass *c = class_findbyname(gensym("box"), gensym(name.c_str()));
        ASSERT_NE(c, nullptr) << name;
        if (class_isexternal(c))
            continue;
        t_dictionary *page = refpage_classinfo_get(gensym("box"), gensym(name.c_str()));
        if (!page) {
            missing += " " + name;
            continue;
        }
        symbol *digest = nullptr;
        if (dictionary_getsym(page, gensym("digest"), &digest) != PLIX_ERR_NONE || !digest || !digest->s_name[0])
            undigested += " " + name;
        long n = 0;
        symbol **keys = nullptr;
        ASSERT_EQ(dictionary_getkeys_ordered(page, &n, &keys), PLIX_ERR_NONE);
        for (long i = 0; i < n; i++) {
            const std::string key = keys[i]->s_name;
            const bool known = key == "digest" || key == "description" ||
                               std::find(std::begin(k_sections), std::end(k_sections), key) != std::end(k_sections);
            if (!known)
                refused += " " + name + ":" + key;
        }
        dictionary_freekeys(page, n, keys);
        std::set<std::string> own;
        for (const auto &m : methods_of(c))
            own.insert(m.first);
        for (const std::string &m : entry_names(page, "methods"))
            if (!own.count(m))
                strangers += " " + name + ":" + m;
        const std::vector<std::string> attrs = attributes_of(c);
        for (const std::string &a : entry_names(page, "attributes"))
            if (std::find(attrs.begin(), attrs.end(), a) == attrs.end())
                strangers += " " + name + ":@" + a;
    }
    EXPECT_EQ(missing, "") << "box classes without a reference page";
    EXPECT_EQ(undigested, "") << "reference pages without a digest";
    EXPECT_EQ(refused, "") << "keys the sidebar does not read";
    EXPECT_EQ(strangers, "") << "messages or attributes the class does not have";
    EXPECT_EQ(posts.text(), "");
}

} // namespace

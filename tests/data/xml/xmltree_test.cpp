// The XML node tree: child-list changes keep every link in step with the list, values in both forms,
// character-data edits at and past the ends, attribute replacement and the typed accessors.
#include <gtest/gtest.h>

#include "data/xml/xml.h"
#include "data/xml/xmldoc_helper.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<t_xmltree_node *> list_items(t_xmltree_node *x)
{
    std::vector<t_xmltree_node *> v;
    if (x->childnodes)
        for (long i = 0; i < (long)linklist_getsize(x->childnodes); i++)
            v.push_back(static_cast<t_xmltree_node *>(linklist_getindex(x->childnodes, i)));
    return v;
}

// Every link of a child list agrees with the list itself.
void expect_links(t_xmltree_node *x)
{
    std::vector<t_xmltree_node *> v = list_items(x);
    EXPECT_EQ(x->firstchild, v.empty() ? nullptr : v.front());
    EXPECT_EQ(x->lastchild, v.empty() ? nullptr : v.back());
    for (size_t i = 0; i < v.size(); i++) {
        EXPECT_EQ(v[i]->parentnode, x);
        EXPECT_EQ(v[i]->previoussibling, i ? v[i - 1] : nullptr);
        EXPECT_EQ(v[i]->nextsibling, i + 1 < v.size() ? v[i + 1] : nullptr);
    }
}

std::string names(t_xmltree_node *x)
{
    std::string s;
    for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling)
        s += c->nodename->s_name;
    return s;
}

std::string chardata(t_xmltree_charnode *c) { return c->data ? std::string(c->data, (size_t)c->length) : ""; }

TEST(XmlTree, ClassesAreRegisteredAtStartUp)
{
    for (const char *name : {"xmltree_document", "xmltree_element", "xmltree_attribute", "xmltree_text",
                             "xmltree_comment", "xmltree_cdata"}) {
        void *o = object_new_typed(csym_nobox, gensym(name), 0, nullptr);
        ASSERT_NE(o, nullptr) << name;
        object_free(o);
    }
}

TEST(XmlTree, ChildListOperationsKeepLinks)
{
    // Each case builds a, b, c under a root with some operations and expects the order that results.
    struct Case {
        const char *what;
        void (*run)(Doc &, t_xmltree_node *root, t_xmltree_element *a, t_xmltree_element *b, t_xmltree_element *c);
        const char *order;
    };
    const Case cases[] = {
        {"append puts last", [](Doc &, t_xmltree_node *r, auto a, auto b, auto c) {
             xmltree_node_appendchild(r, a); xmltree_node_appendchild(r, b); xmltree_node_appendchild(r, c);
         }, "abc"},
        {"insert with null reference puts first", [](Doc &, t_xmltree_node *r, auto a, auto b, auto c) {
             xmltree_node_appendchild(r, a); xmltree_node_appendchild(r, b);
             xmltree_node_insertbefore(r, c, nullptr);
         }, "cab"},
        {"insert before the middle", [](Doc &, t_xmltree_node *r, auto a, auto b, auto c) {
             xmltree_node_appendchild(r, a); xmltree_node_appendchild(r, b);
             xmltree_node_insertbefore(r, c, b);
         }, "acb"},
        {"insert before a stranger puts first", [](Doc &d, t_xmltree_node *r, auto a, auto b, auto c) {
             xmltree_node_appendchild(r, a); xmltree_node_appendchild(r, b);
             t_xmltree_element *z = d.el("z");
             xmltree_node_insertbefore(r, c, z);
             object_free(z);
         }, "cab"},
        {"remove the middle", [](Doc &, t_xmltree_node *r, auto a, auto b, auto c) {
             xmltree_node_appendchild(r, a); xmltree_node_appendchild(r, b); xmltree_node_appendchild(r, c);
             xmltree_node_removechild(r, b);
         }, "ac"},
        {"remove the only child", [](Doc &, t_xmltree_node *r, auto a, auto b, auto c) {
             xmltree_node_appendchild(r, a);
             xmltree_node_removechild(r, a);
             object_free(b); object_free(c);
         }, ""},
        {"replace the last", [](Doc &, t_xmltree_node *r, auto a, auto b, auto c) {
             xmltree_node_appendchild(r, a); xmltree_node_appendchild(r, b);
             xmltree_node_replacechild(r, c, b);
         }, "ac"},
        {"replace the first with its own sibling moves it", [](Doc &, t_xmltree_node *r, auto a, auto b, auto c) {
             xmltree_node_appendchild(r, a); xmltree_node_appendchild(r, b); xmltree_node_appendchild(r, c);
             xmltree_node_replacechild(r, c, a);
         }, "cb"},
        {"appending a child again moves it to the end", [](Doc &, t_xmltree_node *r, auto a, auto b, auto c) {
             xmltree_node_appendchild(r, a); xmltree_node_appendchild(r, b); xmltree_node_appendchild(r, c);
             xmltree_node_appendchild(r, a);
         }, "bca"},
        {"a node taken from a subtree leaves it", [](Doc &, t_xmltree_node *r, auto a, auto b, auto c) {
             xmltree_node_appendchild(r, a); xmltree_node_appendchild(a, b); xmltree_node_appendchild(r, c);
             xmltree_node_insertbefore(r, b, c);
             EXPECT_EQ(a->firstchild, nullptr);
         }, "abc"},
        {"removeallchildren empties", [](Doc &, t_xmltree_node *r, auto a, auto b, auto c) {
             xmltree_node_appendchild(r, a); xmltree_node_appendchild(r, b); xmltree_node_appendchild(r, c);
             xmltree_node_removeallchildren(r);
         }, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Doc d;
        k.run(d, d.node(), d.el("a"), d.el("b"), d.el("c"));
        EXPECT_EQ(names(d.node()), k.order);
        expect_links(d.node());
        EXPECT_EQ(xmltree_node_haschildnodes(d.node()), k.order[0] ? 1 : 0);
        for (t_xmltree_node *ch = d.node()->firstchild; ch; ch = ch->nextsibling)
            EXPECT_EQ(ch->ownerdocument, d.node());
    }
}

TEST(XmlTree, RefusedChildChanges)
{
    Doc d;
    t_xmltree_element *a = d.el("a"), *b = d.el("b");
    EXPECT_EQ(xmltree_node_appendchild(d.node(), nullptr), -1);
    EXPECT_EQ(xmltree_node_insertbefore(d.node(), nullptr, nullptr), -1);
    EXPECT_EQ(xmltree_node_removechild(d.node(), a), -1);        // no child list yet
    EXPECT_EQ(xmltree_node_replacechild(d.node(), b, a), -1);
    EXPECT_EQ(xmltree_node_sortchildlist(d.node(), nullptr), -1);
    ASSERT_EQ(xmltree_node_appendchild(d.node(), a), 0);
    ASSERT_EQ(xmltree_node_appendchild(a, b), 0);
    // a node under itself would make a cycle that no walk or free ever leaves
    EXPECT_EQ(xmltree_node_appendchild(b, a), -1);
    EXPECT_EQ(xmltree_node_appendchild(a, a), -1);
    EXPECT_EQ(names(d.node()), "a");
    EXPECT_EQ(names(a), "b");
    EXPECT_EQ(xmltree_node_removechild(d.node(), b), 0);         // not a child here: nothing changes
    EXPECT_EQ(names(a), "b");
    EXPECT_EQ(xmltree_node_clonenode(a), nullptr);
}

long by_name_desc(void *x, void *y)
{
    return std::string(static_cast<t_xmltree_node *>(x)->nodename->s_name) >=
           std::string(static_cast<t_xmltree_node *>(y)->nodename->s_name);
}

TEST(XmlTree, SortRelinksSiblings)
{
    Doc d;
    for (const char *n : {"b", "d", "a", "c"})
        xmltree_node_appendchild(d.node(), d.el(n));
    EXPECT_EQ(xmltree_node_sortchildlist(d.node(), by_name_desc), 0);
    EXPECT_EQ(names(d.node()), "dcba");
    expect_links(d.node());
}

TEST(XmlTree, ValueAsTextFollowsTheAtomRules)
{
    struct Case {
        std::vector<atom> atoms;
        const char *text;
    };
    auto L = [](t_atom_long v) { atom a; atom_setlong(&a, v); return a; };
    auto F = [](double v) { atom a; atom_setfloat(&a, v); return a; };
    auto Y = [](const char *s) { atom a; atom_setsym(&a, gensym(s)); return a; };
    atom comma; comma.a_type = A_COMMA;
    atom dollar; dollar.a_type = A_DOLLAR; dollar.a_w.w_long = 2;
    const Case cases[] = {
        {{L(1), F(2.5), Y("abc")}, "1 2.5 abc"},
        {{F(2.0)}, "2."},
        {{F(-0.125), L(-7)}, "-0.125 -7"},
        {{L(1), comma, L(2)}, "1, 2"},
        {{dollar, Y("x")}, "$2 x"},
        {{}, ""},
    };
    for (const Case &k : cases) {
        Doc d;
        t_xmltree_element *e = d.el("e");
        xmltree_node_nodevalue(e, nullptr, (long)k.atoms.size(), const_cast<atom *>(k.atoms.data()));
        long size = 0;
        char *text = nullptr;
        ASSERT_EQ(xmltree_node_getnodevalasstring(e, &size, &text), 0);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, k.text);
        EXPECT_EQ(size, (long)std::strlen(k.text) + 1);
        sysmem_freeptr(text);
        // a caller's buffer is filled up to its size
        char small[4];
        char *p = small;
        size = sizeof small;
        xmltree_node_getnodevalasstring(e, &size, &p);
        EXPECT_EQ(std::string(small), std::string(k.text).substr(0, 3));
        object_free(e);
    }
}

TEST(XmlTree, TextValueIsParsedIntoAtomsAndFormsExcludeEachOther)
{
    Doc d;
    t_xmltree_element *e = d.el("e");
    xmltree_node_setnodevalasstring(e, "10 20 abc");
    t_atom_long two[2] = {0, 0};
    EXPECT_EQ(xmltree_node_getnodevalue_long_array(e, 2, two), 3);
    EXPECT_EQ(two[0], 10);
    EXPECT_EQ(two[1], 20);
    EXPECT_EQ(xmltree_node_getnodevalue_sym(e), gensym(""));    // 10 is not a symbol
    symbol *syms[3] = {};
    EXPECT_EQ(xmltree_node_getnodevalue_sym_array(e, 3, syms), 3);
    EXPECT_EQ(syms[2], gensym("abc"));
    EXPECT_EQ(e->nodevalue_form, XMLTREE_VALUE_TEXT);

    xmltree_node_nodevalue_float(e, 1.5f);
    EXPECT_EQ(e->nodevalue_form, XMLTREE_VALUE_ATOMS);
    EXPECT_EQ(e->nodevalue_text, nullptr);
    EXPECT_FLOAT_EQ(xmltree_node_getnodevalue_float(e), 1.5f);
    xmltree_node_setnodevalasstring(e, "x");
    EXPECT_EQ(e->nodevalue_atoms, nullptr);
    EXPECT_EQ(xmltree_node_getnodevalue_sym(e), gensym("x"));

    // caller's array: filled and the count lowered; a node without a value leaves both untouched
    atom buf[8];
    atom *bp = buf;
    long n = 8;
    xmltree_node_setnodevalasstring(e, "1 2");
    xmltree_node_getnodevalue(e, nullptr, &n, &bp);
    EXPECT_EQ(n, 2);
    t_xmltree_element *none = d.el("none");
    n = 5;
    bp = buf;
    xmltree_node_getnodevalue(none, nullptr, &n, &bp);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(bp, buf);
    EXPECT_EQ(xmltree_node_getnodevalue_long(none), 0);
    EXPECT_EQ(xmltree_node_getnodevalue_long(nullptr), 0);
    EXPECT_EQ(xmltree_node_nodevalue_long_array(nullptr, 1, two), -1);
    EXPECT_EQ(xmltree_node_nodevalue_long_array(e, 1, nullptr), -1);
    object_free(none);
    object_free(e);
}

TEST(XmlTree, CharacterDataEdits)
{
    struct Case {
        const char *what;
        void (*run)(t_xmltree_charnode *);
        const char *data;
    };
    const Case cases[] = {
        {"append", [](t_xmltree_charnode *t) { xmltree_charnode_appenddata(t, " world"); }, "hello world"},
        {"insert inside", [](t_xmltree_charnode *t) { xmltree_charnode_insertdata(t, 2, "XY"); }, "heXYllo"},
        {"insert past the end appends", [](t_xmltree_charnode *t) { xmltree_charnode_insertdata(t, 99, "!"); },
         "hello!"},
        {"insert before the start prepends", [](t_xmltree_charnode *t) { xmltree_charnode_insertdata(t, -3, "<"); },
         "<hello"},
        {"delete past the end cuts", [](t_xmltree_charnode *t) { xmltree_charnode_deletedata(t, 1, 10); }, "h"},
        {"delete a negative count does nothing", [](t_xmltree_charnode *t) { xmltree_charnode_deletedata(t, 1, -2); },
         "hello"},
        {"delete from past the end does nothing", [](t_xmltree_charnode *t) { xmltree_charnode_deletedata(t, 9, 2); },
         "hello"},
        {"replace", [](t_xmltree_charnode *t) { xmltree_charnode_replacedata(t, 1, 3, "ipp"); }, "hippo"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Doc d;
        t_xmltree_text *t = xmltree_document_createtextnode(d.d, "hello");
        k.run(t);
        EXPECT_EQ(chardata(t), k.data);
        EXPECT_EQ(t->length, (t_atom_long)std::strlen(k.data));
        EXPECT_EQ(t->data[t->length], 0);
        object_free(t);
    }
}

TEST(XmlTree, SubstringData)
{
    struct Case {
        long offset, count;
        const char *out;
    };
    const Case cases[] = {{1, 3, "ell"}, {3, 10, "lo"}, {1, 0, ""}, {9, 1, "o"}, {-5, 2, "he"}};
    Doc d;
    t_xmltree_text *t = xmltree_document_createtextnode(d.d, "hello");
    for (const Case &k : cases) {
        char *s = xmltree_charnode_substringdata(t, k.offset, k.count);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s, k.out) << k.offset << "," << k.count;
        sysmem_freeptr(s);
    }
    t_xmltree_text *empty = xmltree_document_createtextnode(d.d, nullptr);
    EXPECT_EQ(xmltree_charnode_substringdata(empty, 0, 1), nullptr);
    EXPECT_EQ(object_attr_getlong(t, gensym("length")), 5);
    EXPECT_EQ(object_attr_getsym(t, gensym("nodename")), gensym("text"));
    object_free(empty);
    object_free(t);
}

TEST(XmlTree, AttributesByName)
{
    Doc d;
    t_xmltree_element *e = d.el("e");
    EXPECT_EQ(xmltree_element_setattribute_long(e, gensym("x"), 1), 0);
    EXPECT_EQ(xmltree_element_setattribute_sym(e, gensym("y"), gensym("two")), 0);
    t_xmltree_attribute *x2 = xmltree_document_createattribute(d.d, gensym("x"));
    xmltree_node_setnodevalasstring(&x2->a_node, "3");
    EXPECT_EQ(xmltree_element_setattributenode(e, x2), 0);
    // one attribute of the name, the new one, at the end
    ASSERT_EQ(linklist_getsize(e->attributes), 2);
    EXPECT_EQ(linklist_getindex(e->attributes, 1), x2);
    EXPECT_EQ(xmltree_element_getattributenode(e, gensym("x")), x2);
    EXPECT_EQ(xmltree_element_getattribute_long(e, gensym("x")), 3);
    EXPECT_EQ(xmltree_element_getattribute_sym(e, gensym("y")), gensym("two"));

    // setattribute on a present name changes the node in place
    EXPECT_EQ(xmltree_element_setattribute_long(e, gensym("x"), 4), 0);
    EXPECT_EQ(xmltree_element_getattributenode(e, gensym("x")), x2);
    float f[3] = {0.5f, 1.5f, 2.5f};
    EXPECT_EQ(xmltree_element_setattribute_float_array(e, gensym("f"), 3, f), 0);
    float back[2] = {};
    EXPECT_EQ(xmltree_element_getattribute_float_array(e, gensym("f"), 2, back), 3);
    EXPECT_FLOAT_EQ(back[1], 1.5f);

    // a missing attribute: -1 and the caller's count and pointer as they were
    long ac = 7;
    atom *av = reinterpret_cast<atom *>(0x10);
    EXPECT_EQ(xmltree_element_getattribute(e, gensym("nope"), &ac, &av), -1);
    EXPECT_EQ(ac, 7);
    EXPECT_EQ(av, reinterpret_cast<atom *>(0x10));
    EXPECT_EQ(xmltree_element_getattribute_long(e, gensym("nope")), 0);
    EXPECT_EQ(xmltree_element_getattribute_long(e, nullptr), 0);
    EXPECT_EQ(xmltree_element_setattribute_long(nullptr, gensym("x"), 1), -1);

    // an attribute node given to a second element leaves the first: one owner, freed once
    t_xmltree_element *other = d.el("other");
    t_xmltree_attribute *moved = xmltree_element_getattributenode(e, gensym("f"));
    EXPECT_EQ(xmltree_element_setattributenode(other, moved), 0);
    EXPECT_EQ(xmltree_element_getattributenode(e, gensym("f")), nullptr);
    EXPECT_EQ(xmltree_element_getattributenode(other, gensym("f")), moved);
    object_free(other);

    EXPECT_EQ(xmltree_element_removeattribute(e, gensym("y")), 0);
    EXPECT_EQ(xmltree_element_removeattribute(e, gensym("y")), -1);
    EXPECT_EQ(xmltree_element_removeattributenode(e, x2), 0);
    EXPECT_EQ(xmltree_element_getattributenode(e, gensym("x")), nullptr);
    EXPECT_EQ(linklist_getsize(e->attributes), 0);   // y removed, x removed, f moved away
    object_free(e);
}

TEST(XmlTree, ElementsByTagNameDepthFirstFromTheNodeItself)
{
    Doc d;
    t_xmltree_element *a = d.el("a"), *b = d.el("b"), *a2 = d.el("a"), *c = d.el("c"), *a3 = d.el("a");
    xmltree_node_appendchild(d.node(), a);
    xmltree_node_appendchild(a, b);
    xmltree_node_appendchild(b, a2);
    xmltree_node_appendchild(a, c);
    xmltree_node_appendchild(c, a3);
    xmltree_node_appendchild(c, &xmltree_document_createtextnode(d.d, "t1")->c_node);
    xmltree_node_appendchild(b, &xmltree_document_createtextnode(d.d, "t0")->c_node);
    t_linklist *found = xmltree_element_getelementsbytagname(a, gensym("a"));
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(linklist_getsize(found), 3);
    EXPECT_EQ(linklist_getindex(found, 0), a);
    EXPECT_EQ(linklist_getindex(found, 1), a2);
    EXPECT_EQ(linklist_getindex(found, 2), a3);
    linklist_chuck(found);
    t_linklist *texts = xmltree_document_getelementsbytagname(d.d, gensym("text"));
    ASSERT_NE(texts, nullptr);
    ASSERT_EQ(linklist_getsize(texts), 2);
    EXPECT_EQ(chardata(static_cast<t_xmltree_charnode *>(linklist_getindex(texts, 0))), "t0");
    linklist_chuck(texts);
    EXPECT_EQ(xmltree_element_getelementsbytagname(b, gensym("c")), nullptr);   // c is not under b
}

TEST(XmlTree, DocumentSettings)
{
    Doc d;
    EXPECT_EQ(d.d->encoding, gensym("utf-8"));
    xmltree_document_createheader(d.d, gensym("iso-8859-1"));
    EXPECT_EQ(d.d->header, 1);
    EXPECT_EQ(d.d->encoding, gensym("iso-8859-1"));
    xmltree_document_createheader(d.d, gensym("UTF-8"));    // not one of the four: off
    EXPECT_EQ(d.d->header, 0);
    EXPECT_EQ(d.d->encoding, gensym("utf-8"));
    atom a;
    atom_setsym(&a, gensym("f.xml"));
    object_attr_setvalueof(d.d, gensym("filename"), 1, &a);
    EXPECT_EQ(d.d->filename, gensym("f.xml"));
    object_attr_setvalueof(d.d, gensym("filename"), 0, nullptr);
    EXPECT_EQ(d.d->filename, gensym(""));
}

TEST(XmlTree, OperationsAreMethodsOfTheClasses)
{
    Doc d;
    t_xmltree_element *a = d.el("a"), *b = d.el("b");
    EXPECT_EQ(object_method(d.d, gensym("appendchild"), a), nullptr);             // answers 0
    EXPECT_EQ(object_method(d.d, gensym("insertbefore"), b, a), nullptr);
    EXPECT_EQ(names(d.node()), "ba");
    EXPECT_EQ((long)(t_ptr_int)object_method(d.d, gensym("haschildnodes")), 1);
    EXPECT_EQ(object_attr_getobj(a, gensym("previoussibling")), (object *)b);
    EXPECT_EQ(object_attr_getobj(a, gensym("nextsibling")), nullptr);
    EXPECT_EQ(object_attr_getsym(a, gensym("tagname")), gensym("a"));
    object_method(a, gensym("setnodevalueasstring"), "7 8");
    EXPECT_EQ(object_attr_getlong(a, gensym("nodevalue")), 7);
    t_xmltree_text *t = xmltree_document_createtextnode(d.d, "abc");
    object_method(t, gensym("appenddata"), "def");
    EXPECT_EQ(object_attr_getlong(t, gensym("length")), 6);
    object_free(t);
}

} // namespace

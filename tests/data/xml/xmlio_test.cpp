// XML text to tree and back: the written layout, round trips of small files (parse, write, parse gives the
// same tree; a second write gives the same text), encodings decoded once, text that cannot be written
// literally, malformed input, and files replaced only when the whole text was written.
#include <gtest/gtest.h>

#include "data/xml/xml.h"
#include "data/xml/xmldoc_helper.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// PLIX_TEST_FIXTURES is .../tests/fixtures; this folder's fixtures sit beside its tests
const fs::path kFixtures = fs::path(PLIX_TEST_FIXTURES).parent_path() / "data" / "xml" / "fixtures";

std::string slurp(const fs::path &p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct TempDir {
    fs::path dir;
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "plix-xml-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(dir); }
};

std::string chars(t_xmltree_node *n)
{
    auto *c = reinterpret_cast<t_xmltree_charnode *>(n);
    return c->data ? std::string(c->data, (size_t)c->length) : "";
}

std::string value(t_xmltree_node *n)
{
    long size = 0;
    char *t = nullptr;
    xmltree_node_getnodevalasstring(n, &size, &t);
    std::string s = t ? t : "";
    sysmem_freeptr(t);
    return s;
}

// The tree as text for comparison. Text nodes count by their words and lines, as the writer keeps them:
// each line trimmed, blank lines and all-blank nodes dropped.
void dump(t_xmltree_node *n, std::string &out)
{
    std::string type = n->nodetype->s_name;
    if (type == "text") {
        std::istringstream in(chars(n));
        std::string line, lines;
        while (std::getline(in, line)) {
            size_t a = line.find_first_not_of(" \t\r"), b = line.find_last_not_of(" \t\r");
            if (a != std::string::npos)
                lines += "|" + line.substr(a, b - a + 1);
        }
        if (!lines.empty())
            out += "T" + lines + ";";
        return;
    }
    if (type == "comment" || type == "cdata") {
        out += type + "[" + chars(n) + "];";
        return;
    }
    out += "<" + std::string(n->nodename->s_name);
    if (n->attributes)
        for (long i = 0; i < (long)linklist_getsize(n->attributes); i++) {
            auto *a = static_cast<t_xmltree_node *>(linklist_getindex(n->attributes, i));
            out += " " + std::string(a->nodename->s_name) + "=" + value(a);
        }
    out += ">";
    for (t_xmltree_node *c = n->firstchild; c; c = c->nextsibling)
        dump(c, out);
    out += "</>";
}

std::string dump(Doc &d)
{
    std::string s = std::string("h=") + (d.d->header ? "1" : "0") + " e=" + d.d->encoding->s_name +
                    " pi=" + (d.d->pi ? d.d->pitarget->s_name + std::string(" ") + d.d->pidata->s_name : "") + "\n";
    for (t_xmltree_node *c = d.node()->firstchild; c; c = c->nextsibling)
        dump(c, s);
    return s;
}

TEST(XmlIo, WrittenLayout)
{
    struct Case {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        {"<a x=\"1\"><b/>text</a>", "<a x=\"1\">\n\t<b />\n\ttext\n</a>\n"},
        {"<a>\n      first line   \n\n        second line\n</a>", "<a>\n\tfirst line\n\tsecond line\n</a>\n"},
        {"<a v=\"&amp; &quot;q&quot; 'apo'\">x &lt; y &gt; z &amp; \"w\"</a>",
         "<a v=\"&amp; &quot;q&quot; 'apo'\">\n\tx &lt; y &gt; z &amp; &quot;w&quot;\n</a>\n"},
        {"<a><!-- note --><![CDATA[<raw> & ]]></a>", "<a>\n\t<!-- note -->\n\t<![CDATA[<raw> & ]]>\n</a>\n"},
        {"<a>   </a>", "<a>\n</a>\n"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>",
         "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n<r />\n"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", "<r />\n"},       // capitals: not one of the four
        {"<?xml version=\"1.0\"?><?app go fast?><r/>", "<?app go fast?>\n\n<r />\n"},
    };
    for (const Case &k : cases) {
        Doc d;
        ASSERT_EQ(d.parse(k.in), 0) << k.in;
        EXPECT_EQ(d.text(), k.out) << k.in;
    }
}

TEST(XmlIo, ParsedTreeShape)
{
    Doc d;
    ASSERT_EQ(d.parse("<a x=\"1\"><b/>text</a>"), 0);
    t_xmltree_node *a = d.node()->firstchild;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, d.node()->lastchild);
    EXPECT_EQ(a->nodename, gensym("a"));
    t_xmltree_attribute *x = xmltree_element_getattributenode(a, gensym("x"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->specified, 1);
    EXPECT_EQ(x->a_node.nodevalue_form, XMLTREE_VALUE_TEXT);
    EXPECT_EQ(value(&x->a_node), "1");
    ASSERT_NE(a->firstchild, nullptr);
    EXPECT_EQ(a->firstchild->nodename, gensym("b"));
    EXPECT_EQ(a->lastchild->nodetype, gensym("text"));
    EXPECT_EQ(chars(a->lastchild), "text");
    EXPECT_EQ(a->lastchild->ownerdocument, d.node());
}

TEST(XmlIo, LongCharacterDataReachesTheTreeWhole)
{
    // longer than any fixed buffer, with entity references and line breaks splitting it into many chunks
    std::string body;
    for (int i = 0; i < 2000; i++)
        body += "word" + std::to_string(i) + (i % 7 ? " &amp; " : "\n");
    Doc d;
    ASSERT_EQ(d.parse("<a>" + body + "</a>"), 0);
    std::string expect;
    for (int i = 0; i < 2000; i++)
        expect += "word" + std::to_string(i) + (i % 7 ? " & " : "\n");
    ASSERT_GT(expect.size(), 8192u);
    ASSERT_NE(d.node()->firstchild->firstchild, nullptr);
    EXPECT_EQ(d.node()->firstchild->firstchild, d.node()->firstchild->lastchild);   // one text node
    EXPECT_EQ(chars(d.node()->firstchild->firstchild), expect);

    Doc c;
    std::string big(20000, 'z');
    ASSERT_EQ(c.parse("<a><![CDATA[" + big + "]]></a>"), 0);
    EXPECT_EQ(chars(c.node()->firstchild->firstchild), big);
}

TEST(XmlIo, TextThatCannotBeWrittenLiterallyStaysWellFormed)
{
    struct Case {
        const char *cdata;
        const char *comment;
    };
    const Case cases[] = {
        {"a]]>b", "a--b"},
        {"]]>", "--"},
        {"x]]>]]>y]]", "ends-"},
        {"]]]]>>", "---x---"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.cdata);
        Doc d;
        t_xmltree_element *r = xmltree_document_createelement(d.d, gensym("r"));
        xmltree_node_appendchild(d.node(), r);
        xmltree_node_appendchild(r, &xmltree_document_createcdatasection(d.d, k.cdata)->c_node);
        xmltree_node_appendchild(r, &xmltree_document_createcomment(d.d, k.comment)->c_node);
        std::string out = d.text();
        Doc back;
        ASSERT_EQ(back.parse(out), 0) << out;
        // the section's bytes come back whole across the sections it was split into
        std::string data, comment;
        for (t_xmltree_node *c = back.node()->firstchild->firstchild; c; c = c->nextsibling) {
            if (c->nodetype == gensym("cdata"))
                data += chars(c);
            if (c->nodetype == gensym("comment"))
                comment = chars(c);
        }
        EXPECT_EQ(data, k.cdata);
        std::string squeezed;
        for (char ch : comment)
            if (ch != ' ')
                squeezed += ch;
        std::string want;
        for (const char *p = k.comment; *p; p++)
            if (*p != ' ')
                want += *p;
        EXPECT_EQ(squeezed, want);
    }
}

TEST(XmlIo, RoundTripOfFixtures)
{
    for (const char *name : {"history.xml", "latin1.xml", "capitals.xml"}) {
        SCOPED_TRACE(name);
        t_xmltree_document *d = nullptr;
        ASSERT_EQ(xmltree_document_readfile((kFixtures / name).c_str(), 0, &d), 0);
        Doc first;
        object_free(first.d);
        first.d = d;
        std::string once = first.text();
        Doc second;
        ASSERT_EQ(second.parse(once), 0) << once;
        EXPECT_EQ(dump(second), dump(first));
        EXPECT_EQ(second.text(), once);
    }
}

TEST(XmlIo, FixtureContentsAsParsed)
{
    t_xmltree_document *d = nullptr;
    ASSERT_EQ(xmltree_document_readfile((kFixtures / "history.xml").c_str(), 0, &d), 0);
    Doc doc;
    object_free(doc.d);
    doc.d = d;
    EXPECT_EQ(d->header, 1);
    EXPECT_EQ(d->pitarget, gensym("viewer"));
    EXPECT_EQ(d->filename->s_name, (kFixtures / "history.xml").string());
    t_linklist *entries = xmltree_document_getelementsbytagname(d, gensym("entry"));
    ASSERT_NE(entries, nullptr);
    auto *e = static_cast<t_xmltree_element *>(linklist_getindex(entries, 0));
    linklist_chuck(entries);
    EXPECT_EQ(value(&xmltree_element_getattributenode(e, gensym("url"))->a_node), "http://example.org/a?x=1&y=2");
    EXPECT_EQ(value(&xmltree_element_getattributenode(e, gensym("title"))->a_node), "\"A\" & 'B'");
    std::string out = doc.text();
    EXPECT_NE(out.find("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n<?viewer mode=\"list\"?>\n\n"
                       "<history version=\"2\">\n\t<!-- visited pages, newest last -->\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\t\tFirst visit\n\t\tspans two lines\n\t</entry>\n"), std::string::npos) << out;
}

TEST(XmlIo, DeclaredEncodingIsDecodedExactlyOnce)
{
    t_xmltree_document *d = nullptr;
    ASSERT_EQ(xmltree_document_readfile((kFixtures / "latin1.xml").c_str(), 0, &d), 0);
    Doc doc;
    object_free(doc.d);
    doc.d = d;
    EXPECT_EQ(d->encoding, gensym("iso-8859-1"));
    t_xmltree_node *menu = d->d_node.firstchild;
    EXPECT_EQ(value(&xmltree_element_getattributenode(menu, gensym("name"))->a_node), "caf\xc3\xa9");
    t_linklist *texts = xmltree_document_getelementsbytagname(d, gensym("text"));
    std::string all;
    for (long i = 0; i < (long)linklist_getsize(texts); i++)
        all += chars(static_cast<t_xmltree_node *>(linklist_getindex(texts, i)));
    linklist_chuck(texts);
    EXPECT_NE(all.find("cr\xc3\xa8me br\xc3\xbbl\xc3\xa9""e"), std::string::npos);
    EXPECT_NE(all.find("\xc2\xa3 5"), std::string::npos);

    // written back in the declared encoding: one byte per character, as in the file read
    TempDir tmp;
    fs::path out = tmp.dir / "menu.xml";
    ASSERT_EQ(xmltree_document_writefile(d, out.c_str(), 0, 0), 0);
    std::string bytes = slurp(out);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\n\n", 0), 0u);
    EXPECT_NE(bytes.find("<menu name=\"caf\xe9\">"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\t\tcr\xe8me br\xfbl\xe9""e\n"), std::string::npos) << bytes;

    // characters beyond the encoding go out as references in text and attributes
    xmltree_element_setattribute_sym(menu, gensym("cook"), gensym("\xe5\xb1\xb1"));
    ASSERT_EQ(xmltree_document_writefile(d, out.c_str(), 0, 0), 0);
    EXPECT_NE(slurp(out).find("cook=\"&#23665;\""), std::string::npos);
    Doc again;
    t_xmltree_document *ap = again.d;
    ASSERT_EQ(xmltree_document_readfile(out.c_str(), 0, &ap), 0);
    EXPECT_EQ(dump(again), dump(doc));
}

TEST(XmlIo, UndeclaredNonUtf8TextIsConvertedOnce)
{
    Doc d;
    ASSERT_EQ(d.parse("<a>na\xefve</a>"), 0);
    std::string t = chars(d.node()->firstchild->firstchild);
    EXPECT_EQ(t.size(), 6u);        // one two-byte character, not a doubly encoded four-byte pair
    EXPECT_NE(t, "na\xefve");
}

// A parse error answers -1 with the error and its line, and keeps what was parsed before it: the nodes made
// up to the error stay in the tree (after what a buffer read finds there), as does a declaration read.
TEST(XmlIo, MalformedInputGivesAClearErrorAndKeepsThePartialTree)
{
    struct Case {
        const char *in;
        const char *where;
        const char *tree;
    };
    const Case cases[] = {
        {"<a>\n<b>\n<c></b>\n</a>", "line (3): b>", "h=0 e=utf-8 pi=\n<kept></><a><b><c></></></>"},
        {"<a>\n<b>\n</a>", "line (3): a>", "h=0 e=utf-8 pi=\n<kept></><a><b></></>"},
        {"<a>\n  <b x=1/>\n</a>", "line (2): 1/>", "h=0 e=utf-8 pi=\n<kept></><a></>"},
        {"<a>", "line (1): ", "h=0 e=utf-8 pi=\n<kept></><a></>"},
        {"", "line (1): ", "h=0 e=utf-8 pi=\n<kept></>"},
        {"<a>\n\n<b>\x01</b></a>", "line (3): ", "h=0 e=utf-8 pi=\n<kept></><a><b></></>"},
        {"<?xml version=\"1.0\" encoding=\"us-ascii\"?>\n<a>words<b></a>", "line (2): a>",
         "h=1 e=us-ascii pi=\n<kept></><a>T|words;<b></></>"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.in);
        Doc d;
        ASSERT_EQ(d.parse("<kept/>"), 0);
        PostCapture cap;
        EXPECT_EQ(d.parse(k.in), -1);
        std::string posted = cap.text();
        EXPECT_NE(posted.find("xmltree_document: error reading buffer at byte offset"), std::string::npos) << posted;
        EXPECT_NE(posted.find(k.where), std::string::npos) << posted;
        EXPECT_EQ(dump(d), k.tree);
        // the partial tree is a whole tree: it writes
        EXPECT_NE(d.text().find("<kept />\n"), std::string::npos) << d.text();
    }

    // A malformed file: the error names the file, and its partial tree replaces the document's tree.
    Doc d;
    ASSERT_EQ(d.parse("<old/>"), 0);
    t_xmltree_document *p = d.d;
    PostCapture cap;
    EXPECT_EQ(xmltree_document_readfile((kFixtures / "truncated.xml").c_str(), 0, &p), -1);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("xmltree_document: error reading file "), std::string::npos) << posted;
    EXPECT_NE(posted.find("truncated.xml at byte offset 49 / "), std::string::npos) << posted;
    EXPECT_NE(posted.find("line (7): "), std::string::npos) << posted;
    EXPECT_EQ(dump(d), "h=0 e=utf-8 pi=\n<root><a><b x=1></></><c><d></></></>");
    // A file that cannot be opened changes nothing.
    EXPECT_EQ(xmltree_document_readfile((kFixtures / "missing.xml").c_str(), 0, &p), -1);
    EXPECT_EQ(dump(d), "h=0 e=utf-8 pi=\n<root><a><b x=1></></><c><d></></></>");
    t_xmltree_document *none = nullptr;
    EXPECT_EQ(xmltree_document_readfile((kFixtures / "missing.xml").c_str(), 0, &none), -1);
    EXPECT_EQ(none, nullptr);
}

TEST(XmlIo, FileReadReplacesTheTreeBufferReadAppends)
{
    Doc d;
    ASSERT_EQ(d.parse("<one/>"), 0);
    ASSERT_EQ(d.parse("<two/>"), 0);
    EXPECT_EQ(d.node()->firstchild->nodename, gensym("one"));
    EXPECT_EQ(d.node()->lastchild->nodename, gensym("two"));
    t_xmltree_document *p = d.d;
    ASSERT_EQ(xmltree_document_readfile((kFixtures / "capitals.xml").c_str(), 0, &p), 0);
    EXPECT_EQ(d.node()->firstchild->nodename, gensym("caps"));
    EXPECT_EQ(d.node()->firstchild, d.node()->lastchild);
    EXPECT_EQ(d.d->header, 0);
}

TEST(XmlIo, WriteReplacesTheFileWholeOrNotAtAll)
{
    TempDir tmp;
    fs::path out = tmp.dir / "doc.xml";
    {
        std::ofstream f(out);
        f << std::string(5000, 'x');
    }
    Doc d;
    ASSERT_EQ(d.parse("<a><b/></a>"), 0);
    ASSERT_EQ(xmltree_document_writefile(d.d, out.c_str(), 0, 0), 0);
    EXPECT_EQ(slurp(out), "<a>\n\t<b />\n</a>\n");      // no tail of the longer old file
    EXPECT_EQ(d.d->filename->s_name, out.string());
    // a comment the encoding cannot hold: nothing is written and the old file stays
    xmltree_document_createheader(d.d, gensym("us-ascii"));
    xmltree_node_appendchild(d.node()->firstchild, &xmltree_document_createcomment(d.d, "\xc3\xa9")->c_node);
    PostCapture cap;
    EXPECT_EQ(xmltree_document_writefile(d.d, out.c_str(), 0, 0), -1);
    EXPECT_NE(cap.text().find("could not convert"), std::string::npos);
    EXPECT_EQ(slurp(out), "<a>\n\t<b />\n</a>\n");
    for (const auto &e : fs::directory_iterator(tmp.dir))
        EXPECT_EQ(e.path().filename(), "doc.xml");      // no temporary file left behind
    // by message, with the name as argument
    Doc m;
    ASSERT_EQ(m.parse("<m/>"), 0);
    atom a;
    fs::path viamsg = tmp.dir / "bymessage.xml";
    atom_setsym(&a, gensym(viamsg.c_str()));
    EXPECT_EQ(xmltree_document_write(m.d, gensym("write"), 1, &a), 0);
    EXPECT_EQ(slurp(viamsg), "<m />\n");
    EXPECT_EQ(xmltree_document_write(m.d, gensym("write"), 0, nullptr), 0);   // no save dialog: cancelled
    PostCapture cap2;
    EXPECT_EQ(xmltree_document_writefile(m.d, (tmp.dir / "no" / "such.xml").c_str(), 0, 0), -1);
    EXPECT_NE(cap2.text().find("xmltree_document_write: could not open file"), std::string::npos);
}

TEST(XmlIo, EntitiesAndTextCollection)
{
    struct Case {
        const char *in;
        const char *out;   // null: nothing to convert
    };
    const Case cases[] = {{"a&b", "a&amp;b"}, {"<\">", "&lt;&quot;&gt;"}, {"it's", nullptr}, {"", nullptr}};
    for (const Case &k : cases) {
        long len = (long)std::strlen(k.in);
        char *r = xmltree_convert_entities(k.in, &len);
        if (!k.out) {
            EXPECT_EQ(r, nullptr) << k.in;
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r, k.out);
        EXPECT_EQ(len, (long)std::strlen(k.out));
        sysmem_freeptr(r);
    }

    Doc d;
    ASSERT_EQ(d.parse("<p>  Say \"hi\"\n\tthere <b>TEXT_HERE</b> <i>and\r\n bye</i>   </p>"), 0);
    t_linklist *texts = xmltree_document_getelementsbytagname(d.d, gensym("text"));
    ASSERT_NE(texts, nullptr);
    char buf[64];
    t_xml_textslurp_state st = {buf, sizeof buf, 0};
    buf[0] = 0;
    linklist_funall(texts, PLIX_METHOD(xml_textslurp), &st);
    EXPECT_STREQ(buf, "Say 'hi' there  and bye");
    EXPECT_EQ(st.used, (long)std::strlen(buf));
    char tiny[6];
    t_xml_textslurp_state small = {tiny, sizeof tiny, 0};
    linklist_funall(texts, PLIX_METHOD(xml_textslurp), &small);
    EXPECT_STREQ(tiny, "Say '");
    linklist_chuck(texts);
}

TEST(XmlIo, PrintPostsOneLinePerTag)
{
    Doc d;
    ASSERT_EQ(d.parse("<a k=\"v &amp; w\"><b/>words</a>"), 0);
    PostCapture cap;
    xmltree_document_print(d.d);
    EXPECT_EQ(cap.text(), "<a k=\"v & w\">\n    <b />\n    <text />\n</a>\n");
}

std::string nested(int depth)
{
    std::string in;
    for (int i = 0; i < depth; i++)
        in += "<n>";
    in += "x";
    for (int i = 0; i < depth; i++)
        in += "</n>";
    return in;
}

TEST(XmlIo, DeepNestingDoesNotRecurse)
{
    // far deeper than the stack would allow one call per level while freeing
    Doc d;
    ASSERT_EQ(d.parse(nested(50000)), 0);
    xmltree_node_removeallchildren(d.node());
    EXPECT_EQ(d.node()->firstchild, nullptr);
    ASSERT_EQ(d.parse(nested(50000)), 0);      // and freed with the document

    // written: each level one opening and one closing line, indented by its depth
    const size_t depth = 3000;
    Doc w;
    ASSERT_EQ(w.parse(nested((int)depth)), 0);
    std::string out = w.text();
    EXPECT_EQ(out.size(), depth * (depth - 1) + 10 * depth + 2);
    EXPECT_EQ(out.substr(out.size() - 11), "\t</n>\n</n>\n");
    PostCapture cap;
    xmltree_document_print(w.d);
    std::string posted = cap.text();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), '\n'), (long)depth * 2 + 1);   // and the text node's line
}

// Up to the limit a text reads; deeper is refused, the error naming how deep it nests and the limit, with the
// tree keeping what came before it (here: the elements down to the limit). Counting the levels past the limit
// builds nothing.
TEST(XmlIo, NestingPastTheLimitIsRefusedWithTheDepthNamed)
{
    const struct {
        long depth;
        bool read;
    } cases[] = {{XMLTREE_MAX_DEPTH, true}, {XMLTREE_MAX_DEPTH + 1, false}, {100000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.depth);
        Doc d;
        PostCapture cap;
        const long err = d.parse(nested((int)c.depth));
        const std::string posted = cap.text();
        long kept = 0;
        for (t_xmltree_node *n = d.node()->firstchild; n && n->nodetype == gensym("element"); n = n->firstchild)
            kept++;
        if (c.read) {
            EXPECT_EQ(err, 0) << posted;
            EXPECT_EQ(kept, c.depth);
        } else {
            EXPECT_NE(err, 0);
            EXPECT_EQ(kept, XMLTREE_MAX_DEPTH);
            EXPECT_NE(posted.find("nested " + std::to_string(c.depth) + " levels deep, deeper than the " +
                                  std::to_string(XMLTREE_MAX_DEPTH) + " levels allowed"),
                      std::string::npos)
                << posted.substr(0, 1000);
        }
    }
}

TEST(XmlIo, ReadByMessage)
{
    TempDir tmp;
    fs::path file = tmp.dir / "bymessage.xml";
    {
        std::ofstream f(file);
        f << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<found/>\n";
    }
    Doc d;
    ASSERT_EQ(d.parse("<old/>"), 0);
    atom a;
    atom_setsym(&a, gensym((tmp.dir / "nothere.xml").c_str()));
    EXPECT_EQ(xmltree_document_read(d.d, gensym("read"), 1, &a), -1);
    EXPECT_EQ(d.node()->firstchild->nodename, gensym("old"));
    EXPECT_EQ(xmltree_document_read(d.d, gensym("read"), 0, nullptr), -1);   // no open dialog here: cancelled
    EXPECT_EQ(d.node()->firstchild->nodename, gensym("old"));
    atom_setsym(&a, gensym(file.c_str()));
    ASSERT_EQ(xmltree_document_read(d.d, gensym("read"), 1, &a), 0);
    EXPECT_EQ(d.node()->firstchild->nodename, gensym("found"));
    EXPECT_EQ(d.node()->firstchild, d.node()->lastchild);
    EXPECT_EQ(d.d->header, 1);
}

} // namespace

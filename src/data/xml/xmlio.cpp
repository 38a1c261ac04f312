/*
** XML text to the node tree (through expat) and the tree back to text. Decoding happens at one point only:
** the file's bytes go to expat as read, and expat decodes the declared encoding (or a byte-order mark);
** only undeclared text that is not UTF-8 is brought to UTF-8 first, by the kernel's guess. Writing builds
** the whole text in memory, encodes it once, and only then replaces the file, so a failure leaves it whole.
*/
#include "data/xml/xml.h"
#include "data/xml/xml_private.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/seams.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/text/charset.h"
#include "platform/platform_fileio.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Only the four characters XML counts as white space. No locale is consulted, so the bytes of a
// multi-byte UTF-8 character never match, whether char is signed or not.
inline bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

t_xmltree_document *doc_of(void *ud) { return static_cast<t_xmltree_document *>(ud); }

/* The parse running on this thread. Past the nesting limit nothing is built: the levels beyond it are only
** counted, so that the refusal names how deep the text nests, and the parse stops where they close. */
struct parse_state {
    // Expat hands the callbacks only the document as user data, so the parser is kept here for
    // those that must ask for a position or stop the parse.
    XML_Parser parser = nullptr;
    // How many elements past the limit are open at the moment; zero while the tree is being built.
    long beyond = 0;
    // The greatest depth met so far, counted levels included. It stays set after the levels close,
    // so a nonzero value marks the parse as refused for depth.
    long deepest = 0;
    XML_Index at = 0;   /* where the first element too deep began */
};
// Null while no parse runs on this thread; the callbacks then build without a depth limit.
// xmltree_document_parse sets it and puts the former value back.
thread_local parse_state *t_parse = nullptr;

// Asked at every element start. With parsedepth at the limit N, the first element refused makes
// beyond 1 and deepest N + 1, and a child of it makes them 2 and N + 2. parsedepth itself stands
// still meanwhile, which keeps the sum right.
bool too_deep(t_xmltree_document *doc)
{
    parse_state *ps = t_parse;
    if (!ps || (!ps->beyond && doc->parsedepth < XMLTREE_MAX_DEPTH))
        return false;
    // Only the outermost refused element sets the position; those nested in it must not move it.
    if (!ps->beyond)
        ps->at = XML_GetCurrentByteIndex(ps->parser);
    ps->beyond++;
    ps->deepest = std::max(ps->deepest, (long)doc->parsedepth + ps->beyond);
    return true;
}

/* True while the parse is past the limit: the element ending is one of those only counted. */
bool beyond_end()
{
    parse_state *ps = t_parse;
    if (!ps || !ps->beyond)
        return false;
    // XML_FALSE makes the stop final: XML_Parse then answers with an error, and the nonzero
    // deepest tells xmltree_document_parse to report the nesting and not expat's own reason.
    if (--ps->beyond == 0)
        XML_StopParser(ps->parser, XML_FALSE);
    return true;
}

// For the callbacks that add content without opening an element: what stands inside a level only
// counted must not land in the deepest element that was built.
bool beyond() { return t_parse && t_parse->beyond; }

/* True when expat can tell the encoding itself: a byte-order mark, UTF-16 without one, or a declaration
** that names an encoding. */
bool encoding_is_declared(const char *text, long len)
{
    auto u = reinterpret_cast<const unsigned char *>(text);
    if (len >= 2 && ((u[0] == 0xFE && u[1] == 0xFF) || (u[0] == 0xFF && u[1] == 0xFE)))
        return true;
    // Markup starts with an ASCII character, which in UTF-16 has a zero byte beside it: "<" is 00
    // 3C or 3C 00, depending on the byte order.
    if (len >= 2 && (u[0] == 0 || u[1] == 0))
        return true;
    // The three-byte UTF-8 mark is stepped over to find the declaration behind it. It does not
    // answer the question by itself: with no encoding named, the caller's UTF-8 check decides.
    long start = (len >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) ? 3 : 0;
    if (len - start < 5 || std::memcmp(text + start, "<?xml", 5) != 0)
        return false;
    // The search ends at "?>", so the word "encoding" in the document's body does not count. If
    // "?>" is not among the first 512 bytes, all of those are searched.
    std::string decl(text + start, (size_t)std::min<long>(len - start, 512));
    size_t end = decl.find("?>");
    return decl.substr(0, end).find("encoding") != std::string::npos;
}

// Must run before the parser is freed, and with the very text expat was given: the byte index
// counts into that text, which may be the converted copy and not the caller's bytes.
void post_parse_error(XML_Parser p, const char *text, long len, const char *filename)
{
    XML_Index at = XML_GetCurrentByteIndex(p);
    // Expat answers -1 when it has no position. The index is used to address text below, so it is
    // held within 0 and len.
    at = std::clamp<XML_Index>(at, 0, (XML_Index)len);
    const char *why = XML_ErrorString(XML_GetErrorCode(p));
    if (filename)
        error("xmltree_document: error reading file %s at byte offset %d / %s", filename, (int)at, why ? why : "");
    else
        error("xmltree_document: error reading buffer at byte offset %d / %s", (int)at, why ? why : "");
    // Lines are counted from 1: with two line feeds before the error, the line is 3.
    long line = 1 + (long)std::count(text, text + at, '\n');
    std::string excerpt;
    // The excerpt runs from the error to the end of its line, and to 255 bytes at most.
    for (XML_Index i = at; i < len && excerpt.size() < 255; i++) {
        char c = text[i];
        if (c == 0 || c == '\n' || c == '\r')
            break;
        excerpt += c;
    }
    error("line (%d): %s", (int)line, excerpt.c_str());
}

// The position is where the first element too deep began, not where the parse stopped; deepest is
// the level the text reached, which can lie well past the limit.
void post_depth_error(long deepest, XML_Index at, const char *filename)
{
    error("xmltree_document: error reading %s%s at byte offset %ld / nested %ld levels deep, deeper than the %d "
          "levels allowed",
          filename ? "file " : "buffer", filename ? filename : "", (long)at, deepest, (int)XMLTREE_MAX_DEPTH);
}

/* ---- Writing ---- */

struct Writer {
    std::string &out;
    unsigned limit;  /* highest code point the target encoding holds; above it, character references */
};

// Encodings are interned symbols, so comparing pointers is enough. Any encoding but Latin-1 and
// ASCII, a null one too, gets the full Unicode range, and escape then writes no references for
// characters beyond ASCII.
unsigned encoding_limit(symbol *encoding)
{
    const XmlSyms &y = xmlsyms();
    if (encoding == y.latin1)
        return 0xFF;
    if (encoding == y.ascii)
        return 0x7F;
    return 0x10FFFF;
}

/* Decodes one UTF-8 sequence at p (n bytes left); 0 for an invalid one. */
unsigned utf8_decode(const unsigned char *p, size_t n, size_t *used)
{
    unsigned c = p[0];
    // The lead byte gives the length of the sequence. ASCII and continuation bytes, all below
    // 0xC0, give 0 and are refused, as is a sequence that would run past the end.
    size_t k = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (k == 0 || k > n)
        return 0;
    // The mask keeps the payload bits of the lead byte. For C3 A9, k is 2 and the mask 0x1F, which
    // leaves 3; the next byte adds six bits, (3 << 6) | 0x29 = 0xE9, which is 233.
    unsigned v = c & (0x7Fu >> k);
    for (size_t i = 1; i < k; i++) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (p[i] & 0x3Fu);
    }
    *used = k;
    return v;
}

/* Appends text with the markup characters as entities; in attribute values also the white space that a
** reader would fold, and whatever the target encoding cannot hold as a character reference. */
void escape(Writer &w, const char *s, size_t n, bool attr)
{
    // Room for the longest reference: a four-byte sequence gives at most seven digits, so "&#",
    // the digits, ";" and the closing zero take 11 bytes.
    char ref[16];
    size_t i = 0;
    while (i < n) {
        auto c = (unsigned char)s[i];
        // The continue in a case goes on with the outer loop, while break falls through to the
        // copying below.
        switch (c) {
        case '&': w.out += "&amp;"; i++; continue;
        case '<': w.out += "&lt;"; i++; continue;
        case '>': w.out += "&gt;"; i++; continue;
        case '"': w.out += "&quot;"; i++; continue;
        case '\t': case '\n': case '\r':
            if (attr) {
                std::snprintf(ref, sizeof ref, "&#%u;", (unsigned)c);
                w.out += ref;
                i++;
                continue;
            }
            break;
        default:
            break;
        }
        // At the full limit nothing needs a reference, so the bytes are copied without decoding.
        // For Latin-1, U+20AC is over 0xFF and becomes "&#8364;", while U+00E9 stays as UTF-8 here
        // and is left to encode().
        if (c >= 0x80 && w.limit < 0x10FFFF) {
            size_t used = 0;
            unsigned cp = utf8_decode(reinterpret_cast<const unsigned char *>(s + i), n - i, &used);
            // An invalid sequence decodes to 0, which is never over the limit, so used is not
            // needed and the bytes are copied one at a time.
            if (cp > w.limit) {
                std::snprintf(ref, sizeof ref, "&#%u;", cp);
                w.out += ref;
                i += used;
                continue;
            }
        }
        w.out += (char)c;
        i++;
    }
}

void indent(Writer &w, long depth)
{
    // A negative depth would turn into a huge count when cast to size_t.
    if (depth > 0)
        w.out.append((size_t)depth, '\t');
}

// Each line of the text is trimmed, indented and written on its own, and blank lines vanish. At
// depth 1, "\n  a b \n\n  c\n" becomes a tab and "a b", then a tab and "c". Text that is only
// white space writes nothing.
void write_text(Writer &w, const t_xmltree_charnode *x, long depth)
{
    const char *p = x->data;
    if (!p)
        return;
    const char *end = p + x->length;
    while (p < end && is_ws(*p))
        p++;
    while (p < end && *p) {
        const char *q = p;
        while (q < end && *q && *q != '\n' && *q != '\r')
            q++;
        const char *e = q;
        // p stands on a character that is not white space, so this stops at least one past it, and
        // no empty line is written.
        while (e > p && is_ws(e[-1]))
            e--;
        indent(w, depth);
        escape(w, p, (size_t)(e - p), false);
        w.out += '\n';
        p = q;
        // Takes the line break, blank lines and the next line's indentation together, which
        // restores the rule that p starts on a visible character.
        while (p < end && is_ws(*p))
            p++;
    }
}

/* "]]>" cannot appear inside a section: it is split across two, "]]" ending one and ">" starting the next. */
void write_cdata(Writer &w, const t_xmltree_charnode *x, long depth)
{
    indent(w, depth);
    w.out += "<![CDATA[";
    std::string_view s(x->data ? x->data : "", (size_t)(x->data ? x->length : 0));
    size_t from = 0;
    // For "a]]>b" the mark is found at 1: "a]]" is written, the section is closed and reopened,
    // and from becomes 3, so ">b" follows in the second one. Going on at at + 2 is what parts the
    // brackets from the ">".
    for (size_t at; (at = s.find("]]>", from)) != std::string_view::npos; from = at + 2) {
        w.out.append(s.substr(from, at + 2 - from));
        w.out += "]]><![CDATA[";
    }
    w.out.append(s.substr(from));
    w.out += "]]>\n";
}

/* A comment may hold neither "--" nor end with "-": a space goes between such dashes. */
void write_comment(Writer &w, const t_xmltree_charnode *x, long depth)
{
    indent(w, depth);
    w.out += "<!--";
    const char *s = x->data ? x->data : "";
    size_t n = x->data ? (size_t)x->length : 0;
    // "a--b-" is written as "a- -b- ": the first dash has another after it and the last one would
    // touch the closing "-->". The added spaces become part of the comment when it is read again.
    for (size_t i = 0; i < n; i++) {
        w.out += s[i];
        if (s[i] == '-' && (i + 1 == n || s[i + 1] == '-'))
            w.out += ' ';
    }
    w.out += "-->\n";
}

void write_close(Writer &w, t_xmltree_node *x, long depth)
{
    indent(w, depth);
    w.out += "</";
    w.out += x->nodename->s_name;
    w.out += ">\n";
}

/* Writes one node; answers true when an element was opened whose children must follow. */
bool write_open(Writer &w, t_xmltree_node *x, long depth)
{
    const XmlSyms &y = xmlsyms();
    if (x->nodetype == y.text) {
        write_text(w, reinterpret_cast<t_xmltree_charnode *>(x), depth);
        return false;
    }
    if (x->nodetype == y.cdata) {
        write_cdata(w, reinterpret_cast<t_xmltree_charnode *>(x), depth);
        return false;
    }
    if (x->nodetype == y.comment) {
        write_comment(w, reinterpret_cast<t_xmltree_charnode *>(x), depth);
        return false;
    }
    // Whatever is not text, CDATA or a comment is written as an element. Character nodes must have
    // left above, as they have no tag of their own.
    indent(w, depth);
    w.out += '<';
    w.out += x->nodename->s_name;
    if (x->attributes) {
        std::string value;
        for (t_llelem *e = x->attributes->l_head; e; e = e->next) {
            auto *a = static_cast<t_xmltree_node *>(e->thing);
            if (!a)
                continue;
            // The result needs no check: an attribute without a value leaves the string empty and
            // is written as name="".
            xml_node_value_text(a, value);
            w.out += ' ';
            w.out += a->nodename->s_name;
            w.out += "=\"";
            escape(w, value.data(), value.size(), true);
            w.out += '"';
        }
    }
    // A childless element is complete here. The answer must be false, since write_node calls
    // write_close only for elements it has gone down into.
    if (!x->firstchild) {
        w.out += " />\n";
        return false;
    }
    w.out += ">\n";
    return true;
}

/* The subtree in document order without recursion: a file may nest as deep as it likes. */
void write_node(Writer &w, t_xmltree_node *root, long depth)
{
    t_xmltree_node *n = root;
    long d = depth;
    while (n) {
        if (write_open(w, n, d)) {
            n = n->firstchild;
            d++;
            continue;
        }
        // Climbs from the last child, closing each parent, until a node has a sibling or the root
        // is reached. For a holding only b: b is written at depth 1, the climb returns to a at
        // depth 0 and closes it, and the walk ends.
        while (n != root && !n->nextsibling) {
            n = n->parentnode;
            d--;
            write_close(w, n, d);
        }
        // The root's own siblings are not followed; a caller that wants them, such as
        // xmltree_document_totext, starts a walk for each.
        n = n == root ? nullptr : n->nextsibling;
    }
}

// A node with no owner stands for itself, which covers the document node. Null comes back when
// what is found is not a document, so callers must allow for it.
t_xmltree_document *owner_doc(t_xmltree_node *x)
{
    t_xmltree_node *d = x->ownerdocument ? x->ownerdocument : x;
    return d->nodetype == xmlsyms().document ? reinterpret_cast<t_xmltree_document *>(d) : nullptr;
}

/* Encodes UTF-8 text for the document through its converter; false (posted) when it cannot. */
bool encode(t_xmltree_document *doc, std::string &text)
{
    // These cases leave the text as UTF-8 and count as success: no document, UTF-8 as the target,
    // an encoding the module does not know, or nothing to convert.
    if (!doc || doc->encoding == xmlsyms().utf8 || !xml_is_known_encoding(doc->encoding) || text.empty())
        return true;
    // The converter sits in the document only during this call; it is freed and the field cleared
    // before returning, whether the conversion worked or not.
    doc->converter = charset_converter_new(xmlsyms().utf8, doc->encoding);
    bool ok = false;
    if (doc->converter) {
        char *out = nullptr;
        long outlen = 0;
        if (charset_converter_convert(doc->converter, text.data(), (long)text.size(), &out, &outlen) == 0 && out) {
            // The text is replaced only on success. The length is taken from the converter, since
            // an encoding such as UTF-16 puts zero bytes inside the text.
            text.assign(out, (size_t)outlen);
            ok = true;
        }
        sysmem_freeptr(out);
        object_free(doc->converter);
        doc->converter = nullptr;
    }
    if (!ok)
        error("xmltree_document_write: could not convert the text to %s", doc->encoding->s_name);
    return ok;
}

/* Console lines are cut to what one posted line holds. */
void post_line(std::string &line)
{
    constexpr size_t kLine = 1023;
    // Shortens the caller's string itself; print_node can allow this because it assigns the line
    // anew each time.
    if (line.size() > kLine)
        line.resize(kLine);
    post("%s", line.c_str());
}

// The same walk as write_node, for the console: four spaces a level and no entities. Text, CDATA
// and comment nodes show only their node name, not their content.
void print_node(t_xmltree_node *root)
{
    t_xmltree_node *n = root;
    long d = 0;
    std::string line, value;
    while (n) {
        line.assign((size_t)d * 4, ' ');
        line += '<';
        line += n->nodename->s_name;
        if (n->attributes) {
            for (t_llelem *e = n->attributes->l_head; e; e = e->next) {
                auto *a = static_cast<t_xmltree_node *>(e->thing);
                if (!a)
                    continue;
                xml_node_value_text(a, value);
                line += ' ';
                line += a->nodename->s_name;
                line += "=\"";
                line += value.substr(0, 1023);
                line += '"';
            }
        }
        line += n->firstchild ? ">" : " />";
        post_line(line);
        if (n->firstchild) {
            n = n->firstchild;
            d++;
            continue;
        }
        while (n != root && !n->nextsibling) {
            n = n->parentnode;
            d--;
            line.assign((size_t)d * 4, ' ');
            line += "</";
            line += n->nodename->s_name;
            line += '>';
            post_line(line);
        }
        n = n == root ? nullptr : n->nextsibling;
    }
}

// Copies a name whole or not at all: one that leaves no room for the closing zero is refused,
// since a cut name could mean another file. On false the buffer is untouched.
bool name_arg(long ac, atom *av, char *buf, size_t size)
{
    if (ac < 1 || !av || atom_gettype(av) != A_SYM)
        return false;
    symbol *s = atom_getsym(av);
    if (!s || std::strlen(s->s_name) >= size)
        return false;
    std::snprintf(buf, size, "%s", s->s_name);
    return true;
}

} // namespace

extern "C" {

/* ---- Parser callbacks ---- */

void xmltree_document_xmlparse_xmldecl(void *ud, const char *, const char *encoding, int)
{
    t_xmltree_document *doc = doc_of(ud);
    symbol *enc = encoding ? gensym(encoding) : nullptr;
    // The header is kept only with an encoding the module knows. In the other branch the document
    // will be written as UTF-8 without a declaration. A text with no declaration does not call
    // this, so the fields keep their former values.
    if (enc && xml_is_known_encoding(enc)) {
        doc->header = 1;
        doc->encoding = enc;
    } else {
        doc->header = 0;
        doc->encoding = xmlsyms().utf8;
    }
}

// Builds the element and makes it the cursor, so whatever comes before its end tag is added below
// it. parsedepth moves along with the cursor and is what too_deep compares with the limit.
void xmltree_document_xmlparse_element_start(void *ud, const char *name, const char **attrs)
{
    t_xmltree_document *doc = doc_of(ud);
    if (too_deep(doc))
        return;
    t_xmltree_element *e = xmltree_document_createelement(doc, gensym(name));
    if (!e)
        return;
    xmltree_node_appendchild(doc->parsecursor, e);
    doc->parsecursor = e;
    doc->parsedepth++;
    // Expat gives names and values in turn, closed by a null: {"id", "7", null} makes one pass and
    // one attribute.
    for (size_t i = 0; attrs && attrs[i] && attrs[i + 1]; i += 2) {
        t_xmltree_attribute *a = xmltree_document_createattribute(doc, gensym(attrs[i]));
        if (!a)
            continue;
        xmltree_node_setnodevalasstring(&a->a_node, attrs[i + 1]);
        a->specified = 1;
        xmltree_element_setattributenode(e, a);
    }
}

void xmltree_document_xmlparse_element_end(void *ud, const char *)
{
    // An end tag of an element only counted must not move the cursor, as its start tag did not.
    if (beyond_end())
        return;
    t_xmltree_document *doc = doc_of(ud);
    doc->parsedepth--;
    // The document node has no parent, so the cursor never climbs above it.
    if (doc->parsecursor && doc->parsecursor->parentnode)
        doc->parsecursor = doc->parsecursor->parentnode;
}

void xmltree_document_xmlparse_characterdata(void *ud, const char *s, int len)
{
    t_xmltree_document *doc = doc_of(ud);
    t_xmltree_node *cur = doc->parsecursor;
    if (!cur || len <= 0 || beyond())
        return;
    /* every chunk whole, however long: expat hands long text over in chunks of its own choosing */
    if (cur->nodetype == xmlsyms().cdata) {
        // Inside a CDATA section the cursor is the section node itself, so the bytes go straight
        // into it and not into a child.
        xml_charnode_appendbytes(reinterpret_cast<t_xmltree_charnode *>(cur), s, (size_t)len);
        return;
    }
    // Chunks in a row join into one node: "a&amp;b" may arrive in three pieces and still gives the
    // single text "a&b". After a comment or an element the last child is no longer text, and a new
    // node starts.
    if (cur->lastchild && cur->lastchild->nodetype == xmlsyms().text) {
        xml_charnode_appendbytes(reinterpret_cast<t_xmltree_charnode *>(cur->lastchild), s, (size_t)len);
        return;
    }
    t_xmltree_text *t = xmltree_document_createtextnode(doc, nullptr);
    if (!t)
        return;
    // Expat's chunk has no closing zero, so the node is created empty and filled with an explicit
    // length.
    xml_charnode_settext(t, s, (size_t)len);
    xmltree_node_appendchild(cur, &t->c_node);
}

void xmltree_document_xmlparse_comment(void *ud, const char *data)
{
    if (beyond())
        return;
    t_xmltree_document *doc = doc_of(ud);
    t_xmltree_comment *c = xmltree_document_createcomment(doc, data);
    // A comment the tree did not take has no owner and must be freed here.
    if (c && xmltree_node_appendchild(doc->parsecursor, &c->c_node) != 0)
        object_free(c);
}

void xmltree_document_xmlparse_cdata_start(void *ud)
{
    if (beyond())
        return;
    t_xmltree_document *doc = doc_of(ud);
    t_xmltree_cdata *c = xmltree_document_createcdatasection(doc, nullptr);
    if (!c)
        return;
    xmltree_node_appendchild(doc->parsecursor, &c->c_node);
    // The section becomes the cursor so that character data finds it. No limit check is needed,
    // because no element can open inside a section.
    doc->parsecursor = &c->c_node;
    doc->parsedepth++;
}

void xmltree_document_xmlparse_cdata_end(void *ud)
{
    // No element starts or ends within a section, so this test gives the same answer as at the
    // section's start, and the cursor moves stay paired.
    if (beyond())
        return;
    t_xmltree_document *doc = doc_of(ud);
    doc->parsedepth--;
    if (doc->parsecursor && doc->parsecursor->parentnode)
        doc->parsecursor = doc->parsecursor->parentnode;
}

void xmltree_document_xmlparse_processinginstruction(void *ud, const char *target, const char *data)
{
    t_xmltree_document *doc = doc_of(ud);
    // The document has room for one instruction: a later one overwrites it, and
    // xmltree_document_totext writes it ahead of all nodes, wherever it stood in the text.
    doc->pi = 1;
    doc->pitarget = gensym(target ? target : "");
    doc->pidata = gensym(data ? data : "");
}

// The document type is not kept in the tree, so writing a document that was read leaves it out.
void xmltree_document_xmlparse_doctype_start(void *, const char *, const char *, const char *, int) {}
void xmltree_document_xmlparse_doctype_end(void *) {}
void xmltree_document_xmlparse_default(void *, const char *, int) {}

/* ---- Reading ---- */

t_plixerr xmltree_document_parse(t_xmltree_document *x, const char *text, long len, const char *filename)
{
    if (!x || (!text && len > 0) || len < 0)
        return PLIX_ERR_GENERIC;
    // New nodes are appended to the document node after any children it already has; a caller that
    // wants a fresh tree removes those first.
    x->parsecursor = &x->d_node;
    x->parsedepth = 0;
    XML_Parser p = XML_ParserCreate(nullptr);
    if (!p) {
        error("xmltree_document: could not allocate memory for parser");
        return PLIX_ERR_OUT_OF_MEM;
    }
    /* undeclared text that is not UTF-8 is brought to UTF-8 here, once; everything else expat decodes */
    char *converted = nullptr;
    if (len > 0 && !encoding_is_declared(text, len) && !charset_isvalidutf8(text, len, nullptr)) {
        symbol *guess = charset_whichencoding(text, len, nullptr);
        long outlen = 0;
        // When the guess is "binary" or UTF-8, or the conversion fails, the bytes go to expat as
        // they are, and it reports what it cannot read.
        if (guess && guess != gensym("binary") && guess != xmlsyms().utf8 &&
            charset_convert(guess, text, len, xmlsyms().utf8, &converted, &outlen) == 0 && converted) {
            text = converted;
            // A closing zero counted by the converter is dropped, since expat would take it for an
            // invalid character: 11 bytes ending in zero are passed on as 10.
            len = outlen > 0 && converted[outlen - 1] == 0 ? outlen - 1 : outlen;
        }
    }
    XML_SetUserData(p, x);
    XML_SetXmlDeclHandler(p, xmltree_document_xmlparse_xmldecl);
    XML_SetElementHandler(p, xmltree_document_xmlparse_element_start, xmltree_document_xmlparse_element_end);
    XML_SetCharacterDataHandler(p, xmltree_document_xmlparse_characterdata);
    XML_SetCommentHandler(p, xmltree_document_xmlparse_comment);
    XML_SetCdataSectionHandler(p, xmltree_document_xmlparse_cdata_start, xmltree_document_xmlparse_cdata_end);
    XML_SetProcessingInstructionHandler(p, xmltree_document_xmlparse_processinginstruction);
    XML_SetDoctypeDeclHandler(p, xmltree_document_xmlparse_doctype_start, xmltree_document_xmlparse_doctype_end);
    /* the expanding form: a plain default handler would turn off the expansion of internal entities */
    XML_SetDefaultHandlerExpand(p, xmltree_document_xmlparse_default);
    t_plixerr result = PLIX_ERR_NONE;
    parse_state ps;
    ps.parser = p;
    parse_state *outer = t_parse;   // a handler may read another document meanwhile
    t_parse = &ps;
    long done = 0;
    // The body runs once even for an empty text, so that expat gets its final call and can report
    // the missing root element.
    do {
        // XML_Parse takes its length as an int, so a long text goes in pieces. 1,500,000,000 bytes
        // make two calls, 1,073,741,823 and then 426,258,177 bytes, and only the second is marked
        // as last.
        int chunk = (int)std::min<long>(len - done, INT_MAX / 2);
        bool last = done + chunk >= len;
        if (XML_Parse(p, text + done, chunk, last ? 1 : 0) == XML_STATUS_ERROR) {
            // The nesting comes first: when the callbacks stopped the parser, expat's own error
            // would only say that parsing was aborted.
            if (ps.deepest)
                post_depth_error(ps.deepest, ps.at, filename);
            else
                post_parse_error(p, text, len, filename);
            result = PLIX_ERR_GENERIC;
            break;
        }
        done += chunk;
    } while (done < len);
    if (ps.beyond && result == PLIX_ERR_NONE) {   // the text ended inside the levels only counted
        post_depth_error(ps.deepest, ps.at, filename);
        result = PLIX_ERR_GENERIC;
    }
    // There is no return between setting t_parse and this line, and there must be none: the
    // pointer would be left aimed at a local that is gone.
    t_parse = outer;
    // Both the parser and the converted copy are read by the error messages above, so they are
    // released only now.
    XML_ParserFree(p);
    sysmem_freeptr(converted);
    /* a malformed text keeps what was parsed before the error: every node made is already whole and linked */
    x->parsecursor = nullptr;
    x->parsedepth = 0;
    return result;
}

t_plixerr xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, long len)
{
    // The null file name makes the messages speak of a buffer. The document's present children
    // stay, and the parsed nodes follow them.
    return xmltree_document_parse(x, text, len, nullptr);
}

t_plixerr xmltree_document_readfile(const char *name, short path, t_xmltree_document **doc)
{
    if (!name || !doc)
        return PLIX_ERR_GENERIC;
    t_filehandle fh = nullptr;
    // Opening comes before a document is made, so a missing file leaves a null *doc null.
    if (seam_path_opensysfile(name, path, &fh, SEAM_PATH_READ_PERM) || !fh)
        return PLIX_ERR_GENERIC;
    // A document made here belongs to the caller through *doc, also when reading or parsing fails
    // further on.
    if (!*doc)
        *doc = xmltree_document_new(nullptr, 0, nullptr);
    t_xmltree_document *x = *doc;
    if (!x) {
        sysfile_close(fh);
        return PLIX_ERR_GENERIC;
    }
    x->filename = gensym(name);
    x->path = path;
    // The full path serves the error messages only; the bare name stands in when it cannot be had.
    std::string full(SEAM_MAX_PATH_CHARS, '\0');
    if (seam_path_topathname(path, name, full.data()) != 0)
        std::snprintf(full.data(), full.size(), "%s", name);
    /* the bytes as they are: line breaks and the declared encoding are expat's to handle */
    t_handle h = nullptr;
    t_plixerr rerr = sysfile_readtohandle(fh, &h);
    sysfile_close(fh);
    if (!h) {
        error("xmltree_document: could not allocate buffer for reading file");
        return PLIX_ERR_GENERIC;
    }
    /* the file's tree replaces the old one, also the part of it read before a parse error; a file that
    ** could not be read at all leaves the document as it was */
    if (rerr != 0 && rerr != SYSFILE_EOF) {
        sysmem_freehandle(h);
        return PLIX_ERR_GENERIC;
    }
    xmltree_node_removeallchildren(&x->d_node);
    t_plixerr err = xmltree_document_parse(x, *h, (long)sysmem_handlesize(h), full.c_str());
    sysmem_freehandle(h);
    return err;
}

t_plixerr xmltree_document_read(t_xmltree_document *x, symbol *, long ac, atom *av)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    char name[SEAM_MAX_PATH_CHARS] = "<none>";
    short path = 0;
    t_fourcc type = 0;
    // Only a symbol as first argument names a file; no argument, or one of another type, opens the
    // dialog.
    if (ac > 0 && av && atom_gettype(av) == A_SYM) {
        if (!name_arg(ac, av, name, sizeof name))
            return PLIX_ERR_GENERIC;
        // The search works on name and path in place, and what it leaves there is what gets
        // opened.
        if (g_xmltree_fileseams.locatefile_extended(name, &path, &type, nullptr, 0) != 0)
            return PLIX_ERR_GENERIC;
    } else {
        if (g_xmltree_fileseams.open_dialog(name, &path, &type, nullptr, 0) != 0)
            return PLIX_ERR_GENERIC;
    }
    // x is not null here, so xmltree_document_readfile fills this document and does not put a new
    // one in the local pointer.
    return xmltree_document_readfile(name, path, &x);
}

/* ---- Writing ---- */

char *xmltree_document_totext(t_xmltree_document *x, long *len)
{
    if (!x)
        return nullptr;
    std::string out;
    // The limit must match the encoding used by encode() below, or characters the target cannot
    // hold would reach the converter without having become references.
    Writer w{out, encoding_limit(x->encoding)};
    if (x->header) {
        out += "<?xml version=\"1.0\" encoding=\"";
        out += x->encoding->s_name;
        out += "\" standalone=\"yes\"?>\n\n";
    }
    if (x->pi) {
        out += "<?";
        out += x->pitarget->s_name;
        out += ' ';
        out += x->pidata->s_name;
        out += "?>\n\n";
    }
    for (t_xmltree_node *c = x->d_node.firstchild; c; c = c->nextsibling)
        write_node(w, c, 0);
    // Encoding comes after everything is assembled, so the declaration and the instruction are
    // converted along with the nodes.
    if (!encode(x, out))
        return nullptr;
    // The caller owns the result and frees it with sysmem_freeptr. An empty document gives a
    // pointer to a lone zero byte, so null always means failure.
    char *text = sysmem_newptr((t_ptr_size)out.size() + 1);
    if (!text)
        return nullptr;
    std::memcpy(text, out.data(), out.size());
    text[out.size()] = 0;
    // The closing zero is not counted. In UTF-16 the text holds zero bytes of its own, and only
    // this length tells where it ends.
    if (len)
        *len = (long)out.size();
    return text;
}

// Writes one subtree at the file's current position, without declaration or instruction, starting
// at the given indentation. A failed conversion writes nothing.
void xmltree_node_write(t_xmltree_node *x, t_filehandle fh, long depth)
{
    if (!x || !fh)
        return;
    t_xmltree_document *doc = owner_doc(x);
    std::string out;
    Writer w{out, encoding_limit(doc ? doc->encoding : nullptr)};
    write_node(w, x, depth);
    if (!encode(doc, out))
        return;
    t_ptr_size count = out.size();
    sysfile_write(fh, &count, out.data());
}

t_plixerr xmltree_document_writefile(t_xmltree_document *x, const char *name, short path, long)
{
    if (!x || !name)
        return PLIX_ERR_GENERIC;
    long len = 0;
    char *text = xmltree_document_totext(x, &len);
    if (!text)
        return PLIX_ERR_GENERIC;
    t_filehandle fh = nullptr;
    if (short cerr = seam_path_createsysfile(name, path, PLIX_FOURCC('T', 'E', 'X', 'T'), &fh); cerr || !fh) {
        // The call can report no error and still give no file; -1 then stands in as the reason.
        error("xmltree_document_write: could not open file %s: %s", name, platform_fileio_reason(cerr ? cerr : -1));
        sysmem_freeptr(text);
        return PLIX_ERR_GENERIC;
    }
    x->filename = gensym(name);
    x->path = path;
    t_ptr_size count = (t_ptr_size)len;
    t_plixerr err = sysfile_write(fh, &count, text);
    // The length is set only after a good write, to exactly the bytes of this text. The close
    // below happens in either case, and the earlier of the two errors is the one reported.
    if (!err)
        err = sysfile_seteof(fh, (uint64_t)len);
    /* the temporary file replaces the old one only now, and only when every write went through */
    t_plixerr cerr = sysfile_close(fh);
    sysmem_freeptr(text);
    if (err || cerr) {
        error("xmltree_document_write: could not write file %s: %s", name, platform_fileio_reason(err ? err : cerr));
        return err ? err : cerr;
    }
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_document_write(t_xmltree_document *x, symbol *, long ac, atom *av)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    char name[SEAM_MAX_PATH_CHARS] = "untitled.xml";
    short path = 0;
    t_fourcc type = PLIX_FOURCC('T', 'E', 'X', 'T');
    if (ac > 0 && av && atom_gettype(av) == A_SYM) {
        if (!name_arg(ac, av, name, sizeof name)) {
            error("xmltree_document_write: file name too long");
            return PLIX_ERR_GENERIC;
        }
    } else if (g_xmltree_fileseams.saveasdialog_extended(name, &path, &type, &type, 1) != 0) {
        // No name from the dialog means there is nothing to save, which is no error here;
        // xmltree_document_read does answer with one in that case.
        return PLIX_ERR_NONE;
    }
    return xmltree_document_writefile(x, name, path, 0);
}

void xmltree_document_print(t_xmltree_document *x)
{
    if (!x)
        return;
    for (t_xmltree_node *c = x->d_node.firstchild; c; c = c->nextsibling)
        print_node(c);
}

// Null means that the caller's text stands as it is, either because nothing needs replacing or
// because memory ran out, and *len is then unchanged. Otherwise the result is a new block for the
// caller to free, and *len is its length.
char *xmltree_convert_entities(const char *text, long *len)
{
    if (!text || !len || *len <= 0)
        return nullptr;
    long n = *len;
    long grown = n;
    for (long i = 0; i < n; i++) {
        switch (text[i]) {
        // Each entity adds its length less the one character it replaces: "&amp;" adds 4, "&lt;" 3
        // and "&quot;" 5. So "a<b" grows from 3 to 6. These sums size the block, so they must
        // agree with the replacements below.
        case '&': grown += 4; break;
        case '<': case '>': grown += 3; break;
        case '"': grown += 5; break;
        default: break;
        }
    }
    if (grown == n)
        return nullptr;
    // The cleared extra byte is the closing zero; the copying loop writes none.
    char *out = sysmem_newptrclear((t_ptr_size)grown + 1);
    if (!out)
        return nullptr;
    char *o = out;
    for (long i = 0; i < n; i++) {
        const char *rep = nullptr;
        switch (text[i]) {
        case '&': rep = "&amp;"; break;
        case '<': rep = "&lt;"; break;
        case '>': rep = "&gt;"; break;
        case '"': rep = "&quot;"; break;
        default: break;
        }
        if (rep) {
            size_t k = std::strlen(rep);
            std::memcpy(o, rep, k);
            o += k;
        } else {
            *o++ = text[i];
        }
    }
    *len = grown;
    return out;
}

// Gathers the text of one node after another into a fixed buffer, with state->used carrying the
// fill from call to call. Nodes that are not text, or whose text is blank, change nothing.
void xml_textslurp(t_xmltree_node *x, t_xml_textslurp_state *state)
{
    if (!x || !state || !state->buffer || state->size <= 0 || x->nodetype != xmlsyms().text)
        return;
    auto *t = reinterpret_cast<t_xmltree_charnode *>(x);
    if (!t->data || t->length <= 0 || std::strstr(t->data, "TEXT_HERE"))
        return;
    const char *p = t->data;
    while (*p && is_ws(*p))
        p++;
    if (!*p)
        return;
    // Holds the fill within the buffer with its last byte kept for the closing zero, whatever the
    // caller left in used.
    long used = std::clamp<long>(state->used, 0, state->size - 1);
    char *b = state->buffer;
    // Parts this node's text from the one before. With size 8 and "a 'b'" already in, used is 5;
    // "cdef" then adds a space and "c", and stops at 7 with "a 'b' c".
    if (used > 0 && used < state->size - 1)
        b[used++] = ' ';
    while (*p && used < state->size - 1) {
        // A run of white space becomes one space, and a double quote becomes a single one below.
        if (is_ws(*p)) {
            b[used++] = ' ';
            while (*p && is_ws(*p))
                p++;
            continue;
        }
        b[used++] = *p == '"' ? '\'' : *p;
        p++;
    }
    // used is at most size - 1 here, so the zero always fits; it is not counted, and the next call
    // writes over it.
    b[used] = 0;
    state->used = used;
}

} // extern "C"

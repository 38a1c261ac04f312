/*
** The XML node classes and the tree operations over them. Invariants after every change of a child list:
** firstchild/lastchild are the list's ends, sibling links mirror the list order, each child's parentnode is
** the list's owner, and no node is ever in two lists (a node inserted elsewhere is first taken out of its
** old parent). A node holds its value in one form at a time: atoms or text.
*/
#include "data/xml/xml.h"
#include "data/xml/xml_private.h"
#include "kernel/invariants.h"
#include "kernel/attributes/attr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/readatom.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>


namespace {

// Implements an editable XML tree whose document, element, attribute, text, comment and CDATA
// nodes are runtime objects of six registered classes. The create operations return loose nodes
// that carry an owner document but no parent; insert, append, replace and remove then change child
// lists inside the global critical region, keeping each list in step with the direct first, last
// and sibling pointers. Attributes live in a separate list on their element and point back through
// a_owner. A list frees the nodes it holds, so a node must leave one list before it enters
// another. xmltree_init fills the class pointers below and must have run before a node is
// allocated from them.
plixclass *s_document;
plixclass *s_element;
plixclass *s_attribute;
plixclass *s_text;
plixclass *s_comment;
plixclass *s_cdata;

/* Atoms of a text value are parsed again on every read, at most this many. */
constexpr long kMaxValueAtoms = 2048;
/* Atom values turned into text are cut to this many bytes (the NUL included). */
constexpr size_t kAtomTextSize = 8192;

t_linklist *new_list(void)
{
    /* Trees are changed on one thread at a time inside the global region; the list needs no lock of its own. */
    return linklist_new_locktype(LINKLIST_LOCK_NONE);
}

/* A node without children can only be x itself: the walk up is needed only for subtrees, which keeps
** building a deep tree linear. */
bool is_ancestor_or_self(t_xmltree_node *candidate, t_xmltree_node *x)
{
    if (candidate == x)
        return true;
    // Without this shortcut every append of a fresh leaf would climb from x to the root, so a
    // chain of n nested nodes would cost about n*n/2 steps.
    if (!candidate->firstchild)
        return false;
    // Putting a node under its own descendant would close a loop in the parent links, and the
    // walks that follow parentnode would not end. With a holding b, appending a to b finds a on
    // the way up from b and the caller refuses.
    for (t_xmltree_node *p = x; p; p = p->parentnode)
        if (p == candidate)
            return true;
    return false;
}

// Reads both ends back from the list instead of working them out from the change just made, so it
// serves insertion, removal and sorting alike. It must run after the list itself has been changed.
void recompute_ends(t_xmltree_node *x)
{
    if (!x->childnodes || linklist_getsize(x->childnodes) == 0) {
        x->firstchild = x->lastchild = nullptr;
        return;
    }
    x->firstchild = static_cast<t_xmltree_node *>(linklist_getindex(x->childnodes, 0));
    void *last = nullptr;
    linklist_last(x->childnodes, &last);
    x->lastchild = static_cast<t_xmltree_node *>(last);
}

#if PLIX_INVARIANTS
// The do/while wrapper makes the macro a single statement, which the unbraced if/else in
// check_links depends on.
#define XMLTREE_EXPECT(cond)                                                                       \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: xml tree invariant failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

/* The links of a child list against the list; long lists only now and then, so checks stay linear. */
void check_links(t_xmltree_node *x)
{
    t_atom_long n = x->childnodes ? linklist_getsize(x->childnodes) : 0;
    // The check runs after every list change, so a full walk each time would make building a long
    // list quadratic. Above the threshold only sizes divisible by 61 are walked, such as 61, 122
    // and 183 if they lie above it.
    if (n > PLIX_INVARIANTS_FULL && (n % 61) != 0)
        return;
    t_xmltree_node *prev = nullptr;
    t_atom_long seen = 0;
    for (t_llelem *e = x->childnodes ? x->childnodes->l_head : nullptr; e; e = e->next) {
        auto *c = static_cast<t_xmltree_node *>(e->thing);
        if (!c)
            continue;
        XMLTREE_EXPECT(c->n_ob.o_magic == OB_MAGIC);
        XMLTREE_EXPECT(c->parentnode == x);
        XMLTREE_EXPECT(c->previoussibling == prev);
        // Each forward link is checked from the following node, so the last node's forward link
        // has to be tested separately after the loop.
        if (prev)
            XMLTREE_EXPECT(prev->nextsibling == c);
        else
            XMLTREE_EXPECT(x->firstchild == c);
        prev = c;
        seen++;
    }
    XMLTREE_EXPECT(x->lastchild == prev);
    XMLTREE_EXPECT(!prev || prev->nextsibling == nullptr);
    // Empty slots are skipped above without being counted, so a list that holds one fails here: a
    // child list must contain nodes only.
    XMLTREE_EXPECT(seen == n);
}
#undef XMLTREE_EXPECT
#define XMLTREE_CHECK(x) check_links(x)
#else
#define XMLTREE_CHECK(x) ((void)0)
#endif

// Sets the upward links only; the caller has already placed the child in the list and sets the
// sibling links itself.
void adopt(t_xmltree_node *x, t_xmltree_node *child)
{
    child->parentnode = x;
    // A document has no owner document of its own, so its direct children get the document node
    // itself, and deeper nodes copy the pointer from their parent.
    child->ownerdocument = x->ownerdocument ? x->ownerdocument : x;
}

/* Takes a node out of its parent's list without freeing it, so it can go somewhere else. */
void detach(t_xmltree_node *child)
{
    // A loose node has no parent, so for freshly created nodes this returns at once. Attributes
    // are not handled here, since they are linked through a_owner and not through parentnode.
    t_xmltree_node *p = child->parentnode;
    if (!p || !p->childnodes)
        return;
    if (linklist_chuckobject(p->childnodes, child) == 0) {
        // The neighbours are joined while the child's own links still name them; those links are
        // cleared last. Taking b out of a, b, c leaves a and c pointing at each other.
        if (child->previoussibling)
            child->previoussibling->nextsibling = child->nextsibling;
        if (child->nextsibling)
            child->nextsibling->previoussibling = child->previoussibling;
        recompute_ends(p);
    }
    child->parentnode = nullptr;
    child->previoussibling = child->nextsibling = nullptr;
}

// Drops both forms whatever nodevalue_form says and leaves the node without a value. The setters
// call this before they store, which keeps the rule that only one form is held at a time.
void value_clear(t_xmltree_node *x)
{
    sysmem_freeptr(x->nodevalue_atoms);
    x->nodevalue_atoms = nullptr;
    x->nodevalue_count = 0;
    sysmem_freeptr(x->nodevalue_text);
    x->nodevalue_text = nullptr;
    x->nodevalue_form = XMLTREE_VALUE_NONE;
}

// Copies n bytes and adds the NUL, so the source need not be terminated. The block comes from
// sysmem and belongs to the caller; null means that memory ran out.
char *copy_text(const char *text, size_t n)
{
    char *p = sysmem_newptr((t_ptr_size)(n + 1));
    if (!p)
        return nullptr;
    if (n)
        std::memcpy(p, text, n);
    p[n] = 0;
    return p;
}

/* Delivers n atoms by the getter convention. */
void deliver_atoms(const atom *src, long n, long *ac, atom **av)
{
    // A positive count together with a non-null pointer means the caller brought its own array. It
    // is filled as far as it reaches and *ac becomes the number written: five atoms into room for
    // three give three, and the other two are dropped.
    if (*ac > 0 && *av) {
        long m = std::min(*ac, n);
        if (m > 0)
            std::memcpy(*av, src, sizeof(atom) * (size_t)m);
        *ac = m;
        return;
    }
    // An empty value allocates nothing and is reported as a null array with count 0.
    if (n <= 0) {
        *ac = 0;
        *av = nullptr;
        return;
    }
    *av = (atom *)sysmem_newptr((t_ptr_size)(sizeof(atom) * (size_t)n));
    if (!*av) {
        *ac = 0;
        return;
    }
    // The new array passes to the caller, who has to release it; the node keeps its own copy.
    std::memcpy(*av, src, sizeof(atom) * (size_t)n);
    *ac = n;
}

/* Grows a character node's block to hold need bytes (the NUL included). */
bool charnode_reserve(t_xmltree_charnode *x, t_atom_long need)
{
    if (x->data && x->c_capacity >= need)
        return true;
    // Doubling keeps repeated appends cheap. A new node that needs 5 bytes gets 16; needing 17
    // with 16 in hand gives 32, and needing 100 with 16 in hand gives 100.
    t_atom_long cap = std::max<t_atom_long>(need, x->c_capacity * 2);
    cap = std::max<t_atom_long>(cap, 16);
    char *p = x->data ? (char *)sysmem_resizeptr(x->data, (t_ptr_size)cap) : sysmem_newptr((t_ptr_size)cap);
    if (!p)
        return false;
    // A first block starts as an empty string, so that insertdata can move the tail with its NUL
    // even when the node had no data before.
    if (!x->data)
        p[0] = 0;
    // The fields change only after the allocation has succeeded, so after a failure the node still
    // names its old block and capacity.
    x->data = p;
    x->c_capacity = cap;
    return true;
}

plixclass *make_class(const char *name, method mnew, method mfree, long size)
{
    plixclass *c = class_new(name, mnew, mfree, size, nullptr, A_GIMME, 0);
    return c;
}

// Takes the setter before the getter, while attr_offset_new is passed the getter first; keep the
// swap in mind when adding accessors. With both left null the attribute is tied to the field at
// the offset alone.
void add_offset_attr(plixclass *c, const char *name, symbol *type, size_t offset, method set = nullptr,
                     method get = nullptr)
{
    class_addattr(c, attr_offset_new(name, type, 0, get, set, (long)offset));
}

// Keeps symbol fields from holding null, so that readers can use their s_name without a test.
symbol *sym_or_empty(symbol *s) { return s ? s : xmlsyms().empty; }

} // namespace

/* ---- Shared with the reader and writer ---- */

const XmlSyms &xmlsyms(void)
{
    // Filled once under the flag and not written here afterwards, so the returned reference can be
    // kept and read without a lock. Node types and encodings are compared elsewhere by these
    // pointers and not by their spelling.
    static XmlSyms s;
    static std::once_flag once;
    std::call_once(once, [] {
        s.empty = gensym("");
        s.document = gensym("document");
        s.element = gensym("element");
        s.attribute = gensym("attribute");
        s.text = gensym("text");
        s.comment = gensym("comment");
        s.cdata = gensym("cdata");
        s.utf8 = gensym("utf-8");
        s.utf16 = gensym("utf-16");
        s.latin1 = gensym("iso-8859-1");
        s.ascii = gensym("us-ascii");
    });
    return s;
}

// Accepts exactly these four symbols by pointer. Another name for the same encoding does not
// match, and createheader then falls back to utf-8.
bool xml_is_known_encoding(symbol *s)
{
    const XmlSyms &y = xmlsyms();
    return s == y.utf8 || s == y.utf16 || s == y.latin1 || s == y.ascii;
}

// Writes most atoms with one trailing space as separator and trims the last one at the end. The
// long 1, a comma and the long 2 grow as "1 ", then "1, ", then "1, 2 ", and come out as "1, 2".
void xml_atoms_to_text(const atom *av, long ac, std::string &out)
{
    out.clear();
    // Large enough for the integer cases: a 64-bit number takes at most 20 characters, to which a
    // dollar sign, a space and the NUL are added.
    char buf[64];
    for (long i = 0; i < ac; i++) {
        const atom *a = av + i;
        switch (a->a_type) {
        case A_LONG:
            std::snprintf(buf, sizeof buf, "%lld ", (long long)a->a_w.w_long);
            out += buf;
            break;
        case A_FLOAT: {
            std::string f;
            // The length is measured first because %f writes out all integer digits, and a double
            // near its upper limit has more than 300 of them, too many for buf.
            int n = std::snprintf(nullptr, 0, "%f", a->a_w.w_float);
            f.resize((size_t)std::max(n, 0) + 1);
            std::snprintf(f.data(), f.size(), "%f", a->a_w.w_float);
            f.resize((size_t)std::max(n, 0));
            // Zeros are stripped only behind a decimal point, and the point itself stays: 0.5 goes
            // from "0.500000" to "0.5" and 2.0 from "2.000000" to "2.", which still differs from
            // the integer 2. Text without a point, such as "inf", is left as it is.
            if (f.find('.') != std::string::npos)
                while (!f.empty() && f.back() == '0')
                    f.pop_back();
            out += f;
            out += ' ';
            break;
        }
        case A_SYM:
            out += a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
            out += ' ';
            break;
        case A_OBJ: {
            auto *o = static_cast<object *>(a->a_w.w_obj);
            // The magic number tells a live object, which is written as its class name, from
            // another pointer, which is written as a plain word.
            if (o && o->o_magic == OB_MAGIC) {
                out += object_classname(o)->s_name;
                out += ' ';
            } else {
                out += "pointer ";
            }
            break;
        }
        case A_COMMA:
            // Removes the space left by the atom before, so that the comma sits directly behind
            // it.
            if (!out.empty())
                out.pop_back();
            out += ", ";
            break;
        case A_DOLLAR:
            std::snprintf(buf, sizeof buf, "$%lld ", (long long)a->a_w.w_long);
            out += buf;
            break;
        case A_DOLLSYM:
            out += '$';
            out += a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
            break;
        default:
            break;
        }
        if (out.size() >= kAtomTextSize) {
            // Leaves 8191 bytes, so that with a NUL the text fills exactly kAtomTextSize. The
            // remaining atoms are not converted.
            out.resize(kAtomTextSize - 1);
            break;
        }
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
}

// Returns false when no value is set, which lets a caller tell that apart from an empty text; out
// is empty in both cases. This reads the nodevalue fields only, so the characters of text, comment
// and CDATA nodes, kept in data, are not seen here.
bool xml_node_value_text(t_xmltree_node *x, std::string &out)
{
    out.clear();
    if (x->nodevalue_form == XMLTREE_VALUE_TEXT && x->nodevalue_text) {
        out = x->nodevalue_text;
        return true;
    }
    if (x->nodevalue_form == XMLTREE_VALUE_ATOMS) {
        xml_atoms_to_text(x->nodevalue_atoms, (long)x->nodevalue_count, out);
        return true;
    }
    return false;
}

void xml_charnode_settext(t_xmltree_charnode *x, const char *text, size_t n)
{
    // The node is emptied before anything can fail, so null text or a failed allocation leaves an
    // empty node and not the old contents. The block and its capacity are kept for reuse, and text
    // must not point into it.
    x->length = 0;
    if (x->data)
        x->data[0] = 0;
    if (!text)
        return;
    if (!charnode_reserve(x, (t_atom_long)n + 1))
        return;
    std::memcpy(x->data, text, n);
    x->data[n] = 0;
    x->length = (t_atom_long)n;
}

bool xml_charnode_appendbytes(t_xmltree_charnode *x, const char *text, size_t n)
{
    // Takes a byte count, so the source needs no NUL. The request covers old length, new bytes and
    // NUL: 10 bytes held plus 6 new ones ask for 17. If it fails, length and contents stay as they
    // were.
    if (!charnode_reserve(x, x->length + (t_atom_long)n + 1))
        return false;
    std::memcpy(x->data + x->length, text, n);
    x->length += (t_atom_long)n;
    x->data[x->length] = 0;
    return true;
}

// The test to make before a node is cast to t_xmltree_charnode: the other three types have no
// length and data fields at that place. Null gives false.
bool xml_is_charnode(t_xmltree_node *x)
{
    const XmlSyms &y = xmlsyms();
    return x && (x->nodetype == y.text || x->nodetype == y.comment || x->nodetype == y.cdata);
}

extern "C" {

/* ---- Common fields ---- */

void xmltree_node_new(t_xmltree_node *x, symbol *nodetype)
{
    if (!x)
        return;
    // Clears only what lies behind the object header, because object_alloc has already filled the
    // header in and the node could not be dispatched or freed without it. Fields that a derived
    // type adds after the common part are not cleared and must be set by its own constructor.
    std::memset(reinterpret_cast<char *>(x) + sizeof(object), 0, sizeof(t_xmltree_node) - sizeof(object));
    x->nodename = xmlsyms().empty;
    x->nodetype = sym_or_empty(nodetype);
}

// Releases what the node holds, but not the node's own memory, and does not touch the parent's
// list or the neighbours' links. A node that still sits in a list must therefore be taken out by
// that list's operations and not be freed directly.
void xmltree_node_free(t_xmltree_node *x)
{
    if (!x)
        return;
    if (x->childnodes) {
        /* every descendant is moved up into this list first, so each node freed below has no children
        ** left: freeing never recurses, however deep the tree a file made */
        for (t_llelem *e = x->childnodes->l_head; e; e = e->next) {
            auto *c = static_cast<t_xmltree_node *>(e->thing);
            if (!c || !c->childnodes)
                continue;
            // Nodes appended here lie further along the same list, so the outer loop reaches them
            // as well. With a holding b, b holding c, and d beside a, the list grows from a, d to
            // a, d, b and then to a, d, b, c.
            while (linklist_getsize(c->childnodes) > 0) {
                void *g = linklist_getindex(c->childnodes, 0);
                linklist_chuckindex(c->childnodes, 0);
                if (g)
                    linklist_append(x->childnodes, g);
            }
            c->firstchild = c->lastchild = nullptr;
        }
        // Frees the flattened list together with its nodes. Their parent and sibling links are out
        // of date by now, which does no harm because nothing follows them before the nodes are
        // gone.
        object_free(x->childnodes);
    }
    x->childnodes = nullptr;
    if (x->attributes)
        object_free(x->attributes);
    x->attributes = nullptr;
    value_clear(x);
    x->firstchild = x->lastchild = x->previoussibling = x->nextsibling = nullptr;
    x->parentnode = x->ownerdocument = nullptr;
}

void xmltree_charnode_new(t_xmltree_charnode *x, symbol *nodetype)
{
    if (!x)
        return;
    xmltree_node_new(&x->c_node, nodetype);
    // A character node has no name of its own, so it carries its type symbol as nodename. A tag
    // search for that symbol therefore finds these nodes too.
    x->c_node.nodename = x->c_node.nodetype;
    x->length = 0;
    x->data = nullptr;
    x->c_capacity = 0;
}

void xmltree_charnode_free(t_xmltree_charnode *x)
{
    if (!x)
        return;
    xmltree_node_free(&x->c_node);
    sysmem_freeptr(x->data);
    x->data = nullptr;
    x->length = 0;
    x->c_capacity = 0;
}

/* ---- The six classes ---- */

t_xmltree_document *xmltree_document_new(symbol *, long, atom *)
{
    // The class pointer used on the next line is null until the set-up has run.
    xmltree_init();
    auto *x = (t_xmltree_document *)object_alloc(s_document);
    if (!x)
        return nullptr;
    // Fills only the common part of the node; the document's own fields are set one by one below.
    xmltree_node_new(&x->d_node, xmlsyms().document);
    x->filename = xmlsyms().empty;
    x->path = 0;
    x->parsecursor = nullptr;
    x->parsedepth = 0;
    x->header = 0;
    x->encoding = xmlsyms().utf8;
    x->pi = 0;
    x->pitarget = xmlsyms().empty;
    x->pidata = xmlsyms().empty;
    x->converter = nullptr;
    return x;
}

void xmltree_document_free(t_xmltree_document *x)
{
    if (!x)
        return;
    xmltree_node_free(&x->d_node);
    // The converter belongs to the document and is released with it; it stays null for documents
    // that never got one.
    if (x->converter)
        object_free(x->converter);
    x->converter = nullptr;
}

t_xmltree_element *xmltree_element_new(symbol *, long, atom *)
{
    xmltree_init();
    auto *x = (t_xmltree_element *)object_alloc(s_element);
    xmltree_node_new(x, xmlsyms().element);
    return x;
}

void xmltree_element_free(t_xmltree_element *x) { xmltree_node_free(x); }

t_xmltree_attribute *xmltree_attribute_new(symbol *, long, atom *)
{
    xmltree_init();
    auto *x = (t_xmltree_attribute *)object_alloc(s_attribute);
    if (!x)
        return nullptr;
    xmltree_node_new(&x->a_node, xmlsyms().attribute);
    x->specified = 0;
    // Stays null until setattributenode puts the attribute on an element.
    x->a_owner = nullptr;
    return x;
}

void xmltree_attribute_free(t_xmltree_attribute *x)
{
    if (x)
        xmltree_node_free(&x->a_node);
}

static t_xmltree_charnode *charnode_alloc(plixclass *c, symbol *type)
{
    xmltree_init();
    auto *x = (t_xmltree_charnode *)object_alloc(c);
    xmltree_charnode_new(x, type);
    return x;
}

t_xmltree_text *xmltree_text_new(symbol *, long, atom *) { return charnode_alloc(s_text, xmlsyms().text); }
void xmltree_text_free(t_xmltree_text *x) { xmltree_charnode_free(x); }
t_xmltree_comment *xmltree_comment_new(symbol *, long, atom *)
{
    return charnode_alloc(s_comment, xmlsyms().comment);
}
void xmltree_comment_free(t_xmltree_comment *x) { xmltree_charnode_free(x); }
t_xmltree_cdata *xmltree_cdata_new(symbol *, long, atom *) { return charnode_alloc(s_cdata, xmlsyms().cdata); }
void xmltree_cdata_free(t_xmltree_cdata *x) { xmltree_charnode_free(x); }

/* ---- Create operations ---- */

t_xmltree_element *xmltree_document_createelement(t_xmltree_document *doc, symbol *tag)
{
    // A tag is required, while a null doc is accepted and gives an element without an owner
    // document. The result is in no list yet, so the caller owns it until it is inserted
    // somewhere.
    if (!tag)
        return nullptr;
    t_xmltree_element *e = xmltree_element_new(nullptr, 0, nullptr);
    if (!e)
        return nullptr;
    e->nodename = tag;
    e->ownerdocument = doc ? &doc->d_node : nullptr;
    return e;
}

// Shared last step of the three character node creators. It takes the result of the constructor as
// it is, so a failed allocation passes through as null; null text gives an empty node.
static t_xmltree_charnode *create_charnode(t_xmltree_document *doc, t_xmltree_charnode *x, const char *text)
{
    if (!x)
        return nullptr;
    if (text)
        xml_charnode_settext(x, text, std::strlen(text));
    x->c_node.ownerdocument = doc ? &doc->d_node : nullptr;
    return x;
}

t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *doc, const char *text)
{
    return create_charnode(doc, xmltree_text_new(nullptr, 0, nullptr), text);
}

t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *doc, const char *text)
{
    return create_charnode(doc, xmltree_comment_new(nullptr, 0, nullptr), text);
}

t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *doc, const char *text)
{
    return create_charnode(doc, xmltree_cdata_new(nullptr, 0, nullptr), text);
}

t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *doc, symbol *name)
{
    if (!name)
        return nullptr;
    t_xmltree_attribute *a = xmltree_attribute_new(nullptr, 0, nullptr);
    if (!a)
        return nullptr;
    a->a_node.nodename = name;
    a->a_node.ownerdocument = doc ? &doc->d_node : nullptr;
    return a;
}

void xmltree_document_createheader(t_xmltree_document *doc, symbol *encoding)
{
    if (!doc)
        return;
    // An encoding outside the known four switches the header off and resets the document to utf-8,
    // so an encoding set earlier does not survive a call with an unknown name.
    if (xml_is_known_encoding(encoding)) {
        doc->header = 1;
        doc->encoding = encoding;
    } else {
        doc->header = 0;
        doc->encoding = xmlsyms().utf8;
    }
}

void xmltree_document_createprocessinginstruction(t_xmltree_document *doc, symbol *target, symbol *data)
{
    if (!doc)
        return;
    // There is room for one instruction per document: a second call replaces the target and data
    // of the first.
    doc->pi = 1;
    doc->pitarget = sym_or_empty(target);
    doc->pidata = sym_or_empty(data);
}

t_plixerr xmltree_document_filename(t_xmltree_document *doc, void *, long ac, atom *av)
{
    if (!doc)
        return PLIX_ERR_GENERIC;
    // Works as the setter of the filename attribute, so an empty argument list clears the name.
    doc->filename = (ac > 0 && av) ? sym_or_empty(atom_getsym(av)) : xmlsyms().empty;
    return PLIX_ERR_NONE;
}

/* ---- Child lists ---- */

t_plixerr xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *refchild)
{
    // The ancestor test also refuses newchild == x. It runs before anything is changed, so a
    // refusal leaves newchild where it was.
    if (!x || !newchild || is_ancestor_or_self(newchild, x))
        return PLIX_ERR_GENERIC;
    critical_enter(nullptr);
    // Must come before the index of refchild is looked up, because newchild may stand earlier in
    // the same list. In n, a, r, moving n before r first gives a, r, where r has index 1, and
    // inserting there gives a, n, r. From here on a failed return leaves newchild without a
    // parent, in the caller's hands.
    detach(newchild);
    if (!x->childnodes)
        x->childnodes = new_list();
    if (!x->childnodes) {
        critical_exit(nullptr);
        return PLIX_ERR_GENERIC;
    }
    // A null refchild, or one that is not in this list, gives index 0, which puts newchild at the
    // front.
    t_atom_long idx = refchild ? linklist_objptr2index(x->childnodes, refchild) : -1;
    if (idx < 0)
        idx = 0;
    if (linklist_insertindex(x->childnodes, newchild, (long)idx) < 0) {
        critical_exit(nullptr);
        return PLIX_ERR_GENERIC;
    }
    auto *prev = idx > 0 ? static_cast<t_xmltree_node *>(linklist_getindex(x->childnodes, (long)idx - 1)) : nullptr;
    // The node that held idx before now stands one place further on. In a list that was empty
    // there is none, and the code counts on null for that index.
    auto *next = static_cast<t_xmltree_node *>(linklist_getindex(x->childnodes, (long)idx + 1));
    newchild->previoussibling = prev;
    newchild->nextsibling = next;
    if (prev)
        prev->nextsibling = newchild;
    if (next)
        next->previoussibling = newchild;
    adopt(x, newchild);
    recompute_ends(x);
    XMLTREE_CHECK(x);
    critical_exit(nullptr);
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *oldchild)
{
    if (!x || !oldchild || !x->childnodes)
        return PLIX_ERR_GENERIC;
    if (!newchild || is_ancestor_or_self(newchild, x))
        return PLIX_ERR_GENERIC;
    critical_enter(nullptr);
    // Nothing is changed in either case. Without the first test a node replaced by itself would be
    // taken out of the list and then looked up there in vain.
    if (newchild == oldchild || linklist_objptr2index(x->childnodes, oldchild) < 0) {
        critical_exit(nullptr);
        return PLIX_ERR_NONE;
    }
    /* taken out first: it may sit in this list, or inside the subtree that is about to be freed */
    detach(newchild);
    // Looked up again because detaching newchild may have moved oldchild forward: in n, o, z,
    // replacing o by n first leaves o, z, so the index drops from 1 to 0.
    t_atom_long idx = linklist_objptr2index(x->childnodes, oldchild);
    linklist_insertindex(x->childnodes, newchild, (long)idx);
    // Read after the detach, which may have changed these links, and before the delete, which
    // frees oldchild.
    t_xmltree_node *prev = oldchild->previoussibling;
    t_xmltree_node *next = oldchild->nextsibling;
    linklist_deleteobject(x->childnodes, oldchild);
    newchild->previoussibling = prev;
    newchild->nextsibling = next;
    if (prev)
        prev->nextsibling = newchild;
    if (next)
        next->previoussibling = newchild;
    adopt(x, newchild);
    recompute_ends(x);
    XMLTREE_CHECK(x);
    critical_exit(nullptr);
    return PLIX_ERR_NONE;
}

// Deletes the child and does not hand it back, so the caller must not use the pointer afterwards.
// To move a node, insert or append it at its new place instead. A child that is not in the list
// changes nothing and still returns no error.
t_plixerr xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child)
{
    if (!x || !child || !x->childnodes)
        return PLIX_ERR_GENERIC;
    critical_enter(nullptr);
    t_atom_long idx = linklist_objptr2index(x->childnodes, child);
    if (idx >= 0) {
        // Both neighbours are saved first because the child's fields cannot be read once it has
        // been deleted.
        t_xmltree_node *prev = child->previoussibling;
        t_xmltree_node *next = child->nextsibling;
        linklist_deleteindex(x->childnodes, (long)idx);
        if (prev)
            prev->nextsibling = next;
        if (next)
            next->previoussibling = prev;
        recompute_ends(x);
    }
    XMLTREE_CHECK(x);
    critical_exit(nullptr);
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child)
{
    if (!x || !child || is_ancestor_or_self(child, x))
        return PLIX_ERR_GENERIC;
    critical_enter(nullptr);
    // Also makes x->lastchild right for the read below. When b is appended again to a, b, the
    // detach sets lastchild back to a; without it b would become its own previous sibling.
    detach(child);
    if (!x->childnodes)
        x->childnodes = new_list();
    if (!x->childnodes || linklist_append(x->childnodes, child) < 0) {
        critical_exit(nullptr);
        return PLIX_ERR_GENERIC;
    }
    t_xmltree_node *prev = x->lastchild;
    child->previoussibling = prev;
    child->nextsibling = nullptr;
    if (prev)
        prev->nextsibling = child;
    adopt(x, child);
    // Sets the ends directly instead of calling recompute_ends, since an append can change
    // firstchild only when the list was empty.
    if (!x->firstchild)
        x->firstchild = child;
    x->lastchild = child;
    XMLTREE_CHECK(x);
    critical_exit(nullptr);
    return PLIX_ERR_NONE;
}

long xmltree_node_haschildnodes(t_xmltree_node *x)
{
    return x && x->childnodes && linklist_getsize(x->childnodes) > 0 ? 1 : 0;
}

t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *) { return nullptr; }

t_plixerr xmltree_node_removeallchildren(t_xmltree_node *x)
{
    if (!x)
        return PLIX_ERR_NONE;
    if (x->childnodes)
        object_free(x->childnodes);
    x->childnodes = nullptr;
    x->firstchild = x->lastchild = nullptr;
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_node_sortchildlist(t_xmltree_node *x, long (*cmp)(void *a, void *b))
{
    if (!x || !x->childnodes || !cmp)
        return PLIX_ERR_GENERIC;
    // The sort reorders the list alone; the sibling links still show the old order until the loop
    // below has rewritten them.
    linklist_sort(x->childnodes, cmp);
    long n = (long)linklist_getsize(x->childnodes);
    std::vector<void *> items((size_t)n);
    // One copy of the list lets every node find its neighbours by index, without a list lookup for
    // each. The returned count replaces n, so only slots that were filled are read.
    if (n > 0)
        n = (long)linklist_makearray(x->childnodes, items.data(), n);
    for (long i = 0; i < n; i++) {
        auto *c = static_cast<t_xmltree_node *>(items[(size_t)i]);
        // The first node gets no previous sibling and the last no next one, which overwrites links
        // left from their former positions.
        c->previoussibling = i > 0 ? static_cast<t_xmltree_node *>(items[(size_t)i - 1]) : nullptr;
        c->nextsibling = i + 1 < n ? static_cast<t_xmltree_node *>(items[(size_t)i + 1]) : nullptr;
    }
    recompute_ends(x);
    XMLTREE_CHECK(x);
    return PLIX_ERR_NONE;
}

/* ---- Values ---- */

t_plixerr xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *text)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    // Frees the old text before the new one is copied, so text must not point into this node's own
    // value. Null is stored as an empty string.
    value_clear(x);
    const char *t = text ? text : "";
    x->nodevalue_text = copy_text(t, std::strlen(t));
    if (x->nodevalue_text)
        x->nodevalue_form = XMLTREE_VALUE_TEXT;
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_node_getnodevalasstring(t_xmltree_node *x, long *size, char **text)
{
    if (!x || !size || !text)
        return PLIX_ERR_GENERIC;
    std::string s;
    xml_node_value_text(x, s);
    // Uses the caller's buffer when size and pointer are both set and cuts the text to fit:
    // "hello" into 4 bytes gives "hel" and size 4. Otherwise a new block is returned that the
    // caller must free. The size counts the NUL in both cases, so a node without a value gives an
    // empty string and size 1.
    if (*size > 0 && *text) {
        size_t n = std::min(s.size(), (size_t)(*size - 1));
        std::memcpy(*text, s.data(), n);
        (*text)[n] = 0;
        *size = (long)n + 1;
        return PLIX_ERR_NONE;
    }
    *text = copy_text(s.data(), s.size());
    *size = *text ? (long)s.size() + 1 : 0;
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_node_nodevalue(t_xmltree_node *x, void *, long ac, atom *av)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    // The old value goes first, so av must not point at atoms stored in this node. An empty
    // argument list then simply leaves the node without a value.
    value_clear(x);
    if (ac <= 0 || !av)
        return PLIX_ERR_NONE;
    x->nodevalue_atoms = (atom *)sysmem_newptr((t_ptr_size)(sizeof(atom) * (size_t)ac));
    if (!x->nodevalue_atoms)
        return PLIX_ERR_OUT_OF_MEM;
    std::memcpy(x->nodevalue_atoms, av, sizeof(atom) * (size_t)ac);
    x->nodevalue_count = ac;
    // The form is set last, so a failed allocation leaves the node marked as having no value.
    x->nodevalue_form = XMLTREE_VALUE_ATOMS;
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_node_getnodevalue(t_xmltree_node *x, void *, long *ac, atom **av)
{
    // With no value stored, neither ac nor av is written, so a caller should give both a defined
    // value beforehand.
    if (!x || !ac || !av)
        return PLIX_ERR_GENERIC;
    if (x->nodevalue_form == XMLTREE_VALUE_ATOMS) {
        deliver_atoms(x->nodevalue_atoms, (long)x->nodevalue_count, ac, av);
    } else if (x->nodevalue_form == XMLTREE_VALUE_TEXT && x->nodevalue_text) {
        // Text is parsed into a temporary array and the node keeps its text form, so reading as
        // atoms does not alter what is later read as a string.
        std::vector<atom> parsed;
        std::string token(READATOM_BUFSIZE, '\0');
        // A local copy of the pointer, because readatom receives its address and must not be able
        // to move the node's own field.
        char *text = x->nodevalue_text;
        t_ptr_int pos = 0;
        auto len = (t_ptr_int)std::strlen(text);
        atom a;
        while ((long)parsed.size() < kMaxValueAtoms && readatom(token.data(), &text, &pos, len, &a))
            parsed.push_back(a);
        deliver_atoms(parsed.data(), (long)parsed.size(), ac, av);
    }
    return PLIX_ERR_NONE;
}

/* ---- Element attributes ---- */

long xmltree_attr_symcompare(t_xmltree_attribute *a, symbol *name)
{
    // Returns 1 for a match, since it serves as a search test and not as an ordering like strcmp.
    // Names are symbols and are compared by pointer.
    return a && name && a->a_node.nodename == name ? 1 : 0;
}

long xmltree_element_symcompare(t_xmltree_element *e, symbol *name)
{
    return e && name && e->nodename == name ? 1 : 0;
}

// Returns the node itself, still owned by the element. Null covers a missing element, name or list
// as well as a name that is not found, so callers use it as their argument check too.
t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, symbol *name)
{
    if (!x || !name || !x->attributes)
        return nullptr;
    void *found = nullptr;
    if (linklist_findfirst(x->attributes, &found, (t_cmpfn)(void *)xmltree_attr_symcompare, name) < 0)
        return nullptr;
    return static_cast<t_xmltree_attribute *>(found);
}

t_plixerr xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr)
{
    if (!x || !attr)
        return PLIX_ERR_GENERIC;
    if (!x->attributes)
        x->attributes = new_list();
    if (!x->attributes)
        return PLIX_ERR_GENERIC;
    // Checks a_owner instead of parentnode, because an attribute is not a child of its element.
    if (attr->a_owner && attr->a_owner != x && attr->a_owner->attributes) {
        /* one list only: in two, it would be freed twice */
        linklist_chuckobject(attr->a_owner->attributes, attr);
        attr->a_owner = nullptr;
    }
    // The node itself is looked for before its name. In the other order the search by name could
    // find attr itself and delete the very node that is to be added.
    if (linklist_objptr2index(x->attributes, attr) >= 0) {
        linklist_chuckobject(x->attributes, attr);   /* already here: it moves to the end */
    } else if (t_xmltree_attribute *old = xmltree_element_getattributenode(x, attr->a_node.nodename)) {
        // Names stay unique: setting a second "id" node frees the first, and pointers to it become
        // invalid.
        linklist_deleteobject(x->attributes, old);
    }
    linklist_append(x->attributes, attr);
    attr->a_owner = x;
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_element_setattribute(t_xmltree_element *x, symbol *name, long ac, atom *av)
{
    if (!x || !name)
        return PLIX_ERR_GENERIC;
    // An existing attribute keeps its node and its place in the list; only the value changes, so
    // pointers to the node stay valid.
    if (t_xmltree_attribute *a = xmltree_element_getattributenode(x, name))
        return xmltree_node_nodevalue(&a->a_node, nullptr, ac, av);
    auto *doc = reinterpret_cast<t_xmltree_document *>(x->ownerdocument);
    t_xmltree_attribute *a = xmltree_document_createattribute(doc, name);
    if (!a)
        return PLIX_ERR_GENERIC;
    t_plixerr err = xmltree_node_nodevalue(&a->a_node, nullptr, ac, av);
    xmltree_element_setattributenode(x, a);
    // Reports how storing the value went. The attribute is on the element even when that failed,
    // then without a value.
    return err;
}

// Frees the attribute node along with its value. A null element or name ends in the same error as
// an unknown name, through the lookup.
t_plixerr xmltree_element_removeattribute(t_xmltree_element *x, symbol *name)
{
    t_xmltree_attribute *a = xmltree_element_getattributenode(x, name);
    if (!a)
        return PLIX_ERR_GENERIC;
    linklist_deleteobject(x->attributes, a);
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr)
{
    if (!x || !attr)
        return PLIX_ERR_GENERIC;
    if (t_xmltree_attribute *a = xmltree_element_getattributenode(x, attr->a_node.nodename))
        linklist_deleteobject(x->attributes, a);
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_element_getattribute(t_xmltree_element *x, symbol *name, long *ac, atom **av)
{
    t_xmltree_attribute *a = xmltree_element_getattributenode(x, name);
    if (!a)
        return PLIX_ERR_GENERIC;
    xmltree_node_getnodevalue(&a->a_node, nullptr, ac, av);
    return PLIX_ERR_NONE;
}

// Collects matching nodes from x downwards, x included. Null means no match, as the list is made
// at the first hit, and also bad arguments or no memory.
t_linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, symbol *tag)
{
    if (!x || !tag)
        return nullptr;
    t_linklist *out = nullptr;
    /* depth first in document order without recursion: deep trees must not exhaust the stack */
    t_xmltree_node *n = x;
    while (n) {
        if (n->nodename == tag) {
            if (!out) {
                out = linklist_new_locktype(LINKLIST_LOCK_NONE);
                if (!out)
                    return nullptr;
                // The nodes remain the tree's property, so the result must hold references only
                // and not free them with itself. The caller frees the list, and its entries are
                // good only as long as the nodes stay in existence.
                linklist_flags(out, OBJ_FLAG_REF);
            }
            linklist_append(out, n);
        }
        if (n->firstchild) {
            n = n->firstchild;
            continue;
        }
        // Climbs until a node has a next sibling, and stops at x so that the search does not run
        // on into x's own siblings. With x holding a and c, and a holding b, the order is x, a, b;
        // then b climbs to a, whose sibling c comes next, and c climbs to x, which ends the walk.
        while (n && n != x && !n->nextsibling)
            n = n->parentnode;
        n = (n && n != x) ? n->nextsibling : nullptr;
    }
    return out;
}

t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *doc, symbol *tag)
{
    return doc ? xmltree_element_getelementsbytagname(&doc->d_node, tag) : nullptr;
}

/* ---- Character data ---- */

char *xmltree_charnode_substringdata(t_xmltree_charnode *x, long offset, long count)
{
    if (!x || !x->data || x->length <= 0)
        return nullptr;
    // A count below 1 gives an empty string that the caller owns, while null stands for a node
    // without characters or for lack of memory.
    if (count < 1)
        return copy_text("", 0);
    // The offset is held on an existing character and the count cut at the end: on "hello", offset
    // 10 and count 3 give offset 4 and one character, "o".
    t_atom_long off = std::clamp<t_atom_long>(offset, 0, x->length - 1);
    t_atom_long n = std::min<t_atom_long>(count, x->length - off);
    return copy_text(x->data + off, (size_t)n);
}

t_plixerr xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *text)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    if (text)
        xml_charnode_appendbytes(x, text, std::strlen(text));
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_charnode_insertdata(t_xmltree_charnode *x, long offset, const char *text)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    if (!text || !*text)
        return PLIX_ERR_NONE;
    auto n = (t_atom_long)std::strlen(text);
    // Unlike in substringdata, the offset may equal the length, which makes the insertion an
    // append.
    t_atom_long off = std::clamp<t_atom_long>(offset, 0, x->length);
    // May move the block, so text must not point into this node's data. The offset is kept as an
    // index and stays valid.
    if (!charnode_reserve(x, x->length + n + 1))
        return PLIX_ERR_NONE;
    // The extra byte carries the NUL along. Inserting "XY" at 2 in "abcd" moves "cd" and the NUL,
    // three bytes, to 4 and gives "abXYcd". The ranges can overlap, hence memmove.
    std::memmove(x->data + off + n, x->data + off, (size_t)(x->length - off + 1));
    std::memcpy(x->data + off, text, (size_t)n);
    x->length += n;
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_charnode_deletedata(t_xmltree_charnode *x, long offset, long count)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    if (!x->data || count < 0)
        return PLIX_ERR_NONE;
    t_atom_long off = std::clamp<t_atom_long>(offset, 0, x->length);
    // The end is cut at the length, so a large count deletes up to the end. On "abcdef", offset 2
    // and count 3 give end 5; "f" and the NUL move to 2, which leaves "abf" and length 3.
    t_atom_long end = std::min<t_atom_long>(x->length, off + (t_atom_long)count);
    std::memmove(x->data + off, x->data + end, (size_t)(x->length - end + 1));
    x->length -= end - off;
    return PLIX_ERR_NONE;
}

t_plixerr xmltree_charnode_replacedata(t_xmltree_charnode *x, long offset, long count, const char *text)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    // Deletes first and then inserts at the same offset: on "abcdef", offset 2, count 3 and "XY"
    // give "abf" and then "abXYf". Null or empty text makes this a plain deletion.
    xmltree_charnode_deletedata(x, offset, count);
    return xmltree_charnode_insertdata(x, offset, text);
}

t_plixerr xmltree_text_splittext(t_xmltree_text *, long) { return PLIX_ERR_NONE; }
t_plixerr xmltree_cdata_splittext(t_xmltree_cdata *, long) { return PLIX_ERR_NONE; }

/* ---- Class set-up ---- */

void xmltree_node_addinterface(plixclass *c)
{
    if (!c)
        return;
    // Offset 0 does not stand for a field here: a value may be held as atoms or as text, so access
    // goes through the setter and getter.
    add_offset_attr(c, "nodevalue", csym_atom, 0, PLIX_METHOD(xmltree_node_nodevalue),
                    PLIX_METHOD(xmltree_node_getnodevalue));
    add_offset_attr(c, "nodename", csym_symbol, offsetof(t_xmltree_node, nodename));
    add_offset_attr(c, "nodetype", csym_symbol, offsetof(t_xmltree_node, nodetype));
    add_offset_attr(c, "parentnode", csym_object, offsetof(t_xmltree_node, parentnode));
    add_offset_attr(c, "childnodes", csym_object, offsetof(t_xmltree_node, childnodes));
    add_offset_attr(c, "firstchild", csym_object, offsetof(t_xmltree_node, firstchild));
    add_offset_attr(c, "lastchild", csym_object, offsetof(t_xmltree_node, lastchild));
    add_offset_attr(c, "previoussibling", csym_object, offsetof(t_xmltree_node, previoussibling));
    add_offset_attr(c, "nextsibling", csym_object, offsetof(t_xmltree_node, nextsibling));
    add_offset_attr(c, "attributes", csym_object, offsetof(t_xmltree_node, attributes));
    add_offset_attr(c, "ownerdocument", csym_object, offsetof(t_xmltree_node, ownerdocument));
    class_addmethod(c, PLIX_METHOD(xmltree_node_insertbefore), "insertbefore", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_node_replacechild), "replacechild", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_node_removechild), "removechild", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_node_appendchild), "appendchild", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_node_haschildnodes), "haschildnodes", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_node_clonenode), "clonenode", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_node_removeallchildren), "removeallchildren", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_node_setnodevalasstring), "setnodevalueasstring", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_node_getnodevalasstring), "getnodevalueasstring", A_CANT, 0);
    // The same functions serve as accessors of the nodevalue attribute and as methods, which is
    // why they take a second argument that they do not use.
    class_addmethod(c, PLIX_METHOD(xmltree_node_nodevalue), "setnodevalueasatoms", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_node_getnodevalue), "getnodevalueasatoms", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_node_sortchildlist), "sortchildnodes", A_CANT, 0);
}

void xmltree_charnode_addinterface(plixclass *c)
{
    if (!c)
        return;
    // Adds the common node interface itself, so a character class calls this function alone and
    // not both.
    xmltree_node_addinterface(c);
    add_offset_attr(c, "length", gensym("atom_long"), offsetof(t_xmltree_charnode, length));
    class_addmethod(c, PLIX_METHOD(xmltree_charnode_substringdata), "substringdata", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_charnode_appenddata), "appenddata", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_charnode_insertdata), "insertdata", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_charnode_deletedata), "deletedata", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xmltree_charnode_replacedata), "replacedata", A_CANT, 0);
}

long xmltree_init(void)
{
    static std::once_flag once;
    // Runs the set-up once, however many threads arrive together; later calls return at once. No
    // node may be created inside this block: the constructors call xmltree_init again, and
    // re-entering the same once flag from within can deadlock.
    std::call_once(once, [] {
        xmlsyms();
        plixclass *c = make_class("xmltree_document", PLIX_METHOD(xmltree_document_new),
                                  PLIX_METHOD(xmltree_document_free), (long)sizeof(t_xmltree_document));
        xmltree_node_addinterface(c);
        add_offset_attr(c, "filename", csym_symbol, offsetof(t_xmltree_document, filename),
                        PLIX_METHOD(xmltree_document_filename));
        class_addmethod(c, PLIX_METHOD(xmltree_document_getelementsbytagname), "getelementsbytagname", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(xmltree_document_read), "read", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(xmltree_document_read_frombuffer), "readbuffer", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(xmltree_document_write), "write", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(xmltree_document_print), "print", 0);
        class_register(csym_nobox, c);
        s_document = c;

        c = make_class("xmltree_element", PLIX_METHOD(xmltree_element_new), PLIX_METHOD(xmltree_element_free),
                       (long)sizeof(t_xmltree_element));
        xmltree_node_addinterface(c);
        // A second name for the nodename field at the same offset, so a change through one is seen
        // through the other; the attribute class does the same with "name".
        add_offset_attr(c, "tagname", csym_symbol, offsetof(t_xmltree_node, nodename));
        class_addmethod(c, PLIX_METHOD(xmltree_element_getattribute), "getattribute", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(xmltree_element_setattribute), "setattribute", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(xmltree_element_removeattribute), "removeattribute", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(xmltree_element_getattributenode), "getattributenode", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(xmltree_element_setattributenode), "setattributenode", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(xmltree_element_removeattributenode), "removeattributenode", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(xmltree_element_getelementsbytagname), "getelementsbytagname", A_CANT, 0);
        class_register(csym_nobox, c);
        s_element = c;

        c = make_class("xmltree_attribute", PLIX_METHOD(xmltree_attribute_new),
                       PLIX_METHOD(xmltree_attribute_free), (long)sizeof(t_xmltree_attribute));
        xmltree_node_addinterface(c);
        add_offset_attr(c, "name", csym_symbol, offsetof(t_xmltree_node, nodename));
        add_offset_attr(c, "specified", gensym("atom_long"), offsetof(t_xmltree_attribute, specified));
        class_register(csym_nobox, c);
        s_attribute = c;

        c = make_class("xmltree_text", PLIX_METHOD(xmltree_text_new), PLIX_METHOD(xmltree_text_free),
                       (long)sizeof(t_xmltree_text));
        xmltree_charnode_addinterface(c);
        class_addmethod(c, PLIX_METHOD(xmltree_text_splittext), "splittext", A_CANT, 0);
        class_register(csym_nobox, c);
        s_text = c;

        c = make_class("xmltree_comment", PLIX_METHOD(xmltree_comment_new), PLIX_METHOD(xmltree_comment_free),
                       (long)sizeof(t_xmltree_comment));
        xmltree_charnode_addinterface(c);
        class_register(csym_nobox, c);
        s_comment = c;

        c = make_class("xmltree_cdata", PLIX_METHOD(xmltree_cdata_new), PLIX_METHOD(xmltree_cdata_free),
                       (long)sizeof(t_xmltree_cdata));
        xmltree_charnode_addinterface(c);
        class_addmethod(c, PLIX_METHOD(xmltree_cdata_splittext), "splittext", A_CANT, 0);
        class_register(csym_nobox, c);
        s_cdata = c;
    });
    return 0;
}

} // extern "C"

#undef XMLTREE_CHECK

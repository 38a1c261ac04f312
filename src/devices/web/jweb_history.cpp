/*
** The web view box's visit history and back/forward stack (jweb_history.h), and the history file: an XML
** document with the root "jweb_history" and one "history_entry" per entry (url, title, views, last_access),
** written through the XML tree, which writes a temporary file and renames it over the old one.
** Invariants: as the header says; debug builds check the stack position after every change of the stack.
*/
#include "devices/web/jweb_history.h"

#include "data/xml/xml.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "kernel/text/strutils.h"
#include "platform/platform_files.h"

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace {

// Keeps two separate records of visited pages in a state the caller owns: a list of entry objects,
// one per URL with the latest visit first, and a stack of URL symbols with a position in it. A
// visit enters through jweb_history_add, which updates the list and then hands the entry to
// jweb_history_stackstep. Back and forward only move the position and answer a URL. The list is
// sent to an outlet, written as XML or replaced from XML, while the stack is never saved. Since
// the stack holds symbols rather than entries, replacing the list leaves it valid.
plixclass *s_history_class = nullptr;
// These two stay null until jweb_history_init runs, so code that compares a name with them must
// call it first.
symbol *s_default = nullptr;
symbol *s_documentation = nullptr;

const char *const k_root = "jweb_history";
const char *const k_entry = "history_entry";
const char *const k_defaultfile = "jweb_history.xml";
const char *const k_documentationfile = "jweb_documentation_history.xml";

// Position 0 is the newest page and n - 1 the oldest, so an empty or absent stack allows only
// position 0.
void check_stack([[maybe_unused]] const t_jweb_historystate *h)
{
#ifndef NDEBUG
    if (h->stack) {
        const t_atom_long n = linklist_getsize(h->stack);
        assert(h->position >= 0 && (n == 0 ? h->position == 0 : h->position < n));
    } else {
        assert(h->position == 0);
    }
#endif
}

void *history_new(symbol *, long, atom *)
{
    auto *e = static_cast<t_jweb_history *>(object_alloc(s_history_class));
    if (!e)
        return nullptr;
    // Both symbols start as the empty name, not null, so readers of an entry can use them without
    // a check.
    e->url = csym_emptyname;
    e->title = csym_emptyname;
    e->views = 0;
    e->last_access = 0;
    return e;
}

// Nothing to release: an entry holds only numbers and symbols, and it does not own the symbols.
void history_free(t_jweb_history *) {}

t_jweb_history *make_entry()
{
    // object_new finds the class by name, so it has to be registered before the first entry is
    // made.
    jweb_history_init();
    return static_cast<t_jweb_history *>(object_new(csym_nobox, csym_jweb_history));
}

// A URL of at most two slashes that does not end with one is a scheme and a host alone: its page is "/".
void add_root_slash(char *url)
{
    size_t len = std::strlen(url);
    long slashes = 0;
    for (size_t i = 0; i < len; i++)
        slashes += url[i] == '/';
    if (slashes <= 2 && (len == 0 || url[len - 1] != '/') && len + 1 < JWEB_HISTORY_URLMAX) {
        url[len] = '/';
        url[len + 1] = 0;
    }
}

// The text of an attribute as it stands in the file (numbers too: a URL or title may look like one).
symbol *text_attribute(t_xmltree_element *el, symbol *name)
{
    // Null means the attribute is absent; an attribute without a readable value gives the empty
    // symbol instead.
    t_xmltree_attribute *a = xmltree_element_getattributenode(el, name);
    if (!a)
        return nullptr;
    long size = 0;
    char *text = nullptr;
    if (xmltree_node_getnodevalasstring(&a->a_node, &size, &text) != 0 || !text)
        return csym_emptyname;
    symbol *s = gensym(text);
    sysmem_freeptr(text);
    return s;
}

// A count or time: a text of decimal digits, saturating at the largest count; anything else reads as 0.
t_atom_long nonnegative(t_xmltree_element *el, symbol *name)
{
    symbol *s = text_attribute(el, name);
    if (!s || !s->s_name[0])
        return 0;
    t_atom_long v = 0;
    for (const char *p = s->s_name; *p; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        const int d = *p - '0';
        // The test comes before the multiplication, so nothing overflows. With v at
        // 922337203685477580, a digit 7 still fits and gives INT64_MAX, while 8 makes the limit
        // 922337203685477579 and saturates. Further digits keep the value there, but a later
        // non-digit still turns the whole result into 0.
        v = v > (INT64_MAX - d) / 10 ? INT64_MAX : v * 10 + d;
    }
    return v;
}

} // namespace

void jweb_history_init(void)
{
    // Later calls return here, which lets every function that needs the class or the symbols call
    // this freely.
    if (s_history_class)
        return;
    plixclass *c = class_new("jweb_history", PLIX_METHOD(history_new), PLIX_METHOD(history_free),
                             sizeof(t_jweb_history), nullptr, 0);
    class_register(csym_nobox, c);
    s_history_class = c;
    s_default = gensym("_default");
    s_documentation = gensym("_documentation");
}

void jweb_historystate_init(t_jweb_historystate *h)
{
    h->list = nullptr;
    h->stack = nullptr;
    h->position = 0;
    // A nonzero newentry makes the next visit a new step on the stack; zero makes that one visit
    // leave the stack alone.
    h->newentry = 1;
}

void jweb_historystate_free(t_jweb_historystate *h)
{
    if (h->list)
        object_free(h->list);
    // The stack's items are symbols, which must not be freed as objects, so the list is dropped
    // without freeing them. The entry list above does own its items.
    if (h->stack)
        linklist_chuck(h->stack);
    h->list = nullptr;
    h->stack = nullptr;
    h->position = 0;
}

long jweb_history_url_find(t_jweb_history *e, symbol *url)
{
    // Comparing pointers is enough, because gensym gives one symbol for each distinct text.
    return e && e->url == url;
}

t_jweb_history *jweb_history_add(t_jweb_historystate *h, object *poster, char *url, symbol *title)
{
    // The slash is added before the look-up, so the stored and the searched URL have the same
    // form. The caller's buffer is changed.
    add_root_slash(url);
    symbol *s = gensym(url);
    if (!s || s == csym_emptyname)
        return nullptr;
    if (!h->list) {
        h->list = linklist_new();
        if (!h->list) {
            post("NO HISTORY!");
            return nullptr;
        }
    }
    void *found = nullptr;
    const t_atom_long at =
        linklist_findfirst(h->list, &found, reinterpret_cast<t_cmpfn>(jweb_history_url_find), s);
    auto *e = static_cast<t_jweb_history *>(found);
    // Returning here leaves the title, the view count, the stack and newentry as they were.
    if (at == 0 && e)
        return e; // the page on show again: neither a visit nor a step
    if (e) {
        // The entry is taken out without being freed and goes back in at the front below. With the
        // list B, A, a visit to A gives A, B, and A keeps its earlier view count.
        linklist_chuckindex(h->list, (long)at);
    } else {
        e = make_entry();
        if (!e)
            return nullptr;
    }
    e->url = s;
    e->title = title ? title : csym_emptyname;
    e->views++;
    e->last_access = (t_atom_long)systime_seconds();
    linklist_insertindex(h->list, e, 0);
    // Must follow the setting of e->url, which is what the stack stores.
    jweb_history_stackstep(h, poster, e);
    return e;
}

void jweb_history_stackstep(t_jweb_historystate *h, object *, t_jweb_history *e)
{
    if (!h || !e)
        return;
    if (!h->stack) {
        h->stack = linklist_new();
        if (!h->stack) {
            post("NO HISTORYSTACK!");
            return;
        }
    }
    if (h->newentry) {
        // A new visit made after going back discards the pages ahead of the current one. With C,
        // B, A and position 1 (on B), a visit to D removes C, brings the position to 0 and leaves
        // D, B, A.
        for (; h->position > 0; h->position--)
            linklist_chuckindex(h->stack, 0);
        // Visiting the page that is already on top adds no second copy, so one step back always
        // leads to a different URL.
        if (linklist_getindex(h->stack, 0) != e->url)
            linklist_insertindex(h->stack, e->url, 0);
    }
    // A zero newentry counts for one visit only; the next one is a normal step again.
    h->newentry = 1;
    check_stack(h);
}

symbol *jweb_history_back(t_jweb_historystate *h)
{
    // Older pages have higher indexes, so going back raises the position. With three pages the
    // last step is from 1 to 2; at 2 the answer is null and the position stays.
    if (!h->stack || h->position + 1 >= linklist_getsize(h->stack))
        return nullptr;
    // The position moves at once, before the caller does anything with the URL.
    h->position++;
    check_stack(h);
    return static_cast<symbol *>(linklist_getindex(h->stack, (long)h->position));
}

symbol *jweb_history_forward(t_jweb_historystate *h)
{
    if (!h->stack || h->position <= 0 || h->position > linklist_getsize(h->stack))
        return nullptr;
    // Position 0 is the newest page, so forward lowers the position and is refused there.
    h->position--;
    check_stack(h);
    return static_cast<symbol *>(linklist_getindex(h->stack, (long)h->position));
}

long jweb_history_canback(const t_jweb_historystate *h)
{
    if (!h->stack)
        return 0;
    const t_atom_long n = linklist_getsize(h->stack);
    // The size is tested first because an empty stack has position 0 and n - 1 is -1, which would
    // otherwise pass as different.
    return n > 0 && h->position != n - 1;
}

long jweb_history_canforward(const t_jweb_historystate *h)
{
    return h->stack && linklist_getsize(h->stack) > 0 && h->position != 0;
}

void jweb_history_get(const t_jweb_historystate *h, t_outlet *out)
{
    if (!h->list)
        return;
    // The list is copied first: what the outlet reaches may visit pages meanwhile.
    const long n = (long)linklist_getsize(h->list);
    // Each entry takes four atoms in a row: URL, title, views and last access.
    std::vector<atom> rows((size_t)n * 4);
    long k = 0;
    t_linklist_walk w;
    linklist_walk_begin(h->list, &w);
    while (auto *e = static_cast<t_jweb_history *>(linklist_walk_next(&w))) {
        // The buffer was sized from the count taken earlier, so the walk stops rather than write
        // past its end.
        if (k >= n)
            break;
        atom *a = rows.data() + k * 4;
        atom_setsym(a, e->url);
        atom_setsym(a + 1, e->title);
        atom_setlong(a + 2, e->views);
        atom_setlong(a + 3, e->last_access);
        k++;
    }
    linklist_walk_end(&w);
    for (long i = 0; i < k; i++)
        outlet_anything(out, csym_history, 4, rows.data() + i * 4);
    // The closing "done" tells the receiver that the rows are complete. An empty list sends just
    // this message, and a list never made sends nothing.
    atom done;
    atom_setsym(&done, csym_done);
    outlet_anything(out, csym_history, 1, &done);
}

namespace {

// The document of the list: an entry element or attribute that cannot be made is left out.
t_xmltree_document *history_document(const t_jweb_historystate *h)
{
    // The callers check that h->list exists before coming here, and they free the document. If the
    // root cannot be made, the document is returned without one.
    t_xmltree_document *doc = xmltree_document_new(nullptr, 0, nullptr);
    if (!doc)
        return nullptr;
    xmltree_document_createheader(doc, gensym("utf-8"));
    if (t_xmltree_element *root = xmltree_document_createelement(doc, gensym(k_root))) {
        xmltree_node_appendchild(&doc->d_node, root);
        symbol *tag = gensym(k_entry);
        t_linklist_walk w;
        linklist_walk_begin(h->list, &w);
        while (auto *e = static_cast<t_jweb_history *>(linklist_walk_next(&w))) {
            t_xmltree_element *el = xmltree_document_createelement(doc, tag);
            if (!el)
                continue;
            xmltree_node_appendchild(root, el);
            xmltree_element_setattribute_sym(el, csym_url, e->url);
            xmltree_element_setattribute_sym(el, csym_title, e->title);
            xmltree_element_setattribute_long(el, gensym("views"), e->views);
            xmltree_element_setattribute_long(el, gensym("last_access"), e->last_access);
        }
        linklist_walk_end(&w);
    }
    return doc;
}

} // namespace

char *jweb_history_totext(const t_jweb_historystate *h, long *len)
{
    if (!h->list)
        return nullptr;
    t_xmltree_document *doc = history_document(h);
    if (!doc)
        return nullptr;
    // The text is made before the document is freed and handed to the caller. An empty list still
    // gives a document, with a root and no entries.
    char *text = xmltree_document_totext(doc, len);
    object_free(doc);
    return text;
}

short jweb_history_getpath(object *poster)
{
    // The user's data folder stands where the desktop keeps application support files; it is made when
    // missing, as the desktop's own look-up would.
    std::string data = platform_files_datahome();
    // A folder that already exists counts as success. Any failure in this function posts an error
    // and answers 0, which is never a valid folder here.
    if (data.empty() || (::mkdir(data.c_str(), 0700) != 0 && errno != EEXIST)) {
        object_error(poster, "jweb: error %d locating user-domain Application Support folder",
                     data.empty() ? ENOENT : errno);
        return 0;
    }
    short base = 0;
    char name[MAX_FILENAME_CHARS] = "";
    if (path_frompathname(data.c_str(), &base, name) != 0 || base == 0) {
        object_error(poster, "jweb: error %d locating user-domain Application Support folder", ENOENT);
        return 0;
    }
    short folder = 0;
    // The existing folder is looked up first and created only when that finds nothing.
    if (path_getpath(base, "Norvane", &folder) == 0 && folder)
        return folder;
    if (short err = path_createfolder(base, "Norvane", &folder); err || !folder) {
        object_error(poster, "jweb: error %d path_createfolder looking for or creating user-domain Norvane folder",
                     err ? (int)err : -1);
        return 0;
    }
    return folder;
}

long jweb_history_write(const t_jweb_historystate *h, object *poster, long ac, atom *av)
{
    if (!h->list)
        return -1;
    // Without this, s_default and s_documentation could still be null and the two special names
    // would be taken as ordinary file names.
    jweb_history_init();
    short folder = jweb_history_getpath(poster);
    char name[MAX_PATH_CHARS];
    if (ac > 0 && atom_gettype(av) == A_SYM) {
        symbol *s = atom_getsym(av);
        if (s == s_default) {
            strncpy_zero(name, k_defaultfile, sizeof name);
        } else if (s == s_documentation) {
            strncpy_zero(name, k_documentationfile, sizeof name);
        } else {
            // A name found along the search path is written under the name the look-up left, into the
            // user folder; one not found under the name given.
            strncpy_zero(name, s->s_name, sizeof name);
            // The look-up may rewrite the name it is given, so it works on a copy and the
            // requested name survives a failed search. The folder it finds is not used.
            char found[MAX_PATH_CHARS];
            strncpy_zero(found, s->s_name, sizeof found);
            short where = 0;
            t_fourcc type = 0;
            const t_fourcc text = PLIX_FOURCC('T', 'E', 'X', 'T');
            if (locatefile_extended(found, &where, &type, &text, 1) == 0)
                strncpy_zero(name, found, sizeof name);
        }
    } else {
        strncpy_zero(name, k_defaultfile, sizeof name);
        t_fourcc type = PLIX_FOURCC('T', 'E', 'X', 'T');
        const t_fourcc text = type;
        // The user folder and default name are only starting values, as the dialog can change
        // both. A nonzero answer ends the write without a message.
        if (g_xmltree_fileseams.saveasdialog_extended(name, &folder, &type, &text, 1) != 0)
            return -1;
    }
    // A name that names folders (a path) is refused rather than written elsewhere.
    if (std::strchr(name, '/')) {
        object_error(poster, "writehistory: %s is not a file name", name);
        return -1;
    }
    t_xmltree_document *doc = history_document(h);
    if (!doc) {
        object_error(poster, "could not create new XML document");
        return -1;
    }
    const long rc = xmltree_document_writefile(doc, name, folder, 0) == 0 ? 0 : -1;
    object_free(doc);
    return rc;
}

long jweb_history_frombuffer(t_jweb_historystate *h, object *poster, const char *text, long len)
{
    jweb_history_init();
    t_xmltree_document *doc = xmltree_document_new(nullptr, 0, nullptr);
    if (!doc)
        return -1;
    t_xmltree_node *root = nullptr;
    if (text && len >= 0 && xmltree_document_read_frombuffer(doc, text, len) == 0) {
        // Other nodes, such as the XML header, may precede the root, so the first child that is an
        // element is taken.
        for (t_xmltree_node *n = doc->d_node.firstchild; n; n = n->nextsibling) {
            if (n->nodetype == gensym("element")) {
                root = n;
                break;
            }
        }
    }
    // Text that could not be parsed leaves root null and ends here too, with the current list
    // untouched.
    if (!root || root->nodename != gensym(k_root)) {
        object_error(poster, "jweb: not a history file: its root is not \"%s\"", k_root);
        object_free(doc);
        return -1;
    }
    // Entries go into a fresh list that replaces the old one only at the end, so the earlier
    // failures lose nothing.
    t_linklist *list = linklist_new();
    if (!list) {
        object_free(doc);
        post("NO HISTORY!");
        return -1;
    }
    symbol *tag = gensym(k_entry);
    symbol *views = gensym("views");
    symbol *last = gensym("last_access");
    std::unordered_set<symbol *> seen;
    long kept = 0;
    for (t_xmltree_node *n = root->firstchild; n; n = n->nextsibling) {
        if (n->nodetype != gensym("element") || n->nodename != tag)
            continue;
        symbol *url = text_attribute(n, csym_url);
        // Entries without a URL are skipped, and of several with the same URL the first in the
        // file wins, which keeps one entry per URL.
        if (!url || url == csym_emptyname || !seen.insert(url).second)
            continue;
        t_jweb_history *e = make_entry();
        // Running out of entries ends the reading, but those already made are kept and still
        // replace the old list.
        if (!e)
            break;
        symbol *title = text_attribute(n, csym_title);
        e->url = url;
        e->title = title ? title : csym_emptyname;
        e->views = nonnegative(n, views);
        e->last_access = nonnegative(n, last);
        // Appending keeps the file's order, so a list written latest first is read back latest
        // first.
        linklist_append(list, e);
        kept++;
    }
    object_free(doc);
    if (h->list)
        object_free(h->list);
    h->list = list;
    // A valid file without usable entries gives 0 and an empty list, which differs from the -1 of
    // a failure.
    return kept;
}

long jweb_history_read(t_jweb_historystate *h, object *poster, const char *name, short path)
{
    t_filehandle fh = nullptr;
    if (!name || path_opensysfile(name, path, &fh, PATH_READ_PERM) != 0 || !fh) {
        object_error(poster, "jweb: can't open history file %s", name ? name : "");
        return -1;
    }
    t_handle data = nullptr;
    const t_plixerr rerr = sysfile_readtohandle(fh, &data);
    sysfile_close(fh);
    // Reaching the end of the file is the normal result of reading all of it, so that code is not
    // treated as an error.
    if (!data || (rerr != 0 && rerr != SYSFILE_EOF)) {
        if (data)
            sysmem_freehandle(data);
        object_error(poster, "jweb: can't read history file %s", name);
        return -1;
    }
    const long n = (long)sysmem_handlesize(data);
    // The length is passed along because the handle's bytes need not end in a zero.
    const long kept = jweb_history_frombuffer(h, poster, *data, n);
    sysmem_freehandle(data);
    return kept;
}

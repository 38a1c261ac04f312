/*
** The search language: tokeniser, optimiser and parser (see search_language.h).
** Invariants: no user text is ever written into SQL text: values go to the record's list in the order of
** their "?"; a record's "?" count equals its value count (asserted when the text is taken); tokens form a
** tree whose parent links match the lists that hold them.
*/
#include "browser/search/search_language.h"

#include "browser/collections/collection.h"
#include "browser/search/unibrowser_search.h"
#include "files/files.h"
#include "files/packages/packages.h"
#include "files/search/search.h"
#include "files/usage/usage.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

// Both lists are pasted into the SQL as they stand, so they must stay constant text with no "?" in
// them; a "?" here would break the count that querystring() asserts. kind_piece() uses the two
// together for "kind:other", which makes a kind missing from both lists count as "other".
const char *const unibrowser_knownkinds =
    "(  'object', 'patcher', 'project', 'helpfile', 'java', 'javascript', 'shader', 'pass', 'material', 'model', "
    "'textfile', 'json', 'xmlfile', 'yaml', 'audiofile', 'moviefile', 'imagefile', 'vectorimagefile', "
    "'snippetfile', 'plixfortarvix', 'collective', 'kolvodsp', 'kolvogmr', 'kolvoexpr', 'kolvoobject_common', "
    "'kolvoobject_dsp', 'kolvoobject_glimr')";
const char *const unibrowser_dockinds = "('reffile', 'tutorial', 'vignette')";

namespace {

// Set once by unibrowser_search_initclass(). searchterm_token_new() calls that before it
// allocates, so the class exists by the time the first token is made.
plixclass *g_tokenclass = nullptr;

// The copy comes from sysmem_newptr and must be released with sysmem_freeptr. Null is answered
// both for null input and for a failed allocation, so a caller that needs to tell them apart has
// to check its input too.
char *copy_text(const char *s)
{
    if (!s)
        return nullptr;
    size_t n = std::strlen(s);
    char *c = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
    if (c)
        std::memcpy(c, s, n + 1);
    return c;
}

// Runs when a token is freed with object_free, including one that searchterm_token_new() gives up
// half built, so every pointer may be null here. Code that moves a kind or a member to another
// token must clear or unlink it in the old one first, or it is released here as well.
void token_free(t_searchterm_token *x)
{
    if (x->kind)
        sysmem_freeptr(x->kind);
    if (x->value)
        sysmem_freeptr(x->value);
    if (x->members)
        object_free(x->members);
    x->kind = x->value = nullptr;
    x->members = nullptr;
}

// The class cannot be instantiated by name; tokens come from searchterm_token_new(), which
// allocates from the class directly.
void *token_classnew(void)
{
    return nullptr;
}

t_searchterm_token *token_at(t_linklist *list, long i)
{
    return static_cast<t_searchterm_token *>(linklist_getindex(list, i));
}

long list_size(t_linklist *list)
{
    return list ? static_cast<long>(linklist_getsize(list)) : 0;
}

// The cast matters: std::isspace has undefined behaviour for negative values, which a plain char
// holds for bytes above 127 where char is signed, as in UTF-8 text.
bool is_space(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// False as soon as either side is null, even when both are, so a token without a keyword matches
// no keyword and callers need no null test.
bool same(const char *a, const char *b)
{
    return a && b && std::strcmp(a, b) == 0;
}

bool nonempty(const char *s)
{
    return s && *s;
}

} // namespace

/* ---- Text helpers ---- */

std::string searchtext_trim(const std::string &s)
{
    size_t e = s.size();
    while (e > 0 && is_space(s[e - 1]))
        e--;
    size_t b = 0;
    while (b < e && is_space(s[b]))
        b++;
    return s.substr(b, e - b);
}

// Changes the ASCII letters only, whatever the locale, so the bytes of multibyte UTF-8 characters
// pass through untouched.
std::string searchtext_tolower(const std::string &s)
{
    std::string r = s;
    for (char &c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// The result is meant for the middle of a pattern given to searchtext_like(), whose ESCAPE clause
// names the backslash. A failed escape throws instead of answering empty text, since an empty
// middle would turn the pattern into one that matches everything.
std::string searchtext_escape_forlike(const std::string &s)
{
    char *e = sqlstring_escape_bound(s.c_str());
    if (!e)
        throw std::bad_alloc();
    std::string r = e;
    sysmem_freeptr(e);
    return r;
}

// Takes at most one quote off each end, and the two ends need not match. The second empty test is
// needed for text that is a single quote mark: the first step has already emptied it.
std::string searchtext_unquote(const std::string &s)
{
    std::string r = s;
    if (!r.empty() && (r.front() == '"' || r.front() == '\''))
        r.erase(0, 1);
    if (!r.empty() && (r.back() == '"' || r.back() == '\''))
        r.pop_back();
    return r;
}

// Empty pieces are dropped, so with ", " the text "a, , b" gives "a" and "b". An empty separator
// would be found at the same place forever, so that case answers the whole text as one piece.
std::vector<std::string> searchtext_split(const std::string &s, const std::string &sep)
{
    std::vector<std::string> out;
    if (sep.empty()) {
        if (!s.empty())
            out.push_back(s);
        return out;
    }
    size_t at = 0;
    for (;;) {
        size_t f = s.find(sep, at);
        std::string piece = s.substr(at, f == std::string::npos ? std::string::npos : f - at);
        if (!piece.empty())
            out.push_back(piece);
        if (f == std::string::npos)
            break;
        at = f + sep.size();
    }
    return out;
}

// Adds one "?" and one value together, which keeps the count and the order in step. The text in e
// must already be escaped; pre and post are not escaped here, so their "%" stay wildcards and a
// literal underscore in them has to be written with its backslash. The text ends with a space, so
// callers can add "OR " directly.
void searchtext_like(t_sqlpiece *p, const char *col, const char *pre, const std::string &e, const char *post)
{
    p->text += col;
    p->text += " LIKE ? ESCAPE '\\' ";
    p->values.push_back(std::string(pre) + e + post);
}

/* ---- Tokens ---- */

void unibrowser_search_initclass(void)
{
    static std::once_flag once;
    // call_once lets several threads make their first token at the same time while the class is
    // registered a single time.
    std::call_once(once, [] {
        plixclass *c = class_new("searchterm_token", PLIX_METHOD(token_classnew), PLIX_METHOD(token_free),
                                 static_cast<long>(sizeof(t_searchterm_token)), nullptr, A_CANT, 0);
        class_register(csym_nobox, c);
        g_tokenclass = c;
        // Other parts call the object of the day through this symbol's thing.
        long (*ootd)(t_dictionary *) = unibrowser_search_ootd;
        object *thing = nullptr;
        static_assert(sizeof thing == sizeof ootd, "a function pointer fits the symbol's thing");
        // The bytes are copied because a direct cast between a function pointer and an object
        // pointer is only conditionally supported in C++. Whoever reads the symbol's thing has to
        // turn it back into a function of this exact signature and must not treat it as an object.
        std::memcpy(&thing, &ootd, sizeof thing);
        gensym("##unibrowser_search_ootd##")->s_thing = thing;
    });
}

// Answers null for a term without text and for any failed allocation. The parent link is set here,
// but the token is not put in a list: the caller must add it to the list that belongs to that
// parent, or the tree's links and lists disagree.
t_searchterm_token *searchterm_token_new(t_searchterm_tokentype type, t_searchterm_token *parent, const char *kind,
                                         const char *value, long flags)
{
    if (type == SEARCHTERM_TERM && !nonempty(value))
        return nullptr;
    unibrowser_search_initclass();
    auto *x = static_cast<t_searchterm_token *>(object_alloc(g_tokenclass));
    if (!x)
        return nullptr;
    x->type = type;
    x->parent = parent;
    x->kind = nonempty(kind) ? copy_text(kind) : nullptr;
    x->value = type == SEARCHTERM_TERM ? copy_text(value) : nullptr;
    x->members = type == SEARCHTERM_GROUP ? linklist_new() : nullptr;
    x->flags = flags;
    // Every field is filled before this test, so object_free() finds either a real pointer or null
    // in each one, never an unset value. The kind is checked too, because a term that lost its
    // keyword would silently become a plain word search.
    if ((nonempty(kind) && !x->kind) || (type == SEARCHTERM_TERM && !x->value) ||
        (type == SEARCHTERM_GROUP && !x->members)) {
        object_free(x);
        return nullptr;
    }
    return x;
}

namespace {

// State of one pass over the text. The operators and the keyword read so far wait here until the
// next term or group takes them; clearpending() then empties them so they do not leak to the token
// after it. The current group is null at the top level, and depth counts the groups still open.
struct Tokeniser {
    t_linklist *top = nullptr;
    t_searchterm_token *current = nullptr;
    long depth = 0;
    bool pnot = false, pand = false, por = false;
    std::string keyword;
    bool haskeyword = false;

    // NOT wins over the others, so "a AND NOT b" gives b the NOT flag alone; the parser later
    // writes "AND NOT" for such a term when a condition stands before it.
    long pendingflag() const
    {
        return pnot ? SEARCHTERM_NOT : pand ? SEARCHTERM_AND : por ? SEARCHTERM_OR : SEARCHTERM_NONE;
    }
    void clearpending()
    {
        pnot = pand = por = false;
        keyword.clear();
        haskeyword = false;
    }
    t_linklist *level() const
    {
        return current ? current->members : top;
    }
    void add(t_searchterm_token *t)
    {
        if (t)
            linklist_append(level(), t);
    }
    // Closes the current group: a group of one member gives its place to that member, which takes the
    // group's operator and keyword when it has none of its own (so "NOT (a)" stays negated and
    // "kind:(audio)" keeps its keyword).
    void close()
    {
        t_searchterm_token *g = current;
        t_searchterm_token *outer = g->parent;
        t_linklist *enclosing = outer ? outer->members : top;
        current = outer;
        depth--;
        if (list_size(g->members) != 1)
            return;
        // For "x (a)" the group sits at index 1 of the enclosing list. The member is unlinked from
        // the group, inserted at index 1, and pushes the group to index 2, from where it is
        // removed and freed. The index has to be read while the group is still in the list, and
        // the member must leave the group's list before the group goes, since token_free() frees
        // that list.
        t_searchterm_token *m = token_at(g->members, 0);
        long at = static_cast<long>(linklist_objptr2index(enclosing, g));
        assert(at >= 0);
        linklist_chuckindex(g->members, 0);
        m->parent = outer;
        if (g->flags != SEARCHTERM_NONE)
            m->flags = g->flags;
        // The string changes hands without a copy; clearing the group's pointer keeps token_free()
        // from releasing text the member now uses.
        if (g->kind && !m->kind) {
            m->kind = g->kind;
            g->kind = nullptr;
        }
        linklist_insertindex(enclosing, m, at);
        linklist_chuckobject(enclosing, g);
        object_free(g);
    }
};

// Step 2: "name:value" with a name of characters other than "(", ")", ":" and space, and at least one
// character that is not white space after the colon (and optional white space). Answers the name's
// length, 0 when the text does not read so.
size_t keyword_length(const char *p)
{
    size_t n = 0;
    while (p[n] && p[n] != '(' && p[n] != ')' && p[n] != ':' && p[n] != ' ')
        n++;
    if (n == 0 || p[n] != ':')
        return 0;
    const char *v = p + n + 1;
    while (*v && is_space(*v))
        v++;
    return *v ? n : 0;
}

// Step 3: an operator word followed by a space, the end of the text or "(": its length, else 0.
size_t operator_word(const char *p, const char *word)
{
    size_t n = std::strlen(word);
    if (std::strncmp(p, word, n) != 0)
        return 0;
    char after = p[n];
    return (after == 0 || after == ' ' || after == '(') ? n : 0;
}

} // namespace

// The caller owns the list and frees it with object_free. Null means that the text broke a size or
// depth limit, or that no list could be made; null or blank text gives an empty list instead. Each
// turn of the loop skips white space and then reads one keyword, operator, bracket or term.
t_linklist *unibrowser_search_searchstring_to_tokenlist(const char *text)
{
    Tokeniser t;
    t.top = linklist_new();
    if (!t.top || !text)
        return t.top;
    const char *p = text;
    for (;;) {
        while (*p && is_space(*p))
            p++;
        if (!*p)
            break;
        // While a keyword is waiting, no second one is read, so later colons belong to the value:
        // "path:C:/x" gives the keyword "path" and the value "C:/x".
        if (!t.haskeyword) {
            if (size_t n = keyword_length(p)) {
                if (n > SEARCHTERM_KEYWORD_MAX) {
                    error("search: a keyword longer than %d bytes is refused", SEARCHTERM_KEYWORD_MAX);
                    object_free(t.top);
                    return nullptr;
                }
                t.keyword.assign(p, n);
                t.haskeyword = true;
                // Steps over the name and its colon. The keyword then waits for the next term or
                // group, so "kind:(a b)" puts it on the group.
                p += n + 1;
                continue;
            }
        }
        if (size_t n = operator_word(p, "AND")) {
            t.pand = true;
            p += n;
            continue;
        }
        if (size_t n = operator_word(p, "OR")) {
            t.por = true;
            p += n;
            continue;
        }
        if (size_t n = operator_word(p, "NOT")) {
            t.pnot = true;
            p += n;
            continue;
        }
        if (*p == '(') {
            // The limit also bounds the recursion of the optimiser and the parser, which go one
            // call deeper for each nested group.
            if (t.depth >= SEARCHTERM_DEPTH_MAX) {
                error("search: groups nested deeper than %d are refused", SEARCHTERM_DEPTH_MAX);
                object_free(t.top);
                return nullptr;
            }
            t_searchterm_token *g = searchterm_token_new(SEARCHTERM_GROUP, t.current,
                                                         t.haskeyword ? t.keyword.c_str() : nullptr, nullptr,
                                                         t.pendingflag());
            p++;
            // The group has taken the pending operator and keyword. They are cleared before its
            // contents are read, otherwise its first member would get them a second time.
            t.clearpending();
            if (g) {
                t.add(g);
                t.current = g;
                t.depth++;
            }
            continue;
        }
        if (*p == ')') {
            p++;
            // A closing bracket with no open group is skipped, so "a) b" reads as "a b".
            if (t.depth > 0 && t.current)
                t.close();
            continue;
        }
        std::string value;
        if (*p == '"') {
            const char *e = std::strchr(p + 1, '"');
            // Without a closing quote the value runs to the end of the text. Inside quotes, spaces
            // and brackets are part of the value; the quotes themselves are not stored.
            size_t n = e ? static_cast<size_t>(e - p - 1) : std::strlen(p + 1);
            value.assign(p + 1, n);
            p += 1 + n + (e ? 1 : 0);
        } else {
            const char *e = p;
            while (*e && !is_space(*e) && *e != '(' && *e != ')')
                e++;
            value.assign(p, static_cast<size_t>(e - p));
            p = e;
        }
        if (value.size() > SEARCHTERM_VALUE_MAX) {
            error("search: a term longer than %d bytes is refused", SEARCHTERM_VALUE_MAX);
            object_free(t.top);
            return nullptr;
        }
        // An empty pair of quotes adds no token, but it still uses up the pending operator and
        // keyword.
        if (!value.empty())
            t.add(searchterm_token_new(SEARCHTERM_TERM, t.current, t.haskeyword ? t.keyword.c_str() : nullptr,
                                       value.c_str(), t.pendingflag()));
        t.clearpending();
    }
    // Groups left open at the end are closed as if their brackets had been typed, so "(a OR b"
    // reads like "(a OR b)" and one-member groups are folded here too.
    while (t.depth > 0 && t.current)
        t.close();
    return t.top;
}

/* ---- Optimising ---- */

namespace {

t_searchterm_token *find_group(t_linklist *list, const char *keyword)
{
    for (long i = 0; i < list_size(list); i++) {
        t_searchterm_token *t = token_at(list, i);
        if (t->type == SEARCHTERM_GROUP && same(t->kind, keyword))
            return t;
    }
    return nullptr;
}

// Gathers the terms of one level that share a keyword into a single group. With "kind:audio
// kind:video" there is no such group yet and two terms match, so a new group goes in at index 0
// and both terms move into it. A single matching term with no group to join stays where it is.
void do_optimize(t_linklist *list, const char *keyword)
{
    t_searchterm_token *group = find_group(list, keyword);
    if (!group) {
        long count = 0, first = -1;
        for (long i = 0; i < list_size(list); i++) {
            t_searchterm_token *t = token_at(list, i);
            if (t->type == SEARCHTERM_TERM && same(t->kind, keyword)) {
                if (first < 0)
                    first = i;
                count++;
            }
        }
        if (count >= 2) {
            t_searchterm_token *term = token_at(list, first);
            // A list that already belongs to a group with a keyword gets no new group. Without
            // this test the recursive call from unibrowser_search_optimize() would find the same
            // two terms inside the group just made, wrap them again, and go on without end.
            if (!term->parent || !term->parent->kind) {
                group = searchterm_token_new(SEARCHTERM_GROUP, term->parent, keyword, nullptr, SEARCHTERM_AND);
                if (group)
                    linklist_insertindex(list, group, first);
            }
        }
    }
    if (!group)
        return;
    // Runs backwards because moving or deleting an entry shifts the ones after it. As each term is
    // appended, the terms end up in reverse: "kind:audio kind:video" becomes a group holding
    // video, then audio.
    for (long i = list_size(list) - 1; i >= 0; i--) {
        t_searchterm_token *t = token_at(list, i);
        if (t == group)
            continue;
        if (t->type == SEARCHTERM_TERM && same(t->kind, keyword)) {
            linklist_chuckindex(list, i);
            t->parent = group;
            linklist_append(group->members, t);
        } else if (t->type == SEARCHTERM_GROUP && same(t->kind, keyword) && t->flags == group->flags) {
            // The members are unlinked one by one and given their new parent before the emptied
            // group is deleted, so none of them is lost with it.
            while (list_size(t->members) > 0) {
                t_searchterm_token *m = token_at(t->members, 0);
                linklist_chuckindex(t->members, 0);
                m->parent = group;
                linklist_append(group->members, m);
            }
            linklist_deleteindex(list, i);
        }
    }
}

void record_element(t_dictionary *elements, const char *key, const char *value)
{
    // "tag" and "tags" are two spellings of one keyword, so their values are collected under a
    // single key.
    symbol *k = gensym(same(key, "tag") || same(key, "tags") ? "tags" : key);
    object *arr = nullptr;
    if (dictionary_getatomarray(elements, k, &arr) != 0 || !arr) {
        arr = reinterpret_cast<object *>(atomarray_new(0, nullptr));
        if (!arr)
            return;
    } else {
        // The array is taken out of the dictionary before it is extended, because the append below
        // puts the same array back under the same key.
        dictionary_chuckentry(elements, k);
    }
    atom a;
    atom_setsym(&a, gensym(value));
    atomarray_appendatom(reinterpret_cast<t_atomarray *>(arr), &a);
    dictionary_appendatomarray(elements, k, arr);
}

} // namespace

// Regroups the tokens in place, then walks them in order to write the normalised search to text
// and the values to elements; either may be null. Each group is handled by a recursive call that
// gets the group's keyword as inherited, so its regrouping happens before its members are written.
// The tokens stay usable for the parser afterwards.
void unibrowser_search_optimize(t_linklist *tokens, t_string *text, t_dictionary *elements, const char *inherited)
{
    if (!tokens)
        return;
    do_optimize(tokens, "kind");
    do_optimize(tokens, "package");
    for (long i = 0; i < list_size(tokens); i++) {
        t_searchterm_token *t = token_at(tokens, i);
        if (t->type == SEARCHTERM_GROUP) {
            if (list_size(t->members) == 0)
                continue;
            std::string piece = t->flags == SEARCHTERM_NOT ? "NOT " : t->flags == SEARCHTERM_OR ? "OR " : "";
            if (nonempty(t->kind))
                piece += std::string(t->kind) + ":";
            piece += "(";
            if (text)
                string_append(text, piece.c_str());
            unibrowser_search_optimize(t->members, text, elements, t->kind);
            if (text) {
                // Each term leaves one space behind it; the chop drops the last one so the bracket
                // closes tight. "kind:audio kind:video" comes out as "kind:(video OR audio) ".
                string_chop(text, 1);
                string_append(text, ") ");
            }
            continue;
        }
        // An entry has one _kind and one _package, so asking for two of them at once could match
        // nothing; the terms in such a group are therefore alternatives. Negated terms keep their
        // NOT.
        if (t->flags != SEARCHTERM_NOT && (same(inherited, "kind") || same(inherited, "package")) && t->parent &&
            t->parent->kind)
            t->flags = SEARCHTERM_OR;
        // The first term of a level has nothing before it to be joined to, so its OR is left out
        // of the text while the flag stays set. The keyword is likewise left out when the
        // enclosing group has already written it.
        std::string piece = t->flags == SEARCHTERM_NOT ? "NOT " : (t->flags == SEARCHTERM_OR && i > 0) ? "OR " : "";
        if (!inherited && nonempty(t->kind))
            piece += std::string(t->kind) + ":";
        piece += t->value;
        piece += " ";
        if (text)
            string_append(text, piece.c_str());
        // What the search excludes, by the term's own NOT or that of its direct group, is not
        // recorded among the elements. Terms without a keyword are filed under "other".
        bool negated = t->flags == SEARCHTERM_NOT || (t->parent && t->parent->flags == SEARCHTERM_NOT);
        if (elements && !negated)
            record_element(elements, inherited ? inherited : nonempty(t->kind) ? t->kind : "other", t->value);
    }
}

/* ---- Parsing ---- */

t_sqlpiece t_unibrowser_queryinfo::querystring() const
{
    t_sqlpiece q = head;
    q.append(conditions);
    if (!order.empty())
        q.text += " ORDER BY " + order + " ";
    if (limit != 0)
        q.text += " LIMIT " + std::to_string(limit) + " ";
    assert(static_cast<size_t>(std::count(q.text.begin(), q.text.end(), '?')) == q.values.size());
    return q;
}

// Moves order and limit out of a nested query, so that its querystring() can be placed between
// brackets, where ORDER BY and LIMIT would not be valid. It must therefore run before that call.
// What the outer query already has wins. The unrestricted flag is simply copied, which works for
// groups because the nested record starts from the outer one's value.
void t_unibrowser_queryinfo::passto(t_unibrowser_queryinfo &outer)
{
    if (!order.empty()) {
        if (outer.order.empty())
            outer.order = order;
        order.clear();
    }
    if (limit != 0) {
        if (outer.limit == 0)
            outer.limit = limit;
        limit = 0;
    }
    outer.unrestricted = unrestricted;
}

// Rewrites the term's value in place: "2024/3/5" becomes "2024-03-05", whose zero padding makes
// text order agree with date order. The new text is made before the old one is freed, so on
// failure the term keeps the value it had.
long unibrowser_search_fixdate(t_searchterm_token *term)
{
    if (!term || !term->value)
        return -1;
    int a = 0, b = 0, c = 0;
    if (std::sscanf(term->value, "%d-%d-%d", &a, &b, &c) != 3 && std::sscanf(term->value, "%d/%d/%d", &a, &b, &c) != 3)
        return -1;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", a, b, c);
    char *v = copy_text(buf);
    if (!v)
        return -1;
    sysmem_freeptr(term->value);
    term->value = v;
    return 0;
}

namespace {

// Turns everyday words into stored kinds, or into the group names kind_piece() expands: "picture"
// becomes "image", which there stands for two kinds. Unknown words pass through and are compared
// as typed.
std::string map_kind(const std::string &v)
{
    if (v == "audio" || v == "sound")
        return "audiofile";
    if (v == "video" || v == "movie")
        return "moviefile";
    if (v == "snippet")
        return "snippetfile";
    if (v == "picture")
        return "image";
    return v;
}

t_sqlpiece kind_piece(const t_searchterm_token *t)
{
    bool n = t->flags == SEARCHTERM_NOT;
    const char *no = n ? "NOT " : "";
    std::string v = map_kind(t->value);
    t_sqlpiece p;
    auto in = [&](const char *list) { p.text = std::string("(_kind ") + no + "IN " + list + ") "; };
    if (v == "code")
        in("('java', 'javascript')");
    else if (v == "kolvoobject")
        p.text = std::string("(_kind ") + no + "LIKE 'kolvoobject\\_%' ESCAPE '\\') ";
    else if (v == "opengl")
        in("('shader', 'pass', 'material', 'model')");
    else if (v == "kolvo")
        in("('kolvodsp', 'kolvogmr', 'kolvoexpr')");
    else if (v == "image")
        in("('imagefile', 'vectorimagefile')");
    else if (v == "text")
        in("('textfile', 'json', 'xmlfile', 'yaml')");
    else if (v == "other") {
        // The plain form is every kind outside both lists; its negation is exactly its complement.
        if (!n)
            p.text = std::string("(_kind NOT IN ") + unibrowser_knownkinds + "AND _kind NOT IN " + unibrowser_dockinds +
                     ") ";
        else
            p.text = std::string("(_kind IN ") + unibrowser_knownkinds + "OR _kind IN " + unibrowser_dockinds + ") ";
    } else {
        // IS and IS NOT treat null as an ordinary value, so an entry whose _kind is null does
        // satisfy the negated form; with "<>" the comparison would be null and the entry would
        // drop out.
        p.text = std::string("(_kind IS ") + no + "?) ";
        p.values.push_back(v);
    }
    return p;
}

t_sqlpiece package_piece(const t_searchterm_token *t)
{
    bool n = t->flags == SEARCHTERM_NOT;
    t_sqlpiece p;
    // The word NULL, in capitals, asks for entries that belong to no package, whether the column
    // is null or holds empty text.
    if (same(t->value, "NULL"))
        p.text = n ? "(_package IS NOT NULL AND _package IS NOT '') " : "(_package IS NULL OR _package IS '') ";
    else {
        p.text = std::string("(_package IS ") + (n ? "NOT " : "") + "?) ";
        p.values.push_back(t->value);
    }
    return p;
}

// The five word-start patterns of a column: "E%", "% E%", "%.E%", "%-E%", "%\_E%".
void word_patterns(t_sqlpiece *p, const char *col, const std::string &e)
{
    p->text += "(";
    searchtext_like(p, col, "", e, "%");
    p->text += "OR ";
    searchtext_like(p, col, "% ", e, "%");
    p->text += "OR ";
    searchtext_like(p, col, "%.", e, "%");
    p->text += "OR ";
    searchtext_like(p, col, "%-", e, "%");
    p->text += "OR ";
    searchtext_like(p, col, "%\\_", e, "%");
    p->text += ")";
}

// The longer the word, the wider the search. One byte matches only at the start of _filename and
// _name; two bytes also match at the start of later words in them; three or more match anywhere in
// them, and at word starts in _tags and _desc. The length is that of the escaped text in bytes,
// not of the characters typed. The brackets opened in each branch are balanced against the closing
// pair at the end, so change them together.
t_sqlpiece plain_word(const std::string &op, const std::string &e)
{
    t_sqlpiece p;
    p.text = op + "((";
    searchtext_like(&p, "_filename", "", e, "%");
    p.text += ") OR (";
    searchtext_like(&p, "_name", "", e, "%");
    if (e.size() > 2) {
        p.text += " OR (";
        searchtext_like(&p, "_filename", "%", e, "%");
        p.text += ") OR (";
        searchtext_like(&p, "_name", "%", e, "%");
        p.text += ") OR (";
        searchtext_like(&p, "_tags", "", e, "%");
        p.text += "OR ";
        searchtext_like(&p, "_tags", "% ", e, "%");
        p.text += ") OR ";
        word_patterns(&p, "_desc", e);
    } else if (e.size() == 2) {
        for (const char *col : {"_filename", "_name"}) {
            p.text += " OR ";
            searchtext_like(&p, col, "% ", e, "%");
            p.text += "OR ";
            searchtext_like(&p, col, "%.", e, "%");
            p.text += "OR ";
            searchtext_like(&p, col, "%-", e, "%");
            p.text += "OR ";
            searchtext_like(&p, col, "%\\_", e, "%");
        }
    }
    p.text += ")) ";
    return p;
}

// Reads leading digits only: "20x" gives 20 and "x" gives 0, which the caller takes as no limit.
// The test inside the loop stops before the 64-bit sum can overflow, however many digits follow.
int read_limit(const char *v)
{
    long long n = 0;
    for (const char *c = v; *c >= '0' && *c <= '9'; c++) {
        n = n * 10 + (*c - '0');
        if (n > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int>(n);
}

// One counter per thread, so searches running at the same time do not use up each other's nesting
// allowance.
thread_local int t_collection_depth = 0;

} // namespace

// Writes one level of the token tree as conditions. Most terms become SQL at once, joined by their
// operator; kind, package and lastadded terms are held back and added after the loop as blocks
// that restrict the whole level. Answers -1 when the level produced no condition, and the text
// must then not be used. The factory restriction is left to unibrowser_search_parse(), so nested
// groups do not repeat it.
long unibrowser_search_parse_do(t_unibrowser_queryinfo *qi, const char *inherited)
{
    bool nothing = true;
    bool hador = false;
    std::vector<t_sqlpiece> kinds, packages;
    bool lastadded = false, lastaddednot = false;
    t_linklist *list = qi->tokens;
    for (long i = 0; i < list_size(list); i++) {
        t_searchterm_token *t = token_at(list, i);
        std::string op;
        // Until something has been written there is no left side for AND or OR. In "kind:audio
        // drum" the kind is held back, so "drum", though second, must start without an operator.
        if (nothing || i == 0)
            op = t->flags == SEARCHTERM_NOT ? "NOT" : "";
        else
            op = t->flags == SEARCHTERM_NOT ? "AND NOT" : t->flags == SEARCHTERM_OR ? "OR" : "AND";
        if (t->flags == SEARCHTERM_OR)
            hador = true;
        if (t->type == SEARCHTERM_GROUP) {
            if (list_size(t->members) == 0)
                continue;
            t_unibrowser_queryinfo nested(t->members, qi->unrestricted);
            if (unibrowser_search_parse_do(&nested, t->kind) == 0) {
                // Has to come before querystring(): it takes the nested ORDER BY and LIMIT away so
                // they do not end up inside the brackets.
                nested.passto(*qi);
                qi->conditions.text += " " + op + " ( ";
                qi->conditions.append(nested.querystring());
                qi->conditions.text += " ) ";
                nothing = false;
            }
            continue;
        }
        // A term's own keyword wins over the one of its group, so a gathered kind term is still
        // handled as a kind. A keyword that matches no branch below leaves the piece empty and
        // adds no condition.
        const char *kw = nonempty(t->kind) ? t->kind : inherited;
        std::string e = searchtext_escape_forlike(t->value);
        t_sqlpiece p;
        if (!nonempty(kw)) {
            p = plain_word(op, e);
        } else if (same(kw, "name") || same(kw, "filename")) {
            p.text = op + " (";
            word_patterns(&p, "_filename", e);
            p.text += " OR ";
            word_patterns(&p, "_name", e);
            p.text += ") ";
        } else if (same(kw, "tag") || same(kw, "tags")) {
            p.text = op + " (";
            searchtext_like(&p, "_tags", "", e, "%");
            p.text += "OR ";
            searchtext_like(&p, "_tags", "% ", e, "%");
            p.text += "OR ";
            searchtext_like(&p, "_tags", "%,", e, "%");
            p.text += ") ";
        } else if (same(kw, "text")) {
            p.text = op + " (";
            searchtext_like(&p, "_filtertext", "", e, "%");
            p.text += "OR ";
            searchtext_like(&p, "_filtertext", "% ", e, "%");
            p.text += ") ";
        } else if (same(kw, "path") || same(kw, "location")) {
            p.text = op + " (";
            searchtext_like(&p, "_path", "%", e, "%");
            p.text += ") ";
            // Lifts the factory restriction, which filters on _path as well and could cancel what
            // the user asked for. Other branches below do the same.
            qi->unrestricted = true;
        } else if (same(kw, "before") || same(kw, "after")) {
            // A value that does not read as a date adds no condition. The value is bound after the
            // call, since fixdate() has replaced the text with its normalised form.
            if (unibrowser_search_fixdate(t) == 0) {
                p.text = op + (same(kw, "before") ? " (_modified < ?) " : " (_modified > ?) ");
                p.values.push_back(t->value);
            }
        } else if (same(kw, "collection")) {
            t_sqlpiece c;
            if (unibrowser_search_collection_contents_to_string(t->value, qi, &c)) {
                p.text = op;
                p.append(c);
                qi->unrestricted = true;
            }
        } else if (same(kw, "recent")) {
            std::vector<std::string> names;
            if (unibrowser_search_recentfiles(&names)) {
                p.text = op + " (_filename" + (same(t->value, "true") ? "" : " NOT") + " IN (";
                for (size_t k = 0; k < names.size(); k++) {
                    p.text += k ? ",?" : "?";
                    p.values.push_back(names[k]);
                }
                p.text += ")) ";
                qi->unrestricted = true;
            }
        } else if (same(kw, "factory")) {
            // Only sets the flag and writes no condition, so a search made of this term alone
            // produces nothing. Terms are read in order, and a later one can change the flag
            // again.
            qi->unrestricted = same(t->value, "true");
        } else if (same(kw, "lastadded")) {
            lastadded = true;
            lastaddednot = t->flags == SEARCHTERM_NOT;
            // An order or limit already present is kept, so the first lastadded term with a usable
            // number decides. "lastadded:20" sorts newest first and stops after 20 entries.
            if (qi->order.empty())
                qi->order = "_added DESC";
            int n = read_limit(t->value);
            if (n != 0 && qi->limit == 0)
                qi->limit = n;
        } else if (same(kw, "kind")) {
            kinds.push_back(kind_piece(t));
        } else if (same(kw, "package")) {
            packages.push_back(package_piece(t));
            qi->unrestricted = true;
        }
        if (!p.text.empty()) {
            qi->conditions.append(p);
            nothing = false;
        }
    }
    // The blocks restrict the whole level: an OR among its conditions must not bind them to its last term.
    if (!nothing && hador && (!kinds.empty() || !packages.empty() || lastadded))
        qi->conditions.text = "(" + qi->conditions.text + ") ";
    // Pieces within a block are alternatives, while the blocks are joined to each other and to the
    // earlier conditions by AND: "drum kind:audio kind:video package:x" asks for drum, one of the
    // two kinds, and package x. When no condition came before, the first block starts without its
    // AND.
    for (auto *block : {&kinds, &packages}) {
        if (block->empty())
            continue;
        qi->conditions.text += std::string(nothing ? "" : "AND") + " (";
        for (size_t k = 0; k < block->size(); k++) {
            if (k)
                qi->conditions.text += "OR ";
            qi->conditions.append((*block)[k]);
        }
        qi->conditions.text += ") ";
        nothing = false;
    }
    if (lastadded) {
        if (!nothing)
            qi->conditions.text += " AND ";
        // Compares with the build date stored in the database's own _environment table, so no
        // value has to be bound.
        qi->conditions.text += std::string(lastaddednot ? "NOT" : "") +
                               " (_added > (SELECT _value from _environment WHERE _key IS 'builddate')) ";
        qi->unrestricted = true;
        nothing = false;
    }
    return nothing ? -1 : 0;
}

// Entry point for a whole search; nested groups go through parse_do() directly. The brackets
// around the conditions make the factory restriction apply to all of them, also when the last
// operator was an OR. On a non-zero result the conditions are left without brackets or
// restriction.
long unibrowser_search_parse(t_unibrowser_queryinfo *qi, const char *inherited)
{
    long r = unibrowser_search_parse_do(qi, inherited);
    if (r != 0)
        return r;
    qi->conditions.text = "(" + qi->conditions.text + ") ";
    if (!qi->unrestricted) {
        qi->conditions.text += "AND";
        qi->conditions.append(unibrowser_search_factory_query());
    }
    return r;
}

// Built on the first call and kept for the life of the program; C++ makes that first call
// thread-safe. A later change of the examples folder is therefore not seen. If the folder cannot
// be resolved, its clause is left out and the two fixed ones remain.
const t_sqlpiece &unibrowser_search_factory_query(void)
{
    static const t_sqlpiece factory = [] {
        t_sqlpiece p;
        p.text = " (_path NOT LIKE 'Nrv:/%%' AND _path NOT LIKE './%%'";
        short examples = path_examplesfolder();
        char name[MAX_PATH_CHARS] = {0};
        char conformed[MAX_PATH_CHARS] = {0};
        if (examples && path_topathname(examples, "", name) == 0 && *name &&
            path_nameconform(name, conformed, PATH_STYLE_PLIX, PATH_TYPE_PLIXDB) == 0 && *conformed) {
            p.text += " AND ";
            searchtext_like(&p, "_path", "", searchtext_escape_forlike(conformed), "%%");
        }
        p.text += ") ";
        return p;
    }();
    return factory;
}

// Collects file names from the recent files first, then from the recent projects. The folder part
// is dropped, so a match by _filename also finds files of the same name elsewhere. Entries that
// are not symbols or do not resolve are skipped.
bool unibrowser_search_recentfiles(std::vector<std::string> *names)
{
    names->clear();
    for (int which = 0; which < 2; which++) {
        long count = 0;
        atom *av = nullptr;
        if (which == 0)
            recent_getlist(&count, &av);
        else
            recent_project_getlist(&count, &av);
        for (long i = 0; i < count; i++) {
            if (atom_gettype(av + i) != A_SYM)
                continue;
            short path = 0;
            char filename[MAX_PATH_CHARS] = {0};
            if (path_frompathname(atom_getsym(av + i)->s_name, &path, filename) == 0 && *filename)
                names->push_back(filename);
        }
        if (av)
            sysmem_freeptr(av);
    }
    return true;
}

// Despite its name it removes quotes: the text "a.wav", "b.wav" gives a.wav and b.wav, ready to be
// bound as values. A piece loses its quotes only when it has them at both ends.
std::vector<std::string> unibrowser_search_quote_filelist(const char *text)
{
    std::vector<std::string> out;
    if (!text)
        return out;
    for (std::string piece : searchtext_split(text, ", ")) {
        if (piece.size() >= 2 && piece.front() == '"' && piece.back() == '"')
            piece = piece.substr(1, piece.size() - 2);
        out.push_back(piece);
    }
    return out;
}

namespace {

// Objects other than strings, and unknown atom types, give empty text. Floats are written with %g,
// which keeps six significant digits.
std::string atom_text(const atom *a)
{
    switch (atom_gettype(a)) {
    case A_SYM:
        return atom_getsym(a)->s_name;
    case A_LONG:
        return std::to_string(static_cast<long long>(atom_getlong(a)));
    case A_FLOAT: {
        char b[64];
        std::snprintf(b, sizeof b, "%g", static_cast<double>(atom_getfloat(a)));
        return b;
    }
    case A_OBJ:
        if (object_classname(atom_getobj(a)) == gensym("string"))
            return string_getptr(static_cast<t_string *>(atom_getobj(a)));
        return "";
    default:
        return "";
    }
}

// The condition of the collection of that name among one place's collections (an array of collection
// dictionaries, freed here), or false.
bool collection_in(t_atomarray *all, const std::string &name, t_unibrowser_queryinfo *qi, t_sqlpiece *out)
{
    if (!all)
        return false;
    bool found = false;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(all, &ac, &av);
    for (long i = 0; i < ac && !found; i++) {
        if (!atomisdictionary(av + i))
            continue;
        auto *d = static_cast<t_dictionary *>(atom_getobj(av + i));
        symbol *n = nullptr, *type = nullptr;
        if (dictionary_getsym(d, gensym("name"), &n) != 0 || !n || name != n->s_name)
            continue;
        dictionary_getsym(d, gensym("type"), &type);
        object *contents = nullptr;
        long cac = 0;
        atom *cav = nullptr;
        if (dictionary_getatomarray(d, gensym("contents"), &contents) == 0 && contents)
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(contents), &cac, &cav);
        if (type == gensym("filelist")) {
            t_sqlpiece p;
            p.text = " (_filename IN (";
            for (long k = 0; k < cac; k++) {
                std::string f = atom_text(cav + k);
                if (f.size() >= 2 && f.front() == '"' && f.back() == '"')
                    f = f.substr(1, f.size() - 2);
                // The comma depends on the values gathered so far, which keeps the "?" and the
                // values in step. An empty file list yields no condition, as the test below shows.
                p.text += p.values.empty() ? "?" : ",?";
                p.values.push_back(f);
            }
            p.text += ")) ";
            if (!p.values.empty()) {
                *out = p;
                found = true;
            }
        } else if (type == gensym("query")) {
            std::string text;
            for (long k = 0; k < cac; k++) {
                if (k)
                    text += " ";
                text += atom_text(cav + k);
            }
            t_linklist *tokens = unibrowser_search_searchstring_to_tokenlist(text.c_str());
            if (tokens && list_size(tokens) > 0) {
                // Starts unrestricted, so a stored search does not add the factory restriction
                // inside the outer one, which decides that for itself. The result of the parse
                // need not be tested: when it produced nothing, the query text stays empty and the
                // collection counts as not found.
                t_unibrowser_queryinfo inner(tokens, true);
                unibrowser_search_parse(&inner, nullptr);
                // The stored search's order and limit move to the outer query before its text is
                // taken, because that text goes between brackets.
                inner.passto(*qi);
                t_sqlpiece q = inner.querystring();
                if (!q.text.empty()) {
                    out->text = " (";
                    out->values.clear();
                    out->append(q);
                    out->text += ") ";
                    found = true;
                }
            }
            if (tokens)
                object_free(tokens);
        }
    }
    object_free(all);
    return found;
}

// The package folder name of a package's "collections" folder.
std::string package_of(short folder)
{
    char name[MAX_PATH_CHARS] = {0};
    short parent = 0;
    if (path_getname(folder, name, &parent) != 0 || !parent)
        return "";
    char pkg[MAX_PATH_CHARS] = {0};
    short up = 0;
    if (path_getname(parent, pkg, &up) != 0)
        return "";
    return pkg;
}

} // namespace

// Reads "name@owner", split at the first "@": "drums@user" looks for "drums" among the user's
// collections alone. Two owner names are reserved and any other is taken as a package name.
// Answers false, leaving the search without this condition, when nothing usable is found.
bool unibrowser_search_collection_contents_to_string(const char *typed, t_unibrowser_queryinfo *qi, t_sqlpiece *out)
{
    if (!typed || !qi || !out)
        return false;
    // A stored search may name another collection, or itself: the nesting is bounded.
    if (t_collection_depth >= 8) {
        error("search: collections nest deeper than 8 levels");
        return false;
    }
    // The destructor lowers the count on every way out, including an exception from the escaping
    // or a string allocation; a missed step would shrink the allowance of this thread for good.
    struct Depth {
        Depth() { t_collection_depth++; }
        ~Depth() { t_collection_depth--; }
    } depth;
    std::string v = searchtext_unquote(typed);
    std::string name = v, owner;
    size_t at = v.find('@');
    if (at != std::string::npos) {
        name = v.substr(0, at);
        owner = v.substr(at + 1);
    }
    auto factory = [&]() {
        short interfaces = 0;
        if (path_sysnameinpath("interfaces", &interfaces) != 0 || !interfaces)
            return false;
        return collection_in(collection_getatomarrayforvol("factory_content.json", interfaces), name, qi, out);
    };
    auto user = [&]() { return collection_in(collection_getatomarrayforvol(nullptr, 0), name, qi, out); };
    auto packages = [&](const std::string &only) {
        t_linklist *folders = packages_createsubpathlist("collections", 0);
        bool found = false;
        for (long i = 0; !found && i < list_size(folders); i++) {
            // The list's slots hold the folder numbers themselves, not pointers to objects, hence
            // the cast by way of an integer type.
            short folder = static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(folders, i)));
            if (!only.empty() && package_of(folder) != only)
                continue;
            found = collection_in(collection_getatomarrayforvol(nullptr, folder), name, qi, out);
        }
        if (folders)
            object_free(folders);
        return found;
    };
    if (owner == "norvane")
        return factory();
    if (owner == "user")
        return user();
    if (!owner.empty())
        return packages(owner);
    // Without an owner the first place that yields a condition wins, the user's own collections
    // before the factory ones and the packages last. The short circuit also means that later
    // places are not loaded at all.
    return user() || factory() || packages("");
}

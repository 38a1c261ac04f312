/*
** The search language of the file browser: a typed text such as  kind:audio drums OR loops NOT tag:dark
** becomes a tree of tokens (terms and parenthesised groups, each with a keyword and an operator), is
** normalised (kind: and package: terms gathered into groups), and is written as the condition part of an
** SQL query over the file database's table _things.
** Invariants: every value the user typed reaches the database as a bound parameter (a "?" in the text and
** a value in the record's list), never as SQL text; table and column names come from fixed texts. Every
** LIKE pattern escapes "%", "_" and "\" with "\" and ends in ESCAPE '\'. A keyword longer than 255 bytes
** or a value longer than 2,047 bytes, or groups nested deeper than 32, refuse the whole text (never cut into
** another term). The count of
** "?" in a record's text always equals the count of its values.
*/
#ifndef PLIX_BROWSER_SEARCH_SEARCH_LANGUAGE_H
#define PLIX_BROWSER_SEARCH_SEARCH_LANGUAGE_H

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/types.h"

#ifdef __cplusplus
#include <string>
#include <vector>
#endif

PLIX_EXTERN_C_BEGIN

typedef enum { SEARCHTERM_GROUP = 0, SEARCHTERM_TERM = 1 } t_searchterm_tokentype;
typedef enum { SEARCHTERM_NONE = 0, SEARCHTERM_NOT = 1, SEARCHTERM_AND = 2, SEARCHTERM_OR = 4 } t_searchterm_flags;

/* The longest keyword and value the tokeniser takes (bytes, terminator excluded), and the deepest nesting of
   groups (every level of it is a level of recursion here and of expression depth in the database). */
enum { SEARCHTERM_KEYWORD_MAX = 255, SEARCHTERM_VALUE_MAX = 2047, SEARCHTERM_DEPTH_MAX = 32 };

/* One token (a kernel object of the class "searchterm_token"): a term with its value, or a group with
   its members (a list that frees them). */
typedef struct _searchterm_token {
    object ob;
    t_searchterm_tokentype type;
    struct _searchterm_token *parent; /* the enclosing group, null at the top level */
    char *kind;                       /* the keyword typed before the colon, or null */
    char *value;                      /* a term's value (never empty) */
    t_linklist *members;              /* a group's members in typed order */
    long flags;                       /* t_searchterm_flags: the operator typed before the token */
} t_searchterm_token;

/* Registers the token class and binds the object of the day to "##unibrowser_search_ootd##"; once. */
void unibrowser_search_initclass(void);
/* A new token (copies of kind and value), or null for a term with a null or empty value. */
t_searchterm_token *searchterm_token_new(t_searchterm_tokentype type, t_searchterm_token *parent, const char *kind,
                                         const char *value, long flags);
/* The top-level tokens of a text as a new list the caller frees (freeing the tokens); empty for a null
   text. Null, with an error posted, when a keyword or a value is longer than the language takes or groups
   nest deeper than SEARCHTERM_DEPTH_MAX. */
t_linklist *unibrowser_search_searchstring_to_tokenlist(const char *text);
/* Gathers kind: and package: terms into groups, appends the normalised text and records the searched
   values in elements (key: keyword, "tags" or "other"; value: array of symbols). */
void unibrowser_search_optimize(t_linklist *tokens, t_string *text, t_dictionary *elements, const char *inherited);
/* 0 when the value was a date (rewritten as YYYY-MM-DD), -1 otherwise. */
long unibrowser_search_fixdate(t_searchterm_token *term);

PLIX_EXTERN_C_END

#ifdef __cplusplus

/* A piece of SQL with its bound values, in the order of its "?". */
struct t_sqlpiece {
    std::string text;
    std::vector<std::string> values;
    void append(const t_sqlpiece &p)
    {
        text += p.text;
        values.insert(values.end(), p.values.begin(), p.values.end());
    }
};

/* What one level of parsing writes into: the head (a SELECT text, empty for nested levels), the
   conditions, the order and the limit. */
struct t_unibrowser_queryinfo {
    t_linklist *tokens; /* not owned */
    t_sqlpiece head;
    t_sqlpiece conditions;
    std::string order;
    bool unrestricted;
    int32_t limit;

    t_unibrowser_queryinfo(t_linklist *list, bool unrestrictedflag)
        : tokens(list), unrestricted(unrestrictedflag), limit(0)
    {
    }
    /* head + conditions + ORDER BY + LIMIT, with the values of head and conditions. */
    t_sqlpiece querystring() const;
    /* Hands order, limit and the unrestricted flag to the enclosing record. */
    void passto(t_unibrowser_queryinfo &outer);
};

/* 0 when a condition was written, -1 when none; adds the factory restriction unless unrestricted. The
   user's conditions are enclosed in parentheses so that an OR among them cannot escape the head. */
long unibrowser_search_parse(t_unibrowser_queryinfo *qi, const char *inherited);
/* As above without the factory restriction; calls itself for groups. */
long unibrowser_search_parse_do(t_unibrowser_queryinfo *qi, const char *inherited);
/* The factory restriction (built once): only the user's own files. */
const t_sqlpiece &unibrowser_search_factory_query(void);
/* The file names of the recent patchers and projects (their full paths resolved); false when no list. */
bool unibrowser_search_recentfiles(std::vector<std::string> *names);
/* The condition of a collection named as typed (name@owner); false when none is found. */
bool unibrowser_search_collection_contents_to_string(const char *typed, t_unibrowser_queryinfo *qi,
                                                     t_sqlpiece *out);
/* The file names of a file list's text ("a, b, c"), quotes around a name taken off. */
std::vector<std::string> unibrowser_search_quote_filelist(const char *text);

/* Text helpers shared with the searches. */
std::string searchtext_trim(const std::string &s);
std::string searchtext_tolower(const std::string &s);
/* "%", "_" and "\" preceded by "\": the value matches itself in a LIKE pattern with ESCAPE '\'. */
std::string searchtext_escape_forlike(const std::string &s);
std::string searchtext_unquote(const std::string &s);
std::vector<std::string> searchtext_split(const std::string &s, const std::string &sep);
/* " col LIKE ? ESCAPE '\' " with pre + E + post bound. */
void searchtext_like(t_sqlpiece *p, const char *col, const char *pre, const std::string &e, const char *post);

/* The kinds every search knows, and the documentation kinds. */
extern const char *const unibrowser_knownkinds;
extern const char *const unibrowser_dockinds;

#endif

#endif

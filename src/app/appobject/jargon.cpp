/*
** The jargon table: short definitions of words that the clue window shows on request. The dictionary is
** made by the first definition and freed by "killjargon"; between those, each word holds one text (the last
** definition). Main thread only: the messages drive the clue window.
*/
#include "app/appobject/appobject.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

extern "C" {
struct _dictionary *g_jargon_dictionary = nullptr;
}

namespace {

bool is_word(const atom *a)
{
    return atom_gettype(a) == A_SYM && atom_getsym(a) != csym_clear;
}

void clue(const char *headline, const char *text)
{
    g_appobject_seams.jclue_writetext(-1, headline, text);
}

} // namespace

extern "C" {

void plix_definejargon(t_plix *x, symbol *s, long ac, atom *av)
{
    (void)x;
    (void)s;
    if (ac < 2 || !av || !is_word(av))
        return;
    if (!g_jargon_dictionary) {
        g_jargon_dictionary = dictionary_new();
        if (!g_jargon_dictionary) {
            error("could not initialize jargon dictionary");
            return;
        }
    }
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(ac - 1, av + 1, &size, &text, ATOM_GETTEXT_NOQUOTE) == PLIX_ERR_NONE && text)
        dictionary_appendstring(g_jargon_dictionary, atom_getsym(av), text);
    sysmem_freeptr(text);
}

void plix_jargon(t_plix *x, symbol *s, long ac, atom *av)
{
    (void)x;
    (void)s;
    if (ac < 1 || !av)
        return;
    if (!is_word(av)) {
        clue("", "");
        return;
    }
    const char *definition = nullptr;
    symbol *term = atom_getsym(av);
    if (g_jargon_dictionary && dictionary_getstring(g_jargon_dictionary, term, &definition) == PLIX_ERR_NONE &&
        definition)
        clue(term->s_name, definition);
}

void plix_killjargon(t_plix *x)
{
    (void)x;
    if (g_jargon_dictionary)
        object_free(g_jargon_dictionary);
    g_jargon_dictionary = nullptr;
}

} // extern "C"

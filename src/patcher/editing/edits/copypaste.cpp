/*
** Copy, cut, paste and paste-replace as editing-controller steps over the "clipboard" object, which the
** user interface registers: without it copying and pasting answer -1 and change nothing. Successive pastes
** land 15 further down and right; a cut's paste lands in place. Invariants: the patcher's offset is (0, 0)
** once a step returns; older message text is evaluated only when every message of it goes to the patcher
** pasted into or to the boxes it makes, so text copied from anywhere cannot drive anything else.
*/
#include "patcher/editing/edits/copypaste.h"

#include "data/dictobj.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/text/toolfile.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/legacy/legacy.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum { DATATYPE_OLDTEXT = 2, DATATYPE_FRAGMENT = 4 };

t_plixerr as_err(void *answer)
{
    return (t_plixerr)(t_ptr_int)answer;
}

object *new_clipboard()
{
    return (object *)object_new(csym_nobox, csym_clipboard);
}

bool is_named(const atom &a, const char *name)
{
    return a.a_type == A_SYM && a.a_w.w_sym && std::strcmp(a.a_w.w_sym->s_name, name) == 0;
}

// While older text is pasted, "#N" and "#B" hear the sink when nothing else is bound to them (the evaluator
// would otherwise take the atom after a "," as a new receiver, which the check never saw as one), and "#B" is
// given back afterwards: the text's last "#P pop" may have bound it to whatever made the patcher long ago.
// "#XXX" (what older prototype texts address their own asides to) hears the sink likewise.
symbol *pound_XXX()
{
    static symbol *s = gensym("#XXX");
    return s;
}

struct bound_sinks {
    object *saved_N = csym_pound_N->s_thing;
    object *saved_B = csym_pound_B->s_thing;
    object *saved_XXX = pound_XXX()->s_thing;
    bound_sinks()
    {
        object *sink = jpatcher_legacy_sink();
        if (!saved_N)
            csym_pound_N->s_thing = sink;
        if (!saved_B)
            csym_pound_B->s_thing = sink;
        pound_XXX()->s_thing = sink;
    }
    ~bound_sinks()
    {
        if (!saved_N && csym_pound_N->s_thing == jpatcher_legacy_sink())
            csym_pound_N->s_thing = nullptr;
        csym_pound_B->s_thing = saved_B;
        pound_XXX()->s_thing = saved_XXX;
    }
    bound_sinks(const bound_sinks &) = delete;
    bound_sinks &operator=(const bound_sinks &) = delete;
};

} // namespace

PLIX_EXTERN_C_BEGIN

long jpatcher_pastetext_check(struct _binbuf *b, long flag, char *name, long size)
{
    if (name && size > 0)
        name[0] = 0;
    if (!b)
        return 0;
    auto refuse = [&](long why, const std::string &text) {
        if (name && size > 0)
            std::snprintf(name, (size_t)size, "%s", text.c_str());
        return why;
    };
    // The text is read as the evaluator reads it: a receiver after each ";", then a message to it, a ","
    // starting another message to the same receiver. "#N" and "#B" are bound while pasting (bound_sinks),
    // "#P" to the patcher pasted into or one the text made, so a "," never makes the next atom a receiver;
    // "#PO" is let go by the text's own patcher line, so the atom after a "," that ends a message to it is
    // checked as a receiver.
    enum { RECEIVER, SELECTOR, ARGUMENTS } state = RECEIVER;
    symbol *receiver = nullptr;
    atom selector, first;
    long count = 0;
    // The patchers the text opens ("#N vpatcher") and has not ended ("#P pop"); with flag the first is the
    // patcher pasted into, after whose end "#P" and "#B" name what made that patcher, long ago.
    long depth = 0;
    bool own = false, ended = false;
    auto message_refused = [&]() -> long {
        if (state == RECEIVER || state == SELECTOR) // nothing sent
            return 0;
        const std::string text = std::string(receiver->s_name) + " " + atom_string(&selector);
        symbol *sel = selector.a_type == A_SYM ? selector.a_w.w_sym : nullptr;
        if (receiver == pound_XXX()) // swallowed by the sink, whatever it says
            return 0;
        if (receiver == csym_pound_N) {
            if (sel && std::strcmp(sel->s_name, "vpatcher") == 0) {
                if (flag && !own && depth == 0)
                    own = true;
                depth++;
            }
            return 0;
        }
        if (ended && receiver != csym_pound_N)
            return refuse(2, text);
        if (receiver == csym_pound_B)
            return 0;
        if (!sel || !jpatcher_legacy_isbuildingmessage(sel, count > 0 ? 1 : 0, &first))
            return refuse(2, text);
        if (std::strcmp(sel->s_name, "pop") == 0) {
            // Ending a patcher the text did not open would end the build of the one pasted into.
            if (receiver != csym_pound_P || depth == 0)
                return refuse(2, text);
            if (--depth == 0 && own)
                ended = true;
        }
        return 0;
    };
    long ti = 0, di = 0;
    atom a;
    while (binbuf_getatom(b, &ti, &di, &a) == 0) {
        if (a.a_type == A_SEMI || a.a_type == A_COMMA) {
            if (const long why = message_refused())
                return why;
            const bool next_receives = a.a_type == A_SEMI || state == RECEIVER || receiver == psym_pound_PO;
            state = next_receives ? RECEIVER : SELECTOR;
            continue;
        }
        if (state == RECEIVER) {
            symbol *r = a.a_type == A_SYM ? a.a_w.w_sym : nullptr;
            if (r && (r == csym_pound_N || r == csym_pound_P || r == csym_pound_B || r == psym_pound_PO ||
                      r == pound_XXX())) {
                receiver = r;
                state = SELECTOR;
                continue;
            }
            // The header line "plix v2;" is the format's own and says nothing to anyone.
            if (r && std::strcmp(r->s_name, "plix") == 0) {
                atom next, after;
                if (binbuf_getatom(b, &ti, &di, &next) == 0 && is_named(next, "v2") &&
                    (binbuf_getatom(b, &ti, &di, &after) != 0 || after.a_type == A_SEMI))
                    continue;
            }
            // Any other receiver, or one chosen by an argument, is outside what a paste may reach.
            return refuse(1, atom_string(&a));
        }
        if (state == SELECTOR) {
            selector = a;
            count = 0;
            state = ARGUMENTS;
            continue;
        }
        if (count++ == 0)
            first = a;
    }
    return message_refused();
}

long jpatcher_pastetext_refused(struct _binbuf *b, char *name, long size)
{
    return jpatcher_pastetext_check(b, 0, name, size) ? 1 : 0;
}

t_plixerr jpatcher_pastetext_checked(t_jpatcher *p, struct _binbuf *b, long flag, const char *what)
{
    if (!p || !b)
        return -1;
    char refused[256];
    const long why = jpatcher_pastetext_check(b, flag, refused, (long)sizeof refused);
    if (why) {
        object_error((object *)p, "%s: refused \"%s\": this text may only build boxes and cords; nothing was made",
                     what ? what : "paste", refused);
        return -1;
    }
    const bound_sinks sinks;
    jpatcher_pastefrombinbuf(p, b, flag);
    return 0;
}

t_plixerr jpatchercontroller_pastefrombinbuf(t_jpatchercontroller *c, struct _binbuf *b, long flag, long flags)
{
    if (!c || !b)
        return -1;
    t_jpatcher *p = c->c_patcher;
    char refused[256];
    const long why = jpatcher_pastetext_check(b, flag, refused, (long)sizeof refused);
    if (why == 1) {
        object_error((object *)p,
                     "paste: refused text sending to \"%s\": pasted text may only address the patcher and the "
                     "boxes it makes; nothing was pasted",
                     refused);
        return -1;
    }
    if (why) {
        object_error((object *)p,
                     "paste: refused \"%s\": pasted text may only send the patcher the messages that build "
                     "boxes and cords; nothing was pasted",
                     refused);
        return -1;
    }
    jpatchercontroller_begintransaction_localized(c, psym_pastefrombinbuf);
    if (!c->c_offsetdisabled)
        jpatcher_setoffset(p, c->c_pasteoffset.x, c->c_pasteoffset.y);
    jpatcher_beginlognewobjects(p);
    jboxgroup_beginlognewgroups();
    {
        const bound_sinks sinks;
        jpatcher_pastefrombinbuf(p, b, flag);
    }
    jpatchercontroller_processnewobjects(c, c->c_view, flags);
    jpatchercontroller_processnewgroups(c);
    jboxgroup_endlognewgroups();
    jpatcher_endlognewobjects(p);
    jpatchercontroller_endtransaction(c);
    if (!c->c_offsetdisabled)
        jpatcher_setoffset(p, 0, 0);
    return 0;
}

t_plixerr jpatchercontroller_copyboxes_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv)
{
    if (!c)
        return -1;
    c->c_pasteoffset.x = 15;
    c->c_pasteoffset.y = 15;
    t_dictionary *d = nullptr;
    const t_plixerr err = jpatchercontroller_copytodictionary(c, argc, argv, &d);
    if (err || !d)
        return err ? err : -1;
    t_jpatcher *p = c->c_patcher;
    jpatcher_appendappversiontodictionary(p, d);
    jpatcher_boxstyles_appendtodictionary(p, d);
    dictionary_appendsym(d, psym_classnamespace, p->p_classnamespace ? p->p_classnamespace : csym_box);
    t_plixerr result = -1;
    if (object *clip = new_clipboard()) {
        result = s == psym_copycompressed ? as_err(object_method(clip, psym_fromdictionary_compress, d, 1))
                                          : as_err(object_method(clip, csym_fromdictionary, d));
        object_free(clip);
    }
    object_free(d);
    return result;
}

t_plixerr jpatchercontroller_copyboxes(t_jpatchercontroller *c, long argc, atom *argv, long compressed)
{
    return jpatchercontroller_copyboxes_imp(c, compressed ? psym_copycompressed : csym_copy, argc, argv);
}

t_plixerr jpatchercontroller_cutboxes_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc <= 0 || !argv)
        return -1;
    jpatchercontroller_begintransaction_command(c, csym_cut);
    t_plixerr result = jpatchercontroller_copyboxes_imp(c, csym_copy, argc, argv);
    c->c_pasteoffset.x = 0;
    c->c_pasteoffset.y = 0;
    // A cut whose copy did not reach the clipboard removes nothing: the boxes would be lost.
    if (result == 0)
        result = jpatchercontroller_removeobjects(c, argc, argv);
    jpatchercontroller_endtransaction(c);
    return result;
}

t_plixerr jpatchercontroller_cutboxes(t_jpatchercontroller *c, long argc, atom *argv)
{
    return jpatchercontroller_cutboxes_imp(c, csym_cut, argc, argv);
}

t_plixerr jpatchercontroller_paste_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c)
        return -1;
    const long flags = argc > 0 && argv && atom_gettype(argv) == A_LONG ? (long)atom_getlong(argv) : 0;
    jpatchercontroller_begintransaction_command(c, csym_paste);
    t_plixerr result = -1;
    if (object *clip = new_clipboard()) {
        if (object_method(clip, csym_hasdatatype, DATATYPE_FRAGMENT)) {
            t_dictionary *d = nullptr;
            result = as_err(object_method(clip, csym_todictionary, &d));
            if (result == 0 && d)
                jpatchercontroller_pastefromdictionary(c, d, flags);
            if (d)
                object_free(d);
        } else if (object_method(clip, csym_hasdatatype, DATATYPE_OLDTEXT)) {
            if (t_binbuf *b = binbuf_new()) {
                short withpatcher = 0;
                result = as_err(object_method(clip, csym_tobinbuf, b, &withpatcher));
                if (result == 0)
                    result = jpatchercontroller_pastefrombinbuf(c, b, withpatcher, flags);
                object_free(b);
            }
        }
        // The next paste lands further on, whether or not this one pasted anything.
        c->c_pasteoffset.x += 15;
        c->c_pasteoffset.y += 15;
        object_free(clip);
    }
    jpatchercontroller_endtransaction(c);
    return result;
}

t_plixerr jpatchercontroller_paste(t_jpatchercontroller *c)
{
    atom a;
    atom_setlong(&a, 83);
    return jpatchercontroller_paste_imp(c, csym_paste, 1, &a);
}

t_plixerr jpatchercontroller_pasteat(t_jpatchercontroller *c, double x, double y)
{
    if (!c)
        return -1;
    jpatcher_setoffset(c->c_patcher, x, y);
    const long was = jpatchercontroller_disableoffset(c, 1);
    atom a;
    atom_setlong(&a, 23);
    const t_plixerr result = jpatchercontroller_paste_imp(c, csym_paste, 1, &a);
    jpatchercontroller_disableoffset(c, was);
    jpatcher_setoffset(c->c_patcher, 0, 0);
    return result;
}

t_plixerr jpatchercontroller_pastereplaceboxes_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c)
        return -1;
    jpatchercontroller_begintransaction_command(c, csym_pastereplace);
    t_plixerr result = -1;
    if (object *clip = new_clipboard()) {
        t_dictionary *d = nullptr;
        result = as_err(object_method(clip, csym_todictionary, &d));
        if (result == 0 && d) {
            std::vector<atom> av((size_t)(argc > 0 ? argc : 0) + 2);
            atom_setlong(&av[0], 18);
            atom_setobj(&av[1], d);
            for (long i = 0; i < argc; i++)
                av[(size_t)i + 2] = argv[i];
            result = jpatchercontroller_replaceboxes_imp(c, csym_replace, (long)av.size(), av.data());
        }
        if (d)
            object_free(d);
        object_free(clip);
    }
    jpatchercontroller_endtransaction(c);
    return result;
}

t_plixerr jpatchercontroller_dopastefileat(t_jpatchercontroller *c, symbol *pathname, void *, long asgroup, double x,
                                           double y)
{
    if (!c || !pathname || !pathname->s_name[0])
        return 0;
    t_jpatcher *p = c->c_patcher;
    jpatcher_setoffset(p, x, y);
    const long was = jpatchercontroller_disableoffset(c, 1);
    // The patcher kinds a drop may bring: patcher files of every form, and snippets.
    static const t_fourcc k_types[] = {PLIX_FOURCC('J', 'S', 'O', 'N'), PLIX_FOURCC('p', 'l', 'x', 'b'),
                                       PLIX_FOURCC('T', 'E', 'X', 'T'), PLIX_FOURCC('K', 'v', 'o', 'X'),
                                       PLIX_FOURCC('m', 'P', 'r', 'j'), PLIX_FOURCC('m', 'Z', 'i', 'p'),
                                       PLIX_FOURCC('m', 'L', 's', 'n'), PLIX_FOURCC('m', 'P', 'a', 'k'),
                                       PLIX_FOURCC('m', 'S', 'n', 'p')};
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", pathname->s_name);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, k_types, (short)(sizeof k_types / sizeof k_types[0])) == 0) {
        if (type == PLIX_FOURCC('m', 'S', 'n', 'p') || type == PLIX_FOURCC('J', 'S', 'O', 'N')) {
            t_dictionary *file = nullptr;
            t_dictionary *pd = nullptr;
            if (dictionary_read(name, path, &file) == 0 && file &&
                dictionary_getdictionary(file, csym_patcher, (object **)&pd) == 0 && pd) {
                if (asgroup) {
                    // {"group": {"name": the file name without its suffix, "patcher": a copy}}
                    std::string base(name);
                    const size_t dot = base.rfind('.');
                    if (dot != std::string::npos && dot > 0)
                        base.resize(dot);
                    t_dictionary *outer = dictionary_new();
                    t_dictionary *group = dictionary_new();
                    t_dictionary *copy = dictionary_clone(pd);
                    if (outer && group && copy) {
                        dictionary_appendstring(group, csym_name, base.c_str());
                        dictionary_appenddictionary(group, csym_patcher, (object *)copy);
                        dictionary_appenddictionary(outer, csym_group, (object *)group);
                        group = nullptr;
                        copy = nullptr;
                        jpatchercontroller_pastefromdictionary(c, outer, 23);
                    }
                    if (copy)
                        object_free(copy);
                    if (group)
                        object_free(group);
                    if (outer)
                        object_free(outer);
                } else {
                    jpatchercontroller_pastefromdictionary(c, pd, 23);
                }
            }
            if (file)
                object_free(file);
        } else if (t_binbuf *b = binbuf_new()) {
            if (binbuf_read(b, name, path, type == PLIX_FOURCC('p', 'l', 'x', 'b') ? 1 : 0) == 0)
                jpatchercontroller_pastefrombinbuf(c, b, 1, 23);
            object_free(b);
        }
    }
    jpatchercontroller_disableoffset(c, was);
    jpatcher_setoffset(p, 0, 0);
    return 0;
}

t_plixerr jpatchercontroller_pastefileat(t_jpatchercontroller *c, symbol *pathname, void *unused, double x, double y)
{
    jpatchercontroller_dopastefileat(c, pathname, unused, 0, x, y);
    return 0;
}

t_plixerr jpatchercontroller_pastedictionaryat(t_jpatchercontroller *c, symbol *name, void *, double x, double y)
{
    if (!c)
        return -1;
    t_dictionary *named = name ? dictobj_findregistered_retain(name) : nullptr;
    if (!named) {
        bug("no dict for %s", name ? name->s_name : "");
        return -1;
    }
    t_jpatcher *p = c->c_patcher;
    jpatcher_setoffset(p, x, y);
    const long was = jpatchercontroller_disableoffset(c, 1);
    jpatchercontroller_pastefromdictionary(c, named, 23);
    jpatchercontroller_disableoffset(c, was);
    jpatcher_setoffset(p, 0, 0);
    dictobj_release(named);
    return 0;
}

PLIX_EXTERN_C_END

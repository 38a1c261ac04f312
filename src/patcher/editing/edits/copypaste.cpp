/*
** Copy, cut, paste and paste-replace as editing-controller steps over the "clipboard" object, which the
** user interface registers: without it copying and pasting answer -1 and change nothing. Successive pastes
** land 15 further down and right; a cut's paste lands in place. Invariants: the patcher's offset is (0, 0)
** once a step returns; older message text is evaluated only when every message of it goes to the patcher
** pasted into or to the boxes it makes, so text copied from anywhere cannot drive anything else.
*/
#include "patcher/editing/edits/copypaste.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/text/binbuf.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>
#include <cstring>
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

} // namespace

PLIX_EXTERN_C_BEGIN

long jpatcher_pastetext_refused(struct _binbuf *b, char *name, long size)
{
    if (name && size > 0)
        name[0] = 0;
    if (!b)
        return 0;
    long ti = 0, di = 0;
    atom a;
    bool start = true;
    while (binbuf_getatom(b, &ti, &di, &a) == 0) {
        if (a.a_type == A_SEMI) {
            start = true;
            continue;
        }
        if (!start)
            continue;
        start = false;
        if (a.a_type == A_SYM && a.a_w.w_sym) {
            symbol *r = a.a_w.w_sym;
            if (r == csym_pound_N || r == csym_pound_P || r == csym_pound_B || r == psym_pound_PO)
                continue;
            // The header line "plix v2;" is the format's own and says nothing to anyone.
            if (std::strcmp(r->s_name, "plix") == 0) {
                long t2 = ti, d2 = di;
                atom next, after;
                if (binbuf_getatom(b, &t2, &d2, &next) == 0 && is_named(next, "v2") &&
                    (binbuf_getatom(b, &t2, &d2, &after) != 0 || after.a_type == A_SEMI))
                    continue;
            }
        }
        // Any other receiver, or one chosen by an argument, is outside what a paste may reach.
        if (name && size > 0)
            std::snprintf(name, (size_t)size, "%s", atom_string(&a));
        return 1;
    }
    return 0;
}

t_plixerr jpatchercontroller_pastefrombinbuf(t_jpatchercontroller *c, struct _binbuf *b, long flag, long flags)
{
    if (!c || !b)
        return -1;
    t_jpatcher *p = c->c_patcher;
    char refused[256];
    if (jpatcher_pastetext_refused(b, refused, (long)sizeof refused)) {
        object_error((object *)p,
                     "paste: refused text sending to \"%s\": pasted text may only address the patcher and the "
                     "boxes it makes; nothing was pasted",
                     refused);
        return -1;
    }
    jpatchercontroller_begintransaction_localized(c, psym_pastefrombinbuf);
    if (!c->c_offsetdisabled)
        jpatcher_setoffset(p, c->c_pasteoffset.x, c->c_pasteoffset.y);
    jpatcher_beginlognewobjects(p);
    jboxgroup_beginlognewgroups();
    jpatcher_pastefrombinbuf(p, b, flag);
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

PLIX_EXTERN_C_END

/*
** What a patcher gives the snapshot system and the search: whether it has values to keep (its parameter hub),
** its snapshot name, the payload {"valuedictionary": the hub's values} and its application to the hub and to
** the objects that "childsnapshots" names by box path; its search data and one-line description; the tests for
** code-generation and export patchers; the background a patcher shown in its box takes from the box; and the
** refusal to close while the debugger holds one of the patcher's objects.
** Invariants: a patcher without a hub answers null and leaves the outputs alone; applying always ends with
** "aftersnapshotrestore" told and "snapshotvalid" set through the low-priority queue. Main thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "patcher/document/seams.h"
#include "patcher/editing/edits/boxes.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/containers/linklist.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"
#include "kernel/text/atomtext.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

object *snapshot_hub(t_jpatcher *x)
{
    return x && g_jpatcher_seams.parameter_gethub ? g_jpatcher_seams.parameter_gethub(x, 0) : nullptr;
}

symbol *snapshot_name(t_jpatcher *x)
{
    return x->p_name ? x->p_name : gensym("");
}

void snapshot_setvalid(t_jpatcher *x, symbol *, short, atom *)
{
    object_attr_setlong(x, gensym("snapshotvalid"), 1);
}

/* Copies what fits of text into buffer (size bytes with the end), never splitting a UTF-8 character. */
void snapshot_copycut(const std::string &text, char *buffer, long size)
{
    if (!buffer || size <= 0)
        return;
    size_t n = text.size() < (size_t)(size - 1) ? text.size() : (size_t)(size - 1);
    while (n > 0 && n < text.size() && ((unsigned char)text[n] & 0xc0) == 0x80)
        n--;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void *jpatcher_cansnapshot(t_jpatcher *x)
{
    object *hub = snapshot_hub(x);
    return hub ? object_method(hub, gensym("hasparameters")) : nullptr;
}

symbol *jpatcher_snapshotname(t_jpatcher *x)
{
    return x ? snapshot_name(x) : nullptr;
}

void jpatcher_createsnapshotpayload(t_jpatcher *x, symbol **kind, symbol **type, symbol **name,
                                    t_dictionary **payload)
{
    if (payload)
        *payload = nullptr;
    object *hub = snapshot_hub(x);
    if (!hub || !payload)
        return;
    if (kind)
        *kind = gensym("patcher");
    if (type)
        *type = gensym("Undefined");
    if (name)
        *name = snapshot_name(x);
    t_dictionary *values = dictionary_new();
    t_dictionary *d = values ? dictionary_new() : nullptr;
    if (!d) {
        if (values)
            object_free(values);
        return;
    }
    object_method(hub, gensym("getvaluedictionary"), values);
    dictionary_appenddictionary(d, gensym("valuedictionary"), (object *)values);
    *payload = d;
}

void jpatcher_applysnapshotpayload(t_jpatcher *x, t_dictionary *payload)
{
    if (!x)
        return;
    if (payload) {
        object *hub = snapshot_hub(x);
        object *values = nullptr;
        if (hub && dictionary_getdictionary(payload, gensym("valuedictionary"), &values) == 0 && values)
            object_method(hub, gensym("setvaluedictionary"), values);
        object *children = nullptr;
        if (dictionary_getdictionary(payload, gensym("childsnapshots"), &children) == 0 && children) {
            long n = 0;
            symbol **keys = nullptr;
            dictionary_getkeys_ordered((t_dictionary *)children, &n, &keys);
            for (long i = 0; i < n; i++) {
                object *entry = nullptr;
                symbol *path = nullptr;
                if (dictionary_getdictionary((t_dictionary *)children, keys[i], &entry) != 0 || !entry ||
                    dictionary_getsym((t_dictionary *)entry, gensym("boxpath"), &path) != 0 || !path)
                    continue;
                if (object *o = jpatcher_resolveobj_boxpath(x, path))
                    object_method(o, gensym("applysnapshot"), entry);
            }
            if (keys)
                dictionary_freekeys((t_dictionary *)children, n, keys);
        }
    }
    object_notify(x, psym_aftersnapshotrestore, nullptr);
    long stopped = 0;
    jpatcher_iterate(x, jpatcher_aftersnapshotrestorefun, nullptr, 4, &stopped);
    defer_low(x, (method)(void (*)(void))snapshot_setvalid, nullptr, 0, nullptr);
}

void jpatcher_getsearchdata(t_jpatcher *x, void *, symbol **data, symbol **kind)
{
    if (!x)
        return;
    if (data)
        *data = snapshot_name(x);
    if (kind)
        *kind = gensym("patcher");
}

void jpatcher_getdescription(t_jpatcher *x, char *buffer, long size)
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = 0;
    if (!x || !x->p_box)
        return;
    t_jbox *b = x->p_box;
    symbol *cls = object_classname(b);
    const bool hasfile = x->p_filename && x->p_filename->s_name[0];
    std::string text;
    if (cls == csym_newobj) {
        if (hasfile) {
            text = std::string("abstraction ") + x->p_filename->s_name;
        } else {
            text = "subpatcher ";
            if (b->b_binbuf && b->b_binbuf->a_argc > 1)
                text += atoms_text((long)b->b_binbuf->a_argc - 1, b->b_binbuf->a_argv + 1, 0);
        }
    } else {
        text = std::string(cls ? cls->s_name : "") + " ";
        if (hasfile)
            text += x->p_filename->s_name;
    }
    snapshot_copycut(text, buffer, size);
}

void *jpatcher_forbidclose(t_jpatcher *x)
{
    if (!x || !x->p_boxes)
        return nullptr;
    void *stack = g_ports_seams.msg_stack_current();
    if (!stack || g_ports_seams.msg_stack_count(stack) <= 0)
        return nullptr;
    // Only the boxes that hold an object can hand one to the debugger; the walk stops at the first held one.
    object *held = nullptr;
    t_linklist_walk w;
    linklist_walk_begin(x->p_boxes, &w);
    while (void *box = linklist_walk_next(&w)) {
        object *o = jbox_get_object((object *)box);
        if (o && g_jpatchercontroller_boxes_seams.debugger_holds(o)) {
            held = o;
            break;
        }
    }
    linklist_walk_end(&w);
    if (!held)
        return nullptr;
    jpatcher_error_obtrusive(x, held,
                             g_jpatcher_seams.str_tr("patcher cannot be closed because objects are in use by debugger"),
                             nullptr, nullptr, nullptr);
    return held;
}

long jpatcher_is_kolvo_patcher(t_jpatcher *x)
{
    return x && x->p_association && object_classname(x->p_association) == gensym("kolvo.patcher") ? 1 : 0;
}

long jpatcher_is_zebbo_patcher(t_jpatcher *x)
{
    return x && x->p_association && object_classname(x->p_association) == gensym("zebbopatcher") ? 1 : 0;
}

void jpatcher_bgcolor_override(t_jpatcher *x, t_jrgba *color)
{
    if (!x || !color || !x->p_box || !g_jpatcher_seams.box_displaysview(x->p_box))
        return;
    const t_atom_long mode = object_attr_getlong(x->p_box, gensym("bgmode"));
    if (mode == 1)
        return;
    if (mode == 2) {
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(x->p_box, csym_bgcolor, &ac, &av) == 0 && ac >= 4) {
            color->red = atom_getfloat(av);
            color->green = atom_getfloat(av + 1);
            color->blue = atom_getfloat(av + 2);
            color->alpha = atom_getfloat(av + 3);
        }
        if (av)
            sysmem_freeptr(av);
        return;
    }
    color->alpha = 0;
}

PLIX_EXTERN_C_END

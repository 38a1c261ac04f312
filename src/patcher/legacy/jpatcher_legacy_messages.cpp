/*
** The patcher messages of the old text form ("#P" lines) and of thispatcher: hiding and naming new boxes,
** fastening and colouring cords, ending a build ("pop"), scaling geometry and fonts, enabling objects and
** showing errors. Each refuses malformed arguments with a message naming what was refused and changes
** nothing then. Main thread. Invariant: the scale factors stay within 1..10 and every box was scaled by the
** same current factor.
*/
#include "patcher/legacy/legacy.h"

#include "patcher/document/seams.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/newest.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atomtext.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <vector>

namespace {

using patcher_private::boxes_of;

/* The legacy box colour palette, entries 1 to 16, as 8-bit values. */
const unsigned char k_boxcolors[16][3] = {
    {255, 255, 255}, {204, 156, 97}, {255, 189, 156}, {204, 140, 140}, {255, 156, 156}, {255, 227, 23},
    {40, 204, 140},  {74, 156, 97},  {97, 156, 156},  {156, 179, 255}, {194, 181, 207}, {153, 153, 255},
    {102, 102, 204}, {153, 102, 153}, {255, 92, 174}, {255, 138, 215}};

const double k_scale_min = 1, k_scale_max = 10;

double clip_scale(double f)
{
    if (!(f >= k_scale_min))   // NaN clips to the bottom too
        return k_scale_min;
    return f > k_scale_max ? k_scale_max : f;
}

void jpatcher_legacy_messages_scale_rect(t_jbox *b, symbol *which, double ratio)
{
    t_rect r;
    jbox_getrect(b, which, &r);
    jbox_setrect(b, which, r.x * ratio, r.y * ratio, r.width * ratio, r.height * ratio);
}

/* The patchers handed over to older text being read, innermost last, with the bindings before each reading. */
struct handover {
    t_jpatcher *x;
    object *P, *B;
};
std::vector<handover> &handovers()
{
    static std::vector<handover> s;
    return s;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void jpatcher_legacy_handover_begin(t_jpatcher *x, object *P, object *B)
{
    handovers().push_back(handover{x, P, B});
}

void jpatcher_legacy_handover_end(void)
{
    assert(!handovers().empty() && "each handover begun is ended once");
    if (!handovers().empty())
        handovers().pop_back();
}

void set_jrgba_from_boxcolor_index(long index, t_jrgba *out)
{
    if (!out)
        return;
    const long i = index >= 1 && index <= 16 ? index - 1 : 0;
    out->red = k_boxcolors[i][0] / 255.;
    out->green = k_boxcolors[i][1] / 255.;
    out->blue = k_boxcolors[i][2] / 255.;
    out->alpha = 1.;
}

void jpatcher_hidden(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x)
        return;
    if (argc < 1 || !argv || atom_gettype(argv) != A_SYM) {
        object_error((object *)x, "hidden: needs a message name first");
        return;
    }
    // A patcher makes one box hidden at a time: its "hidden" reached again while it runs (itself, or through a
    // message it sent) would only go deeper, as deep as the line is long. Other patchers (one being loaded by
    // the box being made) hide their own boxes meanwhile.
    static std::vector<t_jpatcher *> s_running;
    if (std::find(s_running.begin(), s_running.end(), x) != s_running.end()) {
        object_error((object *)x, "hidden: refused inside another hidden");
        return;
    }
    const t_atom_long saved = x->p_hidenewboxes;
    x->p_hidenewboxes = 1;
    s_running.push_back(x);
    typedmess((object *)x, atom_getsym(argv), (short)(argc - 1 > 32767 ? 32767 : argc - 1), argv + 1);
    s_running.erase(std::find(s_running.begin(), s_running.end(), x));
    x->p_hidenewboxes = saved;
}

void jpatcher_objectname(t_jpatcher *x, symbol *name)
{
    if (!x || !name)
        return;
    auto *b = reinterpret_cast<t_jbox *>(x->p_lastnewobject);
    if (!b || !jpatcher_hasbox(x, b)) {
        object_error((object *)x, "objectname: no box made yet");
        return;
    }
    jbox_setname(b, name);
}

void jpatcher_fasten(t_jpatcher *x, symbol *s, long argc, atom *argv)
{
    if (!x)
        return;
    if (argc < 4 || !argv) {
        object_error((object *)x, "fasten: needs source, outlet, destination and inlet");
        return;
    }
    for (long i = 0; i < argc; i++) {
        if (atom_gettype(argv + i) != A_LONG && atom_gettype(argv + i) != A_FLOAT) {
            object_error((object *)x, "fasten: argument %ld is not a number", i + 1);
            return;
        }
    }
    x->p_lastline = nullptr;
    if (jpatcher_connect(x, s, 4, argv) != 0 || !x->p_lastline)
        return;
    const long extra = (argc - 4) & ~1L;   // an odd last atom is dropped
    if (extra < 2)
        return;
    std::vector<atom> mids((size_t)extra);
    for (long i = 0; i < extra; i++)
        atom_setfloat(&mids[(size_t)i], (double)atom_getlong(argv + 4 + i));
    object_attr_setvalueof(x->p_lastline, csym_midpoints, extra, mids.data());
}

void jpatcher_lcolor(t_jpatcher *x, long index)
{
    t_jpatchline *l = x ? x->p_lastline : nullptr;
    if (!l || !jpatcher_hascord(x, l))
        return;
    t_jrgba c;
    if (index == 1)
        c = t_jrgba{0.6667, 0.6667, 0.6667, 1.};
    else if (index <= 0)
        c = x->p_default_plcolor;
    else
        set_jrgba_from_boxcolor_index(index, &c);
    jpatchline_setcolor(l, &c);
}

void *jpatcher_pop(t_jpatcher *x, long show)
{
    if (!x)
        return nullptr;
    object *P = reinterpret_cast<object *>(x->p_creator), *B = reinterpret_cast<object *>(x->p_creatorbox);
    for (auto h = handovers().rbegin(); h != handovers().rend(); ++h)
        if (h->x == x) {
            P = h->P;   // handed to the text being read: its build began with that reading
            B = h->B;
            break;
        }
    csym_pound_P->s_thing = P;
    csym_pound_B->s_thing = B;
    if (show && !jpatcher_get_dontshowsubpatcher() && !psym_inhibit_subpatcher_vis->s_thing)
        jpatcher_vis_imp(x, 1);
    jpatcher_import_end(x);
    if (x->p_fontrecord)
        x->p_fontrecord->f_number = -1;
    g_jpatcher_seams.loadbang_enqueue(x);
    newest_set(reinterpret_cast<object *>(x));
    return x;
}

void jpatcher_background(t_jpatcher *x)
{
    if (!x)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(x, csym_firstobject, &ac, &av) == 0 && ac >= 1 && atom_gettype(av) == A_OBJ &&
        atom_getobj(av))
        object_attr_setlong(atom_getobj(av), csym_background, 1);
    if (av)
        sysmem_freeptr(av);
}

void jpatcher_noclick(t_jpatcher *x)
{
    auto *b = x ? reinterpret_cast<t_jbox *>(x->p_lastnewobject) : nullptr;
    if (b && jpatcher_hasbox(x, b))
        object_attr_setlong(b, csym_ignoreclick, 1);
}

void jpatcher_setbglock(t_jpatcher *x, long locked)
{
    if (!x)
        return;
    x->p_bglocked = locked ? 1 : 0;
    jpatcher_patchernotify(x, csym_bglocked);
}

void jpatcher_scale(t_jpatcher *x, double factor)
{
    if (!x)
        return;
    factor = clip_scale(factor);
    const double current = clip_scale(x->p_scale.width);
    const double ratio = factor / current;
    if (ratio != 1.) {
        for (t_jbox *b : boxes_of(x)) {
            jpatcher_legacy_messages_scale_rect(b, csym_patching_rect, ratio);
            jpatcher_legacy_messages_scale_rect(b, csym_presentation_rect, ratio);
        }
    }
    x->p_scale.width = factor;
}

void jpatcher_scale_msg(t_jpatcher *x, double *factor)
{
    if (factor)
        jpatcher_scale(x, *factor);
}

void jpatcher_scalefonts(t_jpatcher *x, double factor)
{
    if (!x)
        return;
    factor = clip_scale(factor);
    const double ratio = factor / clip_scale(x->p_scale.height);
    if (ratio != 1.)
        for (t_jbox *b : boxes_of(x))
            jbox_set_fontsize(b, b->b_fontsize * ratio);
    x->p_scale.height = factor;
}

void jpatcher_offset(t_jpatcher *x, long ox, long oy)
{
    t_jbox *b = x ? x->p_box : nullptr;
    if (!b || !object_attr_get(b, csym_offset))
        return;
    atom av[2];
    atom_setlong(av, ox);
    atom_setlong(av + 1, oy);
    object_attr_setvalueof(b, csym_offset, 2, av);
}

void jpatcher_border(t_jpatcher *x, long border)
{
    t_jbox *b = x ? x->p_box : nullptr;
    if (!b || !object_attr_get(b, csym_border))
        return;
    object_attr_setlong(b, csym_border, border);
}

long jpatcher_setenable_iterfun(void *value, void *item)
{
    object *o = static_cast<object *>(item);
    if (o && zgetfn(o, csym_enable))
        object_method(o, csym_enable, value);
    return 0;
}

void jpatcher_setrock(t_jpatcher *x, long value, long deep)
{
    // Deep: every patcher the objects hold (a subpatcher's own, an embedded one, each instance of a poly), as
    // deep as they nest, through the box walk that steps onto a stack segment of its own when it must.
    long stopped = 0;
    if (x)
        jpatcher_iterate(x, jpatcher_setenable_iterfun, (void *)(t_ptr_int)value, deep ? 1 : 0, &stopped);
}

void jpatcher_error(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x)
        return;
    std::string text = argc > 0 && argv ? atoms_text(argc, argv, 0) : std::string();
    jpatcher_error_obtrusive_owner(x, (object *)x, text.c_str(), nullptr, 0, nullptr, nullptr, nullptr);
}

void jpatcher_errorwithlink(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv)
        return;
    std::string link = atoms_text(1, argv + argc - 1, 0);
    std::string text = argc > 1 ? atoms_text(argc - 1, argv, 0) : std::string();
    jpatcher_error_obtrusive_owner(x, (object *)x, text.c_str(), nullptr, 0, link.c_str(), link.c_str(), nullptr);
}

PLIX_EXTERN_C_END

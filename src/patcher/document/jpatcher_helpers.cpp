/*
** Small services of the patcher: the paste offset, legacy box fonts, the scaling callbacks of zooming, atom
** list copying and sizing, and the "allowmod" walk's callback. Atom blocks are sysmem blocks the caller
** frees with sysmem_freeptr. Main thread only.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include "patcher/box/textfield.h"
#include "patcher/document/seams.h"

#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

symbol *legacy_fontname(long number)
{
    symbol *s = g_textfield_seams.fontinfo_getname(number);
    return s ? s : csym_emptyname;
}

double legacy_fontsize(double size)
{
    return g_jpatcher_seams.fontinfo_getsize(size);
}

/* Multiplies the four numbers of a rectangle attribute the box answers; nothing when it does not. */
void scale_rect(t_jbox *b, const char *name, double factor)
{
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(b, gensym(name), &ac, &av) == 0 && ac == 4 && av) {
        for (long i = 0; i < 4; i++)
            atom_setfloat(av + i, atom_getfloat(av + i) * factor);
        object_attr_setvalueof(b, gensym(name), 4, av);
    }
    if (av)
        sysmem_freeptr(av);
}

} // namespace

extern "C" {

void jpatcher_setoffset(t_jpatcher *x, double px, double py)
{
    if (!x)
        return;
    x->p_newboxoffset.x = px;
    x->p_newboxoffset.y = py;
}

void jpatcher_getoffset(t_jpatcher *x, t_pt *out)
{
    if (x && out)
        *out = x->p_newboxoffset;
}

long jpatcher_getboxfont(t_jpatcher *x, long fontnumber, double *size, symbol **name)
{
    if (!x)
        return 0;
    t_jpatcher_fontrecord *f = x->p_fontrecord;
    if (!f || f->f_number == -1) {
        if (name)
            *name = legacy_fontname(fontnumber);
        return fontnumber;
    }
    if (size)
        *size = legacy_fontsize(f->f_size);
    if (name) {
        symbol *own = f->f_name ? f->f_name : csym_emptyname;
        if (f->f_number != 0 && f->f_number != -100) {
            *name = own;
        } else {
            symbol *legacy = legacy_fontname(fontnumber);
            *name = legacy->s_name[0] ? legacy : own;
        }
    }
    return 0;
}

long jpatcher_scalebox(t_jbox *b, double *factor)
{
    if (!b || !factor)
        return 0;
    scale_rect(b, "patching_rect", *factor);
    scale_rect(b, "presentation_rect", *factor);
    return 0;
}

long jpatcher_scaleboxfont(t_jbox *b, double *factor)
{
    if (b && factor)
        jbox_set_fontsize(b, jbox_get_fontsize(b) * *factor);
    return 0;
}

t_plixerr atom_copyargv(long argc, atom *src, atom **dst)
{
    if (argc == 0)
        return 0;
    if (argc < 0 || !src || !dst)
        return -1;
    if (!*dst) {
        *dst = (atom *)sysmem_newptr((t_ptr_size)((size_t)argc * sizeof(atom)));
        if (!*dst)
            return -1;
    }
    sysmem_copyptr(src, *dst, (t_ptr_size)((size_t)argc * sizeof(atom)));
    return 0;
}

t_plixerr jpatcher_atomrealloc(long count, long *length, atom **argv)
{
    if (!length || !argv || count < 0)
        return -1;
    if (count == 0) {
        *length = 0;
        return 0;
    }
    const auto bytes = (t_ptr_size)((size_t)count * sizeof(atom));
    if (!*argv) {
        *argv = (atom *)sysmem_newptr(bytes);
    } else if (*length != count) {
        // A failed resize keeps the old block where the caller can still free it.
        auto *grown = (atom *)sysmem_resizeptr(*argv, bytes);
        if (!grown) {
            *length = 0;
            return -1;
        }
        *argv = grown;
    }
    if (!*argv) {
        *length = 0;
        return -1;
    }
    *length = count;
    return 0;
}

long jpatcher_allowmod_fun(t_jpatcher *x, void *)
{
    if (x && x->p_path == 0)
        x->p_editedabstraction = 1;
    return 0;
}

} // extern "C"

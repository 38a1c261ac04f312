/*
** The colour themes found at start-up and the "colortheme" preference. Invariants: the theme list is made
** once, from the files of the "themes" folder whose names hold ".plixtheme", in the folder's order; the
** current theme is only a recorded name: setting it loads nothing.
*/
#include "graphics/themes/jcolor.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct theme_record {
    symbol *name;      /* the file name without its extension */
    short folder;
    symbol *filename;
};

std::vector<theme_record> s_themes;
symbol *s_current = nullptr;

/* The name cut at its last ".", as file kinds are divided. */
std::string base_of(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    return dot ? std::string(name, (size_t)(dot - name)) : std::string(name);
}

/* The themes folder's files. Names are at most 512 bytes with the terminator (the files layer's limit);
   the buffer is larger so that a longer name can never overrun it. */
void list_themes(short themes)
{
    const jcolor_seams &s = g_jcolor_seams;
    void *folder = s.path_openfolder(themes);
    if (!folder)
        return;
    char name[2048];
    t_fourcc type = 0;
    while (s.path_foldernextfile(folder, &type, name, 0)) {
        name[sizeof name - 1] = 0;
        if (std::strstr(name, ".plixtheme"))
            s_themes.push_back({gensym(base_of(name).c_str()), themes, gensym(name)});
    }
    s.path_closefolder(folder);
}

} // namespace

extern "C" {

void jcolor_initthemes(short folder)
{
    assert(systhread_ismainthread());
    jcolor_initclass();
    themecolor_setup();
    s_themes.clear();
    short themes = 0;
    bool found = folder && g_jcolor_seams.path_getpath(folder, "themes", &themes) == 0;
    if (found)
        list_themes(themes);
    s_current = csym_default;
    if (found)
        jcolor_loadtheme("default.plixtheme", themes, JCOLOR_THEME_STYLES);
    jcolor_theme_initpreferences();
}

long jcolor_theme_count(void)
{
    return (long)s_themes.size();
}

symbol *jcolor_theme_current(void)
{
    return s_current ? s_current : csym_default;
}

char *jcolor_theme_getenumstring(void)
{
    if (s_themes.empty())
        return nullptr;
    std::string joined;
    for (const theme_record &t : s_themes) {
        if (!joined.empty())
            joined += ' ';
        joined += t.name->s_name;
    }
    char *out = sysmem_newptr((t_ptr_size)joined.size() + 1);
    if (out)
        std::memcpy(out, joined.c_str(), joined.size() + 1);
    return out;
}

t_plixerr jcolor_attr_gettheme(void *, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    if (!*ac || !*av) {
        *av = (atom *)sysmem_newptr((t_ptr_size)sizeof(atom));
        if (!*av)
            return PLIX_ERR_OUT_OF_MEM;
    }
    *ac = 1;
    atom_setsym(*av, jcolor_theme_current());
    return PLIX_ERR_NONE;
}

t_plixerr jcolor_attr_settheme(void *, void *, long ac, atom *av)
{
    if (ac > 0 && av && atom_gettype(av) == A_SYM)
        s_current = atom_getsym(av);
    return PLIX_ERR_NONE;
}

void jcolor_theme_initpreferences(void)
{
    object *a = g_jcolor_seams.preferences_define("colortheme", "symbol", "Color Theme", nullptr, "Interface", 0,
                                                  PLIX_METHOD(jcolor_attr_gettheme),
                                                  PLIX_METHOD(jcolor_attr_settheme), 0);
    if (!a)
        return;
    // The preferences live on the application object (bound to "plix"); its class carries the attribute.
    object *app = csym_plix->s_thing;
    plixclass *c = app && app->o_magic == OB_MAGIC ? object_class(app) : nullptr;
    if (!c)
        return;
    class_attr_addattr_parse(c, "colortheme", "basic", csym_long, 0, "1");
    class_attr_addattr_parse(c, "colortheme", "style", csym_symbol, 0, "enum");
    if (char *vals = jcolor_theme_getenumstring()) {
        class_attr_addattr_parse(c, "colortheme", "enumvals", csym_atom, 0, vals);
        sysmem_freeptr(vals);
    }
}

} // extern "C"

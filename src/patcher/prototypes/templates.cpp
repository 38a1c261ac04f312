/*
** Template names, the user's template folder and the default template of each class namespace. A name comes
** from a dialog or from a message, so it is checked as a plain file name before any folder is made or file
** written: a name with "/" or ".." would reach outside the folder.
*/
#include "patcher/prototypes/templates.h"

#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

std::map<symbol *, symbol *> s_defaults; // class namespace -> template name; never "<none>"

symbol *namespace_of(symbol *ns)
{
    return ns && ns->s_name[0] ? ns : csym_box;
}

} // namespace

PLIX_EXTERN_C_BEGIN

long templates_checkname(const char *name)
{
    if (!name || !name[0])
        return -1;
    if (std::strchr(name, '/') || std::strstr(name, ".."))
        return -2;
    return 0;
}

long templates_filename(const char *name, char *out, long size)
{
    const long check = templates_checkname(name);
    if (check)
        return check;
    const int n = std::strstr(name, ".plixpat") ? std::snprintf(out, (size_t)size, "%s", name)
                                                : std::snprintf(out, (size_t)size, "%s.plixpat", name);
    return n > 0 && n < size ? 0 : -2;
}

t_plixerr templates_savepatcher(t_jpatcher *p, symbol *name, long makedefault)
{
    if (!p)
        return -1;
    const char *text = name ? name->s_name : "";
    char filename[MAX_PATH_CHARS];
    const long check = templates_filename(text, filename, (long)sizeof filename);
    if (check == -1) {
        object_error((object *)p, "can't create template with a blank name");
        return -1;
    }
    if (check) {
        object_error((object *)p, "%s: a template name is a plain file name (no \"/\" or \"..\"): nothing saved",
                     text);
        return -1;
    }
    const short user = path_userplixfolder();
    short folder = 0;
    if (!user || (path_getpath(user, "Templates", &folder) != 0 && path_createfolder(user, "Templates", &folder))) {
        object_error((object *)p, "%s: can't create templates folder", text);
        return -1;
    }
    t_dictionary *top = dictionary_new();
    t_dictionary *pd = dictionary_new();
    if (!top || !pd) {
        if (top)
            object_free(top);
        if (pd)
            object_free(pd);
        return -1;
    }
    jpatcher_appendtodictionary(p, pd);
    dictionary_appenddictionary(top, csym_patcher, (object *)pd);
    const t_plixerr err = dictionary_write(top, filename, folder);
    object_free(top);
    if (!err && makedefault)
        templates_setdefaultname(name, p->p_classnamespace);
    return err;
}

symbol *templates_getdefaultname(symbol *ns)
{
    auto it = s_defaults.find(namespace_of(ns));
    return it == s_defaults.end() ? csym_emptyname : it->second;
}

void templates_setdefaultname(symbol *name, symbol *ns)
{
    ns = namespace_of(ns);
    if (!name || !name->s_name[0] || std::strcmp(name->s_name, "<none>") == 0)
        s_defaults.erase(ns);
    else
        s_defaults[ns] = name;
}

PLIX_EXTERN_C_END

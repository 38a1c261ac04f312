/*
** The two diagnostic messages of every class with style attributes: "dumpcolors" lists the colour attributes
** (names and labels) of every box of a patcher, to the console or to a file in the default folder;
** "dumpstyle" writes a box's named style to the system log. Main thread. Lines grow as needed (no fixed
** buffer); a file name is a plain name (no folder part), written through a temporary file and a rename.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/styles/boxstyle_private.h"

#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_fileio.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* The most colour attributes one box contributes. */
constexpr size_t DUMPCOLORS_MAX_ATTRS = 100;

/* The two lines of one box: class name, then ",name" (line one) and ",label" (line two) per colour attribute. */
void dumpcolors_box_lines(t_jbox *b, std::string *names, std::string *labels)
{
    symbol *cls = object_classname(b);
    *names = cls->s_name;
    *labels = cls->s_name;
    plixclass *c = object_class(b);
    long n = 0;
    symbol **keys = nullptr;
    if (!c || !c->c_attributes || hashtab_getkeys(c->c_attributes, &n, &keys) != PLIX_ERR_NONE)
        return;
    std::sort(keys, keys + n, [](symbol *x, symbol *y) { return std::strcmp(x->s_name, y->s_name) < 0; });
    size_t found = 0;
    symbol *rgba = gensym("rgba");
    for (long i = 0; i < n && found < DUMPCOLORS_MAX_ATTRS; i++) {
        object *attr = object_attr_get(b, keys[i]);
        if (!attr || !object_attr_get(attr, style_syms().style) || object_attr_getsym(attr, style_syms().style) != rgba)
            continue;
        symbol *label = object_attr_get(attr, style_syms().label) ? object_attr_getsym(attr, style_syms().label)
                                                                     : nullptr;
        *names += ",";
        *names += keys[i]->s_name;
        *labels += ",";
        *labels += label ? label->s_name : "";
        found++;
    }
    if (keys)
        sysmem_freeptr(keys);
}

/* A plain file name: no folder part, not "." or "..". */
bool dumpcolors_plain_name(const char *name)
{
    return name && *name && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

bool dumpcolors_write(const std::string &target, const std::string &text)
{
    int32_t ref = 0;
    char *temp = nullptr;
    if (platform_fileio_begin_replace(target.c_str(), 0, &ref, &temp) != 0)
        return false;
    uint64_t count = text.size();
    if (platform_fileio_write(ref, text.data(), &count, 0) != 0 || count != text.size()) {
        platform_fileio_abandon_replace(ref, temp);
        sysmem_freeptr(temp);
        return false;
    }
    bool ok = platform_fileio_commit_replace(ref, temp, target.c_str()) == 0;
    sysmem_freeptr(temp);
    return ok;
}

} // namespace

extern "C" {

void style_dumpcolors(t_jbox *x, symbol *filename)
{
    t_jpatcher *p = x ? jbox_get_patcher(x) : nullptr;
    if (!p)
        return;
    const bool tofile = filename && filename != style_syms().empty && *filename->s_name;
    std::string target;
    if (tofile) {
        char full[MAX_PATH_CHARS];
        if (!dumpcolors_plain_name(filename->s_name)) {
            object_error((object *)x, "dumpcolors: %s is not a plain file name: nothing written", filename->s_name);
            return;
        }
        if (path_toabsolutesystempath(path_getdefault(), filename->s_name, full) != 0) {
            object_error((object *)x, "dumpcolors: no default folder to write %s in", filename->s_name);
            return;
        }
        target = full;
    }
    std::vector<void *> boxes(p->p_boxes ? (size_t)linklist_getsize(p->p_boxes) : 0);
    t_atom_long got = boxes.empty() ? 0 : linklist_makearray(p->p_boxes, boxes.data(), (long)boxes.size());
    std::string text;
    for (t_atom_long i = 0; i < got; i++) {
        std::string names, labels;
        dumpcolors_box_lines((t_jbox *)boxes[(size_t)i], &names, &labels);
        if (tofile) {
            text += names + "\n" + labels + "\n";
        } else {
            post("%s", names.c_str());
            post("%s", labels.c_str());
        }
    }
    if (tofile && !dumpcolors_write(target, text))
        object_error((object *)x, "dumpcolors: cannot write %s", target.c_str());
}

void box_dumpstyle(t_jbox *x)
{
    if (!x)
        return;
    symbol *named = nullptr;
    symbol *name = nullptr, *parent = nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(style_lock());
        named = style_namedstyle_locked((object *)x);
        if (named == style_syms().empty)
            return;
        t_style *s = style_lookup_locked((object *)x, named);
        if (!s)
            return;
        name = s->s_name;
        parent = s->s_parentstyle;
    }
    cpost("style object %s:\n", name ? name->s_name : named->s_name);
    if (parent && parent != style_syms().empty && *parent->s_name)
        cpost(" parent style %s\n", parent->s_name);
}

} // extern "C"

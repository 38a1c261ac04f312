/*
** Reading and writing the dict object's dictionary as JSON or YAML files, and following the file: after each
** successful read or write the file fields name the file and a watcher (when the file layer gives one) reads
** it again when it changes. Invariant: the file fields are all set (path, folder, name) or all clear.
** Everything here runs on the main thread; the message handlers only schedule it.
*/
#include "data/dictobject/dictobj_files.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <cassert>
#include <cstring>
#include <strings.h>


namespace {

bool ends_with(const char *name, const char *suffix)
{
    size_t n = std::strlen(name), k = std::strlen(suffix);
    return n >= k && strcasecmp(name + n - k, suffix) == 0;
}

bool is_yaml_name(const char *name)
{
    return ends_with(name, ".yaml") || ends_with(name, ".yml");
}

void append_suffix(char *name, long size, const char *suffix)
{
    size_t n = std::strlen(name), k = std::strlen(suffix);
    if ((long)(n + k) < size)
        std::memcpy(name + n, suffix, k + 1);
}

void clear_filefields(t_dictobj *x)
{
    x->d_filepath = nullptr;
    x->d_path = 0;
    x->d_filename = nullptr;
}

/* Replaces the watcher by one on the file; with no watcher service, none. */
void watch_file(t_dictobj *x, short path, const char *name)
{
    if (x->d_filewatcher) {
        object_free(x->d_filewatcher);
        x->d_filewatcher = nullptr;
    }
    x->d_filewatcher = g_dictobj_seams.filewatcher_new((object *)x, path, name);
    if (x->d_filewatcher)
        g_dictobj_seams.filewatcher_start(x->d_filewatcher);
}

/* Records the file; the fields are cleared when its absolute path cannot be made. 0, or that error. */
t_plixerr record_file(t_dictobj *x, short path, const char *name)
{
    char abs[DICTOBJ_NAME_SIZE];
    abs[0] = 0;
    t_plixerr err = g_dictobj_seams.toabsolutesystempath(path, name, abs);
    if (!err && !abs[0])
        err = PLIX_ERR_GENERIC;
    if (err) {
        clear_filefields(x);
        return err;
    }
    x->d_filepath = gensym(abs);
    x->d_path = path;
    x->d_filename = gensym(name);
    return PLIX_ERR_NONE;
}

/* The file's folder and name from a full path, through the look-up (which takes full names). */
bool split_found(const char *abs, short *path, char *name)
{
    strncpy_zero(name, abs, DICTOBJ_NAME_SIZE);
    t_fourcc type = 0;
    return g_dictobj_seams.locatefile_extended(name, path, &type, nullptr, 0) == 0;
}

const char *atom_cstr(const atom *a)
{
    if (a->a_type == A_SYM && a->a_w.w_sym)
        return a->a_w.w_sym->s_name;
    if (a->a_type == A_OBJ && atomisstring(a))
        return string_getptr((t_string *)a->a_w.w_obj);
    return nullptr;
}

/* Deferred calls pass their count as a short: every function they run takes it so. */
void doimport_deferred(t_dictobj *x, symbol *s, short argc, atom *argv)
{
    dictobj_doimport(x, s, argc, argv);
}

void doexport_deferred(t_dictobj *x, symbol *s, short argc, atom *argv)
{
    /* the wrapper's "export_yaml" writes YAML whatever the name; everything else lets the suffix decide */
    symbol *name = argc > 0 && argv[0].a_type == A_SYM ? argv[0].a_w.w_sym : nullptr;
    dictobj_doexport(x, name, s == gensym("export_yaml") ? DICTOBJ_TYPE_YAML : 0);
}

void writeagain_deferred(t_dictobj *x, symbol *, short, atom *)
{
    dictobj_doexport(x, x->d_filepath, 0);
}

/* The recorded file again by its absolute path, keeping the watcher; with none recorded, the open dialog.
   The path names the very file, so no suffix is added to it (a file read with "readany" or written under a
   name without a suffix must still be found). */
void readagain_deferred(t_dictobj *x, symbol *, short, atom *)
{
    if (!x->d_filepath) {
        dictobj_doimport(x, nullptr, 0, nullptr);
        return;
    }
    atom av[2];
    atom_setsym(&av[0], x->d_filepath);
    atom_setlong(&av[1], 1);
    dictobj_doimport(x, gensym("readany"), 2, av);
}

short count_of(long argc)
{
    return (short)(argc > 32767 ? 32767 : (argc < 0 ? 0 : argc));
}

} // namespace

extern "C" {

void dictobj_enforce_filesuffix(char *name, long size, t_fourcc *type)
{
    assert(name && type);
    bool json = ends_with(name, ".json");
    bool yaml = is_yaml_name(name);
    switch (*type) {
    case DICTOBJ_TYPE_JSON:
        if (!json)
            append_suffix(name, size, ".json");
        break;
    case DICTOBJ_TYPE_YAML:
        if (!yaml)
            append_suffix(name, size, ".yaml");
        break;
    case 0:
        if (json) {
            *type = DICTOBJ_TYPE_JSON;
        } else if (yaml) {
            *type = DICTOBJ_TYPE_YAML;
        } else {
            append_suffix(name, size, ".json");
            *type = DICTOBJ_TYPE_JSON;
        }
        break;
    default: break;
    }
}

t_plixerr dictobj_doimport(t_dictobj *x, symbol *s, long argc, atom *argv)
{
    char name[DICTOBJ_NAME_SIZE];
    short path = 0;
    t_fourcc type = 0;
    name[0] = 0;
    if (argc > 0) {
        const char *typed = atom_cstr(&argv[0]);
        if (!typed || !*typed) {
            object_error((object *)x, "file not found: %s", typed ? typed : "");
            return PLIX_ERR_GENERIC;
        }
        strncpy_zero(name, typed, sizeof name);
        if (s != gensym("readany")) {
            t_fourcc none = 0;
            dictobj_enforce_filesuffix(name, sizeof name, &none);
        }
        if (g_dictobj_seams.locatefile_extended(name, &path, &type, nullptr, 0)) {
            object_error((object *)x, "file not found: %s", typed);
            return PLIX_ERR_GENERIC;
        }
    } else {
        if (g_dictobj_seams.open_dialog(name, &path, &type, nullptr, 0))
            return PLIX_ERR_NONE; /* cancelled: nothing changes */
    }
    /* The file-format table may know no YAML type: the name's suffix decides then. */
    bool yaml = type == DICTOBJ_TYPE_YAML || (type != DICTOBJ_TYPE_JSON && is_yaml_name(name));
    t_dictionary *d = nullptr;
    t_plixerr err = yaml ? dictionary_read_yaml(name, path, &d) : dictionary_read(name, path, &d);
    if (!err && !d)
        err = PLIX_ERR_GENERIC; /* JSON whose top level is not an object */
    if (err) {
        if (d)
            object_free(d);
        object_error((object *)x, "cannot read dictionary: %ld", (long)err);
        return err;
    }
    dictionary_clone_to_existing(d, x->d_dictionary);
    object_free(d);
    dictobj_modify(x, x->d_dictionary);
    record_file(x, path, name);
    if (argc < 2)
        watch_file(x, path, name);
    return PLIX_ERR_NONE;
}

t_plixerr dictobj_doexport(t_dictobj *x, symbol *name, t_fourcc type)
{
    char buf[DICTOBJ_NAME_SIZE];
    short path = 0;
    if (name && name->s_name[0]) {
        strncpy_zero(buf, name->s_name, sizeof buf);
    } else {
        strncpy_zero(buf, x->d_name ? x->d_name->s_name : "untitled", sizeof buf);
        if (!type)
            type = DICTOBJ_TYPE_JSON;
        g_dictobj_seams.saveas_promptset("Export as file...");
        const t_fourcc types[3] = {DICTOBJ_TYPE_DICT, DICTOBJ_TYPE_JSON, DICTOBJ_TYPE_YAML};
        short code = g_dictobj_seams.saveasdialog_extended(buf, &path, &type, types, 3);
        if (code)
            return code; /* cancelled: nothing is written */
    }
    dictobj_enforce_filesuffix(buf, sizeof buf, &type);
    t_plixerr err = type == DICTOBJ_TYPE_YAML ? dictionary_write_yaml(x->d_dictionary, buf, path)
                                              : dictionary_write(x->d_dictionary, buf, path);
    if (!err)
        err = record_file(x, path, buf);
    if (err) {
        clear_filefields(x);
        return err;
    }
    /* watch the file by its own folder and name (a full name was written through folder 0) */
    char found[DICTOBJ_NAME_SIZE];
    short folder = 0;
    if (split_found(x->d_filepath->s_name, &folder, found)) {
        x->d_path = folder;
        x->d_filename = gensym(found);
    }
    watch_file(x, x->d_path, x->d_filename->s_name);
    return PLIX_ERR_NONE;
}

void dictobj_import(t_dictobj *x, symbol *s, long argc, atom *argv)
{
    defer_medium(x, PLIX_METHOD(doimport_deferred), s, count_of(argc), argv);
}

void dictobj_export(t_dictobj *x, symbol *name)
{
    atom a;
    atom_setsym(&a, name ? name : csym_emptyname);
    defer_medium(x, PLIX_METHOD(doexport_deferred), gensym("write"), 1, &a);
}

void dictobj_writeagain(t_dictobj *x)
{
    defer_medium(x, PLIX_METHOD(writeagain_deferred), nullptr, 0, nullptr);
}

void dictobj_readagain(t_dictobj *x)
{
    defer_medium(x, PLIX_METHOD(readagain_deferred), nullptr, 0, nullptr);
}

void dictobj_filechanged(t_dictobj *x, char *, short)
{
    if (!x->d_filepath)
        return;
    readagain_deferred(x, nullptr, 0, nullptr);
}

t_plixerr dictwrap_import(t_dictobj *x, symbol *s, long argc, atom *argv, atom *)
{
    defer_medium(x, PLIX_METHOD(doimport_deferred), s, count_of(argc), argv);
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_export(t_dictobj *x, symbol *s, long argc, atom *argv, atom *)
{
    atom a;
    const char *text = argc > 0 ? atom_cstr(&argv[0]) : nullptr;
    atom_setsym(&a, text ? gensym(text) : csym_emptyname);
    defer_medium(x, PLIX_METHOD(doexport_deferred), s, 1, &a);
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_writeagain(t_dictobj *x, symbol *, long, atom *, atom *)
{
    dictobj_writeagain(x);
    return PLIX_ERR_NONE;
}

} // extern "C"

/*
** The dict object's editor window: the dictionary as JSON text in a text-editor object (class "jed", made
** by name when that class is there; without it "edit" does nothing), read back when the window closes.
** The editor field is set from the first "edit" until the editor reports "edclose". Main thread only.
*/
#include "data/dictobject/dictobj_files.h"

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/text/jsonreader.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

enum { OKCLOSE_CLOSE = 3, OKCLOSE_KEEPOPEN = 4 };

void wclose_deferred(t_dictobj *x, symbol *, short, atom *)
{
    dictobj_dowclose(x);
}

} // namespace

extern "C" {

void dictobj_dblclick(t_dictobj *x)
{
    t_jsonwriter *w = jsonwriter_new();
    t_handle text = nullptr;
    if (w) {
        jsonwriter_writedictionary(w, x->d_dictionary);
        jsonwriter_getoutput(w, &text);
    }
    if (x->d_editor) {
        object_attr_setlong(x->d_editor, gensym("visible"), 1); /* its text is left as the user has it */
    } else if (class_getifloaded(csym_nobox, csym_jed)) {
        x->d_editor = (object *)object_new(csym_nobox, csym_jed, x);
        if (x->d_editor) {
            object_attr_setsym(x->d_editor, gensym("title"), gensym("Dictionary Editor"));
            object_attr_setchar(x->d_editor, gensym("scratch"), 1);
            if (text && *text && **text)
                object_method(x->d_editor, gensym("settext"), *text, gensym("utf-8"));
        }
    }
    if (w)
        object_free(w);
    if (!x->d_editor)
        return;
    if (x->d_path != 0 && x->d_filename)
        object_method(x->d_editor, gensym("filename"), x->d_filename->s_name, x->d_path);
    object_method(x->d_editor, gensym("openwindow"));
}

void *dictobj_getsyntax(t_dictobj *, symbol **out, object *)
{
    // The editor reads the syntax from its out argument; the answer is returned too.
    if (out)
        *out = gensym(".js");
    return gensym(".js");
}

void dictobj_okclose(t_dictobj *x, char *, short *result)
{
    if (!x->d_editor || !result)
        return;
    char *text = nullptr;
    object_method(x->d_editor, gensym("gettext"), &text);
    if (!text || !*text) {
        if (text)
            sysmem_freeptr(text);
        return;
    }
    t_dictionary *d = nullptr;
    char err[JSONREADER_ERRORSTRING_SIZE];
    err[0] = 0;
    t_plixerr parsed = dictobj_dictionaryfromstring(&d, text, 1, err);
    sysmem_freeptr(text);
    if (!parsed && d) {
        dictionary_clone_to_existing(d, x->d_dictionary);
        object_free(d);
        *result = OKCLOSE_CLOSE;
        return;
    }
    if (d)
        object_free(d);
    object *wind = object_attr_getobj(x->d_editor, gensym("wind"));
    short button = g_dictobj_seams.wind_advise_explain(wind, "Cannot Parse JSON: Please Fix The Errors", err,
                                                       "Stop and Fix Problem", "Discard Changes and Continue",
                                                       nullptr);
    if (button == 1) {
        *result = OKCLOSE_KEEPOPEN;
        return;
    }
    *result = OKCLOSE_CLOSE;
    object_error((object *)x, "unable to parse dictionary from the editor window");
}

void dictobj_edclose(t_dictobj *x, char **, long)
{
    x->d_editor = nullptr;
    object_notify(x, gensym("editor_closed"), x->d_name);
    dictobj_modify(x, x->d_dictionary);
}

/* The editor saved its text to a file: that file is now the one followed, so the fields move with the
   watcher and a later change reloads this file, not the one read or written before. */
void dictobj_eddidsave(t_dictobj *x, char *filename, short path)
{
    if (!filename || !*filename)
        return;
    char abs[DICTOBJ_NAME_SIZE];
    abs[0] = 0;
    if (!g_dictobj_seams.toabsolutesystempath(path, filename, abs) && abs[0]) {
        x->d_filepath = gensym(abs);
        x->d_path = path;
        x->d_filename = gensym(filename);
    }
    if (x->d_filewatcher) {
        object_free(x->d_filewatcher);
        x->d_filewatcher = nullptr;
    }
    x->d_filewatcher = g_dictobj_seams.filewatcher_new((object *)x, path, filename);
    if (x->d_filewatcher)
        g_dictobj_seams.filewatcher_start(x->d_filewatcher);
}

void dictobj_dowclose(t_dictobj *x)
{
    if (x->d_editor)
        object_method(x->d_editor, gensym("wclose"));
}

void dictobj_wclose(t_dictobj *x)
{
    defer(x, PLIX_METHOD(wclose_deferred), nullptr, 0, nullptr);
}

} // extern "C"

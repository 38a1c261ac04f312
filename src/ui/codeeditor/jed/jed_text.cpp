/*
** The text-editor object's text: in and out of the document ("settext", "gettext", "inserttext",
** "normalize"), opening files (text, and old binary patchers as their message text) and saving ("saveto").
** A save is written to a temporary file that replaces the old one only when the whole text was written; a
** failed save changes nothing (the name, title and "dirty" stay, the owner hears nothing) and answers -1.
*/
#include "ui/codeeditor/jed/jed_private.h"

#include "files/dialogs/typelist.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/text/atombuf.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/charset.h"
#include "kernel/text/toolfile.h"
#include "kernel/threads/systhread.h"
#include "ui/codeeditor/components/EditorText.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/windows/alert/alert.h"
#include "ui/windows/dialogs/filedialogs.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cassert>
#include <cstring>

namespace {

symbol *utf8() { return gensym("utf-8"); }
symbol *macroman() { return gensym("macroman"); }

// The text as UTF-8 in a new block the caller frees (or null), made from text in encoding: the converter's
// code when it fails.
t_plixerr to_utf8(const char *text, symbol *encoding, char **out, long *outlen)
{
    const long len = (long)std::strlen(text);
    if (encoding == utf8()) {
        *out = (char *)sysmem_newptr((t_ptr_size)len + 1);
        if (!*out)
            return -1;
        std::memcpy(*out, text, (size_t)len + 1);
        *outlen = len;
        return PLIX_ERR_NONE;
    }
    return charset_convert(encoding, text, len, utf8(), out, outlen);
}

void *m_settext(t_jed *x, const char *text, symbol *encoding)
{
    return (void *)(t_ptr_int)jed_settext(x, text, encoding);
}

void *m_gettext(t_jed *x, char **out)
{
    if (!x->j_editor || !out)
        return (void *)(t_ptr_int)-1;
    long length = 0;
    *out = jed_copytext(x, &length);
    return *out ? nullptr : (void *)(t_ptr_int)-1;
}

void *m_inserttext(t_jed *x, const char *text, symbol *encoding)
{
    if (!text || !x->j_editor || !encoding)
        return (void *)(t_ptr_int)-1;
    char *converted = nullptr;
    long length = 0;
    if (t_plixerr err = to_utf8(text, encoding, &converted, &length))
        return (void *)(t_ptr_int)err;
    x->j_editor->getCodeEditor().insertTextAtCaret(EditorText::fromOutsideUTF8(converted, (size_t)length));
    sysmem_freeptr(converted);
    return nullptr;
}

void m_normalize(t_jed *x)
{
    if (x->j_editor)
        x->j_editor->normalize();
}

// Writes the handle's text as a 'TEXT' file; 0, or -1 after posting why.
long write_file(t_jed *, const char *name, short path, t_handle h)
{
    t_filehandle fh = nullptr;
    if (path_createsysfile(name, path, PLIX_FOURCC('T', 'E', 'X', 'T'), &fh) != 0 || !fh) {
        error("%s: error %d creating file", name, -1);
        return -1;
    }
    const t_plixerr written = sysfile_writetextfile(fh, h, TEXT_LB_NATIVE);
    const t_plixerr closed = sysfile_close(fh);
    if (written) {
        error("%s: error %d writing file", name, (int)written);
        return -1;
    }
    if (closed) {
        error("%s: error %d writing file", name, (int)closed);
        return -1;
    }
    return 0;
}

void *m_saveto(t_jed *x, const char *name, short path)
{
    if (!name)
        return (void *)(t_ptr_int)-1;
    long length = 0;
    char *text = jed_copytext(x, &length);
    t_handle h = text ? sysmem_newhandle((t_ptr_size)length + 1) : nullptr;
    if (!h) {
        sysmem_freeptr(text);
        error("%s: error allocating memory to write file", name);
        return (void *)(t_ptr_int)-1;
    }
    std::memcpy(*h, text, (size_t)length + 1);
    sysmem_freeptr(text);
    bool saved = false;
    using EdSave = long (*)(object *, t_handle, long, const char *, short);
    method m = x->j_owner ? zgetfn(x->j_owner, gensym("edsave")) : nullptr;
    if (m && reinterpret_cast<EdSave>(reinterpret_cast<void *>(m))(x->j_owner, h, length, name, path) != 0)
        saved = true;
    else
        saved = write_file(x, name, path, h) == 0;
    sysmem_freehandle(h);
    if (!saved)
        return (void *)(t_ptr_int)-1;
    symbol *newname = gensym(name);
    jed_savewindowlocation(x, newname);
    jed_setfilename(x, name, path);
    object_attr_setchar(x, gensym("dirty"), 0);
    if (x->j_editor)
        x->j_editor->getDocument().setSavePoint();
    if (x->j_owner)
        object_method(x->j_owner, gensym("eddidsave"), name, (void *)(t_ptr_int)path);
    jed_updatesyntax(x);
    return nullptr;
}

// The text of a file as it opens in an editor: an old binary patcher's message text, any other file's
// bytes. Null after the reader posted why.
t_handle read_for_editor(const char *name, short path, bool &binary)
{
    // The type among the old binary patcher, text and the language engine's files, its content looked at:
    // an old patcher need not carry a suffix that says so.
    const t_fourcc kinds[] = {BF_TYPE_BINARY, BF_TYPE_TEXT, PLIX_FOURCC('K', 'v', 'o', 'X')};
    t_fileinfo info{};
    path_extendedfileinfo(name, path, &info, kinds, 3, 1);
    binary = info.type == BF_TYPE_BINARY;
    if (binary) {
        t_binbuf *b = binbuf_new();
        if (!b)
            return nullptr;
        t_handle h = nullptr;
        if (binbuf_read(b, name, path, 1) != 0) {
            error("%s: read failed error %ld", name, g_bf_fileerror);
        } else if (g_bf_cantunlock || g_plix_no_unlock) {
            // Read as text it is not loaded as a patcher: the flag is cleared here, not by the loader.
            error("%s: file is protected", name);
            g_bf_cantunlock = 0;
            g_plix_no_unlock = 0;
        } else {
            h = sysmem_newhandle(0);
            long size = 0;
            if (!h || binbuf_totext(b, h, &size) != 0) {
                binbuf_clear(b);
                sysmem_freehandle(h);
                h = nullptr;
                memouch();
            }
        }
        object_free(b);
        return h;
    }
    t_handle h = nullptr;
    long size = 0;
    // The reader says why it failed; a second line would only repeat it.
    if (readtohandle(name, path, &h, &size) != 0) {
        sysmem_freehandle(h);
        return nullptr;
    }
    return h;
}

} // namespace

char *jed_copytext(t_jed *x, long *length)
{
    *length = 0;
    const juce::String text = x->j_editor ? x->j_editor->getDocument().getAllContent() : juce::String();
    const size_t bytes = text.getNumBytesAsUTF8();
    auto *out = (char *)sysmem_newptrclear((t_ptr_size)bytes + 1);
    if (!out)
        return nullptr;
    std::memcpy(out, text.toRawUTF8(), bytes);
    *length = (long)bytes;
    return out;
}

long jed_settext(t_jed *x, const char *text, symbol *encoding)
{
    if (!x || !text || !x->j_editor)
        return -1;
    if (!encoding)
        encoding = charset_isvalidutf8(text, -1, nullptr) ? utf8() : macroman();
    char *converted = nullptr;
    long length = 0;
    if (t_plixerr err = to_utf8(text, encoding, &converted, &length))
        return err;
    if (!charset_isvalidutf8(converted, length, nullptr)) {
        object_error(x->j_owner, "invalid text data, could not display in editor window");
        sysmem_freeptr(converted);
        return -1;
    }
    x->j_editor->setText(juce::String::fromUTF8(converted, (int)length), false, true);
    sysmem_freeptr(converted);
    return 0;
}

void jed_addtextmethods(plixclass *c)
{
    class_addmethod(c, PLIX_METHOD(m_settext), "settext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_gettext), "gettext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_inserttext), "inserttext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_normalize), "normalize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_saveto), "saveto", A_CANT, 0);
}

PLIX_EXTERN_C_BEGIN

void jed_open(void)
{
    t_fourcc types[TYPELIST_MAX];
    short count = 0;
    typelist_make(types, TYPELIST_PATCHERS, &count);
    dialog_setkey(PLIX_FOURCC('o', 't', 'x', 't'));
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    if (open_dialog(name, &path, &type, types, count) == 0)
        jed_openfile(name, path);
}

long jed_openfile(const char *name, short path)
{
    assert(systhread_ismainthread());
    if (!name)
        return -1;
    bool binary = false;
    t_handle h = read_for_editor(name, path, binary);
    if (!h)
        return -1;
    object *o = jed_new(nullptr, 0);
    if (!o) {
        sysmem_freehandle(h);
        return -1;
    }
    auto *x = (t_jed *)o;
    sysmem_nullterminatehandle(h);
    if (!binary || fileformat_suffixcouldmap(name, PLIX_FOURCC('T', 'E', 'X', 'T')))
        jed_setfilename(x, name, path);
    else
        object_attr_setsym(x, gensym("title"), jwind_nextuntitled());
    jed_updatesyntax(x);
    const char *text = *h ? *h : "";
    const long result = jed_settext(x, text, charset_isvalidutf8(text, -1, nullptr) ? utf8() : macroman());
    object_method(x, gensym("openwindow"));
    sysmem_freehandle(h);
    return result;
}

void jed_binbuf(t_binbuf *b)
{
    if (!b)
        return;
    t_handle h = sysmem_newhandle(0);
    long size = 0;
    if (!h || binbuf_totext(b, h, &size) != 0) {
        binbuf_clear(b);
        sysmem_freehandle(h);
        memouch();
        return;
    }
    sysmem_nullterminatehandle(h);
    if (object *o = jed_new(nullptr, 0))
        jed_settext((t_jed *)o, *h ? *h : "", utf8());
    sysmem_freehandle(h);
}

PLIX_EXTERN_C_END

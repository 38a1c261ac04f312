/*
** The modal dialogs (see jdialog.h) over the native panels and prompt (ui/services/native), the modal editor
** window and the name-and-password content in a NativeDialogWindow, and the seams through which the layers
** below reach them. Every entry point runs on the main thread only (asserted); answers follow jdialog.h:
** nothing of a cancelled dialog reaches its out-parameters. While any of them is up the scheduler ignores the
** cancel key (the modal editor window sees to it in its own run).
*/
#include "ui/windows/dialogs/jdialog.h"

#include "app/appobject/dialogsuppress.h"
#include "data/dictobject/dictobj_files.h"
#include "data/translate/translate.h"
#include "data/xml/xml.h"
#include "files/files.h"
#include "files/load/seams.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "objects/midi/seq/seq.h"
#include "objects/ui/menubar/menubar.h"
#include "params/params_seams.h"
#include "patcher/defaults/objdefaults.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview_image.h"
#include "ui/services/native/native_utils.h"
#include "ui/services/commands/commands.h"
#include "ui/windows/dialogs/DialogIgnoreCancel.h"
#include "ui/windows/dialogs/ModalEditorWindow.h"
#include "ui/windows/dialogs/NameAndPasswordContentComponent.h"
#include "ui/windows/dialogs/NativeDialogWindow.h"
#include "ui/windows/dialogs/filedialogs.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const t_fourcc k_jdialog_folder = PLIX_FOURCC('f', 'o', 'l', 'd');
// Texts handed back through a caller's buffer never pass this many bytes, whatever the buffer's size.
const long k_jdialog_maxtext = 511;

char *jdialog_newtext(const juce::String &text)
{
    const size_t n = text.getNumBytesAsUTF8();
    char *block = static_cast<char *>(sysmem_newptrclear((t_ptr_size)(n + 1)));
    if (block)
        std::memcpy(block, text.toRawUTF8(), n);
    return block;
}

/* The component that shows the box in the view (or the box's patcher's first view); null when none does. */
juce::Component *jdialog_boxcomponent(object *box, object *view)
{
    if (!box)
        return nullptr;
    if (!view)
        if (t_jpatcher *p = jbox_get_patcher(reinterpret_cast<t_jbox *>(box)))
            view = jpatcher_get_firstview(p);
    if (!view || !zgetfn(view, csym_patchercomponent))
        return nullptr;
    juce::Component *c = nullptr;
    object_method(view, csym_patchercomponent, &c);
    auto *canvas = dynamic_cast<PatcherComponent *>(c);
    return canvas ? canvas->boxComponentFromBox(box) : nullptr;
}

/* ---- seam adapters ---- */

// File > Open: the open dialog under its own key.
long jdialog_open_command(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count)
{
    dialog_setkey(PLIX_FOURCC('m', 'o', 'p', 'n'));
    return open_dialog(name, path, type, typelist, count);
}

// A save dialog under the key starting in folder (the patcher view's image export). A suppressed one answers
// as cancelled before presetting anything, so nothing is left for the next dialog.
short jdialog_keyedsave(t_fourcc key, short folder, char *name, short *path, t_fourcc *type, const t_fourcc *types,
                        short count)
{
    if (g_plix_testing_dialogsuppress)
        return 1;
    saveasdialog_pathset(folder, 1);
    dialog_setkey(key);
    return saveasdialog_extended(name, path, type, types, count);
}

void jdialog_saveas_prompt(const char *text)
{
    saveas_promptset(text);
}

// The menubar object's script edited in the box editor over the object's box.
char *jdialog_editscript(object *owner, const char *title, const char *text)
{
    object *box = nullptr;
    if (!owner || object_obex_lookup(owner, csym_pound_B, &box) != PLIX_ERR_NONE || !box)
        return nullptr;
    char *out = nullptr;
    if (jdialog_boxeditorwindow(box, nullptr, title, text, 0, &out) != 0)
        return nullptr;
    return out;
}

} // namespace

extern "C" {

long jdialog_copytext(char *out, long size, const char *text)
{
    if (!out || size <= 0)
        return 0;
    const char *t = text ? text : "";
    long n = (long)std::strlen(t);
    n = std::min(n, std::min(size - 1, k_jdialog_maxtext));
    // back to the start of a character: a UTF-8 continuation byte is 10xxxxxx
    if (n < (long)std::strlen(t))
        while (n > 0 && ((unsigned char)t[n] & 0xC0) == 0x80)
            n--;
    std::memcpy(out, t, (size_t)n);
    out[n] = 0;
    return n;
}

long jdialog_showtext(const char *prompt, const char *deftext, long, char **text)
{
    assert(systhread_ismainthread());
    if (g_plix_testing_dialogsuppress)
        return 0;
    DialogIgnoreCancel ignoring;
    return cocoa_utils_textdialog(prompt, deftext, nullptr, text);
}

long jdialog_boxeditorwindow(object *box, object *view, const char *title, const char *text, long flags,
                             char **out)
{
    assert(systhread_ismainthread());
    if (g_plix_testing_dialogsuppress)
        return -1;
    juce::Component *shown = jdialog_boxcomponent(box, view);
    if (!shown)
        return -1;
    auto w = std::make_unique<ModalEditorWindow>(shown, juce::String::fromUTF8(text ? text : ""),
                                                 juce::String::fromUTF8(title ? title : ""), (flags & 1) != 0);
    if (w->runModal() != 1)
        return -1;
    if (out) {
        juce::String edited;
        w->getEditorText(edited);
        *out = jdialog_newtext(edited);
    }
    return 0;
}

short jdialog_getfile(char *filename, short *path, t_fourcc *type, const t_fourcc *types, long ntypes,
                      short defpath, const char *, const char *prompt)
{
    assert(systhread_ismainthread());
    if (g_plix_testing_dialogsuppress)
        return -1;
    DialogIgnoreCancel ignoring;
    return cocoa_utils_openfiledialog(prompt ? prompt : "", defpath, filename, path, type, types,
                                      ntypes > 0 ? ntypes : 0, 0) == 0 ? 0 : 1;
}

long jdialog_multimode(const t_fourcc *types, long ntypes)
{
    if (ntypes <= 0 || !types)
        return 1 | 4;   // several files
    bool files = false, folders = false;
    for (long i = 0; i < ntypes; i++)
        (types[i] == k_jdialog_folder ? folders : files) = true;
    return (files ? 1 : 0) | (folders ? 2 : 0);
}

short jdialog_open_dialog_multi(t_linklist **out, short defpath, const t_fourcc *types, long ntypes)
{
    assert(systhread_ismainthread());
    const long options = jdialog_multimode(types, ntypes);
    // The folder type is a choice of mode, not a suffix to filter by.
    std::vector<t_fourcc> filter;
    for (long i = 0; types && i < ntypes; i++)
        if (types[i] != k_jdialog_folder)
            filter.push_back(types[i]);
    DialogIgnoreCancel ignoring;
    return cocoa_utils_openmultiplefiledialog("", defpath, out, 0, filter.data(), (long)filter.size(), options) == 0
               ? 0 : 1;
}

short jdialog_choosefolder(short *path, short defpath)
{
    assert(systhread_ismainthread());
    if (g_plix_testing_dialogsuppress)
        return -1;
    char name[MAX_PATH_CHARS] = "";
    short chosen = 0;
    DialogIgnoreCancel ignoring;
    if (!path || cocoa_utils_openfiledialog("", defpath, name, &chosen, nullptr, nullptr, 0, 1) != 0)
        return 1;
    *path = chosen;
    return 0;
}

short jdialog_savefile(char *filename, short *path, t_fourcc *type, const t_fourcc *types, long ntypes,
                       short defpath, const char *defname)
{
    assert(systhread_ismainthread());
    if (g_plix_testing_dialogsuppress)
        return -1;
    const char *given = defname && *defname ? defname : (filename ? filename : "");
    char proposed[MAX_FILENAME_CHARS] = "";
    // A name the panel could not hand back whole is refused, never cut.
    if (std::strlen(given) >= sizeof proposed) {
        error("save dialog: the proposed name is longer than %d bytes", (int)sizeof proposed - 1);
        return 1;
    }
    std::memcpy(proposed, given, std::strlen(given) + 1);
    DialogIgnoreCancel ignoring;
    return cocoa_utils_savedialog(nullptr, filename, path, type, types, ntypes, defpath, proposed) == 0 ? 0 : 1;
}

long jdialog_getnameandpasswordandremember(char *name, long namesize, char *password, long passwordsize,
                                           char *remember)
{
    assert(systhread_ismainthread());
    // What the buffers hold is read only as far as their given sizes say.
    const auto initial = [](const char *buffer, long size) {
        if (!buffer || size <= 0)
            return juce::String();
        const size_t n = strnlen(buffer, (size_t)size);
        return juce::String::fromUTF8(buffer, (int)n);
    };
    juce::String nameAnswer, passwordAnswer;
    char rememberAnswer = remember ? *remember : 0;
    NameAndPasswordContentComponent content(
        juce::String::fromUTF8(str_tr("enter name and password")), juce::String::fromUTF8(str_tr("Name:")),
        juce::String::fromUTF8(str_tr("Password:")), initial(name, namesize), initial(password, passwordsize),
        remember ? juce::String::fromUTF8(str_tr("Remember Me")) : juce::String(), rememberAnswer != 0,
        juce::String::fromUTF8(str_tr("Cancel")), juce::String::fromUTF8(str_tr("Connect")), &nameAnswer,
        &passwordAnswer, &rememberAnswer);
    int answer = 0;
    {
        DialogIgnoreCancel ignoring;
        answer = NativeDialogWindow::showModalDialog({}, &content, nullptr, juce::Colours::white, false, false, false);
    }
    if (answer != 1)
        return 0;
    if (name)
        jdialog_copytext(name, namesize, nameAnswer.toRawUTF8());
    if (password)
        jdialog_copytext(password, passwordsize, passwordAnswer.toRawUTF8());
    if (remember)
        *remember = rememberAnswer;
    return 1;
}

long jdialog_getnameandpassword(char *name, long namesize, char *password, long passwordsize)
{
    return jdialog_getnameandpasswordandremember(name, namesize, password, passwordsize, nullptr);
}

void jdialog_fillseams(void)
{
    assert(systhread_ismainthread());
    g_dictobj_seams.open_dialog = open_dialog;
    g_dictobj_seams.saveas_promptset = jdialog_saveas_prompt;
    g_dictobj_seams.saveasdialog_extended = saveasdialog_extended;
    g_xmltree_fileseams.saveasdialog_extended = saveasdialog_extended;
    g_seq_seams.saveasdialog = saveasdialog_extended;
    g_files_documentseams.open_dialog = jdialog_open_command;
    g_jpatcher_dependencyseams.dialog_setkey = dialog_setkey;
    g_jpatcher_dependencyseams.saveas_autoextension = saveas_autoextension;
    g_jpatcher_dependencyseams.saveas_setselectedtype = saveas_setselectedtype;
    g_jpatcher_dependencyseams.saveasdialog_extended = saveasdialog_extended;
    g_params_dialogseams.dialog_setkey = dialog_setkey;
    g_params_dialogseams.open_dialog = open_dialog;
    g_params_dialogseams.saveas_promptset = jdialog_saveas_prompt;
    g_params_dialogseams.saveas_autoextension = saveas_autoextension;
    g_params_dialogseams.saveas_setselectedtype = saveas_setselectedtype;
    g_params_dialogseams.saveasdialog_extended = saveasdialog_extended;
    g_params_dialogseams.getfolder = getfolder;
    g_params_dialogseams.menu_namecommand = [](symbol *command, const char *name) {
        t_jcommand *c = command ? jcommand_lookup(command) : nullptr;
        if (!c)
            return;
        const std::string own = c->c_label ? c->c_label->s_name : "";
        jmenu_command_settext(command, name && name[0] ? (own + " " + name).c_str() : own.c_str());
    };
    g_menubar_seams.editscript = jdialog_editscript;
    g_patcherview_imageseams.savedialog = jdialog_keyedsave;
    g_objdefaults_seams.textdialog = [](const char *prompt, const char *deftext, char **text) -> long {
        return jdialog_showtext(prompt, deftext, 0, text);
    };
    g_objdefaults_seams.command_invalidate = [](symbol *command) {
        jmenu_command_invalidate(command, nullptr, nullptr);
    };
}

} // extern "C"

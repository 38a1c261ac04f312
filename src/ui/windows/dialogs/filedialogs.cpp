/*
** The keyed file dialogs (see filedialogs.h) over the dialogs of jdialog.h. The state here is one key and a
** few presets for the next dialog, touched on the main thread only (asserted). A suppressed dialog answers
** as cancelled before touching the key or a preset, so a scripted run leaves them for the next dialog. While a
** panel is up the scheduler ignores the cancel key; a panel that goes puts back the state it found.
*/
#include "ui/windows/dialogs/filedialogs.h"

#include "app/appobject/appsettings.h"
#include "app/appobject/dialogsuppress.h"
#include "files/dialogs/dialogfolders.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/dialogs/DialogIgnoreCancel.h"
#include "ui/windows/dialogs/jdialog.h"

#include <cassert>
#include <cstring>
#include <string>

namespace {

const t_fourcc k_filedialogs_folderkey = PLIX_FOURCC('f', 'o', 'l', 'd');

struct FileDialogState {
    t_fourcc key = 0;
    bool openFolderSet = false;
    short openFolder = 0;
    bool saveFolderSet = false;
    short saveFolder = 0;
    t_fourcc selectedType = 0;
    bool autoExtension = true;
    // Kept texts: "set" tells an empty text kept from none.
    std::string openPrompt, openMessage, savePrompt, saveMessage;
    bool openPromptSet = false, openMessageSet = false, savePromptSet = false, saveMessageSet = false;
};

FileDialogState &filedialogs_state()
{
    static auto *s = new FileDialogState();
    return *s;
}

const char *filedialogs_keep(std::string &kept, bool &set, const char *text)
{
    set = text != nullptr;
    kept = text ? text : "";
    return set ? kept.c_str() : nullptr;
}

/* After a dialog under the key: its folder remembered (cancelled ones keep an earlier choice), the key cleared. */
void filedialogs_remember(short path, bool cancelled)
{
    FileDialogState &s = filedialogs_state();
    if (s.key)
        fileutils_savedialogpath(s.key, path, cancelled ? 1 : 0);
    s.key = 0;
}

/* The name gets the first suffix of the type when it has none of its own and there is room. */
void filedialogs_addsuffix(char *name, t_fourcc type)
{
    if (!type || !name[0] || std::strchr(name, '.'))
        return;
    symbol *suffix = nullptr;
    fileformat_typetofirstsuffix(type, &suffix);
    if (!suffix || !suffix->s_name[0])
        return;
    std::string s = suffix->s_name;
    if (s[0] != '.')
        s.insert(0, ".");
    if (std::strlen(name) + s.size() < MAX_FILENAME_CHARS)
        std::strcat(name, s.c_str());
}

/* The save panel with the presets taken: the shared part of both save dialogs. */
short filedialogs_save(char *name, short *path, t_fourcc *type, const t_fourcc *types, short count)
{
    FileDialogState &s = filedialogs_state();
    const short start = s.saveFolderSet ? s.saveFolder : 0;
    s.saveFolderSet = false;
    char proposed[MAX_FILENAME_CHARS];
    std::strncpy(proposed, name, sizeof proposed - 1);
    proposed[sizeof proposed - 1] = 0;
    short chosen = start;
    DialogIgnoreCancel ignoring;
    const short r = jdialog_savefile(name, &chosen, type, types, count, start, proposed);
    if (r == 0) {
        *path = chosen;
        if (s.autoExtension && type)
            filedialogs_addsuffix(name, *type);
    }
    filedialogs_remember(r == 0 ? chosen : start, r != 0);
    return r == 0 ? 0 : 1;
}

} // namespace

extern "C" {

void dialog_setkey(t_fourcc key)
{
    assert(systhread_ismainthread());
    filedialogs_state().key = key;
}

t_fourcc dialog_getkey(void)
{
    return filedialogs_state().key;
}

short open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count)
{
    assert(systhread_ismainthread());
    if (g_plix_testing_dialogsuppress || !name || !path)
        return 1;
    FileDialogState &s = filedialogs_state();
    if (s.key && !s.openFolderSet) {
        short remembered = 0;
        if (fileutils_getdialogpath(s.key, &remembered) == 0) {
            s.openFolder = remembered;
            s.openFolderSet = true;
        }
    }
    const short start = s.openFolderSet ? s.openFolder : 0;
    s.openFolderSet = false;
    const std::string message = s.openMessage, prompt = s.openPrompt;
    short chosen = start;
    DialogIgnoreCancel ignoring;
    const short r = jdialog_getfile(name, &chosen, type, typelist, count > 0 ? count : -1, start,
                                    s.openMessageSet ? message.c_str() : nullptr,
                                    s.openPromptSet ? prompt.c_str() : nullptr);
    if (r == 0)
        *path = chosen;
    filedialogs_remember(r == 0 ? chosen : start, r != 0);
    return r;
}

short saveasdialog_extended(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count)
{
    assert(systhread_ismainthread());
    if (g_plix_testing_dialogsuppress || !name || !path)
        return 1;
    if (count <= 0)
        return saveas_dialog(name, path, nullptr);
    FileDialogState &s = filedialogs_state();
    t_fourcc selected = 0;
    if (s.selectedType) {
        selected = s.selectedType;
        s.selectedType = 0;
    } else if (type && type == typelist) {
        selected = typelist[0];
    }
    // The selection goes in through a copy: the type in/out may be the caller's list itself.
    t_fourcc chosen = selected;
    const short r = filedialogs_save(name, path, &chosen, typelist, count);
    if (r == 0 && type)
        *type = chosen;
    else if (type && type != typelist)
        *type = selected;
    return r;
}

short saveas_dialog(char *name, short *path, short *type)
{
    assert(systhread_ismainthread());
    if (g_plix_testing_dialogsuppress || !name || !path)
        return 1;
    const t_fourcc binary = PLIX_FOURCC('p', 'l', 'x', 'b'), text = PLIX_FOURCC('T', 'E', 'X', 'T');
    if (!type) {
        const t_fourcc types[1] = {text};
        t_fourcc chosen = text;
        return filedialogs_save(name, path, &chosen, types, 1);
    }
    const t_fourcc types[2] = {binary, text};
    t_fourcc chosen = *type ? binary : text;
    const short r = filedialogs_save(name, path, &chosen, types, 2);
    if (r == 0)
        *type = chosen == binary ? 2 : 0;
    return r;
}

short getfolder(short *path)
{
    assert(systhread_ismainthread());
    if (g_plix_testing_dialogsuppress || !path)
        return 1;
    short start = 0;
    fileutils_getdialogpath(k_filedialogs_folderkey, &start);
    short chosen = start;
    short r = 1;
    {
        DialogIgnoreCancel ignoring;
        r = jdialog_choosefolder(&chosen, start);
    }
    if (r != 0)
        return 1;
    *path = chosen;
    fileutils_savedialogpath(k_filedialogs_folderkey, chosen, 0);
    return 0;
}

void saveasdialog_pathset(short path, short force)
{
    assert(systhread_ismainthread());
    if (!force && !g_plix_setdlgtofilepath)
        return;
    FileDialogState &s = filedialogs_state();
    s.saveFolder = path;
    s.saveFolderSet = true;
}

const char *open_promptset(const char *text)
{
    FileDialogState &s = filedialogs_state();
    return filedialogs_keep(s.openPrompt, s.openPromptSet, text);
}

const char *open_messageset(const char *text)
{
    FileDialogState &s = filedialogs_state();
    return filedialogs_keep(s.openMessage, s.openMessageSet, text);
}

const char *saveas_promptset(const char *text)
{
    FileDialogState &s = filedialogs_state();
    return filedialogs_keep(s.savePrompt, s.savePromptSet, text);
}

const char *saveas_messageset(const char *text)
{
    FileDialogState &s = filedialogs_state();
    return filedialogs_keep(s.saveMessage, s.saveMessageSet, text);
}

void saveas_autoextension(char on)
{
    filedialogs_state().autoExtension = on != 0;
}

void saveas_setselectedtype(t_fourcc type)
{
    filedialogs_state().selectedType = type;
}

void filedialogs_reset(void)
{
    filedialogs_state() = FileDialogState();
}

} // extern "C"

/*
** The helpers without a window: languages, the standard folders, folder copy and removal by path id,
** opening files and links, the cursor. The work is done by the platform layer over Linux; this file turns
** path ids into native names and back. Text handed back is a new zero-filled block.
*/
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/services/native/native_utils.h"
#include "ui/services/native/native_thread.h"
#include "ui/services/menus/PlixMenuBarComponent.h"

#include "files/files.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "platform/platform_fileio.h"
#include "platform/platform_files.h"
#include "platform/platform_foldercopy.h"
#include "platform/platform_language.h"
#include "platform/platform_open.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

char *new_text(const std::string &s)
{
    char *block = static_cast<char *>(sysmem_newptrclear((t_ptr_size)(s.size() + 1)));
    if (block)
        std::memcpy(block, s.data(), s.size());
    return block;
}

// The native full name of a folder id and name (the name may be empty); false when it does not resolve.
bool native_name(short path, const char *name, bool mustexist, std::string *out)
{
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    short r = mustexist ? path_topathname(path, name ? name : "", full)
                        : path_topotentialname(path, name ? name : "", full, 0);
    if (r || path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT))
        return false;
    *out = native;
    return true;
}

// The path id of an existing folder's native name; 0 when it has none.
short folder_id(const std::string &folder)
{
    if (folder.empty())
        return 0;
    // With a final separator the whole name is the folder, never a folder and a file name.
    const std::string name = folder.back() == '/' ? folder : folder + "/";
    char file[MAX_PATH_CHARS] = {0};
    short id = 0;
    if (path_frompathname(name.c_str(), &id, file) || file[0])
        return 0;
    return id;
}

int s_cursor_hides = 0;

} // namespace

extern "C" {

void cocoa_utils_getpreferredlanguage(char **code, char **name)
{
    const std::string c = platform_preferredlanguage();
    if (code)
        *code = new_text(c);
    if (name)
        *name = new_text(platform_languagename(c.c_str()));
}

void cocoa_utils_getnameforlanguagecode(const char *code, char **name)
{
    if (name)
        *name = new_text(platform_languagename(code));
}

void cocoa_utils_appsupportfolderpath(short *path)
{
    if (!path)
        return;
    std::string folder = platform_files_datahome();
    // Made with its parents when missing (a fresh account has no ~/.local); one that cannot be made leaves 0.
    for (size_t i = 1; i <= folder.size(); i++)
        if (i == folder.size() || folder[i] == '/')
            platform_files_makefolder(folder.substr(0, i).c_str(), 0700);
    *path = folder_id(folder);
}

void cocoa_utils_usersharedfolderpath(short *path)
{
    if (!path)
        return;
    if (short id = folder_id(platform_files_sharedfolder()))
        *path = id;
}

short cocoa_utils_path_deletefolder(short path, const char *name)
{
    std::string folder;
    if (!native_name(path, name, true, &folder))
        return 1;
    short r = platform_folderremove(folder.c_str());
    return r == PLATFORM_FILE_NOTFOUND ? short(1) : r;
}

short cocoa_utils_path_copyfolder(short srcpath, short dstpath, const char *name, short *newpath,
                                  t_atomarray *excluded)
{
    if (newpath)
        *newpath = 0;
    std::string from, to;
    if (!name || !*name || !native_name(srcpath, "", true, &from) || !native_name(dstpath, name, false, &to))
        return 1;
    std::vector<std::string> skip;
    long ac = 0;
    atom *av = nullptr;
    if (excluded && !atomarray_getatoms(excluded, &ac, &av))
        for (long i = 0; i < ac; i++)
            if (symbol *s = atom_getsym(&av[i]); s && s->s_name[0])
                skip.push_back(s->s_name);
    if (short r = platform_foldercopy(from.c_str(), to.c_str(), skip))
        return r;
    if (newpath)
        *newpath = folder_id(to);
    return 0;
}

long native_openurl(const char *target)
{
    return platform_open(target);
}

void cocoa_utils_hidecursor(void)
{
    if (!native_on_message_thread("cocoa_utils_hidecursor"))
        return;
    // Hides and shows are counted, as the callers pair them.
    if (s_cursor_hides++ == 0)
        juce::Desktop::getInstance().getMainMouseSource().hideCursor();
}

void cocoa_utils_showcursor(void)
{
    if (!native_on_message_thread("cocoa_utils_showcursor") || s_cursor_hides == 0)
        return;
    if (--s_cursor_hides == 0)
        juce::Desktop::getInstance().getMainMouseSource().revealCursor();
}

long cocoa_utils_cursorhidden(void) { return s_cursor_hides > 0 ? 1 : 0; }

long cocoa_utils_getscrollbarpreference(void)
{
    // The desktop offers no scroll-bar style preference to read: scroll bars are always shown.
    return 1;
}

void cocoa_utils_showmenubar(long flag)
{
    if (native_on_message_thread("cocoa_utils_showmenubar"))
        PlixMenuBarComponent::setBarsShown(flag != 0);
}

void cocoa_utils_editmenustatus(void)
{
}

} // extern "C"

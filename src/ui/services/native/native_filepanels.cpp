/*
** Open and save panels: JUCE's own file browser in a modal dialog, filtered by the types' suffixes
** (NativeFileFilter). Chosen names go back as path ids and file names; a name that does not fit the
** caller's 512-byte file name is refused, never cut. The file name box takes the keyboard when the panel
** shows; a panel given no folder starts in the user's product folder in Documents. The keyboard is back with
** the component that had it before the panel (or the window the panel hangs from) before the panel's window
** goes. Message thread only.
*/
#include "ui/services/native/native_utils.h"
#include "ui/services/native/NativeFileFilter.h"
#include "ui/services/native/native_thread.h"

#include "files/files.h"
#include "files/formats/fileformat.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "platform/platform_files.h"

#include <cstring>
#include <string>

namespace {

const t_fourcc kFolderType = PLIX_FOURCC('f', 'o', 'l', 'd');
const t_fourcc kTextType = PLIX_FOURCC('T', 'E', 'X', 'T');

// The folder a panel starts in when its caller names none: the product's folder in the user's documents
// (made when missing), where the guide tells users their patchers go; the home folder when it cannot be made.
// Never the folder the application was started from, which is nothing the user chose.
juce::File default_folder()
{
    const std::string docs = platform_files_userdir("DOCUMENTS", "Documents");
    if (!docs.empty()) {
        const std::string product = docs + "/" + path_userplixfoldername();
        for (const std::string &f : {docs, product})
            if (!juce::File(juce::String::fromUTF8(f.c_str())).isDirectory())
                platform_files_makefolder(f.c_str(), 0755);
        const juce::File folder(juce::String::fromUTF8(product.c_str()));
        if (folder.isDirectory())
            return folder;
    }
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

juce::File folder_of(short folder)
{
    if (folder == 0)
        return default_folder();
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topathname(folder, "", full) || path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT))
        return default_folder();
    return juce::File(juce::String::fromUTF8(native));
}

// The panel's window: the keyboard goes first to its file name box (the browser's one text editor, when it
// may be typed in), from the moment the modal loop takes the keyboard. Left to the library it stays with the
// window, the keys a user types for the name are lost, and Return then chooses the name proposed.
class PanelBox : public juce::FileChooserDialogBox
{
public:
    PanelBox(const juce::String &title, juce::FileBrowserComponent &browser, bool warnAboutOverwriting)
        : juce::FileChooserDialogBox(title, {}, browser, warnAboutOverwriting, juce::Colours::lightgrey),
          browser_(browser)
    {
        // The name box keeps Escape from the window: there it cancels the panel, as the window's own key does.
        if (auto *name = nameBox())
            name->onEscapeKey = [this] { exitModalState(0); };
    }

    // The modal loop gives the keyboard to the window itself: it passes it on at once, before any key comes.
    void focusGained(FocusChangeType cause) override
    {
        juce::FileChooserDialogBox::focusGained(cause);
        if (auto *name = nameBox())
            name->grabKeyboardFocus();
    }

private:
    juce::TextEditor *nameBox() const
    {
        for (auto *c : browser_.getChildren())
            if (auto *name = dynamic_cast<juce::TextEditor *>(c))
                return name->isReadOnly() ? nullptr : name;
        return nullptr;
    }

    juce::FileBrowserComponent &browser_;
};

// Gives the keyboard back from the panel while its window is still shown: to `before`, the component that
// had it when the panel came, else to the window the panel hangs from. The modal loop gives it back itself
// only when the panel had not taken it yet as the loop began. A window that goes while it has the keyboard
// leaves the window manager to pick the next one, when it sees the window go, which on a loaded machine
// comes after a window opened from the chosen file was brought to the front: the keyboard then went to the
// window the panel was opened from, away from the one the user just opened.
void hand_back_keyboard(juce::Component &box, juce::Component *before, juce::Component *window)
{
    if (!box.hasKeyboardFocus(true))
        return;
    const bool back = before && before->isShowing() && !box.isParentOf(before) &&
                      !before->isCurrentlyBlockedByAnotherModalComponent();
    juce::Component *to = back ? before : nullptr;
    if (!to && window && window->isShowing())
        to = window;
    if (to)
        to->grabKeyboardFocus();
}

// Runs the browser in a modal dialog; the chosen files, none when cancelled. Over a window (`over`, any
// component in it) the dialog is its sheet: centred across the window and hanging from the top of its
// content; else it is centred on the screen.
juce::Array<juce::File> run_browser(const char *title, int flags, const juce::File &start,
                                    const NativeFileFilter &filter, juce::Component *over = nullptr)
{
    // Assigned: the pointer-taking constructor trips -Wshadow on the kernel's object type.
    juce::Component::SafePointer<juce::Component> before;
    before = juce::Component::getCurrentlyFocusedComponent();
    juce::FileBrowserComponent browser(flags, start, &filter, nullptr);
    PanelBox box(juce::String::fromUTF8(title ? title : ""), browser,
                 (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0);
    juce::Array<juce::File> out;
    const int w = 600, h = 500; // the library's own default size for a browser without a preview
    // Held safely: the window may be closed while the panel runs.
    juce::Component::SafePointer<juce::Component> window;
    window = over ? over->getTopLevelComponent() : nullptr;
    if (window && window->isShowing()) {
        const auto area = window->getScreenBounds();
        const auto *content = dynamic_cast<juce::ResizableWindow *>(window.getComponent());
        const int top = content && content->getContentComponent() ? content->getContentComponent()->getScreenY()
                                                                   : area.getY();
        box.setBounds(juce::jmax(0, area.getCentreX() - w / 2), juce::jmax(0, top), w, h);
    } else {
        box.centreWithSize(w, h);
    }
    const bool chosen = box.runModalLoop() != 0;
    hand_back_keyboard(box, before.getComponent(), window.getComponent());
    box.setVisible(false);
    if (chosen)
        for (int i = 0; i < browser.getNumSelectedFiles(); i++)
            out.add(browser.getSelectedFile(i));
    return out;
}

// The path id and file name of a chosen item; false (and an error) when it cannot be named.
bool name_of(const juce::File &f, bool mustexist, short *path, char *filename, size_t size)
{
    char name[MAX_PATH_CHARS];
    const juce::String full = f.getFullPathName();
    if ((size_t)full.getNumBytesAsUTF8() >= sizeof name) {
        error("file panel: name too long: %s", full.toRawUTF8());
        return false;
    }
    char file[MAX_PATH_CHARS] = {0};
    short id = 0;
    short r = mustexist ? path_frompathname(full.toRawUTF8(), &id, file)
                        : path_frompotentialpathname(full.toRawUTF8(), &id, file);
    if (r || std::strlen(file) >= size) {
        error("file panel: cannot use %s", full.toRawUTF8());
        return false;
    }
    *path = id;
    std::memcpy(filename, file, std::strlen(file) + 1);
    return true;
}

int open_flags(long options)
{
    int flags = juce::FileBrowserComponent::openMode;
    if (options & 1)
        flags |= juce::FileBrowserComponent::canSelectFiles;
    if (options & 2)
        flags |= juce::FileBrowserComponent::canSelectDirectories;
    if (options & 4)
        flags |= juce::FileBrowserComponent::canSelectMultipleItems;
    return flags;
}

} // namespace

extern "C" {

char *cocoa_utils_typestopatterns(const t_fourcc *types, long ntypes)
{
    const std::string p = nativePatternsOf(types, ntypes);
    if (p.empty())
        return nullptr;
    char *block = static_cast<char *>(sysmem_newptrclear((t_ptr_size)(p.size() + 1)));
    if (block)
        std::memcpy(block, p.data(), p.size());
    return block;
}

t_fourcc cocoa_utils_string_to_ostype(const char *text)
{
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; text && i < 4 && text[i]; i++)
        c[i] = text[i];
    return PLIX_FOURCC(c[0], c[1], c[2], c[3]);
}

short cocoa_utils_openfiledialog(const char *title, short folder, char *filename, short *path, t_fourcc *type,
                                 const t_fourcc *types, long ntypes, long choosefolder)
{
    if (!filename || !path || !native_on_message_thread("cocoa_utils_openfiledialog"))
        return 1;
    NativeFileFilter filter(nativeFiltersOf(nativePatternsOf(types, ntypes)));
    auto chosen = run_browser(title, open_flags(choosefolder ? 2 : 1), folder_of(folder), filter);
    if (chosen.isEmpty() || !name_of(chosen[0], true, path, filename, MAX_FILENAME_CHARS))
        return 1;
    if (type) {
        *type = 0;
        if (chosen[0].isDirectory())
            *type = kFolderType;
        else
            fileformat_type(filename, type);
    }
    return 0;
}

short cocoa_utils_openmultiplefiledialog(const char *title, short folder, t_linklist **out, long,
                                         const t_fourcc *types, long ntypes, long options)
{
    if (out)
        *out = nullptr;
    if (!out || !native_on_message_thread("cocoa_utils_openmultiplefiledialog"))
        return 1;
    NativeFileFilter filter(nativeFiltersOf(nativePatternsOf(types, ntypes)));
    auto chosen = run_browser(title, open_flags(options), folder_of(folder), filter);
    if (chosen.isEmpty())
        return 1;
    t_linklist *list = linklist_new();
    linklist_flags(list, OBJ_FLAG_MEMORY);
    for (const auto &f : chosen) {
        auto *rec = reinterpret_cast<t_native_fileresult *>(sysmem_newptrclear(sizeof(t_native_fileresult)));
        if (!rec)
            continue;
        if (!name_of(f, true, &rec->path, rec->name, sizeof rec->name)) {
            sysmem_freeptr(rec);
            continue;
        }
        if (f.isDirectory() || !rec->name[0])
            rec->type = kFolderType;
        else
            fileformat_type(rec->name, &rec->type);
        linklist_append(list, rec);
    }
    linklist_readonly(list, 1);
    *out = list;
    return 0;
}

short cocoa_utils_savedialog(void *view, char *filename, short *path, t_fourcc *type, const t_fourcc *types, long ntypes,
                             short folder, const char *initialname)
{
    if (!filename || !path || !native_on_message_thread("cocoa_utils_savedialog"))
        return -1;
    const bool typed = ntypes > 0 && types && types[0] != 0 && !(ntypes == 1 && types[0] == kTextType);
    NativeFileFilter filter(typed ? nativeFiltersOf(nativePatternsOf(types, ntypes)) : juce::StringArray());
    juce::File start = folder_of(folder);
    if (initialname && *initialname)
        start = start.getChildFile(juce::String::fromUTF8(initialname));
    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                      juce::FileBrowserComponent::warnAboutOverwriting;
    auto chosen = run_browser(nullptr, flags, start, filter, static_cast<juce::Component *>(view));
    if (chosen.isEmpty() || !name_of(chosen[0], false, path, filename, MAX_FILENAME_CHARS))
        return -1;
    if (type && typed) {
        // The type whose suffixes hold the chosen name's: the name says what the user meant to save.
        const juce::String ext = chosen[0].getFileExtension();
        t_fourcc found = types[0];
        for (long i = 0; i < ntypes && !ext.isEmpty(); i++) {
            const std::string p = nativePatternsOf(&types[i], 1);
            if (NativeFileFilter(nativeFiltersOf(p)).matchesName(chosen[0].getFileName()) && !p.empty()) {
                found = types[i];
                break;
            }
        }
        *type = found;
    } else if (type && ntypes != 0 && types) {
        *type = types[0];
    }
    return 0;
}

} // extern "C"

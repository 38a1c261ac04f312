// Bytes dropped on a patcher from another program: read as a text/uri-list (every path found is absolute,
// non-empty and free of zero bytes, and the count matches the paths handed out), as a colour (every part
// within 0..1), then described as the canvas describes dropped text and dropped on a patcher with the action
// the first byte picks. One undo must give back exactly the boxes and cords the patcher had. The same bytes
// as the system's own drag kinds: text read as a colour or URL drag (one item of role "color", "object" or
// "url", named back from its text), and the paths found as one file drag whose items are those paths.
#include "fuzz_patcher.h"
#include "fuzz_support.h"

#include "files/load/load.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/scheduling/service.h"
#include "objects/objects.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/dragdrop/PatcherDropTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *const k_patcher = R"({"patcher": {"boxes": [
  {"box": {"plixclass": "newobj", "id": "a", "text": "+ 1", "patching_rect": [10, 10, 40, 22]}},
  {"box": {"plixclass": "message", "id": "m", "text": "hello", "patching_rect": [10, 100, 50, 22]}}],
  "lines": [{"patchline": {"source": ["m", 0], "destination": ["a", 0]}}]}})";

long s_pick = 0;
long pick(object *, long count, const char **)
{
    return count > 0 ? s_pick % count : -1;
}

struct paths {
    long count = 0;
};

void check_path(void *ctx, const char *path, long length)
{
    FUZZ_CHECK(length > 0 && path[0] == '/');
    FUZZ_CHECK((long)std::strlen(path) == length);
    static_cast<paths *>(ctx)->count++;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    g_jdrag_seams.choose_action = pick;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    s_pick = data[0];
    const std::string text((const char *)data + 1, size - 1);

    paths found;
    FUZZ_CHECK(jdrag_parse_urilist(text.data(), (long)text.size(), check_path, &found) == found.count);
    t_jrgba c{-1, -1, -1, -1};
    if (jdrag_parse_color(text.c_str(), &c))
        FUZZ_CHECK(c.red >= 0 && c.red <= 1 && c.green >= 0 && c.green <= 1 && c.blue >= 0 && c.blue <= 1 &&
                   c.alpha >= 0 && c.alpha <= 1);

    {
        t_jdrag *kind = jdrag_fromstring(jdrag_interpret_text(text.c_str()));
        FUZZ_CHECK(kind != nullptr && jdrag_itemcount(kind) == 1);
        const bool colour = text.compare(0, 6, "color:") == 0;
        if (colour) {
            FUZZ_CHECK(jdrag_matchdragrole(kind, gensym("color")) == 1);
        } else {
            const char *url = jdrag_urldrag_geturl(jdrag_getobject(kind, 0));
            FUZZ_CHECK(url != nullptr && std::strcmp(url, text.c_str()) == 0);
            const bool named = std::strncmp(url, "object:", 7) == 0;
            FUZZ_CHECK(jdrag_matchdragrole(kind, gensym(named ? "object" : "url")) == 1);
            if (!named)
                FUZZ_CHECK(jdrag_getitemstring(kind, 0, 0)[0] == 0);
        }
        std::vector<std::string> listed;
        jdrag_parse_urilist(
            text.data(), (long)text.size(),
            [](void *ctx, const char *path, long length) {
                static_cast<std::vector<std::string> *>(ctx)->emplace_back(path, (size_t)length);
            },
            &listed);
        std::vector<const char *> filepaths;
        for (const std::string &f : listed)
            filepaths.push_back(f.c_str());
        char isnew = 0;
        t_jdrag *files = jdrag_getfiledrag((long)filepaths.size(), filepaths.data(), nullptr, nullptr, &isnew);
        FUZZ_CHECK((files != nullptr) == !filepaths.empty());
        if (files) {
            FUZZ_CHECK(isnew == 1 && jdrag_itemcount(files) == (long)filepaths.size());
            // Each item is named as makeFilenames names its path: bounded, and named the same when its name is
            // made again (composing composed text and conforming a conformed name change nothing).
            long n = 0;
            atom *names = nullptr;
            makeFilenames((long)filepaths.size(), filepaths.data(), &n, &names);
            FUZZ_CHECK(n == (long)filepaths.size() && names != nullptr);
            std::vector<const char *> again;
            for (long k = 0; k < n; k++) {
                const char *name = atom_getsym(names + k)->s_name;
                FUZZ_CHECK(std::strlen(name) <= 2047);
                FUZZ_CHECK(std::strcmp(name, jdrag_getitemstring(files, k, 0)) == 0);
                again.push_back(name);
            }
            long m = 0;
            atom *twice = nullptr;
            makeFilenames(n, again.data(), &m, &twice);
            FUZZ_CHECK(m == n && twice != nullptr);
            for (long k = 0; k < m; k++)
                FUZZ_CHECK(atom_getsym(twice + k) == atom_getsym(names + k));
            sysmem_freeptr(twice);
            sysmem_freeptr(names);
            FUZZ_CHECK(jdrag_getfiledrag((long)filepaths.size(), filepaths.data(), nullptr, nullptr, &isnew) == files && isnew == 0);
        }
    }

    loadbang_clearqueue();
    auto *p = (t_jpatcher *)lowload_jpatcher_frombuffer(k_patcher, (long)std::strlen(k_patcher));
    FUZZ_CHECK(p != nullptr);
    fuzz_drain();
    p->p_locked = 0;
    auto *ctl = (t_jpatchercontroller *)p->p_controller;
    const long boxes = (long)linklist_getsize(p->p_boxes), lines = (long)linklist_getsize(p->p_lines);
    // Dropped text arrives as the GUI library's string: bytes it accepted as UTF-8.
    t_jdrag *drag = juce::CharPointer_UTF8::isValidString(text.data(), (int)text.size())
                        ? PatcherDropTarget::describeText(juce::String::fromUTF8(text.data(), (int)text.size()))
                        : nullptr;
    if (drag) {
        jdrag_setlocation(drag, 200, 300);
        const long offered = jpatcher_acceptsdrag(p, drag, nullptr);
        FUZZ_CHECK(offered == (jdrag_actioncount(drag) > 0 ? 1 : 0));
        // The menu chooses the action picked (as when Option is held at the drop).
        jdrag_setforcemenu(drag, 1);
        // Opening files in new windows is not what this target looks at.
        const char *label = jdrag_actioncount(drag) ? jdrag_getactionlabel(drag, s_pick % jdrag_actioncount(drag)) : "";
        if (!std::strstr(label, "new window") && jpatcher_dragdrop(p, drag, nullptr) && ctl &&
            jpatchercontroller_canundo(ctl)) {
            fuzz_drain();
            jpatchercontroller_undo(ctl);
            FUZZ_CHECK((long)linklist_getsize(p->p_boxes) == boxes);
            FUZZ_CHECK((long)linklist_getsize(p->p_lines) == lines);
        }
        FUZZ_CHECK(jpatcher_isindrop(p, nullptr) == 0);
    }
    object_free(p);
    fuzz_drain();
    return 0;
}

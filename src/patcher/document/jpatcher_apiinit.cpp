/*
** The interface classes' set-up: one table of every class the patcher, box and interface layers make, in the
** order they are set up, each row naming the layer that makes its class. A layer's start-up fills its rows
** before jpatcher_api_init runs: with the function that makes the class (run here, in the table's order) or
** with none when that layer's own start-up makes it in its dependency order. A row nobody filled is a class
** not built yet: debug builds say so once, at start-up, never skipping it silently.
** Invariants: jpatcher_api_init runs once (a second call returns at once); each set-up function runs at most
** once; rows keep the table's order. Main thread.
*/
#include "patcher/document/jpatcher_apiinit.h"
#include "patcher/patcher_services.h"

#include "kernel/services/post.h"

#include <cassert>
#include <cstring>
#include <string>

namespace {

#define ROW(group, name, layer)                             \
    {                                                       \
        group, name, layer, nullptr, JPATCHER_API_ABSENT, 0 \
    }

t_jpatcher_api_row s_apiinit_rows[] = {
    // 1. the cached symbols are set up by jpatcher_api_init itself, first.
    // 2. the scripted drawing interface, styles, the patcher class and the shared drawing patterns
    ROW(2, "mgraphics_initclass", "objects"),
    ROW(2, "style_initclass", "patcher"),
    ROW(2, "jpatcher_initclass", "patcher"),
    ROW(2, "jgraphics_init", "patcher"),
    // 3. the GUI toolkit, the patcher view and document windows
    ROW(3, "patcherview_initjuce", "ui"),
    ROW(3, "patcherview_initclass", "ui"),
    ROW(3, "jwind_initclass", "ui"),
    // 4. cords, the editing controller and undo
    ROW(4, "jpatchline_initclass", "patcher"),
    ROW(4, "jpatchercontroller_initclass", "patcher"),
    ROW(4, "undomanager_initclass", "patcher"),
    // 5. sound files, translation, the object box, text fields, inlets and outlets, the clipboard, the console,
    //    web views, the OpenGL box and the legacy drawing layer
    ROW(5, "jsoundfile_initclass", "devices"),
    ROW(5, "localize_init", "data"),
    ROW(5, "jnewobj_initclass", "patcher"),
    ROW(5, "textfield_initclass", "ui"),
    ROW(5, "jinlet_initclass", "objects"),
    ROW(5, "joutlet_initclass", "objects"),
    ROW(5, "clipboard_initclass", "ui"),
    ROW(5, "plixwindow_initclass", "console"),
    ROW(5, "jweb_initclass", "devices"),
    ROW(5, "jglbox_initclass", "ui"),
    ROW(5, "qd_initclass", "objects"),
    // 6. embedded patcher boxes, holder windows and popups
    ROW(6, "jbpatcher_initclass", "objects"),
    ROW(6, "jpatcherholder_initclass", "ui"),
    ROW(6, "jpopupholder_initclass", "ui"),
    // 7. test boxes, data views, the inspector, drag and drop, watchpoints and placeholders
    ROW(7, "jgraphics_tester_initclass", "objects"),
    ROW(7, "jdatatest_initclass", "ui"),
    ROW(7, "indexmap_initclass", "patcher"),
    ROW(7, "jdataview_initclass", "patcher"),
    ROW(7, "jdatatree_initclass", "ui"),
    ROW(7, "jinspector_initclass", "objects"),
    ROW(7, "jdrag_initclass", "patcher"),
    ROW(7, "wiretap_initclass", "console"),
    ROW(7, "jbogus_initclass", "patcher"),
    // 8. the browser, the reference sidebar, snapshots, the text editor, the drawer, presets, box layers and
    //    host device windows
    ROW(8, "unibrowser_initclass", "ui"),
    ROW(8, "unibrowser_search_initclass", "browser"),
    ROW(8, "unibrowser_communicator_initclass", "ui"),
    ROW(8, "refbarwindow_initclass", "ui"),
    ROW(8, "snapshotwindow_initclass", "ui"),
    ROW(8, "jed_initclass", "ui"),
    ROW(8, "drawercontroller_initclass", "ui"),
    ROW(8, "jpreset_initclass", "params"),
    ROW(8, "boxlayer_initclass", "ui"),
    ROW(8, "tarvixwind_initclass", "ui"),
    // 9. dependencies, the object catalogue, queries, the reference bar, categories, mappings, projects
    ROW(9, "dependencylist_initclass", "patcher"),
    ROW(9, "dependency_initclass", "patcher"),
    ROW(9, "objdata_init", "browser"),
    ROW(9, "querykind_initclass", "browser"),
    ROW(9, "querylist_initclass", "ui"),
    ROW(9, "refbar_initclass", "ui"),
    ROW(9, "obc_initclass", "ui"),
    ROW(9, "parameter_map_init", "params"),
    ROW(9, "projectview_initclass", "ui"),
    // 10. wrappers, the colour panel, markup, the dictionary view, hover help and drag lists
    ROW(10, "jpluginwrapper_initclass", "devices"),
    ROW(10, "jaudiowrapper_initclass", "devices"),
    ROW(10, "jipcwrapper_initclass", "devices"),
    ROW(10, "colorpanel_initclass", "ui"),
    ROW(10, "markup_initclass", "ui"),
    ROW(10, "dictionaryview_initclass", "ui"),
    ROW(10, "helpover_initclass", "ui"),
    ROW(10, "jclue_initclass", "console"),
    ROW(10, "draglist_initclass", "ui"),
    // 11. toolbar items and browser parts
    ROW(11, "toolbarmeterslider_initclass", "ui"),
    ROW(11, "toolbarsearchbar_initclass", "ui"),
    ROW(11, "toolbartitle_initclass", "ui"),
    ROW(11, "viewzoommenu_initclass", "ui"),
    ROW(11, "patcherbrowser_initclass", "ui"),
    ROW(11, "toolbartransport_initclass", "ui"),
    ROW(11, "toolbarcalendar_initclass", "ui"),
    ROW(11, "browsermodel_initclass", "browser"),
    ROW(11, "results_initclass", "ui"),
    ROW(11, "browsercategories_initclass", "browser"),
    ROW(11, "playcircle_initclass", "ui"),
    ROW(11, "photogrid2_initclass", "ui"),
    ROW(11, "colorwell_initclass", "ui"),
    ROW(11, "favoritesave_initclass", "ui"),
    ROW(11, "projectsave_initclass", "ui"),
    ROW(11, "svgcolor_initclass", "ui"),
    ROW(11, "palettepopup_initclass", "ui"),
    ROW(11, "collection_initclass", "browser"),
    // 12. lessons, the close button, the calendar, colour editing, object search and collections, captions,
    //     the rectangle bar and the snapshot and audio toolbar items
    ROW(12, "lesson_initclass", "browser"),
    ROW(12, "lessonwindow_initclass", "browser"),
    ROW(12, "lessonbrowser_initclass", "ui"),
    ROW(12, "closebutton_initclass", "ui"),
    ROW(12, "calendargrid_initclass", "ui"),
    ROW(12, "calendar_init", "ui"),
    ROW(12, "calendarstream_initclass", "ui"),
    ROW(12, "coloreditor_initclass", "ui"),
    ROW(12, "colorpopup_initclass", "ui"),
    ROW(12, "objectsearch_initclass", "browser"),
    ROW(12, "objectcollection_initclass", "patcher"),
    ROW(12, "caption_initclass", "ui"),
    ROW(12, "rectbar_initclass", "ui"),
    ROW(12, "toolbarautosavesnapshot_initclass", "ui"),
    ROW(12, "toolbarsnapshotmenu_initclass", "ui"),
    ROW(12, "toolbaraudiopower_initclass", "ui"),
    // 13. the ".json" file format, box groups, guided tours, MIDI files and the chooser box
    ROW(13, "jpatcher_registerfileformats", "patcher"),
    ROW(13, "jboxgroup_initclass", "patcher"),
    ROW(13, "tourguide_initclass", "ui"),
    ROW(13, "jmidifile_initclass", "objects"),
    ROW(13, "chooser_initclass", "ui"),
};

#undef ROW

constexpr long k_apiinit_rowcount = (long)(sizeof s_apiinit_rows / sizeof s_apiinit_rows[0]);

bool s_apiinit_done;

t_jpatcher_api_row *apiinit_find_row(const char *name)
{
    for (t_jpatcher_api_row &r : s_apiinit_rows)
        if (name && std::strcmp(r.name, name) == 0)
            return &r;
    return nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr jpatcher_api_fill(const char *name, void (*setup)(void))
{
    t_jpatcher_api_row *r = apiinit_find_row(name);
    if (!r || r->state != JPATCHER_API_ABSENT)
        return -1;
    r->setup = setup;
    r->state = setup ? JPATCHER_API_SETUP : JPATCHER_API_OWNSTARTUP;
    return PLIX_ERR_NONE;
}

long jpatcher_api_rowcount(void)
{
    return k_apiinit_rowcount;
}

const t_jpatcher_api_row *jpatcher_api_row(long index)
{
    return index >= 0 && index < k_apiinit_rowcount ? &s_apiinit_rows[index] : nullptr;
}

void jpatcher_api_init(void)
{
    if (s_apiinit_done)
        return;
    s_apiinit_done = true;
    jpatcher_syms_init();
    std::string absent;
    long previous = 0;
    for (t_jpatcher_api_row &r : s_apiinit_rows) {
        assert(r.group >= previous); // the table keeps the set-up order
        previous = r.group;
        if (r.state == JPATCHER_API_SETUP && r.setup && r.runs == 0) {
            r.runs++;
            r.setup();
        } else if (r.state == JPATCHER_API_ABSENT) {
            absent += absent.empty() ? "" : ", ";
            absent += r.name;
        }
    }
#ifndef NDEBUG
    if (!absent.empty())
        post("interface classes not available yet: %s", absent.c_str());
#endif
}

PLIX_EXTERN_C_END

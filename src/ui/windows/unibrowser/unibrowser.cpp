/*
** The browser window of local pages (unibrowser.h). Invariants: s_base[i] is empty or the URL of an
** "index.html" that existed in the support folder's pages when the base paths were last found; a browser's
** patcher, view and web view are attached while the browser holds them and forgotten on their free notice;
** the patcher's free notice frees the browser once (b_freeing keeps the browser's own free of its patcher
** from freeing it again).
*/
#include "ui/windows/unibrowser/unibrowser.h"

#include "app/prefs/prefs.h"
#include "data/boxtext/boxtext.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/charset.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/find/patcherview_find.h"
#include "ui/patcherview/view/patcherview.h"

#include <juce_core/juce_core.h>

#include <cassert>
#include <cstring>
#include <string>

// A named namespace: the layer compiles its sources in batches, where every source's anonymous names meet.
namespace unibrowser_detail {

// A browser tied to one window. The constructor makes it and build_window fills in the patcher,
// the view and the web view. From then on, commands reach it through the view's owner link and
// changes through unibrowser_notify. The object header must stay the first field, since the
// browser is handed to the object calls by its own address.
struct t_unibrowser {
    object b_ob;
    object *b_patcher;
    object *b_view;
    object *b_webview;
    object *b_portsource;
    // The URL last asked for through goto_url, so a link followed inside the page does not change
    // it. unibrowser_route compares it with the pane's base to choose between loading a page and
    // navigating in place.
    symbol *b_currenturl;
    symbol *b_pane;
    double b_rect[4];
    char b_freeing;
};

// A pane's style, found by the pane's symbol in s_styles. s_rect is a copy of the pane's row in
// s_rects that refresh_style brings up to date, while s_remembered points at the row itself, so
// that row must outlive the style.
struct t_unistyle {
    object s_ob;
    symbol *s_pane;
    double s_rect[4];
    double *s_remembered;
    long s_reserved;
    double s_color[4];
};

plixclass *s_class = nullptr;
plixclass *s_styleclass = nullptr;
t_hashtab *s_styles = nullptr;
object *s_communicator = nullptr; // nothing makes one
bool s_versionsread = false;
object *s_lastmade = nullptr; // the browser the constructor made last, for the one who asked for it

// A position in this table is the pane's index throughout: the folders, titles, preference names,
// labels, base URLs, versions and rectangles are parallel arrays. A pane added or moved here must
// be added or moved in all of them, and UNIBROWSER_PANES must match.
const char *const k_panes[UNIBROWSER_PANES] = {"docs", "file", "pman"};
// The pane's folder inside "unibrowser", its window title and its preference names.
const char *const k_folders[UNIBROWSER_PANES] = {"docs", "file", "package"};
const char *const k_titles[UNIBROWSER_PANES] = {"Documentation", "File Browser", "Package Manager"};
const char *const k_rectprefs[UNIBROWSER_PANES] = {"unibrowser_docsrect", "unibrowser_filerect",
                                                   "unibrowser_pmanrect"};
const char *const k_openprefs[UNIBROWSER_PANES] = {"unibrowser_docsopen", "unibrowser_fileopen",
                                                   "unibrowser_pmanopen"};
const char *const k_rectlabels[UNIBROWSER_PANES] = {"Documents Browser Window Location", "File Browser Window Location",
                                                    "Package Manager Window Location"};
const char *const k_openlabels[UNIBROWSER_PANES] = {"Documents Browser Open State", "File Browser Open State",
                                                    "Package Manager Open State"};
const char *const k_versionfolder = "8.0.5";

char s_base[UNIBROWSER_PANES][UNIBROWSER_URLMAX];
char s_version[UNIBROWSER_PANES][UNIBROWSER_VERSIONMAX + 1];
// These rows outlast the browsers: build_window opens a window at its pane's row, and a closing
// browser writes its rectangle back. With two browsers of one pane open, the one closed last
// decides where the next one opens.
double s_rects[UNIBROWSER_PANES][4] = {{100, 100, 800, 600}, {100, 100, 800, 600}, {100, 100, 800, 600}};
const double k_defaultcolor[4] = {1, 1, 1, 1};

// The pane's index; any other symbol counts as "docs".
int pane_index(symbol *pane)
{
    for (int i = 0; i < UNIBROWSER_PANES; i++)
        if (pane && std::strcmp(pane->s_name, k_panes[i]) == 0)
            return i;
    return 0;
}

// Stricter than pane_index, which turns an unknown symbol into "docs": the constructor needs to
// tell an unknown pane from a real one, because its own default is "file".
bool is_pane(symbol *s)
{
    for (const char *p : k_panes)
        if (s && std::strcmp(s->s_name, p) == 0)
            return true;
    return false;
}

// The root itself, or its "8.0.5" folder when it has one.
juce::File versioned(const juce::File &root)
{
    const juce::File v = root.getChildFile(k_versionfolder);
    return v.isDirectory() ? v : root;
}

// The "version" text of a pane folder's "info.json" (cut to 64 characters), or "" when there is none.
std::string folder_version(const juce::File &pane)
{
    const juce::File info = pane.getChildFile("info.json");
    // A version file is a few lines: one much larger is no version file, and is not read.
    if (!info.existsAsFile() || info.getSize() > 65536)
        return std::string();
    const juce::String text = info.loadFileAsString();
    t_dictionary *d = dictionary_fromjson(text.toRawUTF8());
    std::string out;
    symbol *v = nullptr;
    // A file that does not parse, or has no "version", leaves the result empty. A 70-character
    // version keeps its first 64 characters. The text is copied into the string before the
    // dictionary is freed.
    if (d && dictionary_getsym(d, gensym("version"), &v) == PLIX_ERR_NONE && v)
        out.assign(v->s_name, strnlen(v->s_name, UNIBROWSER_VERSIONMAX));
    if (d)
        object_free(d);
    return out;
}

// The reference versions that older_version compares against, so this must run before
// dogetbasepaths. The three entries are overwritten on each call; a pane without a version, or a
// root that is no directory, gets "". An entry has 65 bytes, so the 64 characters folder_version
// may return fit with their terminator.
void read_versions(const juce::File &docsroot)
{
    const juce::File ub = versioned(docsroot).getChildFile("unibrowser");
    for (int i = 0; i < UNIBROWSER_PANES; i++) {
        const std::string v = docsroot.isDirectory() ? folder_version(ub.getChildFile(k_folders[i])) : std::string();
        strncpy_zero(s_version[i], v.c_str(), sizeof s_version[i]);
    }
    s_versionsread = true;
}

// Missing "info.json" or "version" counts as older, as does a version older than the pane's reference.
bool older_version(const juce::File &pane, int i)
{
    const std::string v = folder_version(pane);
    return v.empty() || versioncmp(v.c_str(), s_version[i]) == 1;
}

// The base URLs still empty, from one pages root.
void dogetbasepaths(const juce::File &root)
{
    const juce::File ub = versioned(root).getChildFile("unibrowser");
    if (!ub.isDirectory())
        return;
    for (int i = 0; i < UNIBROWSER_PANES; i++) {
        if (s_base[i][0])
            continue;
        const juce::File pane = ub.getChildFile(k_folders[i]);
        const juce::File index = pane.getChildFile("index.html");
        // A pane that fails one of these tests keeps an empty base URL, and the loop goes on to
        // the next pane, so one missing folder does not take the others with it.
        if (!pane.isDirectory() || !index.existsAsFile() || older_version(pane, i))
            continue;
        const juce::String full = index.getFullPathName();
        // Percent-encoding can turn one byte into three, so a 100-byte name gets 301 bytes, the
        // last for the terminator.
        std::string encoded((size_t)full.getNumBytesAsUTF8() * 3 + 1, '\0');
        if (charset_urlencode(full.toRawUTF8(), &encoded[0]) != PLIX_ERR_NONE)
            continue;
        // Drops the unused zero bytes after the encoded text; without this they would count in
        // url.size() below and the length test would refuse names that fit.
        encoded.resize(std::strlen(encoded.c_str()));
        const std::string url = "file://" + encoded;
        // A URL of more than 2047 bytes is left out instead of cut, since a cut one would name
        // another file.
        if (url.size() < UNIBROWSER_URLMAX)
            strncpy_zero(s_base[i], url.c_str(), sizeof s_base[i]);
    }
}

// Pages in the folder of downloaded ones would be served as the application's own: never used, said once.
void refuse_updates(const juce::File &updates)
{
    if (updates.getFullPathName().isEmpty() || !versioned(updates).getChildFile("unibrowser").isDirectory())
        return;
    cpost("unibrowser: the pages in %s are ignored: pages load only from the application's own folder\n",
          updates.getFullPathName().toRawUTF8());
}

// Turns a path id into a native folder in two steps, full name first and then the platform's boot
// style. Path 0, a failing step or a name that is not absolute gives an empty juce::File, which
// callers see as no folder. The last test comes before construction because juce::File expects an
// absolute name.
juce::File native_folder(short path)
{
    char name[MAX_PATH_CHARS];
    if (!path || path_topathname(path, "", name) != 0)
        return juce::File();
    char conformed[MAX_PATH_CHARS];
    if (path_nameconform(name, conformed, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return juce::File();
    return juce::File::isAbsolutePath(conformed) ? juce::File(conformed) : juce::File();
}

/* ---- the pane styles ---- */

t_unistyle *unistyle_new(symbol *pane, const double *rect, const double *color)
{
    auto *s = (t_unistyle *)object_alloc(s_styleclass);
    if (!s)
        return nullptr;
    s->s_pane = pane;
    std::memcpy(s->s_rect, rect, sizeof s->s_rect);
    s->s_remembered = const_cast<double *>(rect);
    s->s_reserved = 0;
    std::memcpy(s->s_color, color, sizeof s->s_color);
    hashtab_store(s_styles, pane, (object *)s);
    return s;
}

// The table does not own its styles (see OBJ_FLAG_REF in unibrowser_initclass), so a style takes
// its own key out when it is freed; otherwise a lookup would return a dead pointer.
void unistyle_free(t_unistyle *s)
{
    if (s_styles && s->s_pane)
        hashtab_chuckkey(s_styles, s->s_pane);
}

void refresh_style(int i)
{
    object *o = nullptr;
    if (!s_styles || (hashtab_lookup(s_styles, gensym(k_panes[i]), &o) != PLIX_ERR_NONE || !o))
        hashtab_lookup(s_styles, gensym(k_panes[0]), &o);
    if (auto *s = (t_unistyle *)o)
        std::memcpy(s->s_rect, s_rects[i], sizeof s->s_rect);
}

/* ---- the preferences ---- */

int pref_index(void *attr, const char *const *names)
{
    // One getter and one setter serve the three preferences of a kind, so the attribute's name has
    // to tell which pane is meant: "unibrowser_pmanrect" in k_rectprefs gives 2, the index of
    // "pman". A null attribute or an unknown name gives -1.
    symbol *name = attr ? (symbol *)object_method(attr, csym_getname) : nullptr;
    for (int i = 0; i < UNIBROWSER_PANES; i++)
        if (name && std::strcmp(name->s_name, names[i]) == 0)
            return i;
    return -1;
}

t_plixerr attr_getrect(void *, void *attr, long *ac, atom **av)
{
    const int i = pref_index(attr, k_rectprefs);
    if (i < 0)
        return PLIX_ERR_NONE;
    return atom_answer_floats(ac, av, 4, s_rects[i]);
}

t_plixerr attr_setrect(void *, void *attr, long ac, atom *av)
{
    const int i = pref_index(attr, k_rectprefs);
    // A list of fewer than four values is ignored as a whole, so a rectangle is never half
    // replaced. A good one goes through unibrowser_setrect, which also refreshes the pane's style.
    if (i < 0 || ac < 4 || !av)
        return PLIX_ERR_NONE;
    double r[4];
    for (int k = 0; k < 4; k++)
        r[k] = atom_getfloat(av + k);
    unibrowser_setrect(gensym(k_panes[i]), r);
    return PLIX_ERR_NONE;
}

t_plixerr attr_getopen(void *, void *attr, long *ac, atom **av)
{
    // The open state is not kept from one run to the next.
    return atom_answer_long(ac, av, pref_index(attr, k_openprefs) < 0 ? -1 : 0);
}

void deferred_open(void *, symbol *pane, short, atom *)
{
    unibrowser_newbrowser(pane, nullptr);
}

// A nonzero value asks for a window of the pane, but opens it through defer_low, after this setter
// has returned, so no window is built in the middle of setting a preference. Zero does nothing and
// closes no open browser.
t_plixerr attr_setopen(void *, void *attr, long ac, atom *av)
{
    const int i = pref_index(attr, k_openprefs);
    if (i < 0)
        return -1;
    if (ac >= 1 && av && atom_getlong(av) != 0)
        defer_low(nullptr, PLIX_METHOD(deferred_open), gensym(k_panes[i]), 0, nullptr);
    return PLIX_ERR_NONE;
}

/* ---- the browser ---- */

void updatestyle(t_unibrowser *x)
{
    // Without a view there is no rectangle to read, and the pane keeps the one it had. Callers
    // must therefore run this before forget_patcher clears b_view.
    if (!x->b_view)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(x->b_view, csym_rect, &ac, &av) == PLIX_ERR_NONE && ac >= 4) {
        double r[4];
        for (int k = 0; k < 4; k++)
            r[k] = atom_getfloat(av + k);
        unibrowser_setrect(x->b_pane, r);
    }
    // The atoms were allocated by the attribute call and belong to this function, even when they
    // were too few to use.
    if (av)
        sysmem_freeptr(av);
}

void resize(t_unibrowser *x)
{
    t_rect r{};
    if (!x->b_view || patcherview_get_rect(x->b_view, &r) != PLIX_ERR_NONE)
        return;
    x->b_rect[0] = r.x;
    x->b_rect[1] = r.y;
    x->b_rect[2] = r.width;
    x->b_rect[3] = r.height;
    if (x->b_webview) {
        // The box is placed in the view's own coordinates, so its origin is 0, 0 wherever the
        // window stands: a window at 100, 100 of 800 by 600 gives the box 0, 0, 800, 600.
        const t_rect fill = {0, 0, r.width, r.height};
        jbox_set_rect_for_view((t_jbox *)x->b_webview, x->b_view, &fill);
    }
}

void updateport(t_unibrowser *x)
{
    if (!x->b_portsource || !x->b_webview)
        return;
    atom a;
    atom_setlong(&a, object_attr_getlong(x->b_portsource, gensym("port")));
    object_method_typed(x->b_webview, gensym("port"), 1, &a, nullptr);
}

void goto_url(t_unibrowser *x, const char *address)
{
    const char *base = s_base[pane_index(x->b_pane)];
    char full[UNIBROWSER_URLMAX], relative[UNIBROWSER_URLMAX];
    // The route must be worked out before b_currenturl is replaced, because its answer concerns
    // the page shown until now. In a new browser the current URL is empty, so the answer is 0 and
    // the first page is loaded whole.
    const long within = unibrowser_route(base, x->b_currenturl ? x->b_currenturl->s_name : "", address, full, relative);
    x->b_currenturl = gensym(full);
    object *script = psym_pound_zavuviziz_docs->s_thing;
    // Navigating in place needs both a bound script object and a current page of this pane.
    // Otherwise the web view reads the full URL; in place, the script gets just the part after the
    // base.
    if (!script || !within) {
        if (x->b_webview) {
            atom a;
            atom_setsym(&a, x->b_currenturl);
            object_method_typed(x->b_webview, gensym("read"), 1, &a, nullptr);
        }
        return;
    }
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    dictionary_appendsym(d, csym_url, gensym(relative));
    object_method(script, gensym("goto_url"), d);
    object_free(d);
}

void forget_patcher(t_unibrowser *x)
{
    if (x->b_view) {
        // The owner is cleared only while it is still this browser, so an owner set by someone
        // else in the meantime survives. Left in place, the link would send the view's commands to
        // a freed browser.
        if (object_attr_getobj(x->b_view, csym_owner) == &x->b_ob)
            object_attr_setobj(x->b_view, csym_owner, nullptr);
        object_detach_byptr(x, x->b_view);
    }
    if (x->b_patcher)
        object_detach_byptr(x, x->b_patcher);
    x->b_view = nullptr;
    x->b_patcher = nullptr;
}

void *unibrowser_notify(t_unibrowser *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg == csym_free && sender == x->b_patcher) {
        if (x->b_freeing)
            return nullptr;
        // The order matters here. The rectangle is saved while the view is still known;
        // forget_patcher then clears b_patcher, so that unibrowser_free finds no patcher and does
        // not free the one already going away. Nothing may touch x after object_free.
        updatestyle(x);
        if (x->b_webview)
            object_detach_byptr(x, x->b_webview);
        x->b_webview = nullptr;
        forget_patcher(x);
        object_free(x);
        return nullptr;
    }
    if (msg == csym_free && sender == x->b_webview) {
        object_detach_byptr(x, x->b_webview);
        x->b_webview = nullptr;
        return nullptr;
    }
    if (msg == csym_attr_modified) {
        symbol *name = data ? (symbol *)object_method(data, csym_getname) : nullptr;
        if (sender == x->b_view && name == csym_rect)
            resize(x);
        else if (sender != x->b_view && name == gensym("port"))
            updateport(x);
        return nullptr;
    }
    if (msg == gensym("onloadend")) {
        updateport(x);
        if (x->b_view && zgetfn(x->b_view, gensym("select")))
            object_method(x->b_view, gensym("select"));
    }
    return nullptr;
}

// For the seven editing commands listed, such as "copy", handled is set to 0; for another name,
// such as "find", or a null one, it is set to 1. The return value is the command's enabled state
// in both cases.
long unibrowser_updatecommand(t_unibrowser *x, symbol *name, long *handled)
{
    static const char *const k_windows[] = {"cut", "copy", "paste", "selectall", "clr", "redo", "undo"};
    long own = 1;
    for (const char *w : k_windows)
        if (name && std::strcmp(name->s_name, w) == 0)
            own = 0;
    if (handled)
        *handled = own;
    return object_commandenabled(x, name);
}

// Asks a yes-or-no question of the web view, whose method writes its answer as a char through the
// pointer. The answer starts at 0, so a missing web view, a missing method or a method that writes
// nothing counts as no.
bool webview_says(t_unibrowser *x, const char *question)
{
    char answer = 0;
    if (!x->b_webview || !zgetfn(x->b_webview, gensym(question)))
        return false;
    object_method(x->b_webview, gensym(question), &answer);
    return answer != 0;
}

// The commands run as the window's view asks its owner first: one that acted says so (rv 1); one that left
// rv at 0 lets the view run its own command of that name.
void acted(atom *rv)
{
    if (rv)
        atom_setlong(rv, 1);
}

void cmd_fwd(t_unibrowser *x, symbol *, long, atom *, atom *rv)
{
    if (x->b_webview)
        object_method(x->b_webview, gensym("forward"));
    // Said even when there is no web view: the command is the browser's, and the view must not run
    // its own one of that name instead. The other commands below do the same.
    acted(rv);
}
long en_fwd(t_unibrowser *x) { return webview_says(x, "canforward") ? 1 : 0; }
void cmd_back(t_unibrowser *x, symbol *, long, atom *, atom *rv)
{
    if (x->b_webview)
        object_method(x->b_webview, gensym("back"));
    acted(rv);
}
long en_back(t_unibrowser *x) { return webview_says(x, "canback") ? 1 : 0; }
// The raw find: the view's own find bar over its find master, the web view (which names itself so when it
// shows), without the owner's round again.
void cmd_find(t_unibrowser *x, symbol *, long ac, atom *av, atom *rv)
{
    // The class is checked because the cast to t_patcherview holds for a view of that class alone.
    if (x->b_webview && x->b_view && object_classname(x->b_view) == csym_patcherview)
        patcherview_find_command((t_patcherview *)x->b_view, gensym("find"), ac, av, nullptr);
    acted(rv);
}
long en_always(t_unibrowser *) { return 1; }
void cmd_findnext(t_unibrowser *x, symbol *, long, atom *, atom *rv)
{
    if (x->b_webview)
        object_method(x->b_webview, gensym("findnextclicked"));
    acted(rv);
}
void cmd_findprev(t_unibrowser *x, symbol *, long, atom *, atom *rv)
{
    if (x->b_webview)
        object_method(x->b_webview, gensym("findprevclicked"));
    acted(rv);
}
long en_findactive(t_unibrowser *x)
{
    return x->b_view && zgetfn(x->b_view, gensym("find_active")) &&
                   object_method(x->b_view, gensym("find_active")) != nullptr
               ? 1
               : 0;
}
void cmd_home(t_unibrowser *x, symbol *, long, atom *, atom *rv)
{
    // Looks for the pages again first, so that a pane whose pages have appeared since start-up
    // gets its base URL now. The empty address then routes to the base itself, the pane's index
    // page.
    unibrowser_getbasepaths();
    goto_url(x, "");
    acted(rv);
}
long en_home(t_unibrowser *x) { return x->b_webview ? 1 : 0; }

// The browser's window: a locked patcher at the pane's remembered rectangle holding a web view that fills it.
bool build_window(t_unibrowser *x)
{
    const double *r = s_rects[pane_index(x->b_pane)];
    // The rectangle is written with one decimal, and the title stands in quotes because titles
    // such as "File Browser" contain a space.
    t_dictionary *d = dictionary_sprintf("@defrect %.1f %.1f %.1f %.1f @title \"%s\" @bgcolor 1.0 1.0 1.0 1.0 "
                                         "@noedit 1 @presentation 0 @workspacedisabled 1 @lefttoolbarpinned 2 "
                                         "@righttoolbarpinned 2 @toptoolbarpinned 2 @bottomtoolbarpinned 2",
                                         r[0], r[1], r[2], r[3], k_titles[pane_index(x->b_pane)]);
    if (!d)
        return false;
    atom a;
    atom_setobj(&a, (object *)d);
    auto *p = static_cast<object *>(object_new_typed(csym_nobox, csym_jpatcher, 1, &a));
    object_free(d);
    // The failing returns come before b_patcher is set, so the constructor can free the browser
    // without a window to take down. A web view that could not be made is no failure: the window
    // opens empty and the code elsewhere tests b_webview.
    if (!p)
        return false;
    object_attr_setlong(p, csym_locked, 1);
    x->b_patcher = p;
    object_attach_byptr_register(x, p, csym_nobox);
    x->b_webview =
        newobject_sprintf(p, "@plixclass jweb @patching_rect 0.0 0.0 %.1f %.1f @scrollbars 1 @enablefind 1", r[2], r[3]);
    if (x->b_webview)
        object_attach_byptr_register(x, x->b_webview, csym_box);
    object_method(p, csym_vis);
    // The view is asked for after the patcher has been made visible. The resize below then fits
    // the web view to the view's real size, which may differ from the remembered one.
    x->b_view = jpatcher_get_firstview((t_jpatcher *)p);
    if (x->b_view) {
        object_attach_byptr_register(x, x->b_view, csym_nobox);
        // The view's owner: the window's menus and shortcuts reach the browser's commands through it.
        object_attr_setobj(x->b_view, csym_owner, &x->b_ob);
        resize(x);
    }
    return true;
}

// The address a browser is asked for: an address or URL as it is, any other text a search of it.
std::string address_of(symbol *s)
{
    if (!s || !s->s_name[0] || s->s_name[0] == '#' || std::strstr(s->s_name, "://"))
        return s ? s->s_name : "";
    // Plain text such as "abc" becomes "#browse/abc"; the buffer is 10 bytes, three for each byte
    // and one for the terminator. Text that cannot be encoded gives an empty address, which leads
    // to the index page.
    std::string encoded(std::strlen(s->s_name) * 3 + 1, '\0');
    if (charset_urlencode(s->s_name, &encoded[0]) != PLIX_ERR_NONE)
        return std::string();
    return "#browse/" + std::string(encoded.c_str());
}

// A new browser is made here and owned by its window; the constructor itself answers no object.
void *unibrowser_new(symbol *, long ac, atom *av)
{
    assert(systhread_ismainthread());
    symbol *address = ac > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av) : csym_emptyname;
    symbol *pane = ac > 1 && atom_gettype(av + 1) == A_SYM && is_pane(atom_getsym(av + 1)) ? atom_getsym(av + 1)
                                                                                             : gensym("file");
    auto *x = (t_unibrowser *)object_alloc(s_class);
    if (!x)
        return nullptr;
    // Fields not set here or in build_window, b_portsource and b_freeing among them, are relied on
    // to come zeroed from object_alloc, since unibrowser_free and unibrowser_notify read them.
    x->b_currenturl = csym_emptyname;
    x->b_pane = pane;
    if (!build_window(x)) {
        object_error(nullptr, "unibrowser: could not make the browser's window");
        object_free(x);
        return nullptr;
    }
    goto_url(x, address_of(address).c_str());
    // The constructor returns null even on success, so this is how unibrowser_openaddress gets
    // hold of the browser.
    s_lastmade = &x->b_ob;
    return nullptr;
}

void unibrowser_free(t_unibrowser *x)
{
    if (s_lastmade == &x->b_ob)
        s_lastmade = nullptr;
    if (x->b_portsource)
        object_detach_byptr(x, x->b_portsource);
    x->b_portsource = nullptr;
    if (x->b_webview)
        object_detach_byptr(x, x->b_webview);
    x->b_webview = nullptr;
    updatestyle(x);
    // The patcher is kept in p because forget_patcher clears the field. Detaching comes before the
    // free, so the patcher's free notice does not reach a browser that is itself being freed.
    if (object *p = x->b_patcher) {
        forget_patcher(x);
        x->b_freeing = 1;
        object_free(p);
    }
}

t_plixerr attr_getview(t_unibrowser *x, void *, long *ac, atom **av)
{
    return atom_answer_obj(ac, av, x->b_view);
}

PLIX_EXTERN_C_BEGIN

void unibrowser_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_class)
        return;
    plixclass *c = class_new("unibrowser", PLIX_METHOD(unibrowser_new), PLIX_METHOD(unibrowser_free),
                             (long)sizeof(t_unibrowser), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(unibrowser_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(unibrowser_updatecommand), "updatecommand", A_CANT, 0);
    class_addcommand(c, PLIX_METHOD(cmd_fwd), PLIX_METHOD(en_fwd), nullptr, "browser_fwd");
    class_addcommand(c, PLIX_METHOD(cmd_back), PLIX_METHOD(en_back), nullptr, "browser_back");
    class_addcommand(c, PLIX_METHOD(cmd_find), PLIX_METHOD(en_always), nullptr, "find");
    class_addcommand(c, PLIX_METHOD(cmd_findnext), PLIX_METHOD(en_findactive), nullptr, "findnext");
    class_addcommand(c, PLIX_METHOD(cmd_findprev), PLIX_METHOD(en_findactive), nullptr, "findprev");
    class_addcommand(c, PLIX_METHOD(cmd_home), PLIX_METHOD(en_home), nullptr, "browser_home");
    // The class takes the attribute over only when adding it succeeds; otherwise it is still ours
    // to free.
    if (object *a = attribute_new("view", csym_object, 0, PLIX_METHOD(attr_getview), nullptr))
        if (class_addattr(c, a) != PLIX_ERR_NONE)
            object_free(a);
    class_register(csym_nobox, c);
    s_class = c;
    for (const char *s : {"docs", "file", "pman", "clr", "redo", "selectall", "port", "onloadend"})
        gensym(s);

    plixclass *st = class_new("unistyle", nullptr, PLIX_METHOD(unistyle_free), (long)sizeof(t_unistyle), nullptr, 0);
    class_register(csym_nobox, st);
    s_styleclass = st;
    s_styles = hashtab_new(0);
    // The table only refers to the styles: freeing the table or removing a key leaves the style
    // objects alone.
    hashtab_flags(s_styles, OBJ_FLAG_REF);
    for (int i = 0; i < UNIBROWSER_PANES; i++)
        unistyle_new(gensym(k_panes[i]), s_rects[i], k_defaultcolor);

    // The styles are made first, so that a rectangle set through one of these preferences finds
    // its style to refresh.
    for (int i = 0; i < UNIBROWSER_PANES; i++) {
        preferences_define(k_rectprefs[i], "atom", k_rectlabels[i], "rect", "", 0, PLIX_METHOD(attr_getrect),
                           PLIX_METHOD(attr_setrect), PREFERENCES_FLAG_INVISIBLE);
        preferences_define(k_openprefs[i], "long", k_openlabels[i], nullptr, "", 0, PLIX_METHOD(attr_getopen),
                           PLIX_METHOD(attr_setopen), PREFERENCES_FLAG_INVISIBLE);
    }
    unibrowser_getbasepaths();
}

void unibrowser_communicator_initclass(void) {}

void unibrowser_communicator_shutdown(void)
{
    if (s_communicator)
        object_free(s_communicator);
    s_communicator = nullptr;
}

// A null pane means "docs" here, but an unknown pane symbol is passed on and becomes "file" in the
// constructor. The browser made is not returned; its window keeps it.
void unibrowser_newbrowser(symbol *pane, symbol *address)
{
    unibrowser_initclass();
    atom av[2];
    atom_setsym(av, address ? address : csym_emptyname);
    atom_setsym(av + 1, pane ? pane : gensym("docs"));
    object_new_typed(csym_nobox, gensym("unibrowser"), 2, av);
}

object *unibrowser_openaddress(symbol *address)
{
    unibrowser_initclass();
    atom a;
    atom_setsym(&a, address ? address : csym_emptyname);
    // Cleared first so that a constructor that fails yields null and not an earlier browser, and
    // cleared again after reading so that no pointer is kept to a browser its user may close.
    s_lastmade = nullptr;
    object_new_typed(csym_nobox, gensym("unibrowser"), 1, &a);
    object *made = s_lastmade;
    s_lastmade = nullptr;
    return made;
}

void unibrowser_getbasepaths_from(const char *docsroot, const char *updatesroot)
{
    for (auto &b : s_base)
        b[0] = 0;
    // A null or relative name becomes an empty juce::File, which is no directory: the versions are
    // then emptied and the base URLs stay empty. The updates folder goes to refuse_updates and
    // never to dogetbasepaths.
    const juce::File root = docsroot && juce::File::isAbsolutePath(docsroot) ? juce::File(docsroot) : juce::File();
    read_versions(root);
    if (updatesroot && juce::File::isAbsolutePath(updatesroot))
        refuse_updates(juce::File(updatesroot));
    if (root.isDirectory())
        dogetbasepaths(root);
}

void unibrowser_getbasepaths(void)
{
    short docs = 0, prefs = 0;
    juce::File root, updates;
    if (path_sysnameinpath("docs", &docs) == 0)
        root = native_folder(docs);
    // Looked at only to say that what it holds is not used; it is never made here.
    if (preferences_path("Updates", 0, &prefs) == 0)
        updates = native_folder(prefs);
    // The strings are held in locals so that the pointers passed below stay valid during the call;
    // an empty name is passed as null, meaning no folder.
    const std::string r = root.getFullPathName().toStdString(), u = updates.getFullPathName().toStdString();
    unibrowser_getbasepaths_from(r.empty() ? nullptr : r.c_str(), u.empty() ? nullptr : u.c_str());
}

const char *unibrowser_baseurl(symbol *pane)
{
    return s_base[pane_index(pane)];
}

const char *unibrowser_version(symbol *pane)
{
    return s_version[pane_index(pane)];
}

long unibrowser_route(const char *base, const char *current, const char *address, char *full, char *relative)
{
    base = base ? base : "";
    current = current ? current : "";
    address = address ? address : "";
    const size_t n = std::strlen(base);
    if (n && std::strncmp(address, base, n) == 0) {
        strncpy_zero(full, address, UNIBROWSER_URLMAX);
        strncpy_zero(relative, address + n, UNIBROWSER_URLMAX);
    } else {
        snprintf_zero(full, UNIBROWSER_URLMAX, "%s%s", base, address);
        strncpy_zero(relative, address, UNIBROWSER_URLMAX);
    }
    // An empty base is a prefix of every string, so without the test of n a pane with no pages
    // would claim whatever page is shown.
    return n && std::strncmp(current, base, n) == 0 ? 1 : 0;
}

void unibrowser_getrect(symbol *pane, double out[4])
{
    std::memcpy(out, s_rects[pane_index(pane)], sizeof s_rects[0]);
}

void unibrowser_setrect(symbol *pane, const double r[4])
{
    const int i = pane_index(pane);
    std::memcpy(s_rects[i], r, sizeof s_rects[i]);
    // The style holds its own copy of the rectangle, which would go stale without this.
    refresh_style(i);
}

PLIX_EXTERN_C_END

} // namespace unibrowser_detail

/*
** The web view box "jweb" (jweb.h) and its per-view component, a web-browser component of the GUI library
** whose page runs in the page child. The component turns the page's reports into the box's callbacks (title,
** URL, error, resources, links) and decides which links are followed.
** Invariants: as the header says; the box's component list holds only components whose view has not freed
** them (safe pointers: a component the view deleted reads as null and is skipped); a component's page window
** is placed again whenever the component's place in its window changes, whoever moved; debug builds assert the
** main thread wherever a page or a view is touched.
*/
#include "devices/web/jweb.h"

#include "devices/web/jweb_history.h"
#include "devices/web/webview_child.h"

#include "data/xml/xml.h"
#include "files/files.h"
#include "files/load/seams.h"
#include "files/packages/packages.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduledcalls.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

// The web-browser component's header reaches a library template whose parameter is named as the kernel's
// object type: the library's own names are not ours to hold to -Wshadow.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <juce_gui_extra/juce_gui_extra.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Declared ahead because the box struct below holds safe pointers to it, while the class itself
// needs the finished struct.
class JwebComponent;

} // namespace

// The box's state. The memory comes from object_alloc, which runs no C++ constructor, so the
// component list is held by pointer: jweb_new makes it and jweb_free deletes it. j_box stays
// first, since the box is passed around as an object by casting its address.
struct _jweb {
    t_jbox j_box;
    t_outlet *j_outlet;
    // The URL asked for or last finished. It can differ from j_shownurl between a read and the end
    // of the load, and jweb_paint uses that difference to tell a new page from one to load again.
    symbol *j_url;
    symbol *j_shownurl;
    symbol *j_title;
    // One entry for each view that took a component. The views own the components, so an entry can
    // turn null by itself; go through components_of, which leaves those out.
    std::vector<juce::Component::SafePointer<JwebComponent>> *j_components;
    // Set only while jweb_apply runs, kNone otherwise. jweb_do reads it to know what to do, and
    // jweb_doread to tell a step through the history from a new page.
    char j_action;
    char j_scrollbars;
    char j_res_report;
    char j_autosize;
    // The space kept right of and below the box when autosize is on, measured at the moment the
    // attribute is set.
    double j_margins[2];
    t_jweb_historystate j_hist;
    // The URL and title from before the latest read, put back by jweb_errorcallback when the load
    // fails.
    symbol *j_prevurl;
    symbol *j_prevtitle;
    // A URL read while no view had a component. The next jweb_patcherview_vis schedules it and
    // clears it.
    symbol *j_pendingurl;
    char j_patcher_title;
    symbol *j_patcher_title_prefix;
    char j_enablefind;
    object *j_findview;
    // The box's own sysmem copy of the find bar's text, null when there is none. Change it through
    // set_findtext, which frees the old copy.
    char *j_findtext;
};
typedef struct _jweb t_jweb;

namespace {

plixclass *s_jweb_class = nullptr;

// The type is char so that a value fits j_action and passes through an atom in jweb_step without
// loss.
enum Action : char { kNone = 0, kNavigate = 1, kBack = 2, kForward = 3, kReload = 4, kHide = 6, kFindNext = 7,
                     kFindPrev = 8 };

void jweb_titlecallback(t_jweb *x, const juce::String &title);
void jweb_resourcecallback(t_jweb *x, int total, int completed, int failed);
void jweb_historycallback(t_jweb *x, const juce::String &url);
void jweb_errorcallback(t_jweb *x, const juce::String &description);
void jweb_plixurlcallback(t_jweb *x, long kind, char *text);

const char *const k_plix = "plix:";
const char *const k_plixmessage = "plixmessage:";

// Falls back to the view itself when it has no top view, so the result is null only for a null
// view.
object *topview_of(object *view)
{
    object *top = view ? patcherview_get_topview(view) : nullptr;
    return top ? top : view;
}

// The lock is read from the top view, so a view nested in another follows the lock of the
// outermost one. A null view counts as unlocked.
bool view_locked(object *view)
{
    return view && patcherview_get_locked(topview_of(view)) != 0;
}

// The view's web component for a box, whoever made it.
juce::Component *contained_of(t_jweb *x, object *view)
{
    // Starts as null so that a view that fills nothing in gives "no component" rather than a stray
    // pointer.
    juce::Component *c = nullptr;
    if (view)
        object_method(view, csym_getcontainedcomponent, x, &c);
    return c;
}

// One view's page. It turns the browser's reports into the box's callbacks, and sends the title
// before the URL, because the history entry made with the URL stores the title. The view owns it
// and may outlive the box, so box_ is cleared by forgetBox and tested before use.
class JwebComponent : public juce::WebBrowserComponent, private juce::Timer {
public:
    // The option keeps the page alive while the component is hidden, which happens at each unlock;
    // without it the library would drop the page for a blank one.
    JwebComponent(t_jweb *box, object *view)
        : juce::WebBrowserComponent(Options{}.withKeepPageLoadedWhenBrowserIsHidden()), box_(box), view_(view),
          follower_(*this)
    {
        // Attaches the box to the view, so that the view's changes of lock and visible area arrive
        // in jweb_notify. killItAll undoes it.
        if (view_)
            object_attach_byptr_register(box_, view_, csym_nobox);
    }
    ~JwebComponent() override { killItAll(); }

    object *view() const { return view_; }
    void setView(object *v) { view_ = v; }
    // After this the component makes no more calls into the box, and its destructor leaves out the
    // detach, which would touch a freed box.
    void forgetBox() { box_ = nullptr; }

    void navigate(const char *url)
    {
        // Set before the load starts: until then, titles, errors and finished pages are the
        // browser's own start-up and are not reported.
        navigated_ = true;
        requested_ = url;
        goToURL(juce::String::fromUTF8(url));
    }

    void searchNext(const char *text) { search(text, false); }
    void searchPrev(const char *text) { search(text, true); }

    // Autosize: the box keeps its margins to the view's visible area.
    void measureMargins()
    {
        // With the view at its origin, 800 wide, and a box at x 20 that is 700 wide, the right
        // margin is 800 - (20 + 700) = 80. boxScreenRectChanged later works back from it.
        t_rect v{}, b{};
        if (!box_ || !visible_rect(v) || jbox_get_rect_for_view(&box_->j_box, view_, &b) != 0)
            return;
        box_->j_margins[0] = v.width - (b.x + b.width);
        box_->j_margins[1] = v.height - (b.y + b.height);
    }
    // Gives the box the size that keeps the measured margins. If a view at its origin grows to
    // 1000 wide, a box at x 20 with a margin of 80 becomes 1000 - 20 - 80 = 900 wide. It does
    // nothing without autosize, or when the view gives no visible area.
    void boxScreenRectChanged()
    {
        t_rect v{}, b{};
        if (!box_ || !box_->j_autosize || !visible_rect(v) || jbox_get_rect_for_view(&box_->j_box, view_, &b) != 0)
            return;
        t_rect r = b;
        // The lower bounds of 80 by 60 keep the box usable in a view smaller than its margins,
        // where the difference could be zero or negative.
        r.width = std::max(80.0, v.width - (b.x - v.x) - box_->j_margins[0]);
        r.height = std::max(60.0, v.height - (b.y - v.y) - box_->j_margins[1]);
        if (r.width != b.width || r.height != b.height)
            jbox_set_rect_for_view(&box_->j_box, view_, &r);
    }

    // The first component serves the edit commands; a page that never reported its editor answers 0.
    bool can(const char *command) { return canRunEditingCommand(command); }
    void edit(const char *command) { runEditingCommand(command); }

    // Decides on each link before it is followed: true lets the browser load it, false stops it.
    // Message links of any page go to the box's outlet; application links are acted on only for a
    // page that jweb_pageisapplication accepts. Neither kind is ever loaded as a page.
    bool pageAboutToLoad(const juce::String &url) override
    {
        assert(systhread_ismainthread());
        const std::string u = url.toStdString();
        // rfind from position 0 tests for a prefix. Both prefixes end in a colon, so
        // "plixmessage:" does not also match "plix:" and the order of the two tests does not
        // matter.
        if (u.rfind(k_plixmessage, 0) == 0) {
            link(1, u.substr(std::strlen(k_plixmessage)));
            return false;
        }
        if (u.rfind(k_plix, 0) == 0) {
            // page_ is the last page that finished loading. It is empty before the first one, and
            // an empty URL is refused as well.
            if (!jweb_pageisapplication(page_.c_str())) {
                if (box_)
                    object_error((object *)box_,
                                 "jweb: refused the link %s of the page %s: application links act only from the "
                                 "application's and the packages' own pages",
                                 u.c_str(), page_.empty() ? "(none)" : page_.c_str());
                return false;
            }
            link(0, u.substr(std::strlen(k_plix)));
            return false;
        }
        if (isTimerRunning())
            timerCallback(); // the last page is reported before the next begins
        // The title seen so far belongs to the page being left, so the next page must report its
        // own or wait for it.
        gotTitle_ = false;
        return true;
    }
    // The page child may tell of a page's title only after its load finished: a finished page without a
    // title waits a moment for it before it is reported with its URL for a title.
    void pageFinishedLoading(const juce::String &url) override
    {
        // The page child's own blank page, shown before the box asked for any, is no page of the box.
        if (!navigated_ || (url == "about:blank" && requested_ != "about:blank"))
            return;
        // Kept even after the report, unlike finished_, because later links are judged by the page
        // they come from.
        page_ = url.toStdString();
        // Holds the URL until it is reported. reportFinished empties it, so one load gives one
        // history entry.
        finished_ = url;
        if (gotTitle_)
            reportFinished();
        else
            startTimer(k_titleWaitMs);
    }
    // A title that comes during the wait ends it: the title goes out first, then the URL. A title
    // that comes before the load finishes is only noted, and pageFinishedLoading reports the URL.
    void pageTitleChanged(const juce::String &title) override
    {
        if (!box_ || !navigated_ || title.isEmpty())
            return;
        gotTitle_ = true;
        jweb_titlecallback(box_, title);
        if (isTimerRunning())
            reportFinished();
    }
    bool pageLoadHadNetworkError(const juce::String &error) override
    {
        if (box_ && navigated_)
            jweb_errorcallback(box_, error);
        // False keeps the browser from putting its own error page in place; the box reports the
        // error through its outlet.
        return false;
    }
    void pageResourcesChanged(int total, int completed, int failed) override
    {
        if (box_)
            jweb_resourcecallback(box_, total, completed, failed);
    }
    void pageTextSearched(int matches) override { lastMatches_ = matches; }

    int lastMatches() const { return lastMatches_; }

    // The page's window sits inside ours at this component's place in the window. The library places it when
    // the component itself moves or resizes, not when one of its parents does (the canvas scrolled, or moved
    // down under a bar that shows above it): left there, it would cover the bar. Placed again here.
    void placePageWindow()
    {
        for (juce::Component *c : getChildren())
            if (auto *embedded = dynamic_cast<juce::XEmbedComponent *>(c))
                embedded->updateEmbeddedBounds();
    }

private:
    // How long, in milliseconds, a finished page may go without a title before its URL stands in
    // for one.
    static constexpr int k_titleWaitMs = 250;

    // Tells the component whenever its place in the window changes, whoever moved.
    class Follower : private juce::ComponentMovementWatcher {
    public:
        explicit Follower(JwebComponent &c) : juce::ComponentMovementWatcher(&c), owner_(c) {}

    private:
        // The two flags are ignored: a parent's move can shift the page window even when this
        // component's own bounds stay the same.
        void componentMovedOrResized(bool, bool) override { owner_.placePageWindow(); }
        void componentPeerChanged() override { owner_.placePageWindow(); }
        void componentVisibilityChanged() override {}
        using juce::ComponentMovementWatcher::componentMovedOrResized;
        using juce::ComponentMovementWatcher::componentVisibilityChanged;

        JwebComponent &owner_;
    };

    void timerCallback() override
    {
        if (box_ && !gotTitle_)
            jweb_titlecallback(box_, finished_.isNotEmpty() ? finished_ : juce::String("Untitled"));
        reportFinished();
    }
    void reportFinished()
    {
        // Stopped first, so that a report made early, by a title or by the next page, is not
        // followed by a second one from the timer.
        stopTimer();
        // box_ is tested again here because the title callback just before sent a message out of
        // the outlet, and a box freed in answer has cleared it.
        if (box_ && finished_.isNotEmpty())
            jweb_historycallback(box_, finished_);
        finished_.clear();
    }
    // Fails when the view is gone or does not give all four numbers (x, y, width, height); the
    // callers then leave the box as it is.
    bool visible_rect(t_rect &v) const
    {
        double r[4] = {0, 0, 0, 0};
        if (!view_ || object_attr_getdouble_array(view_, csym_visiblecanvasrect, 4, r) != 4)
            return false;
        v = t_rect{r[0], r[1], r[2], r[3]};
        return true;
    }
    void search(const char *text, bool backwards)
    {
        if (!text)
            return;
        // Tells the browser whether to start a new search or go on from the last match. hasLast_
        // is kept apart from the text, so that a first search for an empty string still counts as
        // new.
        const bool isNew = !hasLast_ || last_ != text;
        searchText(juce::String::fromUTF8(text), isNew, backwards);
        if (isNew) {
            last_ = text;
            hasLast_ = true;
        }
    }
    // Unescapes the link and hands the text to the box, which then owns it. With the box gone the
    // text is freed here. A malformed escape gives null, and the whole link is dropped.
    void link(long kind, const std::string &rest)
    {
        char *text = jweb_unescapelink(rest.c_str());
        if (text && box_)
            jweb_plixurlcallback(box_, kind, text);
        else if (text)
            sysmem_freeptr(text);
    }
    void killItAll()
    {
        stopTimer();
        // Only while the box is alive: forgetBox has cleared box_ when the box went first.
        if (box_ && view_)
            object_detach_byptr(box_, view_);
        box_ = nullptr;
        last_.clear();
        hasLast_ = false;
    }

    t_jweb *box_;
    object *view_;
    std::string last_;
    bool hasLast_ = false;
    bool gotTitle_ = false;
    bool navigated_ = false;
    std::string requested_;
    juce::String finished_;
    std::string page_;
    int lastMatches_ = -1;
    // As the last member it is also destroyed first, so no movement reaches the component while
    // its other members go.
    Follower follower_; // last: it may call back as soon as it is made
};

// Gives a list of its own, so that callers do not walk the box's list while the calls they make
// add or remove entries. Components already deleted by their view are left out, and after
// jweb_free has dropped the list the result is empty.
std::vector<JwebComponent *> components_of(t_jweb *x)
{
    std::vector<JwebComponent *> out;
    if (x->j_components)
        for (auto &p : *x->j_components)
            if (JwebComponent *c = p.getComponent())
                out.push_back(c);
    return out;
}

// Editing commands and their enabling use a single component even when several views show the box:
// the oldest one still alive.
JwebComponent *first_component(t_jweb *x)
{
    auto all = components_of(x);
    return all.empty() ? nullptr : all.front();
}

void jweb_doread(t_jweb *x, symbol *, short ac, atom *av);

// Carries out x->j_action on one component. Set the action through jweb_apply, which also clears
// it afterwards.
void jweb_do(t_jweb *x, JwebComponent *c)
{
    if (!x || !c)
        return;
    switch (x->j_action) {
    case kNavigate:
        if (x->j_url)
            c->navigate(x->j_url->s_name);
        break;
    case kBack:
    case kForward:
        // The history gives no symbol when there is nowhere to go, and then nothing is read.
        // Otherwise the URL goes through jweb_doread like any other, which keeps the box's URL and
        // title in step.
        if (symbol *u = x->j_action == kBack ? jweb_history_back(&x->j_hist) : jweb_history_forward(&x->j_hist)) {
            atom a;
            atom_setsym(&a, u);
            defer(x, PLIX_METHOD(jweb_doread), nullptr, 1, &a);
        }
        break;
    case kReload:
        c->refresh();
        break;
    case kHide:
        c->setVisible(false);
        break;
    case kFindNext:
        c->searchNext(x->j_findtext);
        break;
    case kFindPrev:
        c->searchPrev(x->j_findtext);
        break;
    default:
        break;
    }
}

// Runs one action on the components of all views. Reading, reloading, hiding and finding concern
// each of them; back and forward stop after the first, whose step already loads the new page
// everywhere through jweb_doread.
void jweb_apply(t_jweb *x, char action)
{
    assert(systhread_ismainthread());
    x->j_action = action;
    for (JwebComponent *c : components_of(x)) {
        jweb_do(x, c);
        if (action == kBack || action == kForward)
            break; // one step of the box's own stack, whatever the number of views
    }
    x->j_action = kNone;
}

// Makes a URL the box's current one and loads it in every view, or keeps it in j_pendingurl while
// there is none. The title is emptied until the page reports its own.
void jweb_doread(t_jweb *x, symbol *, short ac, atom *av)
{
    assert(systhread_ismainthread());
    symbol *url = ac > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av) : csym_emptyname;
    if (url && url != csym_emptyname) {
        // Depends on j_action as it is on entry, so it must be worked out before the jweb_apply
        // below changes it.
        x->j_hist.newentry = (x->j_action == kBack || x->j_action == kForward) ? 0 : 1;
        // An empty URL leaves the saved pair alone, so a failed load still returns to the last
        // real page.
        x->j_prevurl = x->j_url;
        x->j_prevtitle = x->j_title;
    }
    x->j_url = url;
    x->j_title = csym_emptyname;
    if (components_of(x).empty()) {
        x->j_pendingurl = url;
    } else if (url) {
        // jweb_apply leaves j_action at kNone. The value found on entry is put back for a back or
        // forward step that may still be running around this call.
        const char saved = x->j_action;
        jweb_apply(x, kNavigate);
        x->j_action = saved;
    }
}

// Hands the work to the main thread, where pages may be touched. A missing symbol becomes the
// empty name, so the atom never holds null.
void jweb_read(t_jweb *x, symbol *s)
{
    atom a;
    atom_setsym(&a, s ? s : csym_emptyname);
    defer(x, PLIX_METHOD(jweb_doread), nullptr, 1, &a);
}

// With a name, takes it as the full path; without one, asks the user. The path becomes a URL and
// is read as any other. Cancelling the dialog, or a path that cannot be converted, leaves the
// current page alone.
void jweb_doreadfile(t_jweb *x, symbol *, short ac, atom *av)
{
    symbol *name = ac > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av) : csym_emptyname;
    char full[MAX_PATH_CHARS];
    if (!name || name == csym_emptyname) {
        char file[MAX_PATH_CHARS] = "";
        short path = 0;
        t_fourcc type = 0;
        if (g_files_documentseams.open_dialog(file, &path, &type, nullptr, 0) != 0)
            return;
        if (path_topathname(path, file, full) != 0)
            return;
    } else {
        strncpy_zero(full, name->s_name, sizeof full);
    }
    char url[MAX_PATH_CHARS * 3];
    if (path_tourl(full, url) != 0)
        return;
    atom a;
    atom_setsym(&a, gensym(url));
    jweb_doread(x, nullptr, 1, &a);
}

void jweb_readfile(t_jweb *x, symbol *s)
{
    atom a;
    atom_setsym(&a, s ? s : csym_emptyname);
    defer(x, PLIX_METHOD(jweb_doreadfile), nullptr, 1, &a);
}

// "back", "forward" and "reload" touch the views: sent on another thread they run on the main thread.
void jweb_step(t_jweb *x, symbol *, short ac, atom *av)
{
    const char action = ac > 0 ? (char)atom_getlong(av) : (char)kNone;
    if (!systhread_ismainthread()) {
        atom a;
        atom_setlong(&a, action);
        defer(x, PLIX_METHOD(jweb_step), nullptr, 1, &a);
        return;
    }
    // Held for the whole step, as j_action and the history are shared by everything that drives
    // this box.
    critical_enter(0);
    jweb_apply(x, action);
    critical_exit(0);
}

void step_now(t_jweb *x, char action)
{
    atom a;
    atom_setlong(&a, action);
    jweb_step(x, nullptr, 1, &a);
}

void jweb_back(t_jweb *x) { step_now(x, kBack); }
void jweb_forward(t_jweb *x) { step_now(x, kForward); }
void jweb_reload(t_jweb *x) { step_now(x, kReload); }

void jweb_gethistory(t_jweb *x) { jweb_history_get(&x->j_hist, x->j_outlet); }
void jweb_writehistory(t_jweb *x, symbol *, long ac, atom *av) { jweb_history_write(&x->j_hist, (object *)x, ac, av); }
void jweb_canback(t_jweb *x, char *out)
{
    if (out)
        *out = (char)jweb_history_canback(&x->j_hist);
}
void jweb_canforward(t_jweb *x, char *out)
{
    if (out)
        *out = (char)jweb_history_canforward(&x->j_hist);
}

// Answers 0 without a component, so the menu items stay off while no view shows the page.
void enabler(t_jweb *x, char *out, const char *command)
{
    if (!out)
        return;
    JwebComponent *c = first_component(x);
    *out = c && c->can(command) ? 1 : 0;
}
void jweb_cancut(t_jweb *x, char *out) { enabler(x, out, "Cut"); }
void jweb_cancopy(t_jweb *x, char *out) { enabler(x, out, "Copy"); }
void jweb_canpaste(t_jweb *x, char *out) { enabler(x, out, "Paste"); }
// Needs only a component to be there: unlike the other three, it does not ask the page.
void jweb_canselectall(t_jweb *x, char *out)
{
    if (out)
        *out = first_component(x) ? 1 : 0;
}

void edit(t_jweb *x, const char *command)
{
    if (JwebComponent *c = first_component(x))
        c->edit(command);
}
void jweb_bcut(t_jweb *x) { edit(x, "Cut"); }
void jweb_bcopy(t_jweb *x) { edit(x, "Copy"); }
void jweb_bpaste(t_jweb *x) { edit(x, "Paste"); }
void jweb_selectall(t_jweb *x) { edit(x, "SelectAll"); }

// Replaces the stored text with a copy, so the caller keeps its own. Null clears it. If memory
// runs out the text stays null, which the find handlers take as nothing to find.
void set_findtext(t_jweb *x, const char *text)
{
    if (x->j_findtext)
        sysmem_freeptr(x->j_findtext);
    x->j_findtext = nullptr;
    if (text) {
        const size_t n = std::strlen(text);
        x->j_findtext = (char *)sysmem_newptr((t_ptr_size)(n + 1));
        if (x->j_findtext)
            std::memcpy(x->j_findtext, text, n + 1);
    }
}

// The view asks whether the box serves its find bar while locked: a non-null answer says yes.
void jweb_showfind(t_jweb *x, void **out)
{
    if (out)
        *out = x->j_enablefind ? (void *)x : nullptr;
    // A bar that opens starts without a text, so the one from an earlier search is not found again
    // by mistake.
    set_findtext(x, nullptr);
}
void jweb_findtextchanged(t_jweb *x)
{
    if (!x->j_findview)
        return;
    // The view hands over memory of its own making: it is copied into the box and freed here.
    char *text = nullptr;
    object_method(x->j_findview, csym_getfindtext, &text);
    if (text) {
        set_findtext(x, text);
        sysmem_freeptr(text);
    }
}
void jweb_findnextclicked(t_jweb *x)
{
    // An empty find bar starts no search. With text, the search runs in the page of every view.
    if (x->j_findtext)
        jweb_apply(x, kFindNext);
}
void jweb_findprevclicked(t_jweb *x)
{
    if (x->j_findtext)
        jweb_apply(x, kFindPrev);
}
void jweb_finddoneclicked(t_jweb *x)
{
    if (x->j_findview)
        object_method(x->j_findview, csym_finddoneclicked);
}
void *jweb_find_enableselectall(t_jweb *) { return nullptr; }

long jweb_candropfiles(t_jweb *, object *, t_pt *, long, atom *) { return 1; }
long jweb_dropfiles(t_jweb *x, object *, t_pt *, long count, atom *files)
{
    // Takes a single file only. Answering 0 for several leaves the drop to whoever else wants it.
    if (count != 1 || !files || atom_gettype(files) != A_SYM)
        return 0;
    jweb_readfile(x, atom_getsym(files));
    return 1;
}

// Refuses what belongs to the patcher itself (patchers, help files, objects, prototypes,
// clippings), so that such a drag keeps its usual effect. For the rest it offers one action, named
// after the first item, that ends in jweb_drag_drag.
long jweb_acceptsdrag(t_jweb *x, t_jdrag *d, object *)
{
    for (const char *role : {"patcher", "helpfile", "object", "prototype", "clipping"})
        if (jdrag_matchdragrole(d, gensym(role)))
            return 0;
    if (jdrag_itemcount(d) < 1)
        return 0;
    char label[2048];
    const char *first = jdrag_getitemstring(d, 0, 0);
    snprintf(label, sizeof label, "Load %s in web browser", first ? first : "");
    jdrag_add_filled(d, (object *)x, gensym("drag_drag"), label, nullptr, 0);
    return 1;
}

void jweb_drag_drag(t_jweb *x, t_jdrag *d, long, object *)
{
    // Items in these two roles come without their ending: "intro" dragged as a tutorial is read as
    // "intro.plixtut.xml". Tutorial wins when an item matches both.
    const bool tutorial = jdrag_matchdragrole(d, gensym("tutorial")) != 0;
    const bool vignette = !tutorial && jdrag_matchdragrole(d, gensym("vignette")) != 0;
    for (long i = 0, n = jdrag_itemcount(d); i < n; i++) {
        const char *item = jdrag_getitemstring(d, i, 0);
        std::string name = item ? item : "";
        if (tutorial)
            name += ".plixtut.xml";
        else if (vignette)
            name += ".plixvig.xml";
        jweb_readfile(x, gensym(name.c_str()));
    }
}

void jweb_newpatcherview(t_jweb *x, object *view);

void jweb_patcherview_vis(t_jweb *x, object *view)
{
    assert(systhread_ismainthread());
    if (juce::Component *c = contained_of(x, view))
        c->setVisible(true);
    if (x->j_pendingurl) {
        atom a;
        atom_setsym(&a, x->j_pendingurl);
        // Cleared before the delayed read is scheduled, so that a second view shown in the
        // meantime does not schedule it again.
        x->j_pendingurl = nullptr;
        // Loads after half a second instead of at once. If the component is gone by then,
        // jweb_doread makes the URL pending again.
        schedule_defer(x, PLIX_METHOD(jweb_doread), 500, nullptr, 1, &a);
    }
    if (x->j_enablefind && view) {
        // Makes the box the one that serves this view's find bar. jweb_free takes it back, and
        // jweb_freepatcherview forgets the view.
        object_attr_setobj(view, csym_findmaster, (object *)x);
        x->j_findview = view;
    }
}

void jweb_patcherview_invis(t_jweb *x, object *view)
{
    if (juce::Component *c = contained_of(x, view))
        c->setVisible(false);
}

// Makes the component for a new view and offers it to that view, which owns it from then on. The
// page program is looked for again when it was not found earlier, so an error is posted for each
// new view as long as it is missing.
void jweb_newpatcherview(t_jweb *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    // Without the page child the component stays, empty: the box still keeps its URL, history and outlet.
    if (!jweb_pagechild_program()[0] && jweb_pagechild_init() != 0)
        object_error((object *)x, "jweb: no page program plix-webview was found beside the application: "
                                  "pages cannot be shown");
    auto *c = new JwebComponent(x, view);
    object_method(view, csym_setcontainedcomponent, x, (juce::Component *)c);
    // A parent shows that the view accepted the component. Without one, deleting it here also
    // undoes the attachment made in its constructor.
    if (!c->getParentComponent()) {
        delete c; // the view took nothing: nobody else would delete it
        return;
    }
    x->j_components->push_back(c);
    c->setVisible(view_locked(view));
    c->boxScreenRectChanged();
    jweb_patcherview_vis(x, view);
}

// Lets go of the view's components without deleting them, which is the view's part. forgetBox
// keeps a component that lives on a little longer from calling the box. Entries already null are
// swept out on the way.
void jweb_freepatcherview(t_jweb *x, object *view)
{
    auto &list = *x->j_components;
    for (auto it = list.begin(); it != list.end();) {
        JwebComponent *c = it->getComponent();
        if (!c || c->view() == view) {
            if (c)
                c->forgetBox();
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    if (view == x->j_findview)
        x->j_findview = nullptr;
}

// Acts on the box's own "hidden" attribute and on its views' lock and visible area, then passes
// every message on to the common box code, whatever was done here.
void *jweb_notify(t_jweb *x, symbol *s, symbol *msg, void *sender, void *data)
{
    if (msg == csym_attr_modified && data) {
        // Asks first whether the data answers "getname", as the sender decides what it passes
        // along.
        symbol *attr = zgetfn((object *)data, csym_getname) ? (symbol *)object_method(data, csym_getname) : nullptr;

        if (attr == csym_hidden && sender == x) {
            // Only hiding is handled here. When the box is shown again, or a view is locked, it is
            // jweb_paint that brings the page back.
            if (object_attr_getlong(x, csym_hidden) && !components_of(x).empty())
                jweb_apply(x, kHide);
        } else if (attr == csym_locked) {
            // An unlocked view shows the panel: the page (an opaque window over the box) goes at once, so
            // that the redraw paints the panel where it was.
            for (JwebComponent *c : components_of(x)) {
                if (!view_locked(c->view()))
                    c->setVisible(false);
                c->boxScreenRectChanged();
            }
            jbox_redraw(&x->j_box);
        } else if (attr == csym_visiblecanvasrect && view_locked((object *)sender)) {
            for (JwebComponent *c : components_of(x))
                c->boxScreenRectChanged();
        }
    }
    return jbox_notify(&x->j_box, s, msg, sender, data);
}

// In a locked view the page covers the box, so painting only has to bring it back when it was
// hidden. In an unlocked view, or one without a component, it draws a grey panel with the URL and
// the title.
void jweb_paint(t_jweb *x, object *view)
{
    assert(systhread_ismainthread());
    juce::Component *c = contained_of(x, view);
    const bool locked = view_locked(view);
    if (locked && c) {
        // A page already on screen must not be loaded again at each repaint.
        if (object_attr_getlong(x, csym_hidden) || c->isVisible())
            return;
        c->setVisible(true);
        // The view may hold a component of another making. That one is shown as well, but only our
        // own kind can be told to load.
        if (auto *w = dynamic_cast<JwebComponent *>(c)) {
            // A new URL is loaded; the page already shown is loaded again. (Reloading right after asking for
            // a new page would reload the old one and drop the new.)
            if (x->j_url && x->j_url != x->j_shownurl) {
                w->navigate(x->j_url->s_name);
                x->j_shownurl = x->j_url;
            } else {
                w->refresh();
            }
        }
        return;
    }
    if (c && c->isVisible()) {
        // The page goes; the canvas repaints what it covered, this panel with it.
        c->setVisible(false);
        jbox_redraw(&x->j_box);
    }
    t_jgraphics *g = view ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
    t_rect r{};
    if (!g || jbox_get_rect_for_view(&x->j_box, view, &r) != 0)
        return;
    const double grey = 0.8666666746139526;
    jgraphics_set_source_rgba(g, grey, grey, grey, 1);
    // Drawn one unit inside the box on each side: a box of 320 by 240 gets a panel of 318 by 238.
    jgraphics_rectangle(g, 1, 1, r.width - 2, r.height - 2);
    jgraphics_fill(g);
    t_jfont *font = jfont_create(systemfontsym()->s_name, 0, 0, 10);
    t_jtextlayout *layout = jtextlayout_create();
    if (font && layout) {
        const t_jrgba black{0, 0, 0, 1};
        jtextlayout_settextcolor(layout, &black);
        const bool nourl = !x->j_url || x->j_url == csym_emptyname;
        jtextlayout_set(layout, nourl ? "jweb" : x->j_url->s_name, font, 0, 10, r.width, 20, 36, 3);
        jtextlayout_draw(layout, g);
        if (x->j_title && x->j_title != csym_emptyname) {
            jtextlayout_set(layout, x->j_title->s_name, font, 0, 20, r.width, 30, 36, 3);
            jtextlayout_draw(layout, g);
        }
    }
    if (layout)
        jtextlayout_destroy(layout);
    if (font)
        jfont_destroy(font);
}

// Texts over the limits of the box's buffers are dropped, as a page's over-long title is.
bool fits(const juce::String &s, size_t limit, std::string &out)
{
    out = s.toStdString();
    // Strictly less leaves room for the closing zero: a limit of 1024 admits 1023 bytes. These are
    // UTF-8 bytes, not characters, and out is filled even when the answer is false.
    return out.size() < limit;
}

// Puts the page's title on the patcher and its first view when the attribute asks for it. With the
// prefix "Help" and the title "Intro" both read "Help: Intro". It does nothing for a box whose
// patcher has no view yet.
void jweb_patcher_title(t_jweb *x)
{
    if (!x->j_patcher_title)
        return;
    auto *p = (t_jpatcher *)jbox_get_patcher(&x->j_box);
    object *first = p ? jpatcher_get_firstview(p) : nullptr;
    if (!p || !first)
        return;
    std::string t = x->j_title ? x->j_title->s_name : "";
    if (x->j_patcher_title_prefix && x->j_patcher_title_prefix != csym_emptyname)
        t = std::string(x->j_patcher_title_prefix->s_name) + ": " + t;
    symbol *s = gensym(t.c_str());
    jpatcher_set_title(p, s);
    object_attr_setsym(first, csym_title, s);
}

// Stores the title before anything is sent, as the history entry made when the page is reported
// takes it from the box. An over-long title leaves the stored one as it was.
void jweb_titlecallback(t_jweb *x, const juce::String &title)
{
    std::string t;
    if (!fits(title, 1024, t))
        return;
    x->j_title = gensym(t.c_str());
    atom a;
    atom_setsym(&a, x->j_title);
    outlet_anything(x->j_outlet, csym_title, 1, &a);
    jweb_patcher_title(x);
}

void jweb_resourcecallback(t_jweb *x, int total, int completed, int failed)
{
    if (!x->j_res_report)
        return;
    atom a[3];
    atom_setlong(a, total);
    atom_setlong(a + 1, completed);
    atom_setlong(a + 2, failed);
    outlet_anything(x->j_outlet, gensym("resource"), 3, a);
}

// Runs once a page has loaded and its title is known. The URL may differ from the one asked for,
// as after a link was followed, so the box takes over the one reported.
void jweb_historycallback(t_jweb *x, const juce::String &url)
{
    std::string u;
    if (!fits(url, JWEB_HISTORY_URLMAX - 1, u))
        return;
    char buf[JWEB_HISTORY_URLMAX];
    strncpy_zero(buf, u.c_str(), sizeof buf);
    jweb_history_add(&x->j_hist, (object *)x, buf, x->j_title);
    x->j_url = gensym(buf);
    // Marks the page as shown, so that the next paint of a locked view does not load it as a new
    // one.
    x->j_shownurl = x->j_url;
    atom a;
    atom_setsym(&a, x->j_url);
    outlet_anything(x->j_outlet, csym_url, 1, &a);
    jbox_redraw(&x->j_box);
    // The box's watchers (a browser window holding it) learn that the page finished loading.
    object_notify(x, gensym("onloadend"), nullptr);
}

void jweb_errorcallback(t_jweb *x, const juce::String &description)
{
    std::string d;
    if (!fits(description, 1024, d))
        return;
    // The failed page is not kept: the box goes back to the URL and title saved by jweb_doread, or
    // to empty names when nothing was read before.
    x->j_url = x->j_prevurl ? x->j_prevurl : csym_emptyname;
    x->j_title = x->j_prevtitle ? x->j_prevtitle : csym_emptyname;
    jbox_redraw(&x->j_box);
    atom a;
    atom_setsym(&a, gensym(d.c_str()));
    outlet_anything(x->j_outlet, gensym("error"), 1, &a);
}

// Cuts the link's text into atoms and sends them: a message link goes out of the box's outlet, an
// application link goes to the application object. "open/3" there becomes the message "open" with
// the argument 3.
void jweb_doplixmessage(t_outlet *out, const char *kind, const char *text)
{
    atom av[1024];
    // Enough for any text that gets here: jweb_plixurlcallback drops those of 1024 bytes or more,
    // and each atom after the first costs at least one slash.
    const long ac = jweb_linkatoms(text, 1024, av);
    if (std::strcmp(kind, "plixmessage") == 0) {
        outlet_anything(out, gensym("plixmessage"), (short)ac, av);
        return;
    }
    object *app = (object *)csym_plix->s_thing;
    if (ac < 1 || !app)
        return;
    object_method_typed(app, atom_getsym(av), ac - 1, av + 1, nullptr);
}

// The documentation's search link: the page is read again with the name of a results file and the query.
void jweb_dorefwindowsearch(t_jweb *x, const char *current, const char *text)
{
    std::string results;
    {
        char folder[MAX_PATH_CHARS] = "";
        if (path_topathname(path_tempfolder(), "", folder) != 0)
            return;
        std::string unique = symbol_unique()->s_name;
        // Turns digits into letters by adding 49: '0' (48) becomes 'a' (97) and '9' becomes 'j'.
        // The file name then holds no digits.
        for (char &ch : unique)
            if (ch >= '0' && ch <= '9')
                ch = (char)(ch + 49);
        results = std::string(folder) + "/" + unique + ".json";
        if (results.size() >= 2048)
            return;
    }
    // The query is what follows the last slash, or the whole text when there is none.
    const char *slash = std::strrchr(text, '/');
    const std::string query = slash ? slash + 1 : text;
    std::string url = std::string(current).substr(0, 2047);
    // Drops what an earlier search added, so that searching again from a results page does not
    // pile up queries.
    if (size_t cut = url.find("?search_results"); cut != std::string::npos)
        url.resize(cut);
    const size_t at = url.find("file://");
    if (at == std::string::npos)
        return;
    short folder = 0;
    char file[MAX_PATH_CHARS] = "";
    const juce::String local = juce::URL::removeEscapeChars(juce::String::fromUTF8(url.c_str() + at + 7));
    if (path_frompathname(local.toRawUTF8(), &folder, file) != 0) {
        error("could not rewrite URL for search");
        return;
    }
    char here[MAX_PATH_CHARS] = "";
    // The full path serves when the page's folder cannot be found; otherwise the results file is
    // named relative to that folder.
    std::string relative = results;
    if (path_topathname(folder, "", here) == 0) {
        const juce::File base(juce::String::fromUTF8(here));
        relative = juce::File(juce::String::fromUTF8(results.c_str())).getRelativePathFrom(base).toStdString();
    }
    auto escape = [](const std::string &s) {
        return juce::URL::addEscapeChars(juce::String::fromUTF8(s.c_str()), true).toStdString();
    };
    url += "?search_results=" + escape(relative) + "&query=" + escape(query);
    if (url.size() >= 2048)
        return;
    jweb_read(x, gensym(url.c_str()));
}

// Owns text: it is copied and freed first, so that each return below is free of it. Kind 0 is an
// application link and 1 a message link. An application link that names the documentation search
// rereads the page; the others become messages.
void jweb_plixurlcallback(t_jweb *x, long kind, char *text)
{
    std::string t = text ? text : "";
    if (text)
        sysmem_freeptr(text);
    if (t.size() >= 1024)
        return;
    if (kind == 0 && t.find("db.refwindowsearch") != std::string::npos) {
        jweb_dorefwindowsearch(x, x->j_url ? x->j_url->s_name : "", t.c_str());
        return;
    }
    jweb_doplixmessage(x->j_outlet, kind == 0 ? "plix" : "plixmessage", t.c_str());
}

t_plixerr jweb_attr_seturl(t_jweb *x, void *, long ac, atom *av)
{
    if (ac > 0 && atom_gettype(av) == A_SYM && atom_getsym(av) != csym_emptyname)
        jweb_read(x, atom_getsym(av));
    return PLIX_ERR_NONE;
}

// Measures the margins only when autosize is turned on, so the layout of that moment is the one
// kept. Without a view there is nothing to measure and the margins stay as they are.
t_plixerr jweb_attr_autosize(t_jweb *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    x->j_autosize = atom_getlong(av) ? 1 : 0;
    if (x->j_autosize)
        for (JwebComponent *c : components_of(x))
            c->measureMargins();
    return PLIX_ERR_NONE;
}

t_plixerr jweb_attr_scrollbars(t_jweb *x, void *, long ac, atom *av)
{
    if (ac > 0 && av)
        x->j_scrollbars = atom_getlong(av) ? 1 : 0;
    return PLIX_ERR_NONE;
}

// Sets the fields before the saved attributes are applied, because their setters use them: the
// "url" setter leads to jweb_doread, which reads and replaces the URL, the title and the pending
// URL.
void *jweb_new(symbol *, long argc, atom *argv)
{
    auto *d = object_dictionaryarg(argc, argv);
    if (!d || !s_jweb_class)
        return nullptr;
    auto *x = static_cast<t_jweb *>(object_alloc(s_jweb_class));
    if (!x)
        return nullptr;
    x->j_components = new std::vector<juce::Component::SafePointer<JwebComponent>>();
    x->j_url = csym_emptyname;
    x->j_shownurl = nullptr;
    x->j_title = csym_emptyname;
    x->j_action = kNone;
    jweb_historystate_init(&x->j_hist);
    x->j_prevurl = x->j_prevtitle = nullptr;
    x->j_pendingurl = nullptr;
    x->j_patcher_title_prefix = csym_emptyname;
    x->j_findview = nullptr;
    x->j_findtext = nullptr;
    const t_plixerr err = jbox_new(&x->j_box, 0x143, argc, argv);
    x->j_box.b_firstin = &x->j_box.b_ob;
    // Made before the attributes are processed and the box is made ready, since every callback of
    // a page sends through it.
    x->j_outlet = outlet_new(x, nullptr);
    // Attaches the box to itself, so that a change of its own "hidden" attribute arrives in
    // jweb_notify. jweb_free detaches it first of all.
    object_attach_byptr_register(x, x, csym_box);
    attr_dictionary_process(x, d);
    if (err == PLIX_ERR_NONE)
        jbox_ready(&x->j_box);
    return x;
}

// Cuts every tie before the memory goes. The components belong to their views and may live on, so
// they are told to forget the box rather than deleted.
void jweb_free(t_jweb *x)
{
    object_detach_byptr(x, x);
    for (JwebComponent *c : components_of(x))
        c->forgetBox();
    delete x->j_components;
    x->j_components = nullptr;
    jweb_historystate_free(&x->j_hist);
    // The view would otherwise go on sending its find commands to a freed box.
    if (x->j_findview)
        object_attr_setobj(x->j_findview, csym_findmaster, nullptr);
    set_findtext(x, nullptr);
    jbox_free(&x->j_box);
}

void aa(plixclass *c, const char *attr, const char *name, const char *type, const char *value)
{
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, value);
}

// Adds an attribute stored at an offset in the box. A null getter or setter means that the value
// there is read or written directly, so the field's type must match the type given.
void add(plixclass *c, const char *name, symbol *type, method get, method set, long offset)
{
    if (object *a = attr_offset_new(name, type, 0, get, set, offset))
        class_addattr(c, a);
}

// Answers in the caller's atom, or in a newly allocated one when the caller brought none, which
// the caller then has to free.
t_plixerr jweb_attr_geturl(t_jweb *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_GENERIC;
    if (!*av || *ac < 1) {
        *av = (atom *)sysmem_newptr(sizeof(atom));
        if (!*av)
            return PLIX_ERR_GENERIC;
    }
    *ac = 1;
    atom_setsym(*av, x->j_url ? x->j_url : csym_emptyname);
    return PLIX_ERR_NONE;
}

} // namespace

void jweb_initclass(void)
{
    if (s_jweb_class)
        return;
    // The result is not needed here: without the page program the class still works, and
    // jweb_newpatcherview tries again and posts the error.
    jweb_pagechild_init();
    plixclass *c = class_new("jweb", PLIX_METHOD(jweb_new), PLIX_METHOD(jweb_free), (long)sizeof(t_jweb), nullptr,
                             A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0x102800);
    class_addmethod(c, PLIX_METHOD(jweb_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_patcherview_vis), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_patcherview_invis), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_read), "read", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(jweb_readfile), "readfile", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(jweb_candropfiles), "candropfiles", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_dropfiles), "dropfiles", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_acceptsdrag), "acceptsdrag_locked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_acceptsdrag), "acceptsdrag_unlocked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_drag_drag), "drag_drag", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_back), "back", 0);
    class_addmethod(c, PLIX_METHOD(jweb_forward), "forward", 0);
    class_addmethod(c, PLIX_METHOD(jweb_reload), "reload", 0);
    class_addmethod(c, PLIX_METHOD(jweb_gethistory), "gethistory", 0);
    class_addmethod(c, PLIX_METHOD(jweb_writehistory), "writehistory", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jweb_canback), "canback", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_canforward), "canforward", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_cancut), "cancut", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_cancopy), "cancopy", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_canpaste), "canpaste", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_canselectall), "canselectall", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_bcut), "bcut", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_bcopy), "bcopy", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_bpaste), "bpaste", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_selectall), "selectall", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_showfind), "showfind", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_findnextclicked), "findnextclicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_findprevclicked), "findprevclicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_findtextchanged), "findtextchanged", A_CANT, 0);
    // The Return key in the find bar does the same as the button for the next match.
    class_addmethod(c, PLIX_METHOD(jweb_findnextclicked), "findreturnkeypressed", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_finddoneclicked), "finddoneclicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jweb_find_enableselectall), "find_enableselectall", A_CANT, 0);

    add(c, "autosize", csym_char, nullptr, PLIX_METHOD(jweb_attr_autosize), (long)offsetof(t_jweb, j_autosize));
    add(c, "scrollbars", csym_char, nullptr, PLIX_METHOD(jweb_attr_scrollbars), (long)offsetof(t_jweb, j_scrollbars));
    add(c, "patcher_title", csym_char, nullptr, nullptr, (long)offsetof(t_jweb, j_patcher_title));
    add(c, "patcher_title_prefix", csym_symbol, nullptr, nullptr, (long)offsetof(t_jweb, j_patcher_title_prefix));
    for (const char *a : {"autosize", "scrollbars", "patcher_title", "patcher_title_prefix"})
        aa(c, a, "category", "symbol", "Appearance");
    aa(c, "autosize", "label", "symbol", "\"Autosize to Containing View\"");
    aa(c, "scrollbars", "label", "symbol", "\"Enable Scrollbars\"");
    for (const char *a : {"autosize", "scrollbars"}) {
        aa(c, a, "style", "symbol", "onoff");
        aa(c, a, "default", "long", "0");
        aa(c, a, "save", "long", "1");
        aa(c, a, "basic", "long", "1");
    }
    for (const char *a : {"patcher_title", "patcher_title_prefix"})
        aa(c, a, "invisible", "long", "1");
    add(c, "res_report", csym_char, nullptr, nullptr, (long)offsetof(t_jweb, j_res_report));
    aa(c, "res_report", "label", "symbol", "\"Report Resource Loading\"");
    aa(c, "res_report", "style", "symbol", "onoff");
    aa(c, "res_report", "default", "long", "0");
    aa(c, "res_report", "save", "long", "1");
    add(c, "enablefind", csym_char, nullptr, nullptr, (long)offsetof(t_jweb, j_enablefind));
    aa(c, "enablefind", "invisible", "long", "1");
    // Has an accessor both ways, so the offset 0 is not used: reading gives the current URL, and
    // setting it starts a load.
    add(c, "url", csym_symbol, PLIX_METHOD(jweb_attr_geturl), PLIX_METHOD(jweb_attr_seturl), 0);
    aa(c, "url", "label", "symbol", "\"Current URL\"");
    aa(c, "url", "save", "long", "1");
    aa(c, "url", "basic", "long", "1");
    aa(c, "ignoreclick", "invisible", "long", "1");
    aa(c, "patching_rect", "default", "float64", "0. 0. 320. 240.");
    class_register(csym_box, c);
    // Set only once the class is complete, since jweb_new makes no box while this is null.
    s_jweb_class = c;
    jweb_history_init();
}

// Answers 1 for an existing local page below the application's, the support or the user's packages
// folder, and 0 for anything else, web pages included. It decides which pages may use application
// links.
long jweb_pageisapplication(const char *url)
{
    if (!url || std::strncmp(url, "file://", 7) != 0)
        return 0;
    // The page's real place (links and ".." resolved): a page that does not exist is nobody's.
    const juce::String local = juce::URL::removeEscapeChars(juce::String::fromUTF8(url + 7))
                                   .upToFirstOccurrenceOf("?", false, false)
                                   .upToFirstOccurrenceOf("#", false, false);
    char real[PATH_MAX];
    if (!::realpath(local.toRawUTF8(), real))
        return 0;
    const std::string page = real;
    // The folders are resolved too, so that a folder reached through a link still matches. One
    // that is unknown or does not exist is passed over.
    for (short folder : {path_getapppath(), path_getsupportpath(), packages_userroot()}) {
        char name[MAX_PATH_CHARS] = "";
        char base[PATH_MAX];
        if (!folder || path_topathname(folder, "", name) != 0 || !name[0] || !::realpath(name, base))
            continue;
        const std::string b = base;
        // The slash after the folder's name must be there: with the folder "/opt/app", the page
        // "/opt/app/a.html" passes and "/opt/apple/a.html" does not.
        if (page.size() > b.size() + 1 && page.compare(0, b.size(), b) == 0 && page[b.size()] == '/')
            return 1;
    }
    return 0;
}

// Decodes "%XX" once and gives a new string that the caller frees with sysmem_freeptr, or null for
// a null text, a malformed escape or no memory. "a%20b" becomes "a b", while "a%2Fb" stays, to be
// decoded after jweb_linkatoms has cut the text.
char *jweb_unescapelink(const char *text)
{
    if (!text)
        return nullptr;
    std::string out;
    for (const char *p = text; *p; p++) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        auto hex = [](char ch) {
            if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        return -1;
        };
        // The second digit is read only when the first one is valid, so a text that ends in "%" or
        // "%4" is not read past its closing zero.
        const int hi = hex(p[1]), lo = hi < 0 ? -1 : hex(p[2]);
        if (hi < 0 || lo < 0)
            return nullptr;
        const char byte = (char)(hi * 16 + lo);
        // An escaped zero byte stays escaped as well, as it would end the string early.
        if (byte == '/' || byte == 0)
            out.append(p, 3); // an escaped slash stays for the box to cut on real ones first
        else
            out += byte;
        p += 2;
    }
    char *copy = (char *)sysmem_newptr((t_ptr_size)(out.size() + 1));
    if (copy)
        std::memcpy(copy, out.c_str(), out.size() + 1);
    return copy;
}

namespace {

// "+" a space, "%XX" that byte (a malformed escape stays as it is).
std::string unescape_token(const std::string &t)
{
    std::string out;
    for (size_t i = 0; i < t.size(); i++) {
        if (t[i] == '+') {
            out += ' ';
        } else if (t[i] == '%' && i + 2 < t.size() + 0 && std::isxdigit((unsigned char)t[i + 1]) &&
                   std::isxdigit((unsigned char)t[i + 2])) {
            out += (char)std::strtol(t.substr(i + 1, 2).c_str(), nullptr, 16);
            i += 2;
        } else {
            out += t[i];
        }
    }
    return out;
}

// Picks the atom's type by the text: "-12" gives an integer, "1.5" a float, and "1.2.3" or "1e5" a
// symbol, as a second point or a letter ends the number.
void make_atom(atom *a, const std::string &text)
{
    if (text.empty()) {
        atom_setsym(a, csym_emptyname);
        return;
    }
    // A lone "-" or "." would pass the number test below without holding a digit, so it is made a
    // symbol here.
    if (text.size() == 1 && !(text[0] >= '0' && text[0] <= '9')) {
        atom_setsym(a, gensym(text.c_str()));
        return;
    }
    bool point = false, ok = true;
    for (size_t i = 0; i < text.size() && ok; i++) {
        const char ch = text[i];
        if (ch == '-' && i == 0)
            continue;
        if (ch == '.' && !point) {
            point = true;
            continue;
        }
        ok = ch >= '0' && ch <= '9';
    }
    if (!ok) {
        atom_setsym(a, gensym(text.c_str()));
    } else if (point) {
        atom_setfloat(a, std::strtod(text.c_str(), nullptr));
    } else {
        errno = 0;
        long long v = std::strtoll(text.c_str(), nullptr, 10); // saturates at the ends of the range
        atom_setlong(a, (t_atom_long)v);
    }
}

} // namespace

// Cuts the text at slashes, then decodes each piece, so that a slash written "%2F" ends up inside
// an atom: "a%2Fb/3" gives the symbol "a/b" and the integer 3. Returns the number of atoms
// written, at most max; further pieces are dropped.
long jweb_linkatoms(const char *text, long max, atom *out)
{
    if (!text || max < 1 || !out)
        return 0;
    std::vector<std::string> tokens;
    std::string cur;
    const size_t n = std::strlen(text);
    // Tells a slash at the very end from text after it: "a/b/" gives two pieces, not a third empty
    // one. Two slashes in a row do give an empty piece, so "a//b" has three.
    bool endedOnCut = false;
    for (size_t i = 0; i < n; i++) {
        const char ch = text[i];
        endedOnCut = false;
        // A slash at the start or after a backslash does not cut; it stays in the piece, and so
        // does the backslash.
        if (ch == '/' && i > 0 && text[i - 1] != '\\') {
            tokens.push_back(cur);
            cur.clear();
            endedOnCut = true;
            continue;
        }
        cur += ch;
    }
    // An empty text ends up here too and gives one empty symbol.
    if (!endedOnCut)
        tokens.push_back(cur);
    long k = 0;
    for (const std::string &t : tokens) {
        if (k >= max)
            break;
        make_atom(out + k++, unescape_token(t));
    }
    return k;
}

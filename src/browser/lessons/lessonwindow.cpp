/*
** The lesson window (see lessonwindow.h). Its boxes are made from box text in its own patcher; it hears the
** buttons' and the scrubber's mouse notices as their client, and its view's "rect" and "visible" changes lay
** it out. A movie lesson has no movie player here (this system plays no movies): its content area is a notice
** saying so, its position stays 0 and it never plays, while its steps, texts and panel are shown as usual.
** The work patcher's freeing frees the window (its view goes with the patcher's window).
*/
#include "browser/lessons/lessonwindow.h"

#include "browser/lessons/lesson.h"
#include "browser/lessons/lessondesc.h"
#include "browser/lessons/scrubber.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Leads a lesson through its steps. Buttons and scrubber end in press or seek, which change the
// current step, the position or the intro flag; updateforstep then derives labels, buttons, range
// and panel from these, and startstep loads the page of a lesson without a movie. The shown values
// remember what the boxes last displayed, so unchanged state is not sent again. lessonwindow_new
// makes the patcher, then the boxes, then the view, and queues the first step update. The free
// method raises a flag before it takes things down, so that late notices are ignored.
typedef struct _lessonwindow {
    object w_ob;
    t_lesson *lesson;
    object *patcher;
    object *view;
    object *title, *range, *scrubber, *previous, *next, *play, *replay, *content, *steplabel, *comment, *time;
    // Index from 0 into the lesson's steps; labels and panels show it plus 1.
    long current;
    char autostop;
    // Both in milliseconds, like the steps' start and stop.
    double position, duration;
    // shownplay is the play state last sent to the boxes. It starts at 0xFF, which equals neither
    // 0 nor 1, so the first update goes through.
    char playing, shownplay;
    double shownposition;
    // completed keeps the completion event to one per window. intro is 1 until the first step is
    // really entered, and step 0 is current during that time too.
    char resumeafterscrub, completed, intro;
    // Attached but not owned: its free notice ends the window, and the window's own freeing merely
    // detaches from it.
    object *workpatcher;
    object *ownerview;
    object *panel;
    symbol *page;
    // Set at the start of lessonwindow_free; lessonwindow_notify and updateforstep do nothing once
    // it is set.
    char freeing;
} t_lessonwindow;

plixclass *s_class = nullptr;

symbol *sym(const char *s) { return gensym(s); }

// The lesson may be null just during freeing, and the current step must lie within the lesson's
// steps. A lesson with no steps passes with any index.
bool window_valid(const t_lessonwindow *x)
{
    if (!x->lesson)
        return x->freeing;
    return x->lesson->l_stepcount == 0 || (x->current >= 0 && x->current < x->lesson->l_stepcount);
}

std::string quoted(const char *s)
{
    const char *q = quotestring(s ? s : "");
    std::string out = q ? q : "";
    return out.empty() ? "\"\"" : out;
}

std::string font()
{
    const char *f = systemfontname();
    return quoted(f && *f ? f : "Arial");
}

object *make_box(t_lessonwindow *x, const std::string &text, bool attached)
{
    object *b = x->patcher ? newobject_sprintf(x->patcher, "%s", text.c_str()) : nullptr;
    if (b && attached)
        object_attach_byptr_register(x, b, csym_nobox);
    return b;
}

// Sends the text as one symbol, so that spaces in it do not split it into several atoms. Null
// counts as empty, and a missing box is passed over.
void set_text(object *box, const char *text)
{
    if (!box)
        return;
    atom a;
    atom_setsym(&a, gensym(text ? text : ""));
    object_method_typed(box, csym_set, 1, &a, nullptr);
}

// Tells an svg button to show one colour, black or white, as the named one: the message holds four
// values of the colour to replace, then four of the new one. Black stands in when no other colour
// is supplied for the name.
void remap(object *button, bool white, const char *colour)
{
    if (!button)
        return;
    t_jrgba c = {0, 0, 0, 1};
    jcolor_getcolor(sym(colour), &c, nullptr);
    const double v = white ? 1 : 0;
    atom a[8];
    const double values[8] = {v, v, v, 1, c.red, c.green, c.blue, c.alpha};
    for (int i = 0; i < 8; i++)
        atom_setfloat(a + i, values[i]);
    object_method_typed(button, sym("remap_off"), 8, a, nullptr);
}

// Switches a button's clicks and its look together, so that a button drawn faint does not answer.
void enable(object *button, bool on)
{
    if (!button)
        return;
    object_attr_setlong(button, sym("ignoreclick"), on ? 0 : 1);
    remap(button, false, on ? "patcherbrowser_results_textcolor" : "patcherbrowser_results_lightrowbg");
}

// The step at an index, or null when the index is out of range or there is no lesson; callers rely
// on null for a lesson without steps.
const t_lessonstep *step_at(const t_lessonwindow *x, long i)
{
    return x->lesson && i >= 0 && i < x->lesson->l_stepcount ? &x->lesson->l_steps[i] : nullptr;
}

// Sends the play state to the button and the owner view, and only when it differs from what was
// last sent.
void update_playstate(t_lessonwindow *x)
{
    if ((unsigned char)x->shownplay == (unsigned char)x->playing)
        return;
    if (x->play)
        object_attr_setsym(x->play, sym("filename"), sym(x->playing ? "roundpause.svg" : "roundplay.svg"));
    if (x->ownerview)
        object_method(x->ownerview, sym("audiomute"), (void *)(long)x->playing);
    x->shownplay = x->playing;
    const t_lessonstep *s = step_at(x, x->current);
    const bool last = x->lesson && x->current >= x->lesson->l_stepcount - 1;
    const bool atstart = x->current == 0 && s && x->position <= s->start;
    const bool ended = s && s->stop >= 0 && x->position >= s->stop;
    // The play button gets the standout colour where pressing it is the way on: at the start of
    // step 0 or at the end of a step, not on the last step and not while playing. In a lesson of
    // three steps, step 0 at position 0 has it.
    remap(x->play, true, (atstart || ended) && !last && !x->playing ? "lesson_play" : "patcherbrowser_results_textcolor");
    if (x->play)
        object_method(x->play, sym("pulsate"), (void *)(long)x->intro);
}

// Shows the position as minutes and seconds and moves the scrubber. 83500 ms gives floor(1.39) = 1
// minute and 83.5 mod 60, cut to 23 seconds: "01:23".
void update_time(t_lessonwindow *x)
{
    if (x->position == x->shownposition)
        return;
    if (x->time) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2d:%.2d / %.2d:%.2d", (int)std::floor(x->position / 60000),
                      (int)std::fmod(x->position / 1000, 60), (int)std::floor(x->duration / 60000),
                      (int)std::fmod(x->duration / 1000, 60));
        set_text(x->time, text);
    }
    // The scrubber works in fractions from 0 to 1; a duration of 0 gives 0 and avoids the
    // division.
    if (x->scrubber)
        scrubber_setvalue(x->scrubber, x->duration > 0 ? x->position / x->duration : 0);
    x->shownposition = x->position;
}

void update(t_lessonwindow *x)
{
    // no movie player: the position stays at the start and nothing plays
    x->position = 0;
    x->playing = 0;
    update_playstate(x);
    update_time(x);
}

// Replaces the panel by one for the given step. Lessons without a movie have no panel.
void panel_update(t_lessonwindow *x, long step, const char *text)
{
    if (!x->lesson || !x->lesson->l_hasmovie || !x->ownerview)
        return;
    // The step number alone decides, so calling this again for the same step leaves the open
    // panel, and wherever it was dragged, as it is.
    if (x->panel && object_attr_getlong(x->panel, sym("step")) == step)
        return;
    if (x->panel) {
        object *old = x->panel;
        // Cleared and detached before the free, so that the old panel's free notice does not reach
        // this window.
        x->panel = nullptr;
        object_detach_byptr(x, old);
        object_free(old);
    }
    double defrect[4] = {0, 0, 0, 0};
    if (x->workpatcher)
        object_attr_getdouble_array(x->workpatcher, sym("defrect"), 4, defrect);
    long drawer = 0;
    object_method(x->ownerview, sym("getdrawerwidth"), &drawer);
    // The panel hangs from the right edge of the work patcher's visible part: a default width of
    // 800 with a drawer of 250 open gives 550.
    x->panel = lessondesc_new(x->ownerview, (object *)x, step, text, (long)std::trunc(defrect[2] - (double)drawer));
    if (x->panel)
        object_attach_byptr_register(x, x->panel, csym_nobox);
}

// Brings everything that depends on the current step up to date. It reads current, position and
// intro, so these must be set before the call; calling it twice with the same state does no harm,
// since the event, the panel and the times are guarded.
void updateforstep(t_lessonwindow *x)
{
    if (!x->lesson || x->freeing)
        return;
    t_lesson *l = x->lesson;
    const long count = l->l_stepcount;
    const t_lessonstep *s = step_at(x, x->current);
    // 1.
    char label[256];
    if (x->intro)
        std::snprintf(label, sizeof label, str_tr("Click the %s Button to Start the Lesson"), "\xE2\x96\xB6");
    else
        std::snprintf(label, sizeof label, str_tr("Step %ld / %ld"), x->current + 1, count);
    set_text(x->steplabel, label);
    // 2., 3.
    long panelstep = x->current + 1;
    const char *text = s ? s->description : "";
    if (x->intro && x->current == 0) {
        panelstep = -1;
        text = l->l_introtext;
    }
    if (count > 0 && x->current == count - 1 && x->position > x->duration - 100) {
        // Within the last 100 ms of the last step the completed panel takes over. With the
        // duration of 100 set in lessonwindow_new, that means a position above 0 there.
        panelstep = 1000;
        text = "";
    }
    panel_update(x, panelstep, text);
    // 4.
    if (count > 0 && x->current == count - 1 && !x->completed && !(x->intro && !l->l_hasmovie)) {
        // Reached on arriving at the last step, once per window. A lesson without a movie is held
        // back during the intro: with a single step, step 0 is the last one before the user has
        // seen it.
        lesson_addevent(l, 1);
        x->completed = 1;
    }
    // 5.
    set_text(x->comment, x->intro || !s ? "" : s->comment);
    // 6., 7.
    enable(x->previous, x->current > 0 || (s && x->position > s->start));
    // During the intro even a lesson of one step lets the user go on, since next then enters step
    // 0: 0 < 1. Afterwards 0 < 0 turns the button off.
    enable(x->next, x->intro ? x->current < count : x->current < count - 1);
    // 8.
    if (x->range && s && x->duration > 0) {
        atom a[2];
        // The range slider is 200 units long, so times are scaled to it: a step from 25 to 75 of
        // 100 becomes 50 to 150. A negative stop runs to the end.
        atom_setfloat(a, s->start / x->duration * 200);
        atom_setfloat(a + 1, (s->stop < 0 ? x->duration : s->stop) / x->duration * 200);
        object_method_typed(x->range, csym_list, 2, a, nullptr);
    }
    // 9.
    update_playstate(x);
    update_time(x);
}

void updateforstep_deferred(t_lessonwindow *x, symbol *, long, atom *)
{
    updateforstep(x);
}

// Shows a page in the content area: a web address as it is, another name as a file in the lesson's
// page folder. Nothing happens for an empty name or without a content box. x->page changes only
// when a page was handed to the box, so a refused or unresolved name leaves the former one.
void loadurl(t_lessonwindow *x, symbol *name)
{
    if (!x->content || !name || name == csym_emptyname)
        return;
    if (std::strncmp(name->s_name, "http", 4) == 0) {
        atom a;
        atom_setsym(&a, name);
        object_method_typed(x->content, sym("url"), 1, &a, nullptr);
        x->page = name;
        return;
    }
    // A name that is not relative could lead out of the page folder, so it is refused with an
    // error before any path is built.
    if (!lesson_isrelativename(name->s_name)) {
        object_error((object *)x, "lesson %s: the page \"%s\" is not inside the lesson's page folder: refused",
                     x->lesson->l_filename->s_name, name->s_name);
        return;
    }
    // The page folder is looked up at the first local page and kept in the lesson; 0 means not
    // looked up yet, and a failure is tried again at the next page.
    if (!x->lesson->l_contentpath && lesson_resolvecontenturl(x->lesson) != 0)
        return;
    char full[MAX_PATH_CHARS];
    if (path_topathname(x->lesson->l_contentpath, name->s_name, full) != 0)
        return;
    atom a;
    atom_setsym(&a, gensym(full));
    object_method_typed(x->content, sym("readfile"), 1, &a, nullptr);
    x->page = gensym(full);
}

// Loads the current step's page. For a movie lesson the content box is a plain notice, so no page
// is sent to it.
void startstep(t_lessonwindow *x, long play)
{
    (void)play; // nothing plays without a movie player
    const t_lessonstep *s = step_at(x, x->current);
    if (!s)
        return;
    if (!x->lesson->l_hasmovie)
        loadurl(x, s->page);
}

// Acts on a button: below 0 is previous, 0 is play, above 0 is next. 2 is used inside for a next
// step reached by play. Changes of step go through updateforstep first and startstep second.
void press(t_lessonwindow *x, long which)
{
    t_lesson *l = x->lesson;
    if (!l)
        return;
    const t_lessonstep *s = step_at(x, x->current);
    if (which < 0) {
        // More than a quarter into the step, previous stays on it instead of going back: with
        // start 0 and stop 80 that is beyond 20. At position 0 of such a step the test fails and
        // the step before is taken, if there is one.
        if (s && s->stop >= 0 && x->position > s->start + 0.25 * (s->stop - s->start)) {
            updateforstep(x);
            startstep(x, 0);
        } else if (x->current > 0) {
            x->current--;
            updateforstep(x);
            startstep(x, 0);
        }
        return;
    }
    if (which == 0) {
        // Play ends the intro in any case, so the test further down does not take the press for
        // the first next.
        x->intro = 0;
        if (s && s->stop >= 0 && x->position >= s->stop) {
            which = 2; // the next step, playing
        } else {
            updateforstep(x);
            return;
        }
    }
    if (x->intro && !l->l_hasmovie) {
        // The current step is already 0 during the intro, so it must not be counted up here or the
        // first step's page would be skipped.
        x->intro = 0; // step 0 is what shows now
    } else if (x->current < l->l_stepcount - 1) {
        x->current++;
    }
    updateforstep(x);
    startstep(x, which == 2);
}

// Goes to the step that holds the given fraction of the duration. When no step holds that time,
// step and position stay as they were.
void seek(t_lessonwindow *x, double fraction)
{
    const double t = x->duration * fraction;
    for (long i = 0; x->lesson && i < x->lesson->l_stepcount; i++) {
        const t_lessonstep &s = x->lesson->l_steps[i];
        // Steps are half open, start included and stop not, so a time on a border belongs to the
        // later step: with steps 0 to 50 and 50 to 99, time 50 picks the second.
        const double stop = s.stop < 0 ? x->duration : s.stop;
        if (s.start <= t && t < stop) {
            x->current = i;
            x->position = t;
            updateforstep(x);
            return;
        }
    }
}

// Places the boxes from the view's present size. It runs at creation and whenever the view's rect
// or visibility changes; boxes that were not made for this kind of lesson are passed over.
void layout(t_lessonwindow *x)
{
    if (!x->view)
        return;
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->view, csym_rect, 4, r);
    t_lessonlayout L;
    lessonwindow_layout(r[2], r[3], x->lesson ? x->lesson->l_hasmovie : 0, 16, 9, &L);
    auto place = [](object *b, const t_rect &rc) {
        if (b)
            jbox_set_patching_rect((t_jbox *)b, &rc);
    };
    place(x->title, L.title);
    // The content box is not re-created on a resize, so a page already loaded stays in it.
    place(x->content, L.content);
    place(x->steplabel, L.steplabel);
    place(x->time, L.time);
    place(x->scrubber, L.scrubber);
    place(x->range, L.range);
    place(x->previous, L.previous);
    place(x->next, L.next);
    place(x->replay, L.replay);
    place(x->play, L.play);
    place(x->comment, L.comment);
}

// The boxes belong to the patcher and die with it, so their pointers must go whenever the patcher
// does. The functions that use them test for null.
void forget_boxes(t_lessonwindow *x)
{
    x->title = x->range = x->scrubber = x->previous = x->next = x->play = x->replay = nullptr;
    x->content = x->steplabel = x->comment = x->time = nullptr;
}

// A null sender is turned away at the top, because fields for things not made are null and would
// otherwise match it.
void *lessonwindow_notify(t_lessonwindow *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (x->freeing || !msg || !sender)
        return nullptr;
    if (msg == csym_free) {
        if (sender == x->workpatcher) {
            // x is gone after this; the method returns without touching it again.
            object_free(x);
        } else if (sender == x->panel) {
            x->panel = nullptr;
        } else if (sender == x->view) {
            x->view = nullptr;
        } else if (sender == x->patcher) {
            // Freed from elsewhere: the view and the boxes go with the patcher, so all three are
            // forgotten together.
            x->patcher = nullptr;
            x->view = nullptr;
            forget_boxes(x);
        }
        return nullptr;
    }
    if (msg == csym_attr_modified && sender == x->view) {
        // The notice's data is the attribute that changed, and its name tells a resize or a show
        // from other changes.
        symbol *name = data ? (symbol *)object_method((object *)data, csym_getname) : nullptr;
        if (name == csym_rect || name == csym_visible)
            layout(x);
        return nullptr;
    }
    if (msg == csym_mouseup) {
        if (sender == x->previous)
            press(x, -1);
        else if (sender == x->next)
            press(x, 1);
        else if (sender == x->play)
            press(x, 0);
        else if (sender == x->replay && step_at(x, x->current)) {
            updateforstep(x);
            startstep(x, 1);
        }
    }
    if (sender == x->scrubber && (msg == csym_mousedown || msg == sym("mousedrag") || msg == csym_mouseup)) {
        if (msg == csym_mousedown)
            x->resumeafterscrub = x->playing;
        seek(x, scrubber_getvalue(x->scrubber));
    }
    return nullptr;
}

// Makes the window's view, replacing any it had. With embedded set, a second argument, the empty
// symbol, is passed along with the patcher.
void makepatcherview(t_lessonwindow *x, long embedded)
{
    if (x->view) {
        object *old = x->view;
        // Forgotten and detached before the free, so that the old view's notices do not reach the
        // window.
        x->view = nullptr;
        object_detach_byptr(x, old);
        object_free(old);
    }
    atom a[2];
    atom_setobj(a, x->patcher);
    atom_setsym(a + 1, csym_emptyname);
    x->view = (object *)object_new_typed(csym_nobox, csym_patcherview, embedded ? 2 : 1, a);
    if (!x->view)
        return;
    // Layout depends on this: the view's rect and visible changes arrive as notices to its
    // clients.
    object_attach_byptr_register(x, x->view, csym_nobox);
    object_attr_setobj(x->view, csym_owner, (object *)x);
}

// Makes the locked, unscrolled patcher that holds the boxes. On false nothing is left over but the
// window itself, which the caller frees.
bool make_patcher(t_lessonwindow *x)
{
    t_jrgba bg = {0.95, 0.95, 0.95, 1};
    jcolor_getcolor(sym("browser_background"), &bg, nullptr);
    t_dictionary *d = dictionary_sprintf("@defrect 600 100 250 600 @title Lesson @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @noedit 1 @toolbarid lessonwindow",
                                         bg.red, bg.green, bg.blue, bg.alpha);
    if (!d)
        return false;
    atom a;
    atom_setobj(&a, d);
    x->patcher = (object *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    object_free(d);
    if (!x->patcher)
        return false;
    object_attr_setlong(x->patcher, csym_locked, 1);
    object_attr_setlong(x->patcher, sym("enablehscroll"), 0);
    object_attr_setlong(x->patcher, sym("enablevscroll"), 0);
    object_attach_byptr_register(x, x->patcher, csym_nobox);
    return true;
}

// Makes the boxes off to the side at -100, where they wait for layout to place them. Boxes made as
// attached are the ones whose mouse notices the window acts on. Needs the patcher and the lesson.
void make_boxes(t_lessonwindow *x)
{
    const std::string f = font();
    x->title = make_box(x, "@plixclass comment @patching_rect -100 -100 1 1 @fontsize 14 @fontname " + f, false);
    x->steplabel = make_box(x, "@plixclass comment @patching_rect -100 -100 1 1 @fontsize 12 @fontname " + f, false);
    x->comment = make_box(x, "@plixclass comment @patching_rect -100 -100 1 1 @fontsize 12 @fontname " + f, false);
    if (x->title)
        jcolor_linkcolor(x->title, sym("plixwindow_posttext"), sym("textcolor"));
    if (x->steplabel)
        jcolor_linkcolor(x->steplabel, sym("plixwindow_posttext"), sym("textcolor"));
    if (x->comment)
        jcolor_linkcolor(x->comment, sym("toolbar_enabled_off"), sym("textcolor"));
    if (x->lesson->l_hasmovie) {
        x->scrubber = make_box(x, "@plixclass scrubber @patching_rect -100 -100 10 10", true);
        t_jrgba rc = {0.5, 0.5, 0.5, 1};
        jcolor_getcolor(sym("lesson_range"), &rc, nullptr);
        // The range slider is optional: without its class the field stays null and updateforstep
        // skips it.
        if (class_findbyname(csym_box, sym("rslider"))) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "@plixclass rslider @bgcolor 0 0 0 0 @color %.2f %.2f %.2f %.2f @patching_rect -100 -100 1 1 "
                          "@ignoreclick 1 @min 0 @size 200 @hint \"Scrub Video\"",
                          rc.red, rc.green, rc.blue, rc.alpha);
            x->range = make_box(x, text, false);
        }
        x->previous = make_box(x, "@plixclass svgcolor @draggable 0 @filename rewind.svg @patching_rect -100 -100 1 1 "
                                  "@hint \"Previous Step\"", true);
        x->next = make_box(x, "@plixclass svgcolor @draggable 0 @filename ffwd.svg @patching_rect -100 -100 1 1 "
                              "@hint \"Next Step\"", true);
        x->play = make_box(x, "@plixclass svgcolor @draggable 0 @filename roundplay.svg @patching_rect -100 -100 1 1 "
                              "@hint \"Play / Pause\"", true);
        x->replay = make_box(x, "@plixclass svgcolor @draggable 0 @filename replay.svg @patching_rect -100 -100 1 1 "
                                "@hint Replay", true);
        // no movie player on this system: the content area says so
        x->content = make_box(x, "@plixclass comment @patching_rect -100 -100 10 10 @fontsize 14 @textjustification 1 "
                                 "@fontname " + f + " @text " + quoted(str_tr("Movies cannot play on Linux")), false);
        x->time = make_box(x, "@plixclass comment @patching_rect -100 -100 1 1 @fontsize 12 @fontname " + f +
                                  " @textcolor 1 1 1 1 @textjustification 2", false);
    } else {
        x->previous = make_box(x, "@plixclass svgcolor @draggable 0 @filename backarrow.svg @patching_rect -100 -100 1 1 "
                                  "@hint \"Previous Step\"", true);
        x->next = make_box(x, "@plixclass svgcolor @draggable 0 @filename fwdarrow.svg @patching_rect -100 -100 1 1 "
                              "@hint \"Next Step\"", true);
        x->content = make_box(x, "@plixclass jweb @patching_rect -100 -100 10 10", false);
        // A missing web view is reported, not fatal: steps, comments and buttons go on working,
        // and loadurl returns at once.
        if (!x->content)
            object_error((object *)x, "lesson %s: the web view is not available: its pages cannot be shown",
                         x->lesson->l_filename->s_name);
        // The intro's page; the page of step 0 follows when next ends the intro.
        loadurl(x, x->lesson->l_htmlintro);
    }
}

void *lessonwindow_alloc(symbol *, long, atom *)
{
    return object_alloc(s_class);
}

// Takes the window down: first the panel, which holds a pointer to it, then the ties to the work
// patcher and the lesson, last its own patcher with view and boxes.
void lessonwindow_free(t_lessonwindow *x)
{
    assert(window_valid(x) || x->freeing);
    x->freeing = 1;
    if (x->panel) {
        object *p = x->panel;
        // Cleared first, so nothing reached from the panel's freeing finds a panel half gone.
        x->panel = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    if (x->workpatcher)
        object_detach_byptr(x, x->workpatcher);
    if (x->lesson) {
        // Tells the lesson just when this window is the one it has on record, and before the
        // release below, after which the lesson may not be used.
        if (x->lesson->l_lessonwindow == (object *)x)
            lesson_windowclosed(x->lesson);
        lesson_release(x->lesson);
        x->lesson = nullptr;
    }
    if (object *p = x->patcher) {
        // The pointers are dropped before the free, so no method called meanwhile can use a box
        // that is going.
        x->patcher = nullptr;
        x->view = nullptr;
        forget_boxes(x);
        object_free(p); // its view goes with it
    }
    object_unregister(x);
}

long lessonwindow_updatecommand(t_lessonwindow *x, symbol *cmd, long *flag)
{
    if (flag)
        *flag = 1;
    if (cmd == sym("autostop"))
        return 1;
    if (cmd == sym("showanswer"))
        return x->lesson && x->lesson->l_endpatcher ? 1 : 0;
    return 0;
}

void lessonwindow_caption(t_lessonwindow *, symbol *cmd, long state, symbol **caption)
{
    if (cmd == sym("lessonbrowser") && caption)
        *caption = gensym(str_tr(state ? "Hide Lesson" : "Show Lesson"));
}

void lessonwindow_autostop(t_lessonwindow *x)
{
    x->autostop = !x->autostop;
}

// Opens the lesson's end patcher, if it names one, with nine arguments: the symbols "#1" to "#9",
// so i = 2 makes "#3".
void lessonwindow_showanswer(t_lessonwindow *x)
{
    if (!x->lesson || !x->lesson->l_endpatcher)
        return;
    atom args[9];
    for (int i = 0; i < 9; i++) {
        char s[3] = {'#', char('1' + i), 0};
        atom_setsym(&args[i], gensym(s));
    }
    nameload_unique(x->lesson->l_endpatcher->s_name, 9, args, 1, 1);
}

// Checks the class before the cast. The public functions go through it, so null or an object of
// another class gets a neutral answer.
t_lessonwindow *as_window(object *o)
{
    return o && s_class && object_class(o) == s_class ? (t_lessonwindow *)o : nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void lessonwindow_layout(double W, double H, long hasmovie, double moview, double movieh, t_lessonlayout *out)
{
    if (!out)
        return;
    // A movie's proportions decide the content's height; sizes that are not above 0, or not
    // numbers, fall back to 16 by 9. Pages use 640 by 800 whatever was passed in.
    if (!hasmovie || !(moview > 0) || !(movieh > 0)) {
        if (!hasmovie) {
            moview = 640;
            movieh = 800;
        } else {
            moview = 16;
            movieh = 9;
        }
    }
    out->title = {0, 0, W, 36};
    double h = W * movieh / moview;
    double cw = W;
    // Below the content 98 must remain: 24 for the label row, 50 for the controls and 24 for the
    // comment. Otherwise the content shrinks to H - 134, that is 98 and the title's 36. A movie
    // keeps its shape: at 640 by 480, 360 becomes 346 and the width trunc(615.1) = 615. A page
    // keeps the full width.
    if (H - (36 + h) < 98) {
        h = H - 134;
        cw = hasmovie ? std::trunc(h * moview / movieh) : W;
    }
    out->content = {0, 36, cw, h};
    const double y1 = 36 + h;
    out->steplabel = {0, y1, W / 2, 24};
    out->time = {W / 2, y1, W / 2, 24};
    const double y2 = y1 + 24;
    out->scrubber = out->range = {100, y2 + 8, W - 200, 27};
    out->previous = {14.5, y2 + 11, 21, 21};
    out->next = {W - 85.5, y2 + 11, 21, 21};
    out->replay = {W - 35.5, y2 + 11, 21, 21};
    out->play = {50, y2, 42, 42};
    // The comment takes what is left. For a page at 250 by 600 the content is 312.5 high, so y2 is
    // 372.5 and the comment runs from 422.5 for 177.5.
    out->comment = {0, y2 + 50, W, H - (y2 + 50)};
}

// Registers the window's class and the two it needs, the scrubber's and the panel's. Repeated
// calls return at once.
void lessonwindow_initclass(void)
{
    if (s_class)
        return;
    plixclass *c = class_new("lessonwindow", PLIX_METHOD(lessonwindow_alloc), PLIX_METHOD(lessonwindow_free),
                             (long)sizeof(t_lessonwindow), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lessonwindow_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lessonwindow_updatecommand), "updatecommand", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(makepatcherview), "makepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(lessonwindow_caption), "caption", A_CANT, 0);
    class_addcommand(c, PLIX_METHOD(lessonwindow_autostop), nullptr, nullptr, "autostop");
    class_addcommand(c, PLIX_METHOD(lessonwindow_showanswer), nullptr, nullptr, "showanswer");
    class_addattr(c, attr_offset_new("view", csym_object, ATTRFLAG_NOUSERSET, nullptr, nullptr,
                                     (long)offsetof(t_lessonwindow, view)));
    class_addattr(c, attr_offset_new("ownerpatcherview", csym_object, ATTRFLAG_NOUSERSET, nullptr, nullptr,
                                     (long)offsetof(t_lessonwindow, ownerview)));
    class_register(csym_nobox, c);
    s_class = c;
    gensym("getplaystate");
    gensym("lessonbrowser");
    scrubber_initclass();
    lessondesc_initclass();
}

// Makes the window for a lesson beside the owner view. Null comes back without either argument or
// when the patcher cannot be made; the lesson is retained here and released in lessonwindow_free.
object *lessonwindow_new(t_lesson *lesson, object *ownerview)
{
    assert(systhread_ismainthread());
    lessonwindow_initclass();
    if (!lesson || !ownerview)
        return nullptr;
    auto *x = (t_lessonwindow *)object_new(csym_nobox, sym("lessonwindow"));
    if (!x)
        return nullptr;
    // 1.
    x->lesson = lesson;
    lesson_retain(lesson);
    x->autostop = 1;
    x->intro = 1;
    x->page = csym_emptyname;
    object_register(csym_nobox, symbol_unique(), x);
    // 2.
    object *view_patcher = patcherview_get_patcher(ownerview);
    // The patcher in the owner view comes first; the lesson's own record is used when the view has
    // none.
    x->workpatcher = view_patcher ? view_patcher : lesson->l_workpatcher;
    if (x->workpatcher)
        object_attach_byptr_register(x, x->workpatcher, csym_nobox);
    // 3., 4.
    x->ownerview = ownerview;
    if (!make_patcher(x)) {
        // Runs the whole free method, which also gives back the lesson and detaches from the work
        // patcher.
        object_free(x);
        return nullptr;
    }
    make_boxes(x);
    // 5.
    makepatcherview(x, 1);
    object_attr_setobj(ownerview, sym("captionowner"), (object *)x);
    // 6.
    x->duration = 100;
    // Neither value can match a real state, so the update below sends both play state and time for
    // the first time.
    x->shownplay = (char)0xFF;
    x->shownposition = -1;
    // Closes an open last step at 99, one short of the duration of 100. This is written into the
    // lesson itself, so it holds for a later window on the same lesson as well.
    if (lesson->l_stepcount > 0 && lesson->l_steps[lesson->l_stepcount - 1].stop == -1)
        lesson->l_steps[lesson->l_stepcount - 1].stop = x->duration - 1;
    update(x);
    // 7.
    set_text(x->title, lesson->l_description);
    remap(x->replay, false, "patcherbrowser_results_textcolor");
    // Comes after update, which has just coloured the same button through update_playstate.
    remap(x->play, false, "lesson_button_background");
    x->current = 0;
    layout(x);
    // Queued, so that the panel is made and the completion event added after this function has
    // returned the window to its caller.
    defer_low(x, PLIX_METHOD(updateforstep_deferred), nullptr, 0, nullptr);
    assert(window_valid(x));
    return (object *)x;
}

object *lessonwindow_getview(object *window)
{
    t_lessonwindow *x = as_window(window);
    return x ? x->view : nullptr;
}

long lessonwindow_currentstep(object *window)
{
    t_lessonwindow *x = as_window(window);
    return x ? x->current : -1;
}

long lessonwindow_intro(object *window)
{
    t_lessonwindow *x = as_window(window);
    return x ? x->intro : 0;
}

long lessonwindow_completed(object *window)
{
    t_lessonwindow *x = as_window(window);
    return x ? x->completed : 0;
}

symbol *lessonwindow_page(object *window)
{
    t_lessonwindow *x = as_window(window);
    return x ? x->page : csym_emptyname;
}

// Reduces the number to its sign, so the inner value 2 cannot be asked for from outside.
void lessonwindow_press(object *window, long which)
{
    if (t_lessonwindow *x = as_window(window))
        press(x, which < 0 ? -1 : which > 0 ? 1 : 0);
}

void lessonwindow_saveworkpatcher(object *window)
{
    if (t_lessonwindow *x = as_window(window))
        if (x->ownerview)
            object_method(x->ownerview, sym("windsaveas"));
}

void lessonwindow_closeworkpatcher(object *window)
{
    if (t_lessonwindow *x = as_window(window))
        if (object *p = x->workpatcher) {
            // Cleared before the close, so the patcher no longer counts as changed when it goes.
            // The close may free the work patcher and with it this window, so x is not used
            // afterwards.
            object_attr_setlong(p, sym("dirty"), 0);
            object_method(p, sym("wclose"));
        }
}

void lessonwindow_replaylessonvideo(object *window)
{
    if (t_lessonwindow *x = as_window(window)) {
        // Goes back to the step that holds time 0, which also replaces the completed panel by that
        // step's own.
        seek(x, 0);
        startstep(x, 1);
    }
}

PLIX_EXTERN_C_END

/*
** Alerts as JUCE alert windows run in a modal loop (see alert.h). Invariants: only the main thread shows an
** alert or takes texts from the deferred queue; the queue is written and read under one lock, so a text handed
** over from another thread is never torn, and texts are shown one at a time in the order they came, none
** dropped. Keys: Return chooses the first button,
** Escape the cancelling one, Ctrl and the first letter any other (Ctrl+D is "Don't Save").
*/
#include "ui/windows/alert/alert.h"

#include "data/translate/translate.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

char g_plix_advise_nocancel = 0;
char g_plix_advise_nosave = 0;

namespace {

std::atomic<alert_testanswerer> s_answerer{nullptr};

// The deferred warnings, oldest first. s_showing (main thread only) is set while one is shown: a deferred call
// run by that alert's modal loop leaves the rest to the loop that shows them, so they never stack up out of order.
std::mutex s_queuelock;
std::deque<std::string> s_queue;
bool s_showing = false;

bool given(const char *s) { return s && *s; }

// Whether an alert can be shown: the GUI application runs and this is its main thread.
bool can_show()
{
    return systhread_ismainthread() && juce::JUCEApplicationBase::getInstance() != nullptr &&
           juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

juce::Component *window_component(object *wind)
{
    if (!wind || object_classname(wind) != csym_jwind)
        return nullptr;
    return jwind_getwindow(reinterpret_cast<t_jwind *>(wind));
}

// The chosen button's index (0 first, -1 none). `cancel` is the index a cancelled alert answers.
long run_alert(juce::Component *over, const char *message, const char *explanation, const char *const b[3],
               const long enabled[3], long cancel)
{
    if (alert_testanswerer fn = s_answerer.load())
        return fn(message, b, enabled);
    if (g_plix_testing_dialogsuppress)
        return cancel;
    if (!can_show()) {
        // Nobody to ask: the text goes to the console and the question is cancelled, so nothing is lost.
        error("%s", message ? message : "");
        return cancel;
    }
    juce::AlertWindow w(juce::String::fromUTF8(message ? message : ""),
                        juce::String::fromUTF8(explanation ? explanation : ""), juce::MessageBoxIconType::NoIcon,
                        over);
    for (int i = 0; i < 3; i++) {
        if (!given(b[i]))
            continue;
        juce::KeyPress key;
        if (i == 0)
            key = juce::KeyPress(juce::KeyPress::returnKey);
        else if (i == cancel)
            key = juce::KeyPress(juce::KeyPress::escapeKey);
        else
            key = juce::KeyPress(juce::CharacterFunctions::toLowerCase((juce::juce_wchar)(unsigned char)b[i][0]),
                                 juce::ModifierKeys::commandModifier, 0);
        // Return values are the index plus one: 0 is what the loop answers when it ends otherwise.
        w.addButton(juce::String::fromUTF8(b[i]), i + 1, key);
    }
    int k = 0;
    for (auto *c : w.getChildren())
        if (auto *button = dynamic_cast<juce::TextButton *>(c)) {
            while (k < 3 && !given(b[k]))
                k++;
            if (k < 3)
                button->setEnabled(enabled[k++] != 0);
        }
    if (over)
        w.centreAroundComponent(over->getTopLevelComponent(), w.getWidth(), w.getHeight());
    const int r = w.runModalLoop();
    return r > 0 ? r - 1 : cancel;
}

// 1 for the first button, 3 for the second, 2 for the third (3 for any but the first without a third).
short answer_of(long index, const char *third)
{
    if (index == 0)
        return 1;
    if (index == 1)
        return 3;
    return given(third) ? 2 : 3;
}

void show_ok(const char *text)
{
    const char *b[3] = {str_tr("OK"), nullptr, nullptr};
    const long on[3] = {1, 0, 0};
    run_alert(nullptr, text, "", b, on, 0);
}

void deferred_show(void *, symbol *, short, atom *) { alert_showdeferred(); }

} // namespace

extern "C" {

void ouchstring(const char *fmt, ...)
{
    char buf[256] = "";
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
    }
    if (systhread_ismainthread()) {
        show_ok(buf);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(s_queuelock);
        s_queue.emplace_back(buf);
    }
    defer_low(nullptr, PLIX_METHOD(deferred_show), nullptr, 0, nullptr);
}

void alert_showdeferred(void)
{
    assert(systhread_ismainthread());
    if (s_showing)
        return;
    s_showing = true;
    for (;;) {
        std::string text;
        {
            std::lock_guard<std::mutex> hold(s_queuelock);
            if (s_queue.empty())
                break;
            text = std::move(s_queue.front());
            s_queue.pop_front();
        }
        show_ok(text.c_str());
    }
    s_showing = false;
}

void memouch(void) { ouchstring("%s", "Out of memory"); }

void readerror(const char *name)
{
    error("%s: read failed", name ? name : "");
}

short advise(const char *fmt, ...)
{
    char buf[256] = "";
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
    }
    const char *b[3] = {str_tr("Yes"), str_tr("No"), str_tr("Cancel")};
    const long on[3] = {1, 1, 1};
    return answer_of(run_alert(nullptr, buf, "", b, on, 2), b[2]);
}

short advise_explain(const char *message, const char *explanation, const char *b1, const char *b2, const char *b3)
{
    if (!message)
        return 0;
    const char *b[3] = {b1, b2, b3};
    const long on[3] = {1, 1, 1};
    return answer_of(run_alert(nullptr, message, explanation, b, on, given(b2) ? 1 : 0), b3);
}

short wind_advise(object *wind, const char *fmt, ...)
{
    char buf[2048] = "";
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
    }
    const char *b[3] = {str_tr("Save"), str_tr("Cancel"), str_tr("Don't Save")};
    const long on[3] = {g_plix_advise_nosave ? 0 : 1, 1, 1};
    return answer_of(run_alert(window_component(wind), buf, "", b, on, 1), b[2]);
}

short wind_advise_explain(object *wind, const char *message, const char *explanation, const char *b1,
                          const char *b2, const char *b3)
{
    if (!message)
        return 0;
    const char *b[3] = {b1, b2, b3};
    const long on[3] = {1, 1, 1};
    return answer_of(run_alert(window_component(wind), message, explanation, b, on, given(b2) ? 1 : 0), b3);
}

char *wind_nocancel(void)
{
    g_plix_advise_nocancel = 1;
    return &g_plix_advise_nocancel;
}

void wind_nosave(void) { g_plix_advise_nosave = 1; }

void wind_setcursor(short which, long, long)
{
    static const char *const names[10] = {"arrow", "wait", "edit", "hand", "cross",
                                          "pencil", "blank", "fourgrow", "twogrow", "diaggrow"};
    if (which >= 1 && which <= 10)
        bug("%scursor: not supported", names[which - 1]);
}

void movecursor(long packed)
{
    const int x = (int)(int16_t)(uint16_t)(((unsigned long)packed >> 16) & 0xffff);
    const int y = (int)(int16_t)(uint16_t)((unsigned long)packed & 0xffff);
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return;
    juce::Desktop::setMousePosition({x, y});
}

void alert_settestanswerer(alert_testanswerer fn) { s_answerer.store(fn); }

} // extern "C"

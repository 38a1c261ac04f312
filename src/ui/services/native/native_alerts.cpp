/*
** Alerts and the text prompt as JUCE alert windows run in a modal loop. The button a user chose comes
** back as its index; native_advise_answer maps it to the codes callers expect. Message thread only.
*/
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/services/native/native_utils.h"
#include "ui/services/native/native_thread.h"

#include "data/translate/translate.h"
#include "kernel/memory/sysmem.h"

#include <cstring>

namespace {

bool given(const char *s) { return s && *s; }

// The alert's buttons in the order they were added (AlertWindow keeps them among its children).
juce::Array<juce::TextButton *> buttons_of(juce::AlertWindow &w)
{
    juce::Array<juce::TextButton *> out;
    for (auto *c : w.getChildren())
        if (auto *b = dynamic_cast<juce::TextButton *>(c))
            out.add(b);
    return out;
}

// The prompt's window: its text field takes the keyboard whenever the window becomes active, which may be
// after the modal loop has started (a window manager activates a new window in its own time).
struct PromptWindow : juce::AlertWindow {
    explicit PromptWindow(const juce::String &prompt)
        : juce::AlertWindow(prompt, {}, juce::MessageBoxIconType::NoIcon)
    {
    }
    void activeWindowStatusChanged() override
    {
        juce::AlertWindow::activeWindowStatusChanged();
        auto *editor = getTextEditor("text");
        if (isActiveWindow() && editor && !editor->hasKeyboardFocus(false))
            editor->grabKeyboardFocus();
    }
};

} // namespace

extern "C" {

long native_advise_answer(long chosen, const char *third)
{
    if (chosen == 0)
        return 1;
    if (chosen == 1)
        return 3;
    return given(third) ? 2 : 3;
}

long cocoa_utils_advise(void *view, const char *message, const char *informative, const char *first,
                        const char *second, const char *third, long enable1, long enable2, long enable3)
{
    if (!native_on_message_thread("cocoa_utils_advise"))
        return native_advise_answer(1, third);
    juce::AlertWindow w(juce::String::fromUTF8(message ? message : ""),
                        juce::String::fromUTF8(informative ? informative : ""), juce::MessageBoxIconType::NoIcon,
                        static_cast<juce::Component *>(view));
    // Return values are the button index plus one: 0 is what the loop answers when it is closed otherwise.
    w.addButton(juce::String::fromUTF8(first ? first : "OK"), 1, juce::KeyPress(juce::KeyPress::returnKey));
    if (given(second))
        w.addButton(juce::String::fromUTF8(second), 2, juce::KeyPress(juce::KeyPress::escapeKey));
    if (given(third))
        w.addButton(juce::String::fromUTF8(third), 3);
    const long enabled[3] = {enable1, given(second) ? enable2 : 0, enable3};
    auto bs = buttons_of(w);
    for (int i = 0; i < bs.size(); i++)
        bs[i]->setEnabled(enabled[i] != 0);
    if (auto *c = static_cast<juce::Component *>(view))
        w.centreAroundComponent(c->getTopLevelComponent(), w.getWidth(), w.getHeight());
    const int r = w.runModalLoop();
    return native_advise_answer(r - 1, third);
}

long cocoa_utils_textdialog(const char *prompt, const char *initial, void *, char **out)
{
    if (!native_on_message_thread("cocoa_utils_textdialog"))
        return 0;
    PromptWindow w(juce::String::fromUTF8(prompt ? prompt : ""));
    w.addTextEditor("text", juce::String::fromUTF8(initial ? initial : ""));
    w.addButton(juce::String::fromUTF8(str_tr("OK")), 1, juce::KeyPress(juce::KeyPress::returnKey));
    w.addButton(juce::String::fromUTF8(str_tr("Cancel")), 0, juce::KeyPress(juce::KeyPress::escapeKey));
    auto *editor = w.getTextEditor("text");
    editor->setSize(200, 24);
    w.enterModalState(true);
    editor->grabKeyboardFocus();
    editor->selectAll();
    const int r = w.runModalLoop();
    if (r != 1)
        return 0;
    const juce::String text = editor->getText();
    const size_t n = text.getNumBytesAsUTF8();
    char *block = static_cast<char *>(sysmem_newptrclear((t_ptr_size)(n + 1)));
    if (!block)
        return 0;
    std::memcpy(block, text.toRawUTF8(), n);
    if (out)
        *out = block;
    else
        sysmem_freeptr(block);
    return 1;
}

} // extern "C"

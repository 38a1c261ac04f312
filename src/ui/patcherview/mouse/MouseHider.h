/*
** Hides the pointer while the user types into a box and shows it again on the first real movement (more
** than 3 screen pixels from where it was hidden), press or drag. One per process, made on first use and
** deleted at shutdown. Invariant: it listens to the desktop's mouse exactly while the pointer is hidden.
** Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_MOUSEHIDER_H
#define PLIX_UI_PATCHERVIEW_MOUSE_MOUSEHIDER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MouseHider : public juce::MouseListener, public juce::DeletedAtShutdown {
public:
    static MouseHider *getInstance();
    ~MouseHider() override;

    void hideUntilMouseMoves();
    void showCursor();
    bool isHidden() const noexcept { return hidden; }

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;

    /* Where the pointer is read and how the system cursor is switched; tests replace them. */
    std::function<juce::Point<float>()> pointerPosition;
    std::function<void(bool visible)> setCursorVisible;

private:
    MouseHider();

    bool hidden = false;
    juce::Point<float> hiddenAt;
    static MouseHider *s_instance;
};

#endif

/*
** The magnifier's lens: a round, path-clipped window floating above every window that shows, at twice its
** size, a second working view of the patcher under the pointer (mode 1), under the pointer while Option is
** held (mode 2) or under the lens (mode 3). It follows the pointer as a global mouse listener while shown,
** hides while the application is inactive and shows dark glass while it magnifies nothing. Its window never
** takes keyboard focus. Invariants: the floating view (owned) exists only together with a source canvas;
** the listener is registered exactly while the lens is on the desktop; a view's "free" notice drops the
** floating view before any paint. Main thread only (asserted).
*/
#ifndef PLIX_UI_WINDOWS_MAGNIFIER_PATCHERMAGNIFIERCOMPONENT_H
#define PLIX_UI_WINDOWS_MAGNIFIER_PATCHERMAGNIFIERCOMPONENT_H

#include "kernel/types.h"
#include "ui/windows/magnifier/SettingsButtonComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ClippedToPathComponent;
class PatcherComponent;
struct _magnifier;

class PatcherMagnifierComponent : public juce::Component,
                                  public SettingsButtonComponentListener,
                                  private juce::Timer {
public:
    enum Mode { underCursor = 1, underCursorWithOption = 2, underLens = 3 };

    explicit PatcherMagnifierComponent(struct _magnifier *owner);
    ~PatcherMagnifierComponent() override;

    /* Shows the lens (at the remembered place, or centred in the main display's user area) or hides it. */
    void toggle();

    void updateWithScreenPosition(juce::Point<int> screenPos);
    void updateWithCurrentPosition();
    /* The component of the frontmost window under the point (the lens and its content skipped): the outermost
       canvas there, or the deepest component where there is none. */
    juce::Component *findComponentAt(juce::Point<int> screenPos);
    void createPatcherview();
    void freePatcherview();
    void centerMagnifierOnPosition(juce::Point<int> screenPos);
    /* Copies one of the synchronized attributes between the views (from the source when fromSource). */
    void synchronizeAttr(symbol *name, bool fromSource);
    void synchronizeAttributes();
    void positionMagnifier();

    /* A notice from one of the two views (the magnifier object's "notify"). */
    void viewNotified(object *sender, symbol *msg, void *data);

    int getMode() const noexcept { return mode; }
    void setMode(int m);
    object *getSourceView() const noexcept { return sourceView; }
    object *getFloatingView() const noexcept { return floatingView; }
    PatcherComponent *getSourceCanvas() const noexcept;
    ClippedToPathComponent &getContentHolder() const noexcept { return *contentHolder; }
    const juce::Path &getLensPath() const noexcept { return lensPath; }
    const juce::Path &getHandlePath() const noexcept { return handlePath; }
    juce::Component &getSettingsButton() const noexcept { return *settingsButton; }

    /* The settings button's bounds for a lens of that size (k = the circle-to-corner gap's leg). */
    static juce::Rectangle<int> settingsButtonBounds(int w, int h);
    /* The canvas region a lens of that size shows around a canvas point: half the lens, hence zoom 2. */
    static juce::Rectangle<double> visibleCanvasRectFor(double cx, double cy, int w, int h);
    /* Where the lens goes when first shown: centred in that area. */
    static juce::Point<int> centredPosition(juce::Rectangle<int> userArea, int w, int h);
    /* Forgets the remembered lens position (the first show of a run centres the lens). */
    static void resetRememberedPosition();
    static juce::Point<int> getRememberedPosition();

    /* How many times the lens has been painted (for tests that the idle lens does not repaint). */
    int getPaintCount() const noexcept { return paints; }

    void settingsButtonClicked() override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    void timerCallback() override;
    bool optionHeld(const juce::MouseEvent &e) const;
    bool acceptsView(object *view) const;
    void dropSource();
    void updateWindowOutline();
    void scrollFloatingView(const double visible[4]);

    struct _magnifier *magnifier;
    int mode = underCursor;
    std::unique_ptr<SettingsButtonComponent> settingsButton;
    std::unique_ptr<ClippedToPathComponent> contentHolder;
    float rimThickness = 5.0f;
    juce::Path handlePath, lensPath;
    juce::Point<int> dragStart;
    juce::Component::SafePointer<PatcherComponent> sourceCanvas;
    object *sourceView = nullptr;
    object *floatingView = nullptr;
    bool ignoreDrags = false;
    bool settingsMenuOpen = false;
    bool listening = false;
    bool hiddenWhileInactive = false;
    int paints = 0;
    // The second view the last span and scroll were given to, and what they were.
    object *placedView = nullptr;
    double placedSpan[4] = {0, 0, 0, 0};
    double placedVisible[4] = {0, 0, 0, 0};
    // The handle (filled and stroked in the rim's colour) drawn once per size and colour, and the bands of
    // rows its pixels take.
    juce::Image handleImage;
    juce::Colour handleColour;
    std::vector<juce::Rectangle<int>> handleBands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherMagnifierComponent)
};

#endif

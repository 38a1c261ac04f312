/*
** The desktop window of a popup holder: it takes a patcher view's canvas as its child, draws a rounded frame
** around it (optionally with an arrow pointing at the toolbar button it belongs to), sits beside that
** button, keeps itself on screen, may grow in and out, may follow its owner's window and may close when the
** user clicks elsewhere. Invariants: the canvas sits inside the holder inset by getBorderSize(); the
** canvas, the content, the anchor and the followed window are held weakly, since each may go first; the
** holder is on the desktop only between vis and invis; its window is owned by the followed window's only
** while it is shown following one. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_POPUPHOLDER_JPOPUPHOLDERCOMPONENT_H
#define PLIX_UI_WINDOWS_POPUPHOLDER_JPOPUPHOLDERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <memory>

class WindowFollower;

class JPopupHolderComponent : public juce::Component {
public:
    /* popupView: the patcher view shown (not owned); its canvas becomes this component's child. */
    explicit JPopupHolderComponent(object *popupView);
    ~JPopupHolderComponent() override;

    /* Takes c (null: none) as the canvas shown inside the border, in place of the current one. */
    void setPatcherComponent(juce::Component *c);
    juce::Component *getPatcherComponent() const noexcept { return patcherComponent.getComponent(); }
    /* Makes the canvas's screen rectangle r: the holder becomes r grown by the border. */
    void setPatcherComponentBounds(juce::Rectangle<int> r);
    juce::BorderSize<int> getBorderSize() const;

    /* Shows the holder beside its button, kept on screen; modally (a click outside closes it) when asked. */
    void vis(bool modal);
    /* Hides it and tells the view it is no longer visible. */
    void invis();
    /* Places the holder beside its button: the anchor when one is set, else the owner view's toolbar item
       for the toolbar command; nothing without either. */
    void positionNearToolbarButton();
    void adjustBoundsToKeepOnScreen();
    /* The button's screen rectangle and its toolbar's position; false (and both left alone) without one. */
    bool getToolbarButtonRectAndBar(juce::Rectangle<int> &button, int &barPosition) const;

    /* A component standing for the toolbar button (held weakly) on a toolbar at barPosition: the popup sits
       beside it instead of asking the owner view. Null clears it. */
    void setAnchor(juce::Component *anchor, int barPosition);
    juce::Component *getAnchor() const noexcept { return anchor.getComponent(); }

    /* Follows target's window (null: none), replacing a follower of another window. */
    void followComponent(juce::Component *target);
    /* Follows the owner view's window when "followownerview" is set. */
    void addWindowFollower();
    void removeWindowFollower();
    WindowFollower *getFollower() const noexcept { return follower.get(); }
    /* The X window that owns the holder's window now (kept in front of it by the window manager), 0: none. */
    unsigned long getNativeOwner() const noexcept { return nativeOwner; }

    juce::Colour getBackgroundColor() const;
    void setupClickScreenComponent();
    juce::Component *getClickScreen() const noexcept { return clickScreen.get(); }
    bool isShownModally() const noexcept { return modal; }

    // The settings, as the holder's attributes set them.
    object *ownerView = nullptr;
    symbol *toolbarCommand = nullptr;
    bool drawArrow = false, followOwnerView = false, ignoreKeyPresses = false, positionInsideToolbar = false;
    bool canDragBackground = false, clickScreenBlocksMouse = false;
    juce::Colour borderColour = juce::Colours::darkgrey;
    float cornerSize = 10.0f;
    int toolbarOffset = 0, animationTime = 0, animationGrowPosition = 0;
    int followEdges = 5;
    int arrowSize = 16;
    juce::Point<int> arrowTip;   // on the screen
    int arrowSide = 0;

    float getBorderThickness() const noexcept { return borderThickness; }
    /* Keeps the canvas where it is on the screen: the holder moves and shrinks or grows around it. */
    void setBorderThickness(float thickness);

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &) override {}
    void paint(juce::Graphics &g) override;
    void focusGained(FocusChangeType) override {}
    void focusLost(FocusChangeType) override {}
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void resized() override;
    void inputAttemptWhenModal() override;

private:
    void animateVisible();
    void animateInvisible();
    /* Makes owner's window the owner of the holder's window; null unties it. Nothing off the desktop. */
    void setNativeOwner(juce::Component *owner);

    object *popupView;
    std::unique_ptr<WindowFollower> follower;
    unsigned long nativeOwner = 0;
    juce::Component::SafePointer<juce::Component> patcherComponent;
    juce::Component::SafePointer<juce::Component> contentComponent;
    juce::Component::SafePointer<juce::Component> anchor;
    int anchorBar = 0;
    std::unique_ptr<juce::Component> clickScreen;
    bool closing = false;
    juce::Point<int> dragOrigin;
    bool wantsFocus = false;
    bool modal = false;
    float borderThickness = 3.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JPopupHolderComponent)
};

#endif

/*
** The canvas's listeners and its hover state: owns the listeners in the order they were made, passes every
** event to all of them from the last made to the first, and turns a change of hovered target into one exit
** event of the old kind followed by one enter event of the new kind. Invariant: the hover kind is one of
** PatcherComponentListener::HoverKind; the index means something only for inlets, outlets and cords.
*/
#ifndef PLIX_UI_PATCHERVIEW_LISTENERS_PATCHERCOMPONENTLISTENERLIST_H
#define PLIX_UI_PATCHERVIEW_LISTENERS_PATCHERCOMPONENTLISTENERLIST_H

#include "ui/patcherview/listeners/PatcherComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PatcherComponentListenerList {
public:
    /* canvas: handed to every event (not owned; may be null in tests). */
    explicit PatcherComponentListenerList(PatcherComponent *canvas);
    ~PatcherComponentListenerList();

    /* Takes ownership; listeners are deleted with the list, the last added first. */
    void add(std::unique_ptr<PatcherComponentListener> listener);
    int size() const noexcept { return (int)listeners.size(); }
    PatcherComponentListener *get(int i) const { return listeners[(size_t)i].get(); }

    /* Calls fn(listener, canvas) on every listener, the last added first. */
    template <typename Fn> void call(Fn &&fn)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        for (auto i = listeners.size(); i-- > 0;)
            fn(*listeners[i], canvas);
    }

    /* The hovered target: component under the mouse, kind and index (inlet, outlet or cord segment). */
    juce::Component *getHoverTarget() const noexcept { return hoverTarget.getComponent(); }
    int getHoverKind() const noexcept { return hoverKind; }
    int getHoverIndex() const noexcept { return hoverIndex; }

    /* Records a new hovered target, raising the old kind's exit event first and the new kind's enter event
       after; the same target, kind and index raise nothing. A kind outside HoverKind counts as none. Returns
       whether anything changed. */
    bool setHover(juce::Component *target, int kind, int index);

private:
    void raiseExit(int kind);
    void raiseEnter(int kind);

    PatcherComponent *canvas;
    std::vector<std::unique_ptr<PatcherComponentListener>> listeners;
    juce::Component::SafePointer<juce::Component> hoverTarget;
    int hoverKind = PatcherComponentListener::hoverNone;
    int hoverIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherComponentListenerList)
};

#endif

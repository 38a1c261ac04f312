/*
** What a box needs to hand pointer events to its object: the kernel's modifier word for a GUI event, the
** 80-byte pointer record of multitouch classes, and the set of pointers pressed on a box, which opens a user
** gesture with the first press and ends it with the last release. Invariants: a pointer (source type,
** index) is in the set at most once; the gesture is open by the set exactly while it holds a pointer and
** gestureOpened is set. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_BOXPOINTERSET_H
#define PLIX_UI_PATCHERVIEW_MOUSE_BOXPOINTERSET_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

/* Kernel modifier bits. On Linux Ctrl is the command key and the contextual click is the right button only;
   the control bit is never set by Ctrl. */
enum : long {
    kmod_command = 1,
    kmod_shift = 2,
    kmod_control = 4,
    kmod_option = 8,
    kmod_leftbutton = 16,
    kmod_rightbutton = 32,
    kmod_middlebutton = 64,
    kmod_contextual = 128
};

/* The kernel modifier word of the GUI library's modifier keys. */
long kernel_modifiers(const juce::ModifierKeys &mods);

/* Source kinds of the pointer record. */
enum : int32_t { kpointer_mouse = 1, kpointer_touch = 2, kpointer_other = 3 };

/* The record a multitouch class receives by address, laid out as objects expect it. */
struct t_pointer_record {
    int32_t kind;
    int32_t pad0;
    int64_t index;
    double x, y;       /* box-relative canvas units */
    int32_t modifiers;
    int32_t pad1;
    double pressure, orientation, rotation, tiltx, tilty;
};
static_assert(sizeof(t_pointer_record) == 80, "objects read the pointer record at fixed offsets");

/* Fills a record from a GUI event; x and y are the box-relative canvas position. */
t_pointer_record make_pointer_record(const juce::MouseEvent &e, double x, double y);

class BoxPointerSet {
public:
    using Pointer = std::pair<int, int>; /* input source type, source index */
    static Pointer pointerOf(const juce::MouseInputSource &s) { return {(int)s.getType(), s.getIndex()}; }

    ~BoxPointerSet();

    /* Adds p; the first pointer opens a user gesture unless one is open already. */
    void record(Pointer p);
    /* Removes p keeping the order; the last one ends the gesture this set opened. */
    void release(Pointer p);
    bool contains(Pointer p) const;
    bool empty() const noexcept { return pointers.empty(); }
    bool gestureOpenedHere() const noexcept { return gestureOpened; }

private:
    std::vector<Pointer> pointers;
    bool gestureOpened = false;
};

/* Whether a mouse message of pointer p reaches the object: a box that follows one pointer at a time ignores
   other pointers while one is pressed, and drags and releases of pointers it never saw pressed. A
   multitouch box sees every pointer. */
bool box_pointer_may_send(const BoxPointerSet &pressed, BoxPointerSet::Pointer p, bool multitouch, bool dragOrUp);

#endif

/*
** The drag list's component in a patcher view: a tree view (no indent, root hidden, one selection) of one row
** per item the owner counts, rows painted by the owner through the view's drawing context, their events handed
** to the owner (see draglist.h). Invariants: the rows are indices 0 to n - 1 of the owner's last count; the
** component never outlives its view. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_DRAGLIST_PLAYLISTCOMPONENT_H
#define PLIX_UI_WINDOWS_DRAGLIST_PLAYLISTCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

#include <memory>

/* A drag container of its own: the rows' drags start inside it. */
class PlaylistComponent : public juce::Component, public juce::DragAndDropContainer {
public:
    PlaylistComponent(object *view, object *owner, double rowHeight);
    ~PlaylistComponent() override;
    /* The rows built again from the owner's count. */
    void regenerateTree();
    void setRowHeight(double h);
    double getRowHeight() const { return rowHeight; }
    juce::TreeView &getTree() { return tree; }
    object *getView() const { return view; }
    object *getOwner() const { return owner; }
    void setBackground(const t_jrgba &c) { background = c; }

    void paint(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &) override { return false; }
    void resized() override;

private:
    object *view, *owner;
    juce::TreeView tree;
    std::unique_ptr<juce::TreeViewItem> root;
    t_jrgba background{1, 1, 1, 1}, lines{0.85, 0.85, 0.85, 1};
    double rowHeight;
};

/* The message a row's event sends the owner, with its position within the row (shifted up by index row
   heights for the hooks the tree gives in the whole list's coordinates). For tests of the arithmetic. */
double playlist_rowy(double y, int index, double rowHeight, bool wholeListCoordinates);

#endif

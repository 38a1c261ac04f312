/*
** The on-screen part of the "results" box: a list box whose rows are all asked of the box's controller when
** they are painted. Every question goes to the controller under "<prefix>_<base name>" (the selectors made
** once per base name and kept). ResultsComponent holds the list box and its model (Results); each row is a
** ResultsRowComponent that owns the row's optional preview component.
** Invariants: main thread only (asserted); the list holds no row data of its own; a text the controller
** hands over with its free flag set is released once, after it was copied; without a controller no message
** is sent and the list has no rows.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

struct _hashtab;
struct _jbox;
class ResultsComponent;

class Results : public juce::ListBoxModel {
public:
    Results(object *controller, struct _jbox *box, ResultsComponent *owner);
    ~Results() override;

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
    juce::Component *refreshComponentForRow(int row, bool selected, juce::Component *existing) override;
    void listBoxItemClicked(int row, const juce::MouseEvent &e) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent &e) override;
    void selectedRowsChanged(int lastRow) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;

    /* Paints a row whose text starts after a preview of width left. */
    void paintListBoxItemInternal(int row, juce::Graphics &g, int left, int width, int height, bool selected);
    /* The row's text from "getitem" (the image stays empty). */
    void getItem(int row, bool selected, juce::Image &image, juce::String &text);
    /* The row's context menu: asked, shown at the mouse and the choice (from 1) sent back. */
    void contextualMenu(int row, const juce::MouseEvent &e);
    long submenuCount(int row);
    /* "<prefix>_<base>", made once per base name. */
    symbol *makeSelector(const char *base);
    /* The answer of "getcontextmenu": its texts, the array released when the controller allocated it. */
    juce::StringArray contextMenuItems(int row);

    object *getController() const { return controller; }
    struct _jbox *getBox() const { return box; }
    ResultsComponent *getOwner() const { return owner; }

private:
    symbol *makeSelectorSlow(const char *base);
    juce::Font rowFont();

    object *controller;
    struct _jbox *box;
    ResultsComponent *owner;
    struct _hashtab *selectors = nullptr;
    /* The selectors a painted row asks, found by their base names without the table. */
    struct Fast {
        const char *base;
        symbol *full;
    };
    Fast fast[4] = {{"getitem", nullptr}, {"itemcolors", nullptr}, {"itemsubmenucount", nullptr}, {"count", nullptr}};
    juce::Font font;
    symbol *fontName = nullptr;
    double fontSize = 0.0;
    bool fontMade = false;

    JUCE_DECLARE_NON_COPYABLE(Results)
};

class ResultsRowComponent : public juce::Component {
public:
    ResultsRowComponent(Results &model, juce::Component *preview);
    ~ResultsRowComponent() override;

    void setRow(int row);
    int getRow() const { return row; }
    void setSelected(bool s) { selected = s; }
    juce::Component *getPreview() const { return preview.get(); }

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    Results &model;
    std::unique_ptr<juce::Component> preview;
    int row = -1;
    bool selected = false;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE(ResultsRowComponent)
};

/* No component of a patcher window is a drag container, so the list is its own: its rows' drags start here. */
class ResultsComponent : public juce::Component, public juce::DragAndDropContainer {
public:
    ResultsComponent(object *controller, struct _jbox *box, bool multiselect);
    ~ResultsComponent() override;

    void resized() override;

    /* Deselects all, reloads the rows, shows row 0 and repaints. */
    void updateList();
    /* Sends the selector to the controller with the row and its rectangle on screen (x, y, width, height). */
    void pop(symbol *selector, int row);
    /* Row -1 deselects all; another row is selected as a mouse-down with these modifiers would. */
    void setSelected(int row, juce::ModifierKeys mods);

    juce::ListBox &getListBox() { return listBox; }
    Results &getModel() { return model; }

    /* A drag of rows begins and ends: the controller is told "enableclickscreen" 0, then 1, when it answers it,
       so that a click screen it laid over a window lets the drop through. */
    void dragOperationStarted(const juce::DragAndDropTarget::SourceDetails &) override;
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails &) override;

private:
    Results model;
    juce::ListBox listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ResultsComponent)
};

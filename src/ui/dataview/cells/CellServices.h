/*
** What the data view's cells use from the window layer above them: the check box of the window frames, the
** hint bubble, the modal large-text editor, the file and folder panels and the font panel's recent and
** favourite fonts. The window
** layer's start-up fills the record; until then each entry is null and the cell that needs it posts
** "... not available yet" (the check box falls back to the GUI library's own toggle button).
** Invariants: filled once on the main thread before any table is shown; never emptied while cells exist.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_CELLSERVICES_H
#define PLIX_UI_DATAVIEW_CELLS_CELLSERVICES_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <memory>

struct _dictionary;

struct DataCellServices {
    /** A check box without text, painted in the named interface colour, in font. */
    std::unique_ptr<juce::Button> (*makeCheckBox)(symbol *colourName, const juce::Font &font) = nullptr;
    /** A hint bubble on the desktop pointing at (x, y) on the screen beside target (screen bounds), kept on top,
        ignoring clicks and keys, in the assistance colours; null when it cannot be shown. */
    std::unique_ptr<juce::Component> (*showHintBubble)(int x, int y, juce::Rectangle<int> target,
                                                       const juce::String &text) = nullptr;
    /** Runs the modal large-text editor over watched: 1 with text replaced on OK, 0 when cancelled. */
    int (*runTextEditor)(juce::Component *watched, const juce::String &title, juce::String &text) = nullptr;
    /** The open-file panel over the types (count 0: every file) and the folder panel: 0 with the choice (the
        name in MAX_FILENAME_CHARS, the folder), non-zero when cancelled. */
    short (*openDialog)(char *name, short *path, t_fourcc *type, const t_fourcc *types, short count) = nullptr;
    short (*chooseFolder)(short *path) = nullptr;
    /** The font panel's fonts: the recent ones (fixed-width only when asked) and the favourites, as
        dictionaries keyed by font name (not owned), and adding to each. */
    struct _dictionary *(*recentFonts)(long fixedWidthOnly) = nullptr;
    struct _dictionary *(*favouriteFonts)() = nullptr;
    void (*addRecentFont)(symbol *name) = nullptr;
    void (*addFavouriteFont)(symbol *name) = nullptr;
};

/** The record the cells read. */
DataCellServices &dataCellServices();

/** The window layer's start-up: fills the record and registers the cell, info-button and click-screen
    factories with the table component. */
void dataCells_register(const DataCellServices &services);

#endif

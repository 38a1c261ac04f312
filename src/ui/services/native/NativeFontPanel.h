/*
** The font panel: a window listing the installed families and a size, reporting each accepted choice to
** the application object ("fontpanelfontname", "fontpanelfontsize", "fontpanelfontcolor"). With fixed-width
** only set, a proportional family is refused: the previous font stays, is reported again and reselected.
** One panel per process, made on first use; message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/jgraphics_types.h"

#include <optional>

class NativeFontPanel : public juce::DocumentWindow, private juce::ListBoxModel
{
public:
    /** The one panel, made on first use. */
    static NativeFontPanel &get();
    /** True when the panel has been made (asking does not make it). */
    static bool exists();
    /** True when a family of that name is installed. */
    static bool isInstalled(const juce::String &family);
    /** True when the family's glyphs are all of one width. */
    static bool isFixedWidth(const juce::String &family);
    /** The family used for a name: itself when installed, else the preferred default font, else the sans. */
    static juce::String resolve(const juce::String &family);

    /** Puts a font into the panel and remembers it. */
    void setSelection(const juce::String &family, std::optional<t_jrgba> colour, bool fixedWidthOnly,
                      double size);
    /** The user chose a family (or a size, family unchanged): the font-change step. */
    void fontChosen(const juce::String &family, double size);

    juce::String getSelectedFamily() const { return family; }
    double getSelectedSize() const { return size; }
    /** The list of families the user picks from. */
    juce::ListBox &getFamilyList();

    ~NativeFontPanel() override;

private:
    NativeFontPanel();
    void closeButtonPressed() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics &, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void report() const;
    void showSelection();

    juce::StringArray families;
    juce::String family;
    double size = 12.0;
    std::optional<t_jrgba> colour;
    bool fixedWidthOnly = false;
    bool hasSelection = false;
    bool showing = false; // raised while the panel itself moves its selection

    struct Content;
    Content *content = nullptr; // owned as the window's content component

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NativeFontPanel)
};

/*
** The C++ tokeniser: the GUI library's, with the colour scheme taken from the theme's expression colours and
** "jed_cpp_preprocessor" for preprocessor lines. No state of its own.
*/
#ifndef PLIX_UI_CODEEDITOR_TOKENISERS_PLIXCPLUSPLUSCODETOKENISER_H
#define PLIX_UI_CODEEDITOR_TOKENISERS_PLIXCPLUSPLUSCODETOKENISER_H

#include <juce_gui_extra/juce_gui_extra.h>

class PlixCPlusPlusCodeTokeniser : public juce::CPlusPlusCodeTokeniser {
public:
    PlixCPlusPlusCodeTokeniser() = default;
    ~PlixCPlusPlusCodeTokeniser() override = default;

    /* The library's 11 classes with the theme's colours, built afresh. */
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlixCPlusPlusCodeTokeniser)
};

#endif

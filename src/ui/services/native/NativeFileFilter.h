/*
** What the open and save panels show: every folder, and the files whose names match one of the wildcard
** patterns, ignoring case (every file when there are none). Patterns come from the file types' suffixes;
** texts grow as needed, nothing is cut at a fixed size.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <string>

/* "*.a,*.b,..." for the suffixes of the types, in order; empty when they have none. */
std::string nativePatternsOf(const t_fourcc *types, long ntypes);

/* The filters of a patterns text: "," and ":" count as ";", tokens are trimmed, empty ones dropped. */
juce::StringArray nativeFiltersOf(const juce::String &patterns);

class NativeFileFilter : public juce::FileFilter
{
public:
    explicit NativeFileFilter(juce::StringArray filters);

    /** True when the name matches one of the filters (ignoring case), or there are no filters. */
    bool matchesName(const juce::String &name) const;

    bool isFileSuitable(const juce::File &file) const override;
    bool isDirectorySuitable(const juce::File &) const override { return true; }

private:
    juce::StringArray filters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NativeFileFilter)
};

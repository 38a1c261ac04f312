/*
** The panels' file filter. Matching ignores case on every file system: the patterns name suffixes, and a
** file "A.JSON" is a JSON file however the disk spells it.
*/
#include "ui/services/native/NativeFileFilter.h"

#include "files/formats/fileformat.h"

std::string nativePatternsOf(const t_fourcc *types, long ntypes)
{
    std::string out;
    for (long i = 0; types && i < ntypes; i++) {
        symbol *suffixes[FILEFORMAT_MAX_TYPESUFFIXES] = {};
        long count = 0;
        fileformat_typetosuffix(types[i], suffixes, &count);
        for (long k = 0; k < count && k < FILEFORMAT_MAX_TYPESUFFIXES; k++) {
            if (!suffixes[k] || !suffixes[k]->s_name[0])
                continue;
            out += out.empty() ? "*" : ",*";
            out += suffixes[k]->s_name;
        }
    }
    return out;
}

juce::StringArray nativeFiltersOf(const juce::String &patterns)
{
    juce::StringArray out;
    out.addTokens(patterns.replaceCharacters(",:", ";;"), ";", "");
    out.trim();
    out.removeEmptyStrings();
    return out;
}

NativeFileFilter::NativeFileFilter(juce::StringArray f)
    : juce::FileFilter(f.joinIntoString(";")), filters(std::move(f))
{
}

bool NativeFileFilter::matchesName(const juce::String &name) const
{
    if (filters.isEmpty())
        return true;
    for (const auto &f : filters)
        if (name.matchesWildcard(f, true))
            return true;
    return false;
}

bool NativeFileFilter::isFileSuitable(const juce::File &file) const
{
    return matchesName(file.getFileName());
}

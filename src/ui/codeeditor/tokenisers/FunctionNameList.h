/*
** A list of function names that the script tokenisers colour: the names in the order they were added, each
** once (the same text, case included, is added only once), and a set over the names of 2 to 16 characters
** (the only ones a tokeniser asks for) so that asking costs the same whatever the list's length.
** Invariants: the list never shrinks; the set holds exactly the names of the list of 2 to 16 characters.
** Main thread (or before any editor tokenises): the list takes no lock.
*/
#ifndef PLIX_UI_CODEEDITOR_TOKENISERS_FUNCTIONNAMELIST_H
#define PLIX_UI_CODEEDITOR_TOKENISERS_FUNCTIONNAMELIST_H

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class FunctionNameList {
public:
    /* The longest name a tokeniser tests against the lists. */
    static constexpr int maxTestedLength = 16;

    FunctionNameList() = default;

    /* Adds the name unless the list holds the same text: true when it was added. */
    bool add(const juce::String &name);
    /* Whether the n characters at chars are a name of the list (n from 2 to maxTestedLength; false otherwise). */
    bool contains(const juce::juce_wchar *chars, int n) const noexcept;
    /* The names, in the order they were added. */
    const juce::StringArray &getNames() const noexcept { return names; }
    int size() const noexcept { return names.size(); }

private:
    struct Slot {
        uint32_t hash = 0;
        int16_t length = 0;  // 0: empty slot
        juce::juce_wchar chars[maxTestedLength] = {};
    };
    static uint32_t hashOf(const juce::juce_wchar *chars, int n) noexcept;
    bool containsTested(const juce::juce_wchar *chars, int n, uint32_t hash) const noexcept;
    void insertTested(const juce::juce_wchar *chars, int n, uint32_t hash);
    void grow();

    juce::StringArray names;
    std::vector<Slot> slots;  // open addressing, a power of two long, at most half full
    int used = 0;

    JUCE_LEAK_DETECTOR(FunctionNameList)
};

#endif

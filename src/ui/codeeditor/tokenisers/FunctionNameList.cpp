/*
** The function-name list of the script tokenisers (see FunctionNameList.h).
*/
#include "ui/codeeditor/tokenisers/FunctionNameList.h"

#include <cassert>

// Keeps names of 2 to 16 characters twice, in the ordered array and in an open-addressed hash set;
// names of other lengths live in the array alone and are searched for there when added. add and
// contains hash the characters once and pass the hash down, and grow reuses the hash stored in
// each slot.
uint32_t FunctionNameList::hashOf(const juce::juce_wchar *chars, int n) noexcept
{
    uint32_t h = 2166136261u;
    for (int i = 0; i < n; ++i) {
        h ^= (uint32_t)chars[i];
        h *= 16777619u;
    }
    return h;
}

bool FunctionNameList::containsTested(const juce::juce_wchar *chars, int n, uint32_t hash) const noexcept
{
    if (slots.empty())
        return false;
    const size_t mask = slots.size() - 1;
    // Linear probing ends at the first empty slot. One exists because the table is at most half
    // full, and since names are never removed it proves the name absent.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &s = slots[i];
        if (s.length == 0)
            return false;
        if (s.hash == hash && s.length == n) {
            int k = 0;
            while (k < n && s.chars[k] == chars[k])
                ++k;
            if (k == n)
                return true;
        }
    }
}

void FunctionNameList::insertTested(const juce::juce_wchar *chars, int n, uint32_t hash)
{
    assert(n >= 2 && n <= maxTestedLength);
    // Growing comes before probing, so the loop below finds a free slot: with 64 slots, the 33rd
    // name (33 * 2 = 66) doubles the table to 128.
    if ((size_t)(used + 1) * 2 > slots.size())
        grow();
    const size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    while (slots[i].length != 0)
        i = (i + 1) & mask;
    Slot &s = slots[i];
    s.hash = hash;
    s.length = (int16_t)n;
    for (int k = 0; k < n; ++k)
        s.chars[k] = chars[k];
    ++used;
}

void FunctionNameList::grow()
{
    std::vector<Slot> old;
    old.swap(slots);
    slots.resize(old.empty() ? 64 : old.size() * 2);
    // insertTested counts the names again; the old ones fill at most a quarter of the new table,
    // so it does not grow again here.
    used = 0;
    for (const Slot &s : old)
        if (s.length != 0)
            insertTested(s.chars, s.length, s.hash);
}

bool FunctionNameList::add(const juce::String &name)
{
    const int n = name.length();
    if (n >= 2 && n <= maxTestedLength) {
        juce::juce_wchar chars[maxTestedLength];
        auto p = name.getCharPointer();
        for (int i = 0; i < n; ++i)
            chars[i] = p.getAndAdvance();
        const uint32_t h = hashOf(chars, n);
        if (containsTested(chars, n, h))
            return false;
        // insertTested does not look for duplicates; the test above has ruled them out.
        insertTested(chars, n, h);
    } else if (names.contains(name, false)) {
        return false;
    }
    names.add(name);
    return true;
}

bool FunctionNameList::contains(const juce::juce_wchar *chars, int n) const noexcept
{
    if (n < 2 || n > maxTestedLength || used == 0)
        return false;
    return containsTested(chars, n, hashOf(chars, n));
}

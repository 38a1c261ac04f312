// The argument vector a stand-in for starting a program receives, as words, for the tests' records.
// The vector ends at its null entry, which is not a word.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> argv_words(char *const argv[])
{
    std::vector<std::string> words;
    for (char *const *p = argv; *p; ++p)
        words.push_back(*p);
    return words;
}

/*
** The platform layer's own splitting of a path name at its last slash, shared by its file sources. Purely
** textual: nothing is resolved. The folder of a name without a slash is ".", of "/x" is "/"; the last part
** of a name without a slash is the name itself.
*/
#ifndef PLIX_PLATFORM_PLATFORM_PATHNAME_H
#define PLIX_PLATFORM_PLATFORM_PATHNAME_H

#include <string>

inline std::string platform_pathname_folder(const std::string &name)
{
    size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : name.substr(0, slash);
}

inline std::string platform_pathname_last(const std::string &name)
{
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

#endif

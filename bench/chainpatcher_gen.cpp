// Writes the chain patcher of bigpatcher_bench to a file, to open it in the application or a profiler:
//   chainpatcher_gen <adders> <file>
#include "chain_patcher.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    char *end = nullptr;
    long n = argc == 3 ? std::strtol(argv[1], &end, 10) : -1;
    if (argc != 3 || !end || *end || n < 0) {
        std::fprintf(stderr, "usage: chainpatcher_gen <adders> <file>\n");
        return 2;
    }
    const std::string t = chain_patcher::text(n);
    // Written beside the file and renamed over it: a file of that name is never left half written.
    const std::string temp = std::string(argv[2]) + ".tmp";
    FILE *f = std::fopen(temp.c_str(), "wb");
    bool written = f && std::fwrite(t.data(), 1, t.size(), f) == t.size();
    if (f && std::fclose(f) != 0)
        written = false;
    if (!written || std::rename(temp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "chainpatcher_gen: cannot write %s: %s\n", argv[2], std::strerror(errno));
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}

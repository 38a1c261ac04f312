// A temporary folder per test for the file tests: files are written into it as small fixtures, and it is
// registered as a path id so the path calls reach it. Removed with everything in it at the end.
#pragma once

#include <string>

#include "files/files.h"
#include "kernel/symbols/symbol.h"

/* The type codes the tests give files, written out as the files carry them. */
const t_fourcc QXAC = PLIX_FOURCC('q', 'x', '@', 'c');
const t_fourcc TEXT = PLIX_FOURCC('T', 'E', 'X', 'T');
const t_fourcc JSON = PLIX_FOURCC('J', 'S', 'O', 'N');
const t_fourcc FOLD = PLIX_FOURCC('f', 'o', 'l', 'd');
const t_fourcc ILAX = PLIX_FOURCC('i', 'L', 'a', 'X');

/* A type code from its four letters ("TEXT"). */
constexpr t_fourcc fcc(const char (&s)[5])
{
    return PLIX_FOURCC(s[0], s[1], s[2], s[3]);
}
/* The type code the format table gives a type name (padded with blanks to four). */
t_fourcc fc(const char *s);

/* The whole file as bytes; "" when it cannot be read. */
std::string slurp(const std::string &path);
/* The path id of a folder given by its full name; a test fails when the folder has none. */
short folder_id(const std::string &dir);
/* The native name of a path id, "!" for none or one that cannot be named. */
std::string native_of(short id);
/* The symbol "box", the class namespace of boxes. */
inline symbol *box() { return gensym("box"); }

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &dir() const { return dir_; }
    short path() const { return path_; }
    std::string full(const std::string &name) const { return dir_ + "/" + name; }
    /* Writes the bytes to the file (made or replaced). */
    void write(const std::string &name, const std::string &bytes) const;
    void mkdir(const std::string &name) const;
    /* Sets the file's modification time to the given seconds since 1970. */
    void setmtime(const std::string &name, long long seconds) const;

private:
    std::string dir_;
    short path_ = 0;
};

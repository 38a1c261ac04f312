// A font the test owns: destroyed when the owner goes, however the test leaves.
// Holds a font jfont_create made, or none.
#pragma once

#include <memory>

#include "graphics/fonts/jfont.h"

struct FontDeleter {
    void operator()(t_jfont *f) const { jfont_destroy(f); }
};
using FontPtr = std::unique_ptr<t_jfont, FontDeleter>;

/*
** Private fonts: the font files of the "fonts" folder in the support folder, registered with the font
** configuration for this process only and made known to the GUI library's typeface list, so the interface
** can name them. The list holds exactly the files the configuration took, in the order they were taken.
*/
#include "graphics/fonts/fontinfo.h"
#include "graphics/fonts/textmeasure.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/objects/class.h"
#include "platform/platform_fonts.h"

namespace {

std::vector<std::string> *s_registered = nullptr;

} // namespace

extern "C" {

long plixprivatefonts_registerfolder(const char *folder)
{
    namespace fs = std::filesystem;
    if (!folder || !*folder)
        return 0;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return 0;
    std::vector<std::string> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path().string());
    std::sort(files.begin(), files.end());   // the same order on every file system
    if (!s_registered)
        s_registered = new std::vector<std::string>;
    long taken = 0;
    for (const std::string &f : files)
        if (platform_fonts_addfile(f.c_str())) {
            s_registered->push_back(f);
            taken++;
        }
    if (taken)
        juce::Typeface::scanFolderForFonts(juce::File(textmeasure_string(folder)));
    return taken;
}

void plixprivatefonts_init(void)
{
    char support[4096];
    if (!g_fonts_seams.supportfolder(support, sizeof support))
        return;
    std::string folder = (std::filesystem::path(support) / "fonts").string();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return;
    plixprivatefonts_registerfolder(folder.c_str());
    g_fonts_seams.quittask_install(PLIX_METHOD(plixprivatefonts_quittask), nullptr);
}

long plixprivatefonts_count(void)
{
    return s_registered ? static_cast<long>(s_registered->size()) : 0;
}

const char *plixprivatefonts_path(long index)
{
    if (!s_registered || index < 0 || static_cast<size_t>(index) >= s_registered->size())
        return nullptr;
    return (*s_registered)[static_cast<size_t>(index)].c_str();
}

void plixprivatefonts_quittask(void)
{
    delete s_registered;
    s_registered = nullptr;
}

} // extern "C"

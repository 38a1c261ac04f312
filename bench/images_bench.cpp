// Shared image files: one 256 x 256 PNG opened 1,000 times through the table of shared surfaces (one decode,
// then a look-up and a reference each time) against decoding the file each time. Both open the same file by
// name and path id and release every surface at the end of the round.
#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/files.h"
#include "graphics/images/jimage.h"
#include "bench_main.h"

namespace {

constexpr int k_opens = 1000;

struct Fixture {
    std::string dir;
    short path = 0;
    Fixture()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "plix-images-bench-XXXXXX").string();
        if (!mkdtemp(templ.data()))
            std::abort();
        dir = templ;
        juce::Image img(juce::Image::ARGB, 256, 256, true);
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++)
                img.setPixelAt(x, y, juce::Colour((juce::uint8)x, (juce::uint8)y, (juce::uint8)(x ^ y), (juce::uint8)255));
        juce::FileOutputStream out(juce::File(dir + "/shared.png"));
        juce::PNGImageFormat().writeImageToStream(img, out);
        char name[MAX_FILENAME_CHARS];
        if (path_frompathname(dir.c_str(), &path, name) != 0)
            std::abort();
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

template <t_jsurface *(*open)(const char *, short)>
void opens(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<t_jsurface *> held(k_opens);
    for (auto _ : state) {
        for (t_jsurface *&s : held) {
            s = open("shared.png", f.path);
            if (!s) {
                state.SkipWithError("the image did not load");
                return;
            }
        }
        for (t_jsurface *s : held)
            jgraphics_surface_destroy(s);
    }
    state.SetItemsProcessed(state.iterations() * k_opens);
}

void BM_SharedTable(benchmark::State &state)
{
    opens<jgraphics_image_surface_create_referenced>(state);
}

void BM_DecodeEachTime(benchmark::State &state)
{
    opens<jgraphics_image_surface_create_from_file>(state);
}

BENCHMARK(BM_SharedTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEachTime)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return bench_main::run(argc, argv); }

// Image files: loading by file, memory, base-64 and bundle resource; the shared table (one surface per file
// and path id, gone with its last reference); writers that replace files only when all was written, with
// the PNG resolution chunk; and refusal of images whose header claims more pixels than a surface may hold.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <zlib.h>

#include "files/files.h"
#include "graphics/gfx_testing.h"
#include "graphics/images/jimage.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder registered as a path id, removed at the end.
class Folder {
public:
    Folder()
    {
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer. The checks here are EXPECT because ASSERT returns from the function, which a
        // constructor does not allow.
        std::string templ = (fs::temp_directory_path() / "plix-images-XXXXXX").string();
        EXPECT_NE(mkdtemp(templ.data()), nullptr);
        dir = fs::canonical(templ).string();
        char file[MAX_FILENAME_CHARS];
        EXPECT_EQ(path_frompathname(dir.c_str(), &path, file), 0);
    }
    ~Folder()
    {
        // The error_code overload reports a failed removal through ec instead of throwing, since
        // an exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string full(const std::string &name) const { return dir + "/" + name; }
    void write(const std::string &name, const std::string &bytes) const
    {
        // Truncation lets a case replace a file it wrote earlier. The stream closes when the
        // function returns, so the bytes are on disk before a loader opens the file. Folders
        // inside the name must already exist.
        std::ofstream f(full(name), std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string read(const std::string &name) const
    {
        // A file that cannot be opened reads as an empty string, so a missing file and an empty
        // one look the same to the caller.
        std::ifstream f(full(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::string dir;
    short path = 0;
};

// Encoded bytes of a w x h image filled with c, in the format's own pixel format.
std::string encoded(juce::ImageFileFormat &&format, int w, int h, juce::Colour c,
                    juce::Image::PixelFormat pf = juce::Image::ARGB)
{
    juce::Image img(pf, w, h, true);
    img.clear(img.getBounds(), c);
    juce::MemoryOutputStream out;
    EXPECT_TRUE(format.writeImageToStream(img, out));
    // The length is passed explicitly because encoded images contain zero bytes, at which a plain
    // C string would end.
    return std::string((const char *)out.getData(), out.getDataSize());
}

// With RGB the encoder writes a file without an alpha channel. The load tests use that to tell an
// opaque PNG from one that carries alpha.
std::string png(int w, int h, juce::Colour c, juce::Image::PixelFormat pf = juce::Image::ARGB)
{
    return encoded(juce::PNGImageFormat(), w, h, c, pf);
}

std::string jpeg(int w, int h, juce::Colour c)
{
    // JPEG stores no alpha, so the source image is made without one.
    return encoded(juce::JPEGImageFormat(), w, h, c, juce::Image::RGB);
}

uint32_t be32(const std::string &s, size_t at)
{
    // Reading through unsigned char keeps bytes from 0x80 up from being sign-extended, and
    // widening before the shift keeps the top byte out of a sign bit. The bytes 00 01 86 a0 give
    // 100000. The caller must make sure that four bytes are there.
    auto *p = (const unsigned char *)s.data() + at;
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// The pixels per metre a PNG's resolution chunk records (both directions must agree), or -1 without one.
long png_ppm(const std::string &bytes)
{
    // Chunks start after the eight-byte PNG signature.
    size_t at = 8;
    // The smallest chunk takes 12 bytes: length, type and checksum at four bytes each, with no
    // data between them. With less than that left the walk ends.
    while (at + 12 <= bytes.size()) {
        const uint32_t len = be32(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "pHYs") {
            EXPECT_EQ(len, 9u);
            EXPECT_EQ(be32(bytes, at + 8), be32(bytes, at + 12));
            EXPECT_EQ(bytes[at + 16], 1); // metres
            // A PNG checksum covers the chunk's type and data but not its length field. For the
            // nine data bytes here that is 13 bytes from at + 4, and the stored value follows at
            // at + 17.
            const uint32_t crc = (uint32_t)crc32(0, (const Bytef *)bytes.data() + at + 4, 4 + len);
            EXPECT_EQ(crc, be32(bytes, at + 8 + len));
            return (long)be32(bytes, at + 8);
        }
        at += 12 + len;
    }
    return -1;
}

// Pointer equality and the reference count show that the surface is shared. The pictures differ in
// width, so a width tells which file, and which state of it, a surface was read from.
TEST(JImage, SharedTableGivesOneSurfacePerFileAndPathUntilTheLastRelease)
{
    Folder a, b;
    a.write("pic.png", png(3, 2, juce::Colours::red));
    b.write("pic.png", png(5, 4, juce::Colours::blue));
    t_jsurface *s1 = jgraphics_image_surface_create_referenced("pic.png", a.path);
    t_jsurface *s2 = jgraphics_image_surface_create_referenced("pic.png", a.path);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(s1->refcount, 2);
    // the same name in another folder is another file
    t_jsurface *other = jgraphics_image_surface_create_referenced("pic.png", b.path);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, s1);
    EXPECT_EQ(jgraphics_image_surface_get_width(other), 5);
    // Each create call took one reference, so it takes both destroys to drop the entry. With one
    // left out, the later load would still find the 3-pixel-wide picture.
    jgraphics_surface_destroy(s1);
    jgraphics_surface_destroy(s2);
    // gone from the table: the file is read again, as it is now
    a.write("pic.png", png(7, 1, juce::Colours::green));
    t_jsurface *s3 = jgraphics_image_surface_create_referenced("pic.png", a.path);
    ASSERT_NE(s3, nullptr);
    // Width 7 is the rewritten file and 3 would be the old surface. The count of 1 on the next
    // line shows a fresh entry, not a revived one.
    EXPECT_EQ(jgraphics_image_surface_get_width(s3), 7);
    EXPECT_EQ(s3->refcount, 1);
    jgraphics_surface_destroy(s3);
    jgraphics_surface_destroy(other);
    EXPECT_EQ(jgraphics_image_surface_create_referenced("missing.png", a.path), nullptr);
}

// Each picture is loaded twice, once as a file and once from the same bytes in memory, and the
// pixel format of the two results is compared. The damaged inputs after the loop must not crash
// the decoder.
TEST(JImage, FilesLoadAsArgbWhileMemoryKeepsTheDecodedFormat)
{
    Folder f;
    struct Case {
        const char *name;
        std::string bytes;
        juce::Image::PixelFormat from_memory;
        juce::Colour centre;
    } cases[] = {
        {"photo.jpg", jpeg(16, 16, juce::Colour(0xff2040c0)), juce::Image::RGB, juce::Colour(0xff2040c0)},
        {"alpha.png", png(4, 4, juce::Colour(0x80ff0000)), juce::Image::ARGB, juce::Colour(0x80ff0000)},
        {"opaque.png", png(4, 4, juce::Colours::green, juce::Image::RGB), juce::Image::RGB, juce::Colours::green},
    };
    for (const Case &c : cases) {
        f.write(c.name, c.bytes);
        t_jsurface *s = jgraphics_image_surface_create_from_file(c.name, f.path);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(jgraphics_image_from_surface(s)->getFormat(), juce::Image::ARGB) << c.name;
        // JPEG is lossy and half-transparent colours are rounded when stored multiplied by alpha,
        // so each channel may be off by up to 10.
        EXPECT_TRUE(gfxtest::near(s, 2, 2, c.centre, 10)) << c.name;
        jgraphics_surface_destroy(s);
        t_jsurface *m = jgraphics_image_surface_create_from_filedata(c.bytes.data(), c.bytes.size());
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(jgraphics_image_from_surface(m)->getFormat(), c.from_memory) << c.name;
        jgraphics_surface_destroy(m);
    }
    // a GIF of one pixel (the GUI library's first code refill read before its buffer: the sanitizers stop)
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\xff\x00\xff\xff\xff,\x00\x00\x00\x00"
                          "\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 35);
    t_jsurface *g = jgraphics_image_surface_create_from_filedata(gif.data(), gif.size());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(g), 1);
    // The pixel's colour comes straight from the GIF's palette, so no tolerance is needed.
    EXPECT_TRUE(gfxtest::near(g, 0, 0, juce::Colour(0xff00ff00), 0));
    jgraphics_surface_destroy(g);
    // Damaged files decode to nothing (the GUI library's GIF reader indexed before its buffer on a short block,
    // and its JPEG reader returned from libjpeg's error exit into a broken decoder).
    std::string badjpeg = jpeg(8, 8, juce::Colours::red);
    // The bytes ff c0 mark a baseline frame header. The assertion below must come before the
    // write, because adding 9 to npos would give a wrong index.
    const size_t sof = badjpeg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    // Counted from the marker, the frame header holds the marker (2 bytes), length (2), precision
    // (1), height (2) and width (2), which puts the component count at offset 9.
    badjpeg[sof + 9] = 0;  // no colour components
    std::string badgif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\xff\x00\xff\xff\xff,\x00GIF89a\x01\x00\x01"
                       "\x80\x00\x00\x00\x00\xff\x00\xff\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 52);
    std::string badcode = gif;
    // The offset is the 13 bytes of header and screen, plus 6 of palette, plus 10 of image
    // descriptor, which makes 29.
    badcode[29] = 40;  // minimum code size 40
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata(badjpeg.data(), badjpeg.size()), nullptr);
    // the GIF reader keeps the image it made before the data failed: any answer will do, without a fault
    for (const std::string &bytes : {badcode, badgif})
        jgraphics_surface_destroy(jgraphics_image_surface_create_from_filedata(bytes.data(), bytes.size()));
    // The name ends in a supported suffix, so the refusal has to come from the contents.
    f.write("text.png", "not an image at all");
    EXPECT_EQ(jgraphics_image_surface_create_from_file("text.png", f.path), nullptr);
    // The loop above wrote photo.jpg into the folder, but path id 0 does not lead there, so the
    // load finds nothing.
    EXPECT_EQ(jgraphics_image_surface_create_from_file("photo.jpg", 0), nullptr);
    // Either a null pointer with a length or a valid pointer with length zero must give null.
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata(nullptr, 10), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata("x", 0), nullptr);
}

TEST(JImage, HeadersClaimingMoreThanASurfaceAreRefusedBeforeDecoding)
{
    // A PNG header of 100000 x 100000 (40 GB of pixels).
    std::string big = png(1, 1, juce::Colours::red);
    const unsigned char side[4] = {0x00, 0x01, 0x86, 0xa0};
    // Width sits at offset 16, after the 8-byte signature and the chunk's length and type, and
    // height follows at 20. The header's checksum is left as it was for 1 x 1.
    big.replace(16, 4, (const char *)side, 4);
    big.replace(20, 4, (const char *)side, 4);
    // and a GIF of a 1 x 1 screen whose image is 65535 x 65535
    std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\xff\xff\xff\xff\x00", 23);
    gif.append(64, '\0');
    for (const std::string &bytes : {big, gif}) {
        // A new capture for each image ties the message to that image alone.
        PostCapture cap;
        EXPECT_EQ(jgraphics_image_surface_create_from_filedata(bytes.data(), bytes.size()), nullptr);
        const std::string posted = cap.text();
        // A failed decode would also return null. Only the posted message about the size shows
        // that the picture was refused for its claimed dimensions.
        EXPECT_NE(posted.find("jgraphics_image_surface_create_from_filedata: size"), std::string::npos) << posted;
    }
    struct Case {
        std::string bytes;
        // The expected return value of the header reader. Zero means no size could be found, and
        // then w and h are not compared.
        int ok;
        long w, h;
    } cases[] = {
        {png(3, 9, juce::Colours::red), 1, 3, 9},
        {jpeg(12, 5, juce::Colours::red), 1, 12, 5},
        {std::string("GIF87a\x10\x00\x20\x00", 10), 1, 16, 32},
        // a 1 x 1 screen whose first image (after an extension) is 300 x 2: the decoder sizes by the image
        {std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00!\xf9\x04\x00\x00\x00\x00\x00,\x00\x00\x00\x00"
                     "\x2c\x01\x02\x00\x00", 32), 1, 300, 2},
        // bytes the decoder skips before the image
        {std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00\x07\x00,\x00\x00\x00\x00\x2c\x01\x02\x00\x00", 24), 1, 300, 2},
        // an image with an empty side is none
        {std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x00\x00\x11\x49\x00", 23), 1, 0, 0},
        {std::string("\xff\xd8\xff\xe0\x00", 5), 0, 0, 0},   // cut before any frame header
        {"plain text", 0, 0, 0},
    };
    for (const Case &c : cases) {
        long w = 0, h = 0;
        // The size comes from the header alone: several of these inputs end before any pixel data.
        // A return of 1 with 0 x 0 means the format was recognised but holds no picture, which
        // differs from the 0 for plain text.
        EXPECT_EQ(jimage_sniff_size((const unsigned char *)c.bytes.data(), c.bytes.size(), &w, &h), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

TEST(JImage, Base64ThatIsNoImageIsNullWithAnErrorNeverAPlaceholder)
{
    t_jsurface *src = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 6, 3);
    jgraphics_image_surface_set_pixel(src, 1, 1, t_jrgba {0, 0, 1, 1});
    char *text = nullptr;
    long len = 0;
    // The text is allocated for the caller, who frees it with sysmem_freeptr further down. The
    // length leaves out the terminating zero, as the comparison with strlen shows.
    jgraphics_write_image_surface_to_base64(src, JGRAPHICS_FILEFORMAT_PNG, &text, &len);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ((size_t)len, std::strlen(text));
    t_jsurface *back = jgraphics_image_surface_create_from_base64(text, (unsigned long)len);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(back), 6);
    // PNG is lossless, so the single blue pixel must come back exactly.
    EXPECT_TRUE(gfxtest::near(back, 1, 1, juce::Colours::blue, 0));
    jgraphics_surface_destroy(back);
    sysmem_freeptr(text);
    jgraphics_surface_destroy(src);

    // The two failures must be told apart by their messages: text that decodes to something other
    // than a picture, and text that does not decode. In the first, 16 characters with one pad give
    // 4 * 3 - 1 = 11 bytes.
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"aGVsbG8gd29ybGQ=", "decodes to 11 bytes that are not an image"},  // "hello world"
        {"not base64 at all!", "is not base-64"},
    };
    for (const Case &c : cases) {
        PostCapture cap;
        EXPECT_EQ(jgraphics_image_surface_create_from_base64(c.text, std::strlen(c.text)), nullptr) << c.text;
        const std::string posted = cap.text();
        EXPECT_NE(posted.find(c.error), std::string::npos) << posted;
    }
    EXPECT_EQ(jgraphics_image_surface_create_from_base64(nullptr, 4), nullptr);

    t_jsurface *ph = jgraphics_image_surface_create_placeholder();
    EXPECT_EQ(jgraphics_image_surface_get_width(ph), 512);
    EXPECT_EQ(jgraphics_image_surface_get_height(ph), 512);
    EXPECT_EQ(jgraphics_image_from_surface(ph)->getFormat(), juce::Image::ARGB);
    jgraphics_surface_destroy(ph);
}

TEST(JImage, FiledataEncodesPngAndJpegAndNothingElse)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 8, 8);
    struct Case {
        long type;
        const char *magic;
    } cases[] = {{0, "\x89PNG"}, {1, "\xff\xd8"}, {5, nullptr}, {-1, nullptr}};
    for (const Case &c : cases) {
        // Both outputs start with junk values, so a refused type passes only if the writer itself
        // resets them to null and zero.
        void *data = (void *)1;
        long size = 99;
        jgraphics_write_image_surface_to_filedata(s, c.type, &data, &size);
        if (!c.magic) {
            EXPECT_EQ(data, nullptr) << c.type;
            EXPECT_EQ(size, 0) << c.type;
            continue;
        }
        ASSERT_NE(data, nullptr);
        // Only the leading bytes are compared, four for PNG and two for JPEG. The reload below
        // then shows that the rest decodes.
        EXPECT_EQ(std::memcmp(data, c.magic, std::strlen(c.magic)), 0) << c.type;
        t_jsurface *back = jgraphics_image_surface_create_from_filedata(data, (unsigned long)size);
        EXPECT_NE(back, nullptr);
        jgraphics_surface_destroy(back);
        // The encoded block belongs to the caller once the writer returns.
        sysmem_freeptr(data);
    }
    jgraphics_surface_destroy(s);
}

TEST(JImage, PngResolutionChunkRecordsPixelsPerMetre)
{
    const std::string plain = png(2, 2, juce::Colours::red);
    // An inch is 0.0254 metres, so 72 dpi is 72 / 0.0254 = 2834.6, rounded to 2835, and 1 dpi is
    // 39.4, rounded to 39. Below 1 dpi no chunk is written, which png_ppm reports as -1.
    struct Case {
        double dpi;
        long ppm;
    } cases[] = {{72, 2835}, {300, 11811}, {1, 39}, {0.99, -1}, {0, -1}, {-5, -1}};
    for (const Case &c : cases) {
        const std::string out = jimage_png_with_resolution(plain.data(), plain.size(), c.dpi);
        EXPECT_EQ(png_ppm(out), c.ppm) << c.dpi;
        // Decoding the result again shows that inserting the chunk left the PNG readable.
        juce::Image img = juce::ImageFileFormat::loadFrom(out.data(), out.size());
        EXPECT_EQ(img.getWidth(), 2) << c.dpi;
    }
    // bytes that are not a PNG are left as they are
    EXPECT_EQ(jimage_png_with_resolution("abc", 3, 72), "abc");
}

TEST(JImage, WritersReplaceTheFileOnlyWhenAllWasWritten)
{
    Folder f;
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 64, 64);
    // Red grows with x and green with y over a constant half blue, so the pixel at (32, 0) must
    // read back as 0.5, 0, 0.5.
    for (long y = 0; y < 64; y++)
        for (long x = 0; x < 64; x++)
            jgraphics_image_surface_set_pixel(s, x, y, t_jrgba {x / 64.0, y / 64.0, 0.5, 1});
    f.write("out.png", "old contents");
    EXPECT_EQ(jgraphics_image_surface_writepng(s, "out.png", f.path, 72), 0);
    // These bytes are kept for the comparison after the failed write further down, which must find
    // the file unchanged.
    std::string bytes = f.read("out.png");
    EXPECT_EQ(png_ppm(bytes), 2835);
    t_jsurface *back = jgraphics_image_surface_create_from_file("out.png", f.path);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(gfxtest::near(back, 32, 0, juce::Colour::fromFloatRGBA(0.5f, 0, 0.5f, 1), 2));
    jgraphics_surface_destroy(back);
    EXPECT_EQ(jgraphics_image_surface_writejpeg(s, "out.jpg", f.path), 0);
    EXPECT_EQ(f.read("out.jpg").substr(0, 2), "\xff\xd8");

    // A write that fails part way (the file size limit) leaves the old file whole, and no temporary file.
    {
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Going over the file size limit raises SIGXFSZ, which by default ends the process. With
        // the signal ignored, the write fails with an error that the writers can handle.
        auto oldsig = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered, so the process may raise it again afterwards. Both
        // pictures encode to more than 200 bytes, so neither write can finish.
        small.rlim_cur = 200;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        PostCapture cap;
        // The limit applies to the whole process, including the test's own output files, so the
        // results are stored here and checked only once the limit is back.
        long png_rc = jgraphics_image_surface_writepng(s, "out.png", f.path, 72);
        long jpg_rc = jgraphics_image_surface_writejpeg(s, "out.jpg", f.path);
        // The limit is restored before the signal handler. The other way round, a write in between
        // could still end the process.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, oldsig);
        EXPECT_EQ(png_rc, -1);
        EXPECT_EQ(jpg_rc, -1);
        const std::string posted = cap.text();
        EXPECT_NE(posted.find("jgraphics_image_surface_writepng: can't write"), std::string::npos) << posted;
    }
    EXPECT_EQ(f.read("out.png"), bytes);
    // Under the limit no file could grow past 200 bytes, so a larger one must be the JPEG from
    // before.
    EXPECT_GT(f.read("out.jpg").size(), 200u);
    size_t files = 0;
    for (const auto &e : fs::directory_iterator(f.dir)) {
        (void)e;
        files++;
    }
    // The folder should hold out.png and out.jpg. A leftover temporary file would be the third.
    EXPECT_EQ(files, 2u);

    // A surface around a null image has no pixels to encode. That and a missing surface are both
    // reported as -1.
    t_jsurface *empty = jgraphics_image_surface_create_from_juce_image(juce::Image());
    EXPECT_EQ(jgraphics_image_surface_writepng(empty, "e.png", f.path, 72), -1);
    EXPECT_EQ(jgraphics_image_surface_writejpeg(nullptr, "e.jpg", f.path), -1);
    jgraphics_surface_destroy(empty);
    jgraphics_surface_destroy(s);
}

TEST(JImage, BundleResourcesAreFilesOfTheResourcesFolder)
{
    Folder f;
    const std::string bundle = f.full("thing.qxo");
    fs::create_directories(bundle + "/Contents/Resources");
    fs::create_directories(bundle + "/Contents/Linux");
    // The resources have different widths, so the width of a loaded surface tells which file was
    // picked. For face both a PNG and a JPEG exist, and the expected 3 means that the PNG is
    // preferred.
    f.write("thing.qxo/Contents/Resources/icon.jpg", jpeg(5, 5, juce::Colours::red));
    f.write("thing.qxo/Contents/Resources/face.png", png(3, 3, juce::Colours::blue));
    f.write("thing.qxo/Contents/Resources/face.jpg", jpeg(9, 9, juce::Colours::blue));
    f.write("thing.qxo/Contents/Resources/notes", "plain");
    f.write("secret.png", png(2, 2, juce::Colours::red));
    platform_bundle *b = platform_bundle_create(bundle.c_str());
    ASSERT_NE(b, nullptr);

    struct Case {
        const char *name;
        long width;  // 0: none
    } cases[] = {{"icon", 5}, {"face", 3}, {"nothing", 0}, {"../../secret", 0}};
    for (const Case &c : cases) {
        t_jsurface *s = jgraphics_image_surface_create_from_resource(b, c.name);
        // A name that finds nothing is expected to give width 0, so the loop handles hits and
        // misses alike.
        EXPECT_EQ(jgraphics_image_surface_get_width(s), c.width) << c.name;
        jgraphics_surface_destroy(s);
    }
    // without a resource of any of the extensions, the name alone
    atom ext[1];
    atom_setsym(&ext[0], gensym("txt"));
    void *data = nullptr;
    long size = -1;
    // There is no notes.txt, so the lookup falls back to the file without a suffix. The block it
    // returns is freed by the caller.
    EXPECT_EQ(jgraphics_get_resource_data(b, "notes", 1, ext, &data, &size), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string((const char *)data, (size_t)size), "plain");
    sysmem_freeptr(data);
    data = nullptr;
    // The call returns 0 here as well, so data, not the return value, tells whether something was
    // found. That is why data is reset before the call.
    EXPECT_EQ(jgraphics_get_resource_data(nullptr, "notes", 1, ext, &data, &size), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_resource(nullptr, "icon"), nullptr);
    platform_bundle_release(b, 0);
}

TEST(JImage, FileTypesAndSupportedSuffixes)
{
    long count = 0;
    t_fourcc *types = nullptr;
    char alloc = 1;
    // The flag starts at 1 and must come back 0, and accordingly nothing is freed here.
    jgraphics_getfiletypes(nullptr, &count, &types, &alloc);
    EXPECT_EQ(count, 34);
    EXPECT_EQ(alloc, 0);
    ASSERT_NE(types, nullptr);
    // The first character goes into the highest byte. Codes shorter than four characters are
    // filled up with spaces, as the last entry shows.
    EXPECT_EQ(types[0], (t_fourcc)('M' << 24 | 'o' << 16 | 'o' << 8 | 'V'));
    EXPECT_EQ(types[33], (t_fourcc)('s' << 24 | 'v' << 16 | 'g' << 8 | ' '));
    EXPECT_EQ(types[7], types[30]); // 'FLI ' is listed twice

    // The suffix is compared without regard to case and needs its dot: b.JPG counts, while the
    // bare name png does not.
    struct Case {
        const char *name;
        long ok;
    } cases[] = {{"a.png", 1}, {"b.JPG", 1}, {"c.jpeg", 1}, {"d.gif", 1}, {"e.txt", 0}, {"png", 0}, {"", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(jgraphics_image_file_supported(c.name), c.ok) << c.name;
    EXPECT_EQ(jgraphics_image_surface_create_from_qtfile("a.mov", -1), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_gmr_movie("/tmp/a.mov"), nullptr);
}

} // namespace

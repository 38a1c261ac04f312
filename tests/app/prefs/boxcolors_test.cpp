// The legacy colour tables: the box table's built-in entries and its settable range, the fixed palette, the
// index of a colour, refusals of indexes outside either table, the application object's "boxcolor" and
// "getboxcolor", and the table's file (seven atoms a line, 8-bit components, entry 0 written but never read).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/appobject/appmsg_helper.h"
#include "app/prefs/boxcolors.h"
#include "app/prefs/prefs.h"
#include "files/files.h"
#include "postcapture.h"

namespace fs = std::filesystem;

namespace {

using Rgb = std::vector<unsigned>;

// Checks the box colour table and the fixed palette by reading known entries, setting entries
// directly and through messages to the application object, and writing and rereading the table's
// file. The table is state shared by the whole process, so the fixture resets it and removes the
// file before and after each test. Entries hold 16-bit components, while messages and file lines
// carry 8-bit ones: 255 becomes 0xFF00 on the way in, and 0xAAAA becomes 170 on the way out.
Rgb boxentry(long index)
{
    // Starting values that match no expected entry, so a getter that answered 0 without filling
    // the buffer would still fail the comparison.
    unsigned short rgb[3] = {1, 2, 3};
    PostCapture cap;   // box_getcolor's bug line is looked at where it matters
    EXPECT_EQ(box_getcolor(nullptr, index, rgb), 0);
    return {rgb[0], rgb[1], rgb[2]};
}

class BoxColours : public testing::Test {
protected:
    void SetUp() override
    {
        boxcolor_reset();
        short folder = 0;
        char name[MAX_PATH_CHARS];
        ASSERT_EQ(preferences_path(nullptr, 1, &folder), 0);
        ASSERT_EQ(path_toabsolutesystempath(folder, "plixboxcolors.txt", name), 0);
        file_ = name;
        // Several tests judge a save by whether the file exists, so one left by an earlier run has
        // to go first.
        fs::remove(file_);
    }
    void TearDown() override
    {
        fs::remove(file_);
        boxcolor_reset();
    }
    /* The file's messages, each without its ";" and the blanks around it. */
    std::vector<std::string> lines() const
    {
        std::ifstream in(file_);
        std::vector<std::string> out;
        // Pieces end at ";" rather than at a line break, so the newline after the last ";" arrives
        // as a piece of its own; it is all blanks and is dropped.
        for (std::string l; std::getline(in, l, ';');) {
            const char *const blanks = " \t\r\n";
            const size_t a = l.find_first_not_of(blanks), b = l.find_last_not_of(blanks);
            if (a != std::string::npos)
                out.push_back(l.substr(a, b - a + 1));
        }
        return out;
    }
    std::string file_;
};

TEST_F(BoxColours, TheBuiltInEntriesThePaletteAndTheIndexOfAColour)
{
    struct Case {
        long index;
        Rgb rgb;
    };
    for (const Case &c : {Case{0, {0xAAAA, 0xAAAA, 0xAAAA}}, Case{5, {0xFFFF, 0xE3D6, 0x170A}},
                          Case{8, {0x6147, 0x9C28, 0x9C28}}, Case{15, {0xFFFF, 0x8A3C, 0xD709}}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(boxentry(c.index), c.rgb);
        const unsigned short rgb[3] = {(unsigned short)c.rgb[0], (unsigned short)c.rgb[1], (unsigned short)c.rgb[2]};
        // The way back from colour to index needs an exact match, which is why the full 16-bit
        // values are listed and not rounded ones.
        EXPECT_EQ(boxcolor_rgb2index(rgb), c.index);
    }
    const unsigned short nowhere[3] = {0x1234, 0x5678, 0x9ABC};
    EXPECT_EQ(boxcolor_rgb2index(nowhere), -1);
    // Only the last component differs from entry 0, and only by one.
    const unsigned short twoofthree[3] = {0xAAAA, 0xAAAA, 0xAAAB};
    EXPECT_EQ(boxcolor_rgb2index(twoofthree), -1) << "all three components must match";

    for (const Case &c : {Case{0, {0xFFFF, 0xFFFF, 0xFFFF}}, Case{1, {0, 0, 0}}, Case{16, {0xFFFF, 0x5D00, 0xD700}},
                          Case{39, {0x7000, 0x1C69, 0x4D6B}}, Case{47, {0x5EB3, 0xCDDD, 0xCDDD}}}) {
        SCOPED_TRACE(c.index);
        unsigned short rgb[3] = {};
        EXPECT_EQ(palette_getcolor(nullptr, c.index, rgb), 0);
        EXPECT_EQ(Rgb({rgb[0], rgb[1], rgb[2]}), c.rgb);
    }
}

TEST_F(BoxColours, IndexesOutsideATableAreRefusedByNameAndLeaveTheColour)
{
    struct Case {
        bool palette;
        long index;
    };
    // The box table ends at 15 and the palette at 47. With a 64-bit long, 1L << 40 has its low 32
    // bits all zero, so an index cut to 32 bits before the range check would pass as entry 0.
    for (const Case &c : {Case{false, -1}, Case{false, 16}, Case{true, -1}, Case{true, 48}, Case{true, 1L << 40}}) {
        SCOPED_TRACE(std::to_string(c.palette) + " " + std::to_string(c.index));
        unsigned short rgb[3] = {7, 8, 9};
        PostCapture cap;
        EXPECT_EQ(c.palette ? palette_getcolor(nullptr, c.index, rgb) : box_getcolor(nullptr, c.index, rgb), -1);
        const std::string said = cap.text();
        EXPECT_NE(said.find(c.palette ? "palette_getcolor: no palette colour" : "box_getcolor: no box colour"),
                  std::string::npos)
            << said;
        EXPECT_EQ(Rgb({rgb[0], rgb[1], rgb[2]}), Rgb({7, 8, 9}));
    }
    // A good index still says, on the bug channel, what the old interface said.
    unsigned short rgb[3];
    PostCapture cap;
    box_getcolor(nullptr, 2, rgb);
    EXPECT_NE(cap.text().find("box_getcolor: we need a simple way to do this."), std::string::npos);
}

TEST_F(BoxColours, OnlyEntriesOneToFifteenCanBeSet)
{
    const unsigned short red[3] = {0xFF00, 0, 0};
    // Refusal here is silent to the caller, so it is shown by its effect: red can be found nowhere
    // in the table afterwards.
    for (long index : {0L, 16L, -1L})
        boxcolor_setcolor(index, red, 0);
    EXPECT_EQ(boxcolor_rgb2index(red), -1);
    EXPECT_EQ(boxentry(0), Rgb({0xAAAA, 0xAAAA, 0xAAAA}));
    boxcolor_setcolor(15, red, 0);
    EXPECT_EQ(boxcolor_rgb2index(red), 15);
    EXPECT_FALSE(fs::exists(file_)) << "nothing saved without the flag";
}

TEST_F(BoxColours, TheMessagesSetAndAnswerAndSaveSevenAtomsALine)
{
    // The atoms are index, three 8-bit components and a save flag; the final 1 is what makes the
    // file appear for the checks below.
    appsend("boxcolor", {L(3), L(255), L(0), L(0), L(1)});
    EXPECT_EQ(boxentry(3), Rgb({0xFF00, 0, 0}));
    ReplyProbe probe;
    appsend("getboxcolor", {L(3), probe.name()});
    appsend("getboxcolor", {L(0), probe.name()});
    appsend("getboxcolor", {L(16), probe.name()});   // outside the table: no answer
    // Three requests give two replies, in the order asked.
    EXPECT_EQ(probe.take(), std::vector<std::string>({"list 255 0 0", "list 170 170 170"}));

    const std::vector<std::string> got = lines();
    // Changing one entry writes the whole table, entry 0 included.
    ASSERT_EQ(got.size(), 16u);
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(got[i]);
        std::istringstream words(got[i]);
        std::vector<std::string> w;
        for (std::string x; words >> x;)
            w.push_back(x);
        ASSERT_EQ(w.size(), 7u);
        EXPECT_EQ(w[0], "plix");
        EXPECT_EQ(w[1], "boxcolor");
        EXPECT_EQ(w[2], std::to_string(i));
        // The flag is written as 0 even though the message that caused the save carried 1.
        EXPECT_EQ(w[6], "0");
    }
    EXPECT_EQ(got[3], "plix boxcolor 3 255 0 0 0");
    EXPECT_EQ(got[9], "plix boxcolor 9 156 179 255 0");

    // "boxcolor" outside 1 to 15 changes nothing and writes nothing.
    fs::remove(file_);
    // The save flag is set, yet the refused index stops the write as well as the change.
    appsend("boxcolor", {L(0), L(1), L(2), L(3), L(1)});
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(BoxColours, TheFileComesBackAtStartWithEightBitComponentsAndWithoutEntryZero)
{
    {
        // The block closes the stream, so the text is on disk before boxcolor_init reads it. The
        // last line carries a save flag of 1 on purpose.
        std::ofstream out(file_);
        out << "plix boxcolor 0 1 2 3 0;\n"
               "plix boxcolor 1 156 40 97 0;\n"
               "plix boxcolor 7 255 0 0 1;\n";
    }
    boxcolor_init();
    // A rewrite would have left sixteen lines instead of three.
    EXPECT_EQ(lines().size(), 3u) << "a line's save flag does not rewrite the file being read";
    EXPECT_EQ(boxentry(0), Rgb({0xAAAA, 0xAAAA, 0xAAAA})) << "entry 0 is never read back";
    // 156, 40 and 97 are 0x9C, 0x28 and 0x61, each moved into the high byte.
    EXPECT_EQ(boxentry(1), Rgb({0x9C00, 0x2800, 0x6100}));
    EXPECT_EQ(boxentry(7), Rgb({0xFF00, 0, 0}));
    EXPECT_EQ(boxentry(2), Rgb({0xFFFF, 0xBD6F, 0x9C28})) << "entries the file does not name stay";

    // A saved 16-bit component comes back with its low byte gone.
    boxcolor_reset();
    // The file now holds the built-in colours. Entry 4 is then changed in memory only, so finding
    // its built-in high bytes again proves that the value came from the file.
    boxcolor_saveprefs();
    const unsigned short odd[3] = {0x1234, 0x5678, 0x9ABC};
    boxcolor_setcolor(4, odd, 0);
    boxcolor_init();
    EXPECT_EQ(boxentry(4), Rgb({0xFF00, 0x9C00, 0x9C00}));
    // The built-in 0x6147 is saved as 97, which is 0x61, and returns as 0x6100.
    EXPECT_EQ(boxentry(8), Rgb({0x6100, 0x9C00, 0x9C00}));

    // A missing file changes nothing.
    fs::remove(file_);
    boxcolor_setcolor(4, odd, 0);
    boxcolor_init();
    // The low bytes survive, so neither a reset nor a trip through the file took place.
    EXPECT_EQ(boxentry(4), Rgb({0x1234, 0x5678, 0x9ABC}));
}

} // namespace

/*
** The legacy font tables and legacy text. Records are made once and shared by the number table and the
** lower-cased name table; a later row for a number or a name replaces the earlier entry, never the record, so
** the last row with a name decides its number. Legacy text converts through the kernel's Mac Roman tables.
*/
#include "graphics/fonts/fontinfo.h"
#include "graphics/fonts/textmeasure.h"

#include <juce_core/juce_core.h>

#include <cassert>
#include <cstring>
#include <deque>
#include <iconv.h>
#include <string>
#include <unordered_map>

#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/charset.h"

namespace {

// Keeps a two-way table of legacy font numbers and names, and passes text between Mac Roman and
// UTF-8. Both fontinfo_init and fontinfo_add store through add, which makes the tables on first
// use; the look-ups only read them and have fallback answers while there are none. Text takes a
// separate path that touches no table: fontinfo_reconverthandle hands its bytes to
// fontinfo_reconvert, which encodes them as Mac Roman and lets fontinfo_convert bring them back as
// UTF-8. The tables and the init flag are plain statics without a lock.
struct fontrecord {
    symbol *name;
    int16_t number;
};

// Both maps hold bare pointers into records, so records must stay a container whose elements keep
// their address while it grows at the end; with a vector, a later add could leave every stored
// pointer dangling.
struct tables {
    std::deque<fontrecord> records;   // stable addresses, never freed
    std::unordered_map<int16_t, fontrecord *> by_number;
    std::unordered_map<std::string, fontrecord *> by_name;
};

// Stays null until the first add. The look-ups test this pointer instead of calling the_tables, so
// asking for a font never creates empty tables.
tables *s_tables = nullptr;
// Kept apart from s_tables because fontinfo_add may have made the tables already; the built-in
// rows must still be added then.
bool s_initialised = false;

// Both ends are included: {5, 9, ...} yields five records, for 5, 6, 7, 8 and 9.
struct row {
    int first, last;
    const char *name;
};

// The built-in rows, read in order (a range stands for one row per number).
const row k_rows[] = {
    {0, 1, "Arial"}, {2, 2, "Times New Roman"}, {3, 3, "Arial"}, {4, 4, "Courier New"}, {5, 9, "Times New Roman"},
    {10, 10, "Arial"}, {11, 11, "Wingdings"}, {12, 12, "Baskerville Old Face"}, {13, 19, "Arial"},
    {20, 20, "Times New Roman"}, {21, 21, "Arial"}, {22, 22, "Courier New"}, {23, 23, "Symbol"},
    {24, 24, "Wingdings"}, {25, 127, "Arial"}, {128, 128, "MS Serif"}, {129, 129, "Baskerville Old Face"},
    {130, 130, "MS Serif"}, {131, 133, "MS Sans Serif"}, {134, 134, "Courier"}, {135, 135, "Modern"},
    {136, 136, "Roman"}, {137, 137, "Script"}, {138, 138, "Terminal"}, {139, 139, "Arial"},
    {140, 140, "Times New Roman"}, {141, 141, "Courier New"}, {142, 142, "@Arial Unicode MS"},
    {143, 143, "@MS Mincho"}, {144, 144, "ADMUI3Lg"}, {145, 145, "ADMUI3Sm"}, {146, 146, "Agency FB"},
    {147, 147, "Algerian"}, {148, 148, "Arial Black"}, {149, 149, "Arial Narrow"},
    {150, 150, "Arial Rounded MT Bold"}, {151, 151, "Arial Unicode MS"}, {152, 152, "Baskerville Old Face"},
    {153, 153, "Bauhaus 93"}, {154, 154, "Bell MT"}, {155, 155, "Berlin Sans FB"},
    {156, 156, "Berlin Sans FB Demi"}, {157, 157, "Bernard MT Condensed"}, {158, 158, "Blackadder ITC"},
    {159, 159, "Bodoni MT"}, {160, 160, "Bodoni MT Black"}, {161, 161, "Bodoni MT Condensed"},
    {162, 162, "Bodoni MT Poster Compressed"}, {163, 163, "Book Antiqua"}, {164, 164, "Bookman Old Style"},
    {165, 165, "Bookshelf Symbol 7"}, {166, 166, "Bradley Hand ITC"}, {167, 167, "Britannic Bold"},
    {168, 168, "Broadway"}, {169, 169, "Brush Script MT"}, {170, 170, "Calibri"}, {171, 171, "Californian FB"},
    {172, 172, "Calisto MT"}, {173, 173, "Cambria"}, {174, 174, "Cambria Math"}, {175, 175, "Candara"},
    {176, 176, "Castellar"}, {177, 177, "Centaur"}, {178, 178, "Century"}, {179, 179, "Century Gothic"},
    {180, 180, "Century Schoolbook"}, {181, 181, "Chiller"}, {182, 182, "Colonna MT"}, {183, 183, "Comic Sans MS"},
    {184, 184, "Consolas"}, {185, 185, "Constantia"}, {186, 186, "Cooper Black"},
    {187, 187, "Copperplate Gothic Bold"}, {188, 188, "Copperplate Gothic Light"}, {189, 189, "Corbel"},
    {190, 190, "Curlz MT"}, {191, 191, "Edwardian Script ITC"}, {192, 192, "Elephant"}, {193, 193, "Engravers MT"},
    {194, 194, "Eras Bold ITC"}, {195, 195, "Eras Demi ITC"}, {196, 196, "Eras Light ITC"},
    {197, 197, "Eras Medium ITC"}, {198, 198, "Estrangelo Edessa"}, {199, 199, "Felix Titling"},
    {200, 200, "Fixedsys"}, {201, 201, "Footlight MT Light"}, {202, 202, "Forte"},
    {203, 203, "Franklin Gothic Book"}, {204, 204, "Franklin Gothic Demi"},
    {205, 205, "Franklin Gothic Demi Cond"}, {206, 206, "Franklin Gothic Heavy"},
    {207, 207, "Franklin Gothic Medium"}, {208, 208, "Franklin Gothic Medium Cond"},
    {209, 209, "Freestyle Script"}, {210, 210, "French Script MT"}, {211, 211, "Garamond"}, {212, 212, "Gautami"},
    {213, 213, "Georgia"}, {214, 214, "Gigi"}, {215, 215, "Gill Sans MT"}, {216, 216, "Gill Sans MT Condensed"},
    {217, 217, "Gill Sans MT Ext Condensed Bold"}, {218, 218, "Gill Sans Ultra Bold"},
    {219, 219, "Gill Sans Ultra Bold Condensed"}, {220, 220, "Gloucester MT Extra Condensed"},
    {221, 221, "Goudy Old Style"}, {222, 222, "Goudy Stout"}, {223, 223, "Haettenschweiler"},
    {224, 224, "Harlow Solid Italic"}, {225, 225, "Harrington"}, {226, 226, "High Tower Text"},
    {227, 227, "Impact"}, {228, 228, "Imprint MT Shadow"}, {229, 229, "Informal Roman"}, {230, 230, "Jokerman"},
    {231, 231, "Juice ITC"}, {232, 232, "Kartika"}, {233, 233, "Kristen ITC"}, {234, 234, "Kunstler Script"},
    {235, 235, "Latha"}, {236, 236, "Lucida Bright"}, {237, 237, "Lucida Calligraphy"},
    {238, 238, "Lucida Console"}, {239, 239, "Lucida Fax"}, {240, 240, "Lucida Handwriting"},
    {241, 241, "Lucida Sans"}, {242, 242, "Lucida Sans Typewriter"}, {243, 243, "Lucida Sans Unicode"},
    {244, 244, "Magneto"}, {245, 245, "Maiandra GD"}, {246, 246, "Mangal"}, {247, 247, "Marlett"},
    {248, 248, "Matura MT Script Capitals"}, {249, 249, "Microsoft Sans Serif"}, {250, 250, "Mistral"},
    {251, 251, "Modern No. 20"}, {252, 252, "Monotype Corsiva"}, {253, 253, "MS Mincho"}, {254, 254, "MS Outlook"},
    {255, 255, "MS Reference Sans Serif"}, {256, 256, "MS Reference Specialty"}, {257, 257, "MT Extra"},
    {258, 258, "MV Boli"}, {259, 259, "Myriad Condensed Web"}, {260, 260, "Myriad Web"},
    {261, 261, "Myriad Web Pro"}, {262, 262, "Myriad Web Pro Condensed"}, {263, 263, "Niagara Engraved"},
    {264, 264, "Niagara Solid"}, {265, 265, "OCR A Extended"}, {266, 266, "Old English Text MT"},
    {267, 267, "Onyx"}, {268, 268, "Palace Script MT"}, {269, 269, "Palatino Linotype"}, {270, 270, "Papyrus"},
    {271, 271, "Parchment"}, {272, 272, "Perpetua"}, {273, 273, "Perpetua Titling MT"}, {274, 274, "Playbill"},
    {275, 275, "Poor Richard"}, {276, 276, "Pristina"}, {277, 277, "Raavi"}, {278, 278, "Rage Italic"},
    {279, 279, "Ravie"}, {280, 280, "Rockwell"}, {281, 281, "Rockwell Condensed"},
    {282, 282, "Rockwell Extra Bold"}, {283, 283, "Script MT Bold"}, {284, 284, "Segoe UI"},
    {285, 285, "Showcard Gothic"}, {286, 286, "Shruti"}, {287, 287, "Small Fonts"}, {288, 288, "Snap ITC"},
    {289, 289, "Stencil"}, {290, 290, "Sydnie"}, {291, 291, "Sylfaen"}, {292, 292, "System"}, {293, 293, "Tahoma"},
    {294, 294, "Tempus Sans ITC"}, {295, 295, "Trebuchet MS"}, {296, 296, "Tunga"}, {297, 297, "Tw Cen MT"},
    {298, 298, "Tw Cen MT Condensed"}, {299, 299, "Tw Cen MT Condensed Extra Bold"}, {300, 300, "Verdana"},
    {301, 301, "Viner Hand ITC"}, {302, 302, "VisualUI"}, {303, 303, "Vivaldi"}, {304, 304, "Vladimir Script"},
    {305, 305, "Vrinda"}, {306, 306, "Webdings"}, {307, 307, "Wide Latin"}, {308, 308, "Wingdings 2"},
    {309, 309, "Wingdings 3"}, {310, 310, "WST_Czec"}, {311, 311, "WST_Engl"}, {312, 312, "WST_Fren"},
    {313, 313, "WST_Germ"}, {314, 314, "WST_Ital"}, {315, 315, "WST_Span"}, {12077, 12077, "Arial Black"},
};

tables &the_tables()
{
    if (!s_tables)
        s_tables = new tables;   // lives for the process, as its records do
    return *s_tables;
}

// Names longer than this are looked up by their first 1,023 characters.
std::string lowered(const char *name)
{
    std::string s = textmeasure_string(name).toLowerCase().toStdString();
    // The cut counts bytes of the lower-cased UTF-8 text. Storing and looking up both pass through
    // here, so a long name is still found, and two names that agree up to the cut share one entry.
    if (s.size() > 1023)
        s.resize(1023);
    return s;
}

// Stores one record under its number and its lowered name. "Arial Black" comes as 148 and again as
// 12077: both numbers keep giving the name, while the name gives 12077. The name must not be null
// here; fontinfo_add tests it first.
void add(int16_t number, symbol *name)
{
    tables &t = the_tables();
    t.records.push_back({name, number});
    fontrecord *r = &t.records.back();
    t.by_number[number] = r;
    t.by_name[lowered(name->s_name)] = r;
    // One record makes at most one new entry in each map, and a replaced key makes none, so
    // neither map can outgrow the records.
    assert(t.by_number.size() <= t.records.size() && t.by_name.size() <= t.records.size());
}

} // namespace

extern "C" {

void fontinfo_init(void)
{
    if (s_initialised)
        return;
    // Set before the rows go in; later calls return at once and cannot put built-in rows over
    // entries made by fontinfo_add since. Entries added before the first call do give way to a
    // built-in row of the same number or name.
    s_initialised = true;
    for (const row &r : k_rows)
        for (int n = r.first; n <= r.last; n++)
            add(static_cast<int16_t>(n), gensym(r.name));
    // Must follow the loop: the rows give 3 to Arial, and only a later add can take the number
    // over.
    add(3, psym_Geneva);
}

// The number is narrowed to 16 bits here and in fontinfo_getname alike, so both reach the same key
// for the same argument. A null name changes nothing, and the answer is 0 either way.
long fontinfo_add(long number, symbol *name)
{
    if (!name)
        return 0;
    add(static_cast<int16_t>(number), name);
    return 0;
}

// An unknown number and tables not yet made end in the same fallback, so callers need no separate
// test for whether start-up has run.
symbol *fontinfo_getname(long number)
{
    if (s_tables) {
        auto found = s_tables->by_number.find(static_cast<int16_t>(number));
        if (found != s_tables->by_number.end())
            return found->second->name;
    }
    // This system has no names of its own for legacy font numbers.
    return psym_Arial;
}

// The answer is the number of the newest record with that name, which need not be the number a
// caller began with: 0 gives "Arial", but with the built-in rows alone "Arial" gives 139, its last
// row.
long fontinfo_getnumber(symbol *name)
{
    if (!s_tables || !name)
        return -1;
    auto found = s_tables->by_name.find(lowered(name->s_name));
    return found != s_tables->by_name.end() ? found->second->number : -1;
}

double fontinfo_getsize(double legacysize)
{
    return legacysize * g_fonts_seams.importfontscale();
}

long fontinfo_getencoding(void)
{
    return 0;
}

// Starts from failure and clears the status only once the terminated copy is complete, so a bad
// argument, another encoding, a failed conversion and a failed allocation all leave through the
// one error report below.
long fontinfo_convert(object *x, const char *text, long length, long encoding, char **out)
{
    long status = -1;
    char *converted = nullptr;
    if (text && out && length >= 0 && encoding == 0) {
        long n = 0;
        // Empty text skips the kernel call and keeps n at 0; it still succeeds, with a block
        // holding just the terminating zero. For longer text a null result means failure.
        char *raw = length > 0 ? charset_macromantoutf8(text, length, &n) : nullptr;
        // The kernel's result holds exactly the converted bytes; callers get a terminated text.
        converted = (raw || length == 0) ? sysmem_newptrclear(static_cast<t_ptr_size>(n) + 1) : nullptr;
        if (converted) {
            // The block was allocated cleared with one byte to spare, so the copy needs no
            // terminator of its own. With n at 0, raw may be null and must not reach memcpy.
            if (n > 0)
                memcpy(converted, raw, static_cast<size_t>(n));
            status = 0;
        }
        // The kernel's block is only a stepping stone and is given up here; the caller receives
        // the terminated copy alone.
        sysmem_freeptr(raw);
    }
    if (status != 0) {
        object_error(x, "error %ld converting text", status);
        return status;
    }
    *out = converted;
    return 0;
}

// Failures of the first step return -1 without a report; those of the second are reported by
// fontinfo_convert. The encoding is looked at only in that second step, so a value other than 0
// fails there, after the text has been encoded.
long fontinfo_reconvert(object *x, const char *text, long length, long encoding, char **out)
{
    if (!text || !out || length < 0)
        return -1;
    // Characters the legacy encoding lacks become their nearest likeness or "?" (the C library's
    // transliteration), so the text survives the round trip shortened to what the encoding can hold.
    iconv_t cd = iconv_open("MACINTOSH//TRANSLIT", "UTF-8");
    // iconv_open signals failure with the value -1 cast to its handle type, not with null.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return -1;
    // One character may be transliterated into several, hence four output bytes per input byte and
    // 16 more. Should that still be too small, iconv fails and the function returns -1 rather than
    // cutting the text.
    std::string legacy(static_cast<size_t>(length) * 4 + 16, '\0');
    char *src = const_cast<char *>(text);
    size_t srcleft = static_cast<size_t>(length);
    char *dst = &legacy[0];
    size_t dstleft = legacy.size();
    // iconv moves the pointers and lowers the two counts as it goes. A positive result counts
    // characters converted irreversibly, which is expected here; only -1 is an error.
    size_t result = iconv(cd, &src, &srcleft, &dst, &dstleft);
    // The second call, without input, writes out whatever the converter still holds back, so it
    // has to come before iconv_close.
    if (result != static_cast<size_t>(-1))
        result = iconv(cd, nullptr, nullptr, &dst, &dstleft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1))
        return -1;
    // dstleft is the unused tail. For a two-byte "é" the buffer has 2 * 4 + 16 = 24 bytes, one is
    // written, 23 are left, and the string shrinks to 1.
    legacy.resize(legacy.size() - dstleft);
    return fontinfo_convert(x, legacy.data(), static_cast<long>(legacy.size()), encoding, out);
}

// Replaces the handle's text by its round-tripped form, always ending in a zero. If the conversion
// or the resize fails, the new text is not copied in.
void fontinfo_reconverthandle(object *x, t_handle h, long encoding)
{
    if (!h || !*h)
        return;
    long size = static_cast<long>(sysmem_handlesize(h));
    long length = 0;
    // Stops at the first zero or at the end of the block, so text without a terminator is read
    // only as far as the handle reaches.
    while (length < size && (*h)[length])
        length++;
    char *text = nullptr;
    if (fontinfo_reconvert(x, *h, length, encoding, &text) != 0 || !text)
        return;
    const long n = static_cast<long>(strlen(text)) + 1;
    // Resizing may move the block, so *h is read again for the copy; a pointer taken before the
    // call could be stale.
    if (sysmem_resizehandle(h, static_cast<t_ptr_size>(n)) == 0)
        memcpy(*h, text, static_cast<size_t>(n));
    sysmem_freeptr(text);
}

long fontinfo_prefcheckencoding(void)
{
    return 1;
}

long fontinfo_makefile(object *, symbol *)
{
    return 0;
}

long fontinfo_makecode(object *, symbol *)
{
    return 0;
}

} // extern "C"

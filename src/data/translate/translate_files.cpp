/*
** The two translation file formats. Quoted pairs: strings in double quotes, source then translation, with
** the percent-sign spacing the format defines. CSV: one pair a line, source first, the last non-empty
** later field the translation. Both read bounded text and never write past what they were given.
*/
#include "data/translate/translate_private.h"

#include <string>

namespace {

bool lead_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

/* A string being read: counts whole characters so the cut never splits one. */
struct bounded {
    std::string s;
    size_t chars = 0;
    bool full = false;
    void add(char c)
    {
        if (lead_byte(c)) {
            if (chars == TRANSLATION_STRING_MAX) {
                full = true;
                return;
            }
            chars++;
            full = false;
        } else if (full) {
            return;  // the rest of a character that was cut
        }
        s += c;
    }
    char last() const { return s.empty() ? '\0' : s.back(); }
};

} // namespace

extern "C" {

void translation_parse_pairs(const char *text, size_t len, translation_pairfn fn, void *ctx)
{
    std::string first;
    bool have_first = false;
    size_t i = 0;
    while (i < len) {
        if (text[i] != '"') {
            i++;  // outside strings everything is ignored
            continue;
        }
        i++;
        bounded cur;
        bool closed = false;
        bool after_percent = false;
        while (i < len) {
            char c = text[i];
            if (c == '"') {
                closed = true;
                i++;
                break;
            }
            if (c == '\\') {
                i++;
                if (i < len && text[i] == '"') {
                    cur.add('"');
                    i++;
                }
                after_percent = false;
                continue;
            }
            if (c == ' ' && after_percent) {
                i++;
                continue;
            }
            if (c == '%') {
                bool before_close = i + 1 < len && text[i + 1] == '"';
                if (cur.last() != ' ' && !before_close)
                    cur.add(' ');
                cur.add('%');
                after_percent = true;
                i++;
                continue;
            }
            after_percent = false;
            cur.add(c);
            i++;
        }
        if (!closed)
            break;  // an unterminated last string is no string
        if (!have_first) {
            first = std::move(cur.s);
            have_first = true;
        } else {
            fn(ctx, first.data(), first.size(), cur.s.data(), cur.s.size());
            have_first = false;
        }
    }
}

void translation_parse_csv(const char *text, size_t len, translation_pairfn fn, void *ctx)
{
    size_t start = 0;
    while (start < len) {
        size_t end = start;
        while (end < len && text[end] != '\n')
            end++;
        const char *line = text + start;
        const size_t n = end - start;
        bool quoted = false, infield = false;
        std::string field, source, translation;
        long fields = 0;
        for (size_t i = 0; i < n; i++) {
            char c = line[i];
            if (c == '"') {
                if ((quoted || infield) && i + 1 < n && line[i + 1] == '"') {
                    field += '"';
                    i++;
                    infield = !infield;
                } else {
                    // A quote inside a field (not at a field's edge) is part of the text.
                    if (i >= 3 && line[i - 1] != ',' && i + 1 < n && line[i + 1] != ',')
                        field += '"';
                    quoted = !quoted;
                    infield = !infield;
                }
            } else if (c == ',') {
                if (quoted) {
                    field += ',';
                    infield = true;
                } else {
                    (fields == 0 ? source : translation) = field;
                    fields++;
                    field.clear();
                    infield = false;
                }
            } else if (c == '\\') {
                if ((quoted || infield) && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    field += line[i + 1];
                    i++;
                }
            } else {
                field += c;
                infield = true;
            }
        }
        if (!quoted && !field.empty())
            (fields == 0 ? source : translation) = field;
        fn(ctx, source.data(), source.size(), translation.data(), translation.size());
        start = end + 1;
    }
}

} // extern "C"

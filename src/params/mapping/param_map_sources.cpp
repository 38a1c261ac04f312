/*
** Mapping sources: source names of the "midi" and "key" kinds, readable names both ways, MIDI name
** comparison, special-key names and the events of MIDI and key notices (param_map_sources.h).
** Invariants: names are read field by field with bounded lengths (no unbounded scanning); every number read
** is range-checked before it is used; the pairing memory is keyed by port and channel.
*/
#include "params/mapping/param_map_sources.h"

#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Both arrays are indexed by the MIDI type number, and the parsers turn an index back into a type,
// so their order must follow the PARAMETER_MAP_MIDI_ constants.
const char *const k_miditypeword[4] = {"ctrl", "ctrl14", "note", "bend"};
const char *const k_midiprefix[4] = {"CC", "CC14", "NOTE", "BEND"};

struct keyname {
    long code;
    const char *name;
};

// The codes run from -2 to -54 without a gap. keyname_make has -54 as its lower limit, so a key
// added at the end needs that limit moved too.
const keyname k_special[] = {
    {-2, "<space>"}, {-3, "<esc>"}, {-4, "<return>"}, {-5, "<tab>"}, {-6, "<delete>"}, {-7, "<backspace>"},
    {-8, "<insert>"}, {-9, "<up>"}, {-10, "<down>"}, {-11, "<left>"}, {-12, "<right>"}, {-13, "<pageup>"},
    {-14, "<pagedown>"}, {-15, "<home>"}, {-16, "<end>"},
    {-17, "<fn1>"}, {-18, "<fn2>"}, {-19, "<fn3>"}, {-20, "<fn4>"}, {-21, "<fn5>"}, {-22, "<fn6>"},
    {-23, "<fn7>"}, {-24, "<fn8>"}, {-25, "<fn9>"}, {-26, "<fn10>"}, {-27, "<fn11>"}, {-28, "<fn12>"},
    {-29, "<fn13>"}, {-30, "<fn14>"}, {-31, "<fn15>"}, {-32, "<fn16>"},
    {-33, "<numpad0>"}, {-34, "<numpad1>"}, {-35, "<numpad2>"}, {-36, "<numpad3>"}, {-37, "<numpad4>"},
    {-38, "<numpad5>"}, {-39, "<numpad6>"}, {-40, "<numpad7>"}, {-41, "<numpad8>"}, {-42, "<numpad9>"},
    {-43, "<numpad_add>"}, {-44, "<numpad_subtract>"}, {-45, "<numpad_multiply>"}, {-46, "<numpad_divide>"},
    {-47, "<numpad_separator>"}, {-48, "<numpad_decimalpoint>"}, {-49, "<numpad_equals>"},
    {-50, "<numpad_delete>"}, {-51, "<numpad_playpause>"}, {-52, "<numpad_stop>"}, {-53, "<numpad_nextrack>"},
    {-54, "<numpad_prevtrack>"},
};

/* Control characters with names; the ones that are keys of their own map to the special code. */
struct ctrlname {
    long unit;
    const char *name;
    long code;   /* the project key code the character's key carries */
};
// Units 10 and 13 share code -4, so a source made from either reads back as <return>. <enter> is
// the one name here that k_special lacks.
const ctrlname k_ctrl[] = {
    {10, "<enter>", -4}, {13, "<return>", -4}, {27, "<esc>", -3}, {28, "<left>", -11}, {29, "<right>", -12},
    {30, "<up>", -9}, {31, "<down>", -10}, {32, "<space>", -2}, {127, "<backspace>", -7},
};

struct modname {
    long bit;
    const char *text;
};
// The order here is the order in which modifiers are written in readable names; when read, they
// may come in any order.
const modname k_mods[] = {{PARAMETER_MAP_MOD_COMMAND, "Ctrl+"}, {PARAMETER_MAP_MOD_SHIFT, "Shift+"},
                          {PARAMETER_MAP_MOD_CONTROL, "Meta+"}, {PARAMETER_MAP_MOD_OPTION, "Alt+"}};

// Looks at no more than one character past the limit: a name of exactly PARAMETER_MAP_SRCNAME_MAX
// characters passes, a longer one or a null pointer does not.
bool bounded(const char *s)
{
    return s && strnlen(s, PARAMETER_MAP_SRCNAME_MAX + 1) <= PARAMETER_MAP_SRCNAME_MAX;
}

/* Splits at '.', at most max fields; false when there are more. */
bool split(const char *s, std::vector<std::string> &out, size_t max)
{
    // On success out holds at least one field, which lets callers use back() at once. Empty fields
    // are kept: "a..b" gives "a", "" and "b", and an empty text gives one empty field.
    out.clear();
    std::string cur;
    for (const char *c = s;; ++c) {
        if (*c == '.' || *c == 0) {
            out.push_back(cur);
            cur.clear();
            if (out.size() > max)
                return false;
            if (*c == 0)
                return true;
        } else {
            cur.push_back(*c);
        }
    }
}

/* A decimal number, optionally negative, at most 9 digits. */
bool number(const std::string &s, long *v, bool allow_negative)
{
    size_t i = 0;
    bool neg = false;
    if (allow_negative && !s.empty() && s[0] == '-') {
        neg = true;
        i = 1;
    }
    // Refuses an empty text and a lone "-". Nine digits reach at most 999999999, which fits a
    // 32-bit long, so the sum below cannot overflow. v is written only on success.
    if (i >= s.size() || s.size() - i > 9)
        return false;
    long n = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        n = n * 10 + (s[i] - '0');
    }
    *v = neg ? -n : n;
    return true;
}

// The one range check for names being made and names being parsed. Channels count from 0 here (0
// to 319), port letter 0 means no port, and a bend has no number, so its number must be 0.
bool midifields_ok(const t_parameter_map_midiname *n)
{
    if (n->type < PARAMETER_MAP_MIDI_CTRL || n->type > PARAMETER_MAP_MIDI_BEND)
        return false;
    if (n->number < 0 || n->number > 127 || (n->type == PARAMETER_MAP_MIDI_BEND && n->number != 0))
        return false;
    return n->channel >= 0 && n->channel <= 319 && n->portletter >= 0 && n->portletter <= 26;
}

/* UTF-16 unit (no surrogate) as UTF-8. */
bool utf8_of(long unit, std::string &out)
{
    out.clear();
    // Zero is refused because it would end the text early; surrogates are refused because they are
    // not characters by themselves. out is already empty then, which code_text relies on.
    if (unit <= 0 || unit > 0xFFFF || (unit >= 0xD800 && unit <= 0xDFFF))
        return false;
    const unsigned long u = (unsigned long)unit;
    if (u < 0x80) {
        out.push_back((char)u);
    } else if (u < 0x800) {
        // For example, unit 233 (0xE9) becomes the bytes 0xC3 0xA9.
        out.push_back((char)(0xC0 | (u >> 6)));
        out.push_back((char)(0x80 | (u & 0x3F)));
    } else {
        out.push_back((char)(0xE0 | (u >> 12)));
        out.push_back((char)(0x80 | ((u >> 6) & 0x3F)));
        out.push_back((char)(0x80 | (u & 0x3F)));
    }
    return true;
}

/* The one character of a UTF-8 text as a unit below 0x10000; false for anything else. */
bool single_unit(const char *s, long *unit)
{
    const unsigned char *u = (const unsigned char *)s;
    long v;
    size_t len;
    if (u[0] == 0)
        return false;
    if (u[0] < 0x80) {
        v = u[0];
        len = 1;
    } else if ((u[0] & 0xE0) == 0xC0) {
        // A terminating zero fails the continuation test, here and in the three-byte case, so a
        // sequence cut short is refused before anything beyond its end is read.
        if ((u[1] & 0xC0) != 0x80)
            return false;
        v = ((long)(u[0] & 0x1F) << 6) | (u[1] & 0x3F);
        len = 2;
        // Refuses overlong forms: 0xC0 0xAF would decode to 0x2F, which has a one-byte form.
        // Without this, one character could be written in several ways.
        if (v < 0x80)
            return false;
    } else if ((u[0] & 0xF0) == 0xE0) {
        if ((u[1] & 0xC0) != 0x80 || (u[2] & 0xC0) != 0x80)
            return false;
        v = ((long)(u[0] & 0x0F) << 12) | ((long)(u[1] & 0x3F) << 6) | (u[2] & 0x3F);
        len = 3;
        if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))
            return false;
    } else {
        // Lead bytes of four-byte sequences end here, since their characters lie above 0xFFFF, as
        // do stray continuation bytes.
        return false;
    }
    // Anything left after the first character means the text is longer than one character.
    if (u[len] != 0)
        return false;
    *unit = v;
    return true;
}

const ctrlname *ctrl_of_unit(long unit)
{
    for (const ctrlname &c : k_ctrl)
        if (c.unit == unit)
            return &c;
    return nullptr;
}

/* The key code a character's key carries: letters lower case, named control characters their key's code. */
long code_of_unit(long unit)
{
    // Named control characters come first and turn into negative codes: 27 gives -3. Of the rest
    // only A to Z are folded (65 gives 97); letters outside ASCII keep their case.
    if (const ctrlname *c = ctrl_of_unit(unit))
        return c->code;
    if (unit >= 'A' && unit <= 'Z')
        return unit + ('a' - 'A');
    return unit;
}

/* The readable text of a key code without modifiers, or empty when it has none. */
std::string code_text(long code)
{
    if (code < 0) {
        const char *n = parameter_map_keycode_name(code);
        return n ? n : "";
    }
    // Must come before the test below 32, or 27 would have no text; it also gives 32 and 127 their
    // names instead of the bare characters.
    if (const ctrlname *c = ctrl_of_unit(code))
        return c->name;
    if (code < 32)
        return "";
    std::string s;
    // The result can be ignored: for a surrogate utf8_of leaves s empty, which is this function's
    // answer for no text.
    utf8_of(code, s);
    return s;
}

// The one place where key source names are written, so the spelling stays the same: modifiers 0
// and code 97 give 0.modifiers.97.code.key. Callers pass on unchecked numbers and rely on the null
// result for values out of range.
symbol *keyname_make(long code, long modifiers)
{
    if (modifiers < 0 || modifiers > PARAMETER_MAP_MOD_ALL || code < -54 || code > 0xFFFF)
        return nullptr;
    char buf[64];
    snprintf(buf, sizeof buf, "%ld.modifiers.%ld.code.key", modifiers, code);
    return gensym(buf);
}

} // namespace

// Controller 7 on channel 0 gives 7.ctrl.0.chan.midi, and with port letter 2 it gives
// 7.ctrl.0.chan.2.port.midi. A bend has no number field, so its name starts with the word itself.
// Null when a field is out of range.
symbol *parameter_map_midiname_make(const t_parameter_map_midiname *n)
{
    if (!n || !midifields_ok(n))
        return nullptr;
    char buf[64];
    if (n->type == PARAMETER_MAP_MIDI_BEND) {
        if (n->portletter)
            snprintf(buf, sizeof buf, "bend.%ld.chan.%ld.port.midi", n->channel, n->portletter);
        else
            snprintf(buf, sizeof buf, "bend.%ld.chan.midi", n->channel);
    } else if (n->portletter) {
        snprintf(buf, sizeof buf, "%ld.%s.%ld.chan.%ld.port.midi", n->number, k_miditypeword[n->type], n->channel,
                 n->portletter);
    } else {
        snprintf(buf, sizeof buf, "%ld.%s.%ld.chan.midi", n->number, k_miditypeword[n->type], n->channel);
    }
    return gensym(buf);
}

long parameter_map_midiname_parse(const char *name, t_parameter_map_midiname *n)
{
    if (!bounded(name) || !n)
        return -1;
    std::vector<std::string> f;
    // Seven fields is the longest form, a numbered source with a port.
    if (!split(name, f, 7) || f.back() != "midi")
        return -1;
    t_parameter_map_midiname r = {0, 0, 0, 0};
    size_t at;   // index of the channel field
    if (f[0] == "bend") {
        r.type = PARAMETER_MAP_MIDI_BEND;
        at = 1;
    } else {
        // The size is tested first because f[1] is read below.
        if (f.size() < 5 || !number(f[0], &r.number, false))
            return -1;
        r.type = -1;
        for (long t = 0; t < 3; ++t)
            if (f[1] == k_miditypeword[t])
                r.type = t;
        if (r.type < 0)
            return -1;
        at = 2;
    }
    // Exactly the channel, "chan" and "midi" must follow, or those plus the port's two fields.
    // This also makes the indexes below valid: "bend.midi" has two fields and stops here.
    if (f.size() != at + 3 && f.size() != at + 5)
        return -1;
    if (!number(f[at], &r.channel, false) || f[at + 1] != "chan")
        return -1;
    if (f.size() == at + 5) {
        // A written port of 0 is refused, because having no port is expressed by leaving the
        // fields out.
        if (!number(f[at + 2], &r.portletter, false) || f[at + 3] != "port" || r.portletter == 0)
            return -1;
    }
    // n is filled only after this last check, so a failed parse leaves the caller's struct as it
    // was.
    if (!midifields_ok(&r))
        return -1;
    *n = r;
    return 0;
}

// Channels are shown from 1 and ports as letters: 7.ctrl.0.chan.2.port.midi reads CC#7/1/b. Null
// for a name that does not parse.
symbol *parameter_map_source_midi_getreadablename(symbol *srcname)
{
    t_parameter_map_midiname n;
    if (!srcname || parameter_map_midiname_parse(srcname->s_name, &n) != 0)
        return nullptr;
    char buf[64];
    const char *prefix = k_midiprefix[n.type];
    if (n.type == PARAMETER_MAP_MIDI_BEND) {
        if (n.portletter)
            snprintf(buf, sizeof buf, "%s/%ld/%c", prefix, n.channel + 1, (char)('a' + n.portletter - 1));
        else
            snprintf(buf, sizeof buf, "%s/%ld", prefix, n.channel + 1);
    } else if (n.portletter) {
        snprintf(buf, sizeof buf, "%s#%ld/%ld/%c", prefix, n.number, n.channel + 1, (char)('a' + n.portletter - 1));
    } else {
        snprintf(buf, sizeof buf, "%s#%ld/%ld", prefix, n.number, n.channel + 1);
    }
    return gensym(buf);
}

// The reverse of the readable name, with the numbers taken back to their stored form: CC#7/1/b
// gives number 7, channel 0, port letter 2. Null for text that fits no form.
symbol *parameter_map_source_midi_setreadablename(symbol *text)
{
    if (!text || !bounded(text->s_name))
        return nullptr;
    const std::string s = text->s_name;
    for (long t = 0; t < 4; ++t) {
        // The separator is part of the match; without it "CC" would also match a text starting
        // with "CC14".
        const std::string prefix = std::string(k_midiprefix[t]) + (t == PARAMETER_MAP_MIDI_BEND ? "/" : "#");
        if (s.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::vector<std::string> f;
        std::string rest = s.substr(prefix.size());
        // the fields after the prefix, separated by '/'
        std::string cur;
        for (char c : rest) {
            if (c == '/') {
                f.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(c);
            }
        }
        // The last field has no slash after it, so it is added here. f therefore has at least one
        // entry and f[0] can be read even when nothing followed the prefix.
        f.push_back(cur);
        t_parameter_map_midiname n = {t, 0, 0, 0};
        size_t i = 0;
        if (t != PARAMETER_MAP_MIDI_BEND) {
            if (!number(f[0], &n.number, false) || n.number > 127)
                return nullptr;
            i = 1;
            // A number alone is enough: CC#7 means channel 0 without a port. A bend in this form
            // has to give its channel.
            if (f.size() == 1)
                return parameter_map_midiname_make(&n);
        }
        // i is the index of the channel field, 1 after a number and 0 for a bend; one more field,
        // the port letter, may follow.
        if (f.size() != i + 1 && f.size() != i + 2)
            return nullptr;
        long ch = 0;
        // Checked before the 1 is taken off: 1 to 320 become the stored 0 to 319.
        if (!number(f[i], &ch, false) || ch < 1 || ch > 320)
            return nullptr;
        n.channel = ch - 1;
        if (f.size() == i + 2) {
            if (f[i + 1].size() != 1 || f[i + 1][0] < 'a' || f[i + 1][0] > 'z')
                return nullptr;
            n.portletter = f[i + 1][0] - 'a' + 1;
        }
        return parameter_map_midiname_make(&n);
    }
    // The prefixes above are upper case, so a lower-case text starting with "bend" gets here and
    // gives the bend of channel 0 without a port.
    if (s.compare(0, 4, "bend") == 0) {
        t_parameter_map_midiname n = {PARAMETER_MAP_MIDI_BEND, 0, 0, 0};
        return parameter_map_midiname_make(&n);
    }
    return nullptr;
}

// The order of the arguments matters. A ctrl14 name as a equals a ctrl name as b with the same
// number and channel, whatever their ports: 7.ctrl14.0.chan.midi matches 7.ctrl.0.chan.midi. All
// other pairs, and this one swapped, are equal only when they are the same symbol.
long parameter_map_source_midi_isequal(symbol *a, symbol *b)
{
    if (!a || !b)
        return a == b;
    t_parameter_map_midiname na, nb;
    if (strstr(a->s_name, ".ctrl14.") && strstr(b->s_name, ".ctrl.") &&
        parameter_map_midiname_parse(a->s_name, &na) == 0 && parameter_map_midiname_parse(b->s_name, &nb) == 0)
        return na.number == nb.number && na.channel == nb.channel;
    return a == b;
}

const char *parameter_map_keycode_name(long code)
{
    for (const keyname &k : k_special)
        if (k.code == code)
            return k.name;
    return nullptr;
}

// 0 can mean "not found" because no entry of k_special has that code;
// parameter_map_source_key_setreadablename tests for it.
long parameter_map_keycode_fromname(const char *name)
{
    if (!name)
        return 0;
    for (const keyname &k : k_special)
        if (strcmp(k.name, name) == 0)
            return k.code;
    return 0;
}

symbol *parameter_map_source_key_srcname(long code, long modifiers)
{
    return keyname_make(code, modifiers);
}

// Brings three spellings to the one keyname_make writes: the full five-field form, N.code.key and
// N.char.key, the short ones without modifiers. So 65.char.key becomes 0.modifiers.97.code.key.
// Null for anything else.
symbol *parameter_map_source_key_normalize(symbol *srcname)
{
    if (!srcname || !bounded(srcname->s_name))
        return nullptr;
    std::vector<std::string> f;
    if (!split(srcname->s_name, f, 5) || f.back() != "key")
        return nullptr;
    long a = 0, b = 0;
    // The numbers need no range check here, since keyname_make refuses those out of range.
    if (f.size() == 5 && f[1] == "modifiers" && f[3] == "code" && number(f[0], &a, false) &&
        number(f[2], &b, true))
        return keyname_make(b, a);
    if (f.size() == 3 && number(f[0], &a, true)) {
        if (f[1] == "code") {
            // A negative code in the short form must have a name in k_special, so -1 is refused.
            if (a < 0)
                return parameter_map_keycode_name(a) ? keyname_make(a, 0) : nullptr;
            return a == 0 ? nullptr : keyname_make(code_of_unit(a), 0);
        }
        if (f[1] == "char")
            return a > 0 ? keyname_make(code_of_unit(a), 0) : nullptr;
    }
    return nullptr;
}

symbol *parameter_map_source_key_getreadablename(symbol *srcname)
{
    if (!srcname)
        return nullptr;
    symbol *norm = parameter_map_source_key_normalize(srcname);
    // A source without a readable form is shown under its own name, so the result is null only for
    // a null srcname.
    if (!norm)
        return srcname;
    std::vector<std::string> f;
    // The results of split and number are not tested: norm was written by keyname_make, so it has
    // five fields with numbers in the first and third.
    split(norm->s_name, f, 5);
    long mods = 0, code = 0;
    number(f[0], &mods, false);
    number(f[2], &code, true);
    const std::string text = code_text(code);
    if (text.empty())
        return srcname;
    std::string out;
    for (const modname &m : k_mods)
        if (mods & m.bit)
            out += m.text;
    out += text;
    return gensym(out.c_str());
}

symbol *parameter_map_source_key_setreadablename(symbol *text)
{
    if (!text || !bounded(text->s_name))
        return nullptr;
    const char *s = text->s_name;
    long mods = 0;
    // Passes repeat until one takes nothing, which allows any order of modifiers. Each pass that
    // goes on sets a new bit, so the loop ends.
    for (bool more = true; more;) {
        more = false;
        for (const modname &m : k_mods) {
            const size_t len = strlen(m.text);
            // A prefix is taken only if text follows it, which leaves a key to read: "Shift++" is
            // Shift with the + key. A repeated modifier is not taken again, so "Ctrl+Ctrl+a"
            // leaves "Ctrl+a", which is no single character, and the result is null.
            if (strncmp(s, m.text, len) == 0 && s[len] != 0 && !(mods & m.bit)) {
                mods |= m.bit;
                s += len;
                more = true;
            }
        }
    }
    if (const long special = parameter_map_keycode_fromname(s))
        return keyname_make(special, mods);
    for (const ctrlname &c : k_ctrl)
        if (strcmp(c.name, s) == 0)
            return keyname_make(c.code, mods);
    long unit = 0;
    // A bare space or control character is refused; they have to be written by name, such as
    // <space>.
    if (!single_unit(s, &unit) || unit < 33)
        return nullptr;
    return keyname_make(code_of_unit(unit), mods);
}

// Press and release get the same source name and differ only in raw and value, 1 and 0. Returns -1
// when the code or the modifiers are out of range.
long parameter_map_source_key_event(long code, long modifiers, long down, t_parameter_map_eventvalues *out)
{
    symbol *name = keyname_make(code, modifiers);
    if (!name || !out)
        return -1;
    out->srcname = name;
    out->raw = down ? 1 : 0;
    out->value = down ? 1.0 : 0.0;
    out->flags = -1;
    return 0;
}

// Holds at most one waiting notice for each port and channel, so a newer coarse controller
// replaces an older one even if their numbers differ.
struct _parameter_map_pairing {
    /* (port, channel) -> the last coarse controller notice of that port and channel */
    std::map<std::pair<symbol *, t_atom_long>, t_midi_eventnotification> last;
};

t_parameter_map_pairing *parameter_map_pairing_new(void)
{
    // Running out of memory gives null instead of an exception; parameter_map_registry_init tests
    // for it.
    return new (std::nothrow) t_parameter_map_pairing();
}

void parameter_map_pairing_free(t_parameter_map_pairing *p)
{
    delete p;
}

long parameter_map_source_midi_event(t_parameter_map_pairing *pairing, const t_midi_eventnotification *m,
                                     t_parameter_map_eventvalues *out)
{
    // Kinds 0 and 1 become note sources, 3 controllers and 6 bends. Other kinds are refused before
    // the pairing memory is touched, so they do not break up a pair.
    if (!m || !out || (m->kind != 0 && m->kind != 1 && m->kind != 3 && m->kind != 6))
        return -1;
    if (m->channel < 0 || m->channel > 319 || m->portletter < 0 || m->portletter > 26)
        return -1;
    const unsigned char d1 = (unsigned char)(m->data1 & 0x7F), d2 = (unsigned char)(m->data2 & 0x7F);
    t_parameter_map_midiname n = {PARAMETER_MAP_MIDI_CTRL, d1, (long)m->channel, m->portletter};
    const auto key = std::make_pair(m->port, m->channel);
    out->flags = -1;
    if (m->kind == 0 || m->kind == 1) {
        // Kind 0 counts as velocity 0 whatever its data says, so it gives the same event as kind 1
        // with velocity 0.
        const unsigned char velocity = m->kind == 0 ? 0 : d2;
        n.type = PARAMETER_MAP_MIDI_NOTE;
        out->raw = velocity;
        out->value = velocity ? 1.0 : 0.0;
        out->flags = PARAMETER_MAP_FLAG_BUTTON | PARAMETER_MAP_FLAG_CONTINUOUS;
        if (pairing)
            pairing->last.erase(key);
    } else if (m->kind == 6) {
        n.type = PARAMETER_MAP_MIDI_BEND;
        n.number = 0;
        out->raw = d2;
        // data2 holds the upper seven bits: data1 = 0 and data2 = 64 give 8192 / 16383, about 0.5,
        // and 127 in both gives exactly 1. raw carries only the upper half.
        out->value = (double)((d2 << 7) | d1) / 16383.0;
        if (pairing)
            pairing->last.erase(key);
    } else {
        out->raw = d2;
        out->value = d2 / 127.0;
        bool paired = false;
        // Controllers 32 to 63 can complete the one 32 below them. If controller 7 sent 100 and 39
        // now sends 64, the event is named for ctrl14 number 7 with value (100 * 128 + 64) /
        // 16383, about 0.785, while raw stays 64.
        if (pairing && d1 >= 32 && d1 < 64) {
            auto it = pairing->last.find(key);
            if (it != pairing->last.end() && it->second.data1 == d1 - 32 && it->second.portletter == m->portletter) {
                n.type = PARAMETER_MAP_MIDI_CTRL14;
                n.number = it->second.data1;
                out->value = (double)(((it->second.data2 & 0x7F) << 7) | d2) / 16383.0;
                paired = true;
            }
        }
        if (pairing) {
            // A coarse controller is remembered, yet its own event still goes out at once as a
            // plain ctrl. A pair is used up when completed: a second 39 without a new 7 arrives as
            // plain controller 39.
            if (d1 < 32 && !paired)
                pairing->last[key] = *m;
            else
                pairing->last.erase(key);   // a completed pair, or any other controller
        }
    }
    out->srcname = parameter_map_midiname_make(&n);
    // Holds because the channel and port letter were checked at the top and the mask keeps the
    // number within 0 to 127.
    assert(out->srcname);
    return out->srcname ? 0 : -1;
}

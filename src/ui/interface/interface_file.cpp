/*
** The interface definition file: reading "plixinterface.json" (and its key variants) into the records of the
** commands, menus, menu bar, controls, command groups, toolbars and toolbar groups; the classes and tables
** they live in; the start-up step and the shutdown that frees them. Sections are read in a fixed order so
** that each can only name what an earlier one defined. An entry that is refused is reported with its
** section, its position and, when the text is at hand, its line; nothing else of the file is lost.
*/
#include "ui/interface/coloreditor.h"
#include "ui/interface/interface.h"
#include "ui/interface/interface_private.h"
#include "ui/services/commands/commands_private.h"

#include <juce_events/juce_events.h>

#include "app/app_startup.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/search/search.h"
#include "graphics/themes/jcolor.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/text/jsonreader.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <map>
#include <set>
#include <string>

extern "C" {
void plix_interface_toolbarclasses(void);
}

using plix_interface::state;

namespace {

const char *const k_filename = "plixinterface.json";

// Where the entry being read came from, for the messages about it.
struct Where {
    const char *file = nullptr;          // null: read from a dictionary, no file
    const char *section = "";
    long index = -1;                     // the entry's position in its section, from 0
    std::map<std::string, std::vector<long>> lines; // section -> line of each entry
};
// Shared by all the readers below: jmenu_interface_fromtext sets the file and lines,
// each_dictionary the section and index. In its default state a reader called on its own reports
// only "interface definitions".
Where s_where;

std::string where_text()
{
    std::string s = s_where.file ? s_where.file : "interface definitions";
    // The line is added only when the scan recorded one for this index; otherwise the message does
    // without it.
    auto it = s_where.lines.find(s_where.section);
    if (it != s_where.lines.end() && s_where.index >= 0 && s_where.index < (long)it->second.size())
        s += ", line " + std::to_string(it->second[(size_t)s_where.index]);
    if (s_where.index >= 0)
        s += std::string(", \"") + s_where.section + "\" entry " + std::to_string(s_where.index + 1);
    return s;
}

// The line of every element of the arrays directly inside the "interface" dictionary. The text has been
// parsed as JSON already, so the scan needs no error handling beyond staying inside the text.
std::map<std::string, std::vector<long>> element_lines(const char *text, long length)
{
    // One open bracket. For a dictionary, key is the last key read in it; for an array, started
    // tells whether the current element's first character has been met.
    struct Frame {
        char kind;
        std::string key;
        long index;
        bool started;
    };
    std::map<std::string, std::vector<long>> out;
    std::vector<Frame> stack;
    long line = 1;
    bool expectKey = false;
    // Called at each character that may begin a value. The started flag lets only the first one
    // count, so the number 120 gives one record and not three.
    auto value_starts = [&]() {
        if (stack.empty() || stack.back().kind != '[' || stack.back().started)
            return;
        stack.back().started = true;
        // Depth 3 is the root dictionary, the "interface" dictionary and a section's array. A
        // "commands" list inside a menu entry sits at depth 5 and is passed over, so it adds no
        // lines to the "commands" section.
        if (stack.size() == 3 && stack[0].key == "interface" && stack[1].kind == '{')
            out[stack[1].key].push_back(line);
    };
    for (long i = 0; i < length; i++) {
        const char c = text[i];
        switch (c) {
        case '\n':
            line++;
            break;
        case '{':
        case '[':
            // Must come before the push: it looks at the array that encloses the new bracket, and
            // after the push the top frame would be the bracket itself.
            value_starts();
            stack.push_back({c, std::string(), 0, false});
            // The first string after "{" is a key, while after "[" it is a value.
            expectKey = c == '{';
            break;
        case '}':
        case ']':
            if (!stack.empty())
                stack.pop_back();
            expectKey = false;
            break;
        case ',':
            // In an array the comma arms the recording of the next element; in a dictionary it
            // means that the next string is a key.
            if (!stack.empty() && stack.back().kind == '[') {
                stack.back().index++;
                stack.back().started = false;
            } else {
                expectKey = true;
            }
            break;
        case ':':
            expectKey = false;
            break;
        // A string is consumed whole, so brackets, commas and colons inside it are not taken for
        // structure.
        case '"': {
            std::string s;
            long j = i + 1;
            for (; j < length && text[j] != '"'; j++) {
                // Steps over the backslash so that an escaped quote does not end the string.
                // Escapes are not decoded: \t is stored as the letter t, which matters only to
                // keys written with escapes.
                if (text[j] == '\\' && j + 1 < length)
                    j++;
                if (text[j] == '\n')
                    line++;
                s.push_back(text[j]);
            }
            if (expectKey && !stack.empty() && stack.back().kind == '{')
                stack.back().key = s;
            else
                value_starts();
            // Leaves i on the closing quote, and the loop's own increment moves past it.
            i = j;
            break;
        }
        case ' ':
        case '\t':
        case '\r':
            break;
        default:
            value_starts();
            break;
        }
    }
    return out;
}

// The text an atom of the file stands for, or null: the reader gives "," and ";" as atoms of their own kinds
// and other texts as symbols or string objects.
symbol *text_atom(const atom *a)
{
    if (a->a_type == A_SYM)
        return atom_getsym(a);
    if (a->a_type == A_COMMA)
        return gensym(",");
    if (a->a_type == A_SEMI)
        return gensym(";");
    // The string object's text becomes a symbol, so callers can compare results by pointer, as
    // they do with csym_emptyname.
    if (a->a_type == A_OBJ && atom_getobj(a) && object_classname(atom_getobj(a)) == csym_string)
        return gensym(string_getptr(static_cast<t_string *>(atom_getobj(a))));
    return nullptr;
}

// A text value. 0 when the key holds one.
t_plixerr get_text(t_dictionary *d, symbol *key, symbol **out)
{
    atom a;
    // A missing key fails silently, while a value of the wrong kind is reported below. Either way
    // *out is left untouched, which jmenu_platform_getsym relies on to keep its empty name.
    if (dictionary_getatom(d, key, &a))
        return PLIX_ERR_GENERIC;
    if (symbol *t = text_atom(&a)) {
        *out = t;
        return PLIX_ERR_NONE;
    }
    error("%s: \"%s\" is not text: taken as absent", where_text().c_str(), key->s_name);
    return PLIX_ERR_GENERIC;
}

// The substitute covers both a missing key and a value that is not text. A text that is present
// but empty is returned as it is, not replaced.
symbol *plain_sym(t_dictionary *d, symbol *key, symbol *absent)
{
    symbol *s = nullptr;
    return get_text(d, key, &s) == 0 ? s : absent;
}

t_atom_long plain_long(t_dictionary *d, symbol *key, t_atom_long absent)
{
    atom a;
    if (dictionary_getatom(d, key, &a))
        return absent;
    // Both number kinds are accepted, so a whole-number setting written as 3.0 in the file is
    // still read.
    if (a.a_type == A_LONG || a.a_type == A_FLOAT)
        return atom_getlong(&a);
    error("%s: \"%s\" is not a number: taken as absent", where_text().c_str(), key->s_name);
    return absent;
}

double plain_float(t_dictionary *d, symbol *key, double absent)
{
    atom a;
    if (dictionary_getatom(d, key, &a))
        return absent;
    if (a.a_type == A_LONG || a.a_type == A_FLOAT)
        return atom_getfloat(&a);
    error("%s: \"%s\" is not a number: taken as absent", where_text().c_str(), key->s_name);
    return absent;
}

symbol *translated(symbol *s)
{
    // Null passes through untranslated, so "no caption given" stays distinct from an empty
    // caption.
    return s ? gensym(str_tr(s->s_name)) : nullptr;
}

int64_t first_char(symbol *s)
{
    // The cast through unsigned char keeps bytes above 127 positive: byte 0xE9 gives 233, not -23.
    // Only the first byte is taken, and null or empty text gives 0.
    return s && s->s_name[0] ? (int64_t)(unsigned char)s->s_name[0] : 0;
}

// The converted "commands"-style list under key (with its variants); argc 0 when none. Free *argv.
void get_symlist(t_dictionary *d, symbol *key, long *argc, atom **argv)
{
    *argc = 0;
    *argv = nullptr;
    long ac = 0;
    atom *av = nullptr;
    // The array from the dictionary is only read and not freed here; what the caller receives is a
    // separate converted copy.
    if (jmenu_platform_getatomarray(d, key, &ac, &av) == 0 && ac > 0 && av) {
        jmenu_stringstosymbols(ac, av, argv);
        // The count is set only once the copy exists, so a nonzero argc guarantees a usable argv
        // even when memory runs out.
        if (*argv)
            *argc = ac;
    }
}

// With "%s_mac" and the key "label" this gives "label_mac". The format must hold exactly one %s,
// and a result longer than the size allows is cut.
symbol *variant(const char *format, symbol *key, size_t size)
{
    char buf[512];
    snprintf_zero(buf, size < sizeof buf ? size : sizeof buf, format, key->s_name);
    return gensym(buf);
}

template <typename Fn> void each_dictionary(t_dictionary *d, symbol *section, Fn fn)
{
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, section, &ac, &av) || !av)
        return;
    // Set only once the section is known to be a list, and before any entry is read, so that
    // messages from the entry readers name the right place.
    s_where.section = section->s_name;
    for (long i = 0; i < ac; i++) {
        if (!atomisdictionary(av + i))
            continue; // not a dictionary: skipped without a message
        // The index counts the skipped elements too, because element_lines records a line for
        // every element whatever its kind; counting dictionaries alone would shift the reported
        // lines.
        s_where.index = i;
        fn(static_cast<t_dictionary *>(atom_getobj(av + i)));
    }
    // Back to "no entry", so a later message does not point at the last entry of this section.
    s_where.index = -1;
}

void free_symarray(symbol **p)
{
    // Only the array is released; the symbols it lists are not the record's to free.
    if (p)
        sysmem_freeptr(p);
}

} // namespace

extern "C" {

/* ---- Records of the other sections ---- */

static void jmenubar_free(t_jmenubar *b)
{
    if (b->b_menus)
        object_free(b->b_menus);
    b->b_menus = nullptr;
}

static void jcommandgroup_free(t_jcommandgroup *g)
{
    free_symarray(g->g_commands);
    g->g_commands = nullptr;
}

using interface_private::record_classnew;

// The record classes made here share one constructor and differ in size and free method. A null
// free method is for records that have nothing of their own to release.
static plixclass *record_class(const char *name, method mfree, long size)
{
    plixclass *c = class_new(name, PLIX_METHOD(record_classnew), mfree, size, nullptr, A_CANT, 0);
    class_register(csym_nobox, c);
    return c;
}

void jmenu_init(void)
{
    plix_interface::commands_init();
    auto &st = state();
    // The menu bar class doubles as the mark that the set-up below is done, so the entry points
    // can call jmenu_init freely and the classes are registered once.
    if (st.menubarClass)
        return;
    assert(systhread_ismainthread());
    plix_interface_toolbarclasses();
    st.menubarClass = record_class("jmenubar", PLIX_METHOD(jmenubar_free), (long)sizeof(t_jmenubar));
    st.toolbarGroupClass = record_class("toolbargroup", nullptr, (long)sizeof(t_jtoolbargroup));
    st.controlClass = record_class("jcontrol", nullptr, (long)sizeof(t_jcontrol));
    st.commandGroupClass = record_class("jcommandgroup", PLIX_METHOD(jcommandgroup_free),
                                        (long)sizeof(t_jcommandgroup));
}

/* ---- Key variants ---- */

t_plixerr jmenu_platform_getsym(t_dictionary *d, symbol *key, symbol **out)
{
    *out = csym_emptyname;
    if (!d || !key)
        return PLIX_ERR_GENERIC;
    // The plain key wins over its "_mac" variant. If the plain key is present but not text, the
    // call fails without trying the variant, and *out stays the empty name.
    if (dictionary_hasentry(d, key))
        return get_text(d, key, out);
    symbol *mac = variant("%s_mac", key, 512);
    if (dictionary_hasentry(d, mac))
        return get_text(d, mac, out);
    return PLIX_ERR_GENERIC;
}

t_plixerr jmenu_platform_getlong(t_dictionary *d, symbol *key, t_atom_long *out)
{
    *out = 0;
    if (!d || !key)
        return PLIX_ERR_GENERIC;
    // The first key present decides. Its value counts as found even when it is not a number: that
    // is reported, *out becomes 0 and the call still succeeds.
    for (symbol *k : {key, variant("%s_mac", key, 512)})
        if (dictionary_hasentry(d, k)) {
            *out = plain_long(d, k, 0);
            return PLIX_ERR_NONE;
        }
    return PLIX_ERR_GENERIC;
}

t_plixerr jmenu_platform_getatomarray(t_dictionary *d, symbol *key, long *argc, atom **argv)
{
    *argc = 0;
    *argv = nullptr;
    if (!d || !key)
        return PLIX_ERR_GENERIC;
    symbol *runtime = variant("%s_runtime", key, 256);
    // For "commands" the order is commands_runtime, commands_runtime_mac, commands, commands_mac.
    // Here the special variants come before the plain key, the reverse of jmenu_platform_getsym.
    symbol *keys[] = {runtime, variant("%s_mac", runtime, 512), key, variant("%s_mac", key, 512)};
    t_plixerr err = PLIX_ERR_GENERIC;
    for (symbol *k : keys) {
        if (!dictionary_hasentry(d, k))
            continue;
        // A key that is present but not a list is reported and the next one is tried, so one bad
        // variant does not hide a good one.
        err = dictionary_getatoms(d, k, argc, argv);
        if (err == 0)
            return PLIX_ERR_NONE;
        error("%s: \"%s\" is not a list: taken as absent", where_text().c_str(), k->s_name);
    }
    return err;
}

// The caller frees *out with sysmem_freeptr. Room for at least one atom is requested, so an empty
// list still gives a non-null array and null means that the allocation failed.
void jmenu_stringstosymbols(long argc, atom *argv, atom **out)
{
    *out = reinterpret_cast<atom *>(sysmem_newptr((t_ptr_size)((argc > 0 ? argc : 1) * sizeof(atom))));
    for (long i = 0; *out && i < argc; i++) {
        atom *a = argv + i;
        // Atoms that stand for no text are copied as they are; an object among them is shared with
        // the source list, not duplicated.
        if (symbol *t = text_atom(a))
            atom_setsym(*out + i, t);
        else
            (*out)[i] = *a;
    }
}

/* ---- Per-entry readers ---- */

t_jcommand *jcommand_fromdictionary(t_dictionary *d)
{
    symbol *message = plain_sym(d, csym_message, nullptr);
    // An empty "message" is treated like a missing one.
    if (!message || message == csym_emptyname) {
        error("%s: a command needs \"message\": entry refused", where_text().c_str());
        return nullptr;
    }
    symbol *enummsg = plain_sym(d, csym_enummsg, csym_emptyname);
    symbol *enumtarget = plain_sym(d, csym_enumtarget, nullptr);
    // The check runs one way only: an "enumtarget" without "enummsg" is accepted.
    if (enummsg != csym_emptyname && !enumtarget) {
        error("%s: command \"%s\" has \"enummsg\" without \"enumtarget\": entry refused", where_text().c_str(),
              message->s_name);
        return nullptr;
    }
    symbol *label = nullptr, *invlabel = nullptr, *shortcut = nullptr;
    // After these calls each of the three holds the file's text or the empty name, never null,
    // because the getter sets its output before it looks. That is why the return values can be
    // ignored.
    jmenu_platform_getsym(d, csym_label, &label);
    jmenu_platform_getsym(d, csym_invlabel, &invlabel);
    jmenu_platform_getsym(d, csym_shortcut, &shortcut);
    t_atom_long flags = 0;
    jmenu_platform_getlong(d, csym_flags, &flags);
    long attrc = 0;
    atom *attrv = nullptr;
    // The presence test comes first so that a command without attributes passes silently; only an
    // entry that is there but is not a list gets the message.
    if (dictionary_hasentry(d, csym_attributes) && dictionary_getatoms(d, csym_attributes, &attrc, &attrv)) {
        error("%s: \"attributes\" of command \"%s\" is not a list: taken as absent", where_text().c_str(),
              message->s_name);
        attrc = 0;
        attrv = nullptr;
    }
    return jcommand_new(message, translated(label), plain_sym(d, csym_target, csym_plix), enumtarget, enummsg,
                        plain_sym(d, csym_invmsg, csym_emptyname), translated(invlabel), shortcut, flags,
                        first_char(plain_sym(d, csym_navkey, csym_emptyname)), plain_sym(d, csym_icon, nullptr),
                        plain_sym(d, csym_downicon, nullptr), translated(plain_sym(d, csym_caption, nullptr)),
                        translated(plain_sym(d, csym_downcaption, nullptr)),
                        plain_sym(d, csym_cluename, csym_emptyname), plain_sym(d, csym_color, csym_emptyname),
                        attrc, attrv);
}

t_jmenu *jmenu_fromdictionary(t_dictionary *d)
{
    symbol *label = nullptr;
    jmenu_platform_getsym(d, csym_label, &label);
    long ac = 0;
    atom *av = nullptr;
    get_symlist(d, csym_commands, &ac, &av);
    t_jmenu *m = jmenu_new(plain_sym(d, csym_id, csym_emptyname), translated(label),
                           plain_sym(d, csym_enabler, csym_emptyname), plain_sym(d, csym_icon, nullptr),
                           plain_sym(d, csym_downicon, nullptr), translated(plain_sym(d, csym_caption, nullptr)),
                           translated(plain_sym(d, csym_downcaption, nullptr)),
                           plain_sym(d, csym_defaultcommand, nullptr),
                           first_char(plain_sym(d, csym_navkey, csym_emptyname)), plain_long(d, csym_flags, 0), ac,
                           av);
    // The converted list is released as soon as the menu is made, so jmenu_new must not hold on to
    // the array it is given.
    if (av)
        sysmem_freeptr(av);
    return m;
}

t_jmenubar *jmenubar_fromdictionary(t_dictionary *d, symbol *id, symbol *listkey)
{
    // This reader can be called directly, before any file has been read, and the bar needs its
    // class to exist.
    jmenu_init();
    long ac = 0;
    atom *av = nullptr;
    get_symlist(d, listkey, &ac, &av);
    // A list whose key starts with "_" describes a bar that is not the system's: its menus go into no bar.
    const bool intoSystemBar = listkey && listkey->s_name[0] != '_';
    // An id passed in takes the place of the dictionary's own. A null list key counts as not the
    // system's and gives -1, as a key beginning with "_" does.
    t_jmenubar *b = jmenubar_new(id ? id : plain_sym(d, csym_id, csym_emptyname), intoSystemBar ? 0 : -1, ac, av);
    if (av)
        sysmem_freeptr(av);
    return b;
}

t_jcontrol *jcontrol_fromdictionary(t_dictionary *d)
{
    symbol *id = plain_sym(d, csym_id, nullptr), *classname = plain_sym(d, csym_classname, nullptr);
    // Both keys are required, and the entry is dropped without a message of its own.
    if (!id || !classname)
        return nullptr;
    // The label is passed on as written, whereas command and menu labels go through translated.
    return jcontrol_new(id, plain_sym(d, csym_label, nullptr), classname, plain_sym(d, psym_updatemessage, csym_update),
                        plain_sym(d, csym_target, csym_owner), plain_sym(d, csym_extra, csym_emptyname),
                        plain_long(d, psym_length, 100), plain_long(d, psym_minlength, 100),
                        plain_float(d, psym_initial, 0), plain_float(d, csym_min, 0), plain_float(d, ksym_zod, 1),
                        plain_sym(d, csym_enabler, csym_emptyname), plain_sym(d, csym_color, nullptr),
                        plain_long(d, csym_flags, 0));
}

t_jcommandgroup *jcommandgroup_fromdictionary(t_dictionary *d)
{
    symbol *id = plain_sym(d, csym_id, nullptr);
    if (!id)
        return nullptr;
    long ac = 0;
    atom *av = nullptr, *conv = nullptr;
    // Only the plain "commands" key is read here, without the variants that menus and toolbars
    // accept. A group with no usable list is still made, with a count of 0.
    if (dictionary_hasentry(d, csym_commands) && dictionary_getatoms(d, csym_commands, &ac, &av) == 0 && av)
        jmenu_stringstosymbols(ac, av, &conv);
    t_jcommandgroup *g = jcommandgroup_new(id, conv ? ac : 0, conv);
    if (conv)
        sysmem_freeptr(conv);
    return g;
}

t_jtoolbar *jtoolbar_fromdictionary(t_dictionary *d)
{
    long ac = 0;
    atom *av = nullptr;
    get_symlist(d, csym_commands, &ac, &av);
    // A toolbar with no commands is not made at all, unlike a menu or a command group, which may
    // be empty.
    t_jtoolbar *t = ac ? jtoolbar_new(plain_sym(d, csym_id, csym_emptyname), ac, av) : nullptr;
    if (t && dictionary_hasentry(d, csym_flags)) {
        t->t_flags = plain_long(d, csym_flags, 0);
        // Lets "flags": 0 in the file be told apart from no flags at all, since t_flags alone
        // could read 0 in both cases.
        t->t_hasflags = 1;
    }
    if (av)
        sysmem_freeptr(av);
    return t;
}

t_jtoolbargroup *jtoolbargroup_fromdictionary(t_dictionary *d)
{
    symbol *id = plain_sym(d, csym_id, nullptr);
    // Only the id is required. Each of the four toolbar names may be absent and is then passed as
    // null; this reader does not check that the named toolbars exist.
    if (!id)
        return nullptr;
    return jtoolbargroup_new(id, plain_sym(d, psym_toolbar, nullptr), plain_sym(d, psym_toptoolbar, nullptr),
                             plain_sym(d, psym_lefttoolbar, nullptr), plain_sym(d, psym_righttoolbar, nullptr));
}

t_jcontrol *jcontrol_lookup(symbol *id)
{
    // Uses find and not the index operator, which would add a null record to the table for each
    // unknown id.
    auto it = state().controls.find(id);
    return it != state().controls.end() ? it->second : nullptr;
}

t_jtoolbar *jtoolbar_lookup(symbol *id)
{
    auto it = state().toolbars.find(id);
    return it != state().toolbars.end() ? it->second : nullptr;
}

t_jtoolbargroup *jtoolbargroup_lookup(symbol *id)
{
    auto it = state().toolbarGroups.find(id);
    return it != state().toolbarGroups.end() ? it->second : nullptr;
}

/* ---- The whole file ---- */

long jmenu_interface_fromdictionary(t_dictionary *d)
{
    assert(systhread_ismainthread());
    jmenu_init();
    long ac = 0;
    atom *av = nullptr;
    // Colours come first and outside each_dictionary, so no section or entry position is recorded
    // while they are read.
    if (dictionary_getatoms(d, psym_colors, &ac, &av) == 0 && av)
        for (long i = 0; i < ac; i++)
            if (atomisdictionary(av + i))
                jcolor_fromdictionary(static_cast<t_dictionary *>(atom_getobj(av + i)));
    object *styles = nullptr;
    if (dictionary_getdictionary(d, psym_styledefaults, &styles) == 0 && styles)
        g_jcolor_seams.styledefaults_fromdictionary(reinterpret_cast<t_dictionary *>(styles));
    each_dictionary(d, csym_commands, [](t_dictionary *e) { jcommand_fromdictionary(e); });
    // Follows the commands because menus list them by name; the menu bar below in turn lists
    // menus.
    each_dictionary(d, csym_menus, [](t_dictionary *e) { jmenu_fromdictionary(e); });
    object *bar = nullptr;
    if (dictionary_getdictionary(d, csym_menubar, &bar) == 0 && bar) {
        s_where.section = "menubar";
        if (t_jmenubar *b = jmenubar_fromdictionary(reinterpret_cast<t_dictionary *>(bar), nullptr,
                                                    csym_menus_runtime)) {
            // A bar from an earlier reading is kept, not freed, and is released in jmenu_shutdown.
            // If this file yields no new bar, the earlier one stays current.
            if (state().menubar)
                plix_interface::keep_until_shutdown(&state().menubar->b_ob);
            state().menubar = b;
        }
    }
    each_dictionary(d, psym_controls, [](t_dictionary *e) { jcontrol_fromdictionary(e); });
    each_dictionary(d, psym_commandgroups, [](t_dictionary *e) { jcommandgroup_fromdictionary(e); });
    each_dictionary(d, csym_toolbars, [](t_dictionary *e) { jtoolbar_fromdictionary(e); });
    // Last, because these entries name toolbars, which the line before has just defined.
    each_dictionary(d, psym_toolbargroups, [](t_dictionary *e) { jtoolbargroup_fromdictionary(e); });
    s_where.section = "";
    // Refused entries do not change the result; they show only in the messages.
    return 0;
}

long jmenu_interface_fromtext(const char *text, long length, const char *name)
{
    assert(systhread_ismainthread());
    jmenu_init();
    t_jsonreader *reader = jsonreader_new();
    if (!reader)
        return PLIX_ERR_GENERIC;
    atom result;
    t_plixerr err = jsonreader_parse_len(reader, text, length, &result);
    if (err) {
        char buf[JSONREADER_ERRORSTRING_SIZE];
        // The reader holds the details of the failure, so it is freed only after the message has
        // been built.
        jsonreader_errorstring(reader, text, buf);
        error("%s: not read (%s): no interface definitions taken from it", name, buf);
        object_free(reader);
        return err;
    }
    object_free(reader);
    if (!atomisdictionary(&result)) {
        error("%s: the file holds no dictionary: no interface definitions taken from it", name);
        // A root of another kind, such as an array, still belongs to this function and has to be
        // released here.
        if (result.a_type == A_OBJ && atom_getobj(&result))
            object_free(atom_getobj(&result));
        return PLIX_ERR_GENERIC;
    }
    auto *file = static_cast<t_dictionary *>(atom_getobj(&result));
    object *interface = nullptr;
    err = dictionary_getdictionary(file, csym_interface, &interface);
    if (err || !interface) {
        error("%s: no \"interface\" dictionary: no interface definitions taken from it", name);
        object_free(file);
        // The lookup may succeed and still give null, so a generic error stands in and the caller
        // does not see 0.
        return err ? (long)err : (long)PLIX_ERR_GENERIC;
    }
    s_where.file = name;
    s_where.lines = element_lines(text, length);
    jmenu_interface_fromdictionary(reinterpret_cast<t_dictionary *>(interface));
    // Must be reset before returning: the file name points into the caller's memory, such as the
    // local buffer in jmenu_interface_fromfile, and would dangle in later messages.
    s_where = Where();
    // Takes the "interface" dictionary out of its parent without freeing it, so that it survives
    // the freeing of the parent and can be stored below.
    dictionary_chuckentry(file, csym_interface);
    object_free(file);
    auto &st = state();
    // The earlier dictionary lives on until shutdown, since a caller of
    // jmenu_interface_getdictionary may still hold it.
    if (st.interfaceDict)
        plix_interface::keep_until_shutdown(reinterpret_cast<object *>(st.interfaceDict));
    st.interfaceDict = reinterpret_cast<t_dictionary *>(interface);
    return 0;
}

long jmenu_interface_fromjsonfile(const char *name, short path)
{
    t_filehandle fh = nullptr;
    if (short e = path_opensysfile(name, path, &fh, PATH_READ_PERM)) {
        error("%s: could not be opened (error %d): no interface definitions taken from it", name, (int)e);
        return e;
    }
    t_handle h = sysmem_newhandle(0);
    t_plixerr err = h ? sysfile_readtextfile(fh, h, 0, 0) : (t_plixerr)PLIX_ERR_GENERIC;
    sysfile_close(fh);
    if (err) {
        error("%s: could not be read as UTF-8 text: no interface definitions taken from it", name);
        if (h)
            sysmem_freehandle(h);
        return err;
    }
    long size = (long)sysmem_handlesize(h);
    // Taken only after the read is over, because the handle starts empty and its memory can move
    // as it grows.
    const char *text = *h;
    // Null bytes at the end are not part of the JSON text: "{}" followed by one null has size 3
    // and is parsed with length 2.
    while (size > 0 && text[size - 1] == '\0')
        size--;
    err = jmenu_interface_fromtext(text, size, name);
    sysmem_freehandle(h);
    return err;
}

long jmenu_interface_fromfile(const char *name, short path)
{
    char copy[512];
    // The lookup works on a local copy, cut at 511 characters, and a null name becomes an empty
    // one.
    snprintf_zero(copy, sizeof copy, "%s", name ? name : "");
    // Files carry no type on this system: the type comes from the name's extension or, failing that, from
    // sniffing the bytes, which is what makes a ".json" file text even where no file kind claims it.
    static const t_fourcc types[2] = {PLIX_FOURCC('T', 'E', 'X', 'T'), PLIX_FOURCC('J', 'S', 'O', 'N')};
    t_fileinfo info;
    // jmenu_interface_startup takes -1 as "not found" and gives the message itself.
    if (path_extendedfileinfo(copy, path, &info, types, 2, 1))
        return -1;
    if (info.type == PLIX_FOURCC('T', 'E', 'X', 'T') || info.type == PLIX_FOURCC('J', 'S', 'O', 'N'))
        return jmenu_interface_fromjsonfile(copy, path);
    // A file of another type is passed over without a message, and the result is still 0.
    return 0;
}

t_dictionary *jmenu_interface_getdictionary(void)
{
    return state().interfaceDict;
}

t_jmenubar *jmenu_interface_getmenubar(void)
{
    return state().menubar;
}

void jmenu_interface_startup(void)
{
    jmenu_init();
    app_interface_colours();
    // The colour editor's attributes are the colours read by then: the theme's, and the interface file's
    // when there is one.
    struct ColourEditorLast {
        // Tied to a destructor so that it runs on every way out of this function, including the
        // early returns below, and always after the interface file has been read.
        ~ColourEditorLast() { coloreditor_initclass(); }
    } colourEditorLast;
    // Menus live in windows: a process without the GUI library's message loop (headless, a tool) has none,
    // and making a menu bar there would start the library's desktop for nothing.
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return;
    const short folder = app_interfaces_folder();
    if (!folder) {
        error("%s: the \"interfaces\" folder was not found: the windows have no menus", k_filename);
        return;
    }
    const long err = jmenu_interface_fromfile(k_filename, folder);
    if (err == -1) {
        error("%s: not found in the \"interfaces\" folder: the windows have no menus", k_filename);
        return;
    }
    // A file may define no menu bar, and a bar may have no model; in both cases there is nothing
    // to install.
    if (t_jmenubar *b = state().menubar)
        if (b->b_model)
            jm_setbar(b->b_model);
}

void jmenu_shutdown(void)
{
    auto &st = state();
    // Without the command class nothing was ever set up, so there is nothing to free.
    if (!st.commandClass)
        return;
    extras_shutdown();
    templates_menu_shutdown();
    interface_menubar_shutdown();
    interface_clippings_shutdown();
    // Menus first (their items refer to commands), one at a time: freeing a menu frees the submenus its
    // commands generated, which leave the table (and the kept list) as they go.
    while (!st.menus.empty()) {
        // The first entry is fetched anew on each turn, because freeing one menu can remove others
        // from the table and leave a saved iterator invalid. The entry is erased first, so the
        // table never holds a menu that is being freed.
        t_jmenu *m = st.menus.begin()->second;
        st.menus.erase(st.menus.begin());
        object_free(m);
    }
    // The same care for the kept menus: the search restarts from the beginning after each free, as
    // the list has changed by then.
    for (;;) {
        auto it = std::find_if(st.owned.begin(), st.owned.end(),
                               [](object *o) { return object_classname(o) == csym_menu; });
        if (it == st.owned.end())
            break;
        object_free(*it); // takes itself out of the kept list
    }
    // The set admits each object once and the vector keeps the order of adding. An object reached
    // through two containers is therefore freed once, and no container is walked while its objects
    // are being freed.
    std::set<object *> all;
    std::vector<object *> order;
    auto add = [&](object *o) {
        if (o && all.insert(o).second)
            order.push_back(o);
    };
    for (auto &kv : st.commands)
        add(&kv.second->c_ob);
    for (object *o : st.owned)
        add(o);
    if (st.menubar)
        add(&st.menubar->b_ob);
    for (auto &kv : st.controls)
        add(reinterpret_cast<object *>(kv.second));
    for (auto &kv : st.commandGroups)
        add(reinterpret_cast<object *>(kv.second));
    for (auto &kv : st.toolbars)
        add(reinterpret_cast<object *>(kv.second));
    for (auto &kv : st.toolbarGroups)
        add(reinterpret_cast<object *>(kv.second));
    if (st.interfaceDict)
        add(reinterpret_cast<object *>(st.interfaceDict));
    // Emptied before the frees: the pointers are already in order, and objects that take
    // themselves out of this list then have nothing to disturb.
    st.owned.clear();
    for (object *o : order)
        object_free(o);
    // The tables still hold pointers to freed records here. Once cleared, jcontrol_lookup and its
    // siblings return null. The menu bar class stays set, so a later jmenu_init does not register
    // these record classes again.
    st.commands.clear();
    st.commandsById.clear();
    st.itemsById.clear();
    st.controls.clear();
    st.commandGroups.clear();
    st.toolbars.clear();
    st.toolbarGroups.clear();
    st.menubar = nullptr;
    st.interfaceDict = nullptr;
    st.inhibit = false;
    st.targetWindow = st.popupTarget = nullptr;
}

} // extern "C"

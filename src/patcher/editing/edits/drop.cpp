/*
** The patcher's side of drag and drop: which kind of drag offers which drop actions (in order, with their
** texts), and what each action makes. Every box is made through the editing controller, and a drop is one
** transaction, so one undo takes back all it made. Classes not built yet come out as placeholders that keep
** the dropped data. Invariants: "###dropitem###" names a drag only while a drop runs; the inquiry of
** "couldacceptdrag" adds no action and leaves the patcher's lock as it found it.
*/
#include "patcher/editing/edits/drop.h"
#include "patcher/editing/edits/snippets.h"

#include "data/boxtext/boxtext.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/registry.h"
#include "data/translate/translate.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/extratable.h"
#include "kernel/system/jinput.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "data/dictobj.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One action a drag can offer. The message is the selector sent to the patcher when the action is
// chosen, and the description is both the English label and the key its translation is looked up
// by, so rewording it also means a new key.
struct actionrow {
    const char *message;
    const char *description;   /* at most one "%s": the first item's string */
    // Handed to the handler as a symbol. The rows that set it all name drag_file_message, which
    // puts it before the file name as the message's first word, so one handler serves "read",
    // "open" and "plug".
    const char *arg;           /* null: none */
};

// The actions of one kind of drag. The order of the rows is the order in which they are added to
// the drag.
struct kindtable {
    const char *kind;
    std::vector<actionrow> rows;
};

// The kind strings here are the contract with choose_kind: whatever it returns must have an entry
// spelled exactly the same, because dragadd compares them by text. A new kind therefore needs both
// a test there and a table here.
const std::vector<kindtable> &kind_tables()
{
    // Built on the first call and kept from then on, so the references and string pointers handed
    // out stay valid.
    static const std::vector<kindtable> tables = {
        {"attribute",
         {{"drag_attr_attrui", "Create an attrui object with this attribute", nullptr},
          {"drag_attr_dollarargs", "Create a message box with this attribute", nullptr},
          {"drag_attr_values", "Create a message box with this attribute's current values", nullptr}}},
        {"docattribute",
         {{"drag_attr_attrui", "Create an attrui object with this attribute", nullptr},
          {"drag_attr_noargs", "Create a message box with this attribute name", nullptr}}},
        {"message", {{"drag_message", "Create a message box with this message name", nullptr}}},
        {"patcher",
         {{"drag_patcher_abstraction", "Create an instance of %s as an abstraction", nullptr},
          {"drag_patcher_subpatcher", "Create a subpatcher with the contents of %s", nullptr},
          {"drag_patcher_insert", "Insert the contents of %s into the patcher", nullptr},
          {"drag_patcher_bpatcher", "Create a bpatcher with the contents of %s", nullptr},
          {"drag_patcher_open", "Open %s in a new window", nullptr}}},
        {"patcherdictionary", {{"drag_patcher_dictionary", "Insert the contents into the patcher", nullptr}}},
        {"object", {{"drag_object_new", "Create a new instance of %s", nullptr}}},
        {"prototype", {{"drag_prototype", "Create a new instance of the %s prototype", nullptr}}},
        {"clipping", {{"drag_clipping_patcher", "Insert the contents of %s into the patcher", nullptr}}},
        {"snippet", {{"drag_snippet", "Insert the contents of %s into the patcher", nullptr}}},
        {"imagefile",
         {{"drag_image_fpic", "Create an fpic object that loads %s", nullptr},
          {"drag_image_embedded", "Create an embedded image from %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}}},
        {"audiofile",
         {{"drag_audiofile_sound", "Create a playlist~ object with %s", nullptr},
          {"drag_audiofile_sfplay", "Create an sfplay~ object with %s", nullptr},
          {"drag_audiofile_buffer", "Create a buffer~ object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'open %s'", "open"}}},
        {"pfft_patcher", {{"drag_patcher_pfft", "Create a pfft~ object with %s", nullptr}}},
        {"poly_patcher", {{"drag_patcher_poly", "Create a poly~ object with %s", nullptr}}},
        {"audioplugin",
         {{"drag_audioplugin_vst", "Create a vst~ object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'plug %s'", "plug"}}},
        {"plixfortarvix", {{"drag_plixfortarvix", "Create an tqxd~ object with %s", nullptr}}},
        {"moviefile",
         {{"drag_movie_playlist", "Create a gmr.playlist object with %s", nullptr},
          {"drag_movie_qtmovie", "Create an gmr.movie object that loads %s", nullptr},
          {"drag_movie_imovie", "Create an imovie object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}}},
        {"dict", {{"drag_dict_playlist", "Create a playlist object with %s", nullptr}}},
        {"javascript",
         {{"drag_javascript_jsui", "Create a jsui object that loads %s", nullptr},
          {"drag_javascript_js", "Create a js object that loads %s", nullptr}}},
        {"textfile",
         {{"drag_text_text", "Create a text object that loads %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}}},
        {"shader",
         {{"drag_shader_slab", "Create a gmr.gl.slab object that loads %s", nullptr},
          {"drag_shader_shader", "Create a gmr.gl.shader object that loads %s", nullptr}}},
        {"pass", {{"drag_pass", "Create a gmr.gl.pass object that loads %s", nullptr}}},
        {"model", {{"drag_model", "Create a gmr.gl.model object that loads %s", nullptr}}},
        {"material", {{"drag_material", "Create a gmr.gl.material object that loads %s", nullptr}}},
        {"kolvodsp", {{"drag_kolvodsp", "Create a kolvo~ object with %s", nullptr}}},
        {"kolvogmr", {{"drag_kolvogmr", "Create a gmr.kolvo object with %s", nullptr}}},
        {"webpage", {{"drag_webpage_jweb", "Create a web browser object that loads %s", nullptr}}},
        {"folder",
         {{"drag_folder_umenu", "Create a umenu object populated with the contents of %s", nullptr},
          {"drag_folder_folder", "Create a folder object that loads %s", nullptr}}},
        {"file", {{"drag_file_message", "Create a message box with 'read %s'", "read"}}},
        {"color",
         {{"drag_color_bg", "Set the background color", nullptr},
          {"drag_color_editingbg", "Set the editing background color", nullptr}}},
        {"url", {{"drag_url", "Do something with this URL", nullptr}}},
        {"module", {{"drag_module", "Insert the contents of %s in module mode", nullptr}}},
        {"patchermodule", {{"drag_patchermodule", "Create a bpatcher with %s in module mode", nullptr}}},
    };
    return tables;
}

/* The patcher whose "couldacceptdrag" inquiry runs: its "acceptsdrag" adds no action meanwhile. */
t_jpatcher *s_inquiry = nullptr;

// Null for a null patcher or one without a controller. Callers test the result, since boxes cannot
// be made without a controller.
t_jpatchercontroller *drop_controller_of(t_jpatcher *x)
{
    return x ? reinterpret_cast<t_jpatchercontroller *>(x->p_controller) : nullptr;
}

bool is_default_namespace(t_jpatcher *x)
{
    // No namespace, the box namespace and an empty name all count as the default. choose_kind uses
    // this to pick its rules, and the object and kolvo handlers use it to pick the class.
    symbol *ns = x->p_classnamespace;
    return !ns || ns == csym_box || !*ns->s_name;
}

/* Adds the rows of the kind as iterated actions; fmt is the text for "%s". */
void dragadd(t_jpatcher *x, t_jdrag *drag, const char *kind, const char *fmt)
{
    for (const kindtable &t : kind_tables()) {
        if (std::strcmp(t.kind, kind) != 0)
            continue;
        for (const actionrow &r : t.rows) {
            char label[2048];
            // Descriptions with "%s" are translated as formats and filled with the item's text.
            // The others are printed through a fixed "%s", so a percent sign in a translation is
            // not read as a conversion. Labels longer than the buffer are cut, not overrun.
            if (std::strstr(r.description, "%s"))
                std::snprintf(label, sizeof label, format_tr(r.description), fmt ? fmt : "");
            else
                std::snprintf(label, sizeof label, "%s", str_tr(r.description));
            jdrag_add_filled(drag, (object *)x, gensym(r.message), label, r.arg ? gensym(r.arg) : nullptr, 1);
        }
        return;
    }
    // Reached when choose_kind returns a kind that kind_tables does not list. A debug build stops
    // here; with assertions off the drag simply gets no action from this call.
    assert(!"a drag kind without its table");
}

/* Step 21's test: the first item's string without its first character names a registered dictionary. */
bool names_registered_dictionary(t_jdrag *drag)
{
    // Needs at least two characters, because the first is skipped without being looked at and an
    // empty name must not be searched for. An item "xdrums" is looked up as "drums"; the class
    // test then turns away an object of another class found under that name.
    const char *s = jdrag_getitemstring(drag, 0, 0);
    if (!s || !s[0] || !s[1])
        return false;
    object *o = (object *)object_findregistered(csym_dictionary, gensym(s + 1));
    return o && object_classname(o) == csym_dictionary;
}

/* The kind a drag is, or null for none; *fmt gets the "%s" text. */
const char *choose_kind(t_jpatcher *x, t_jdrag *drag, long locked, std::string *fmt)
{
    *fmt = jdrag_getitemstring(drag, 0, 0);
    // A drag can carry several roles at once, so the order of the tests below is the priority and
    // the first match decides. A drag that is both a text file and a plain file becomes
    // "textfile", because "file" is asked about much later. Moving a test changes what users are
    // offered.
    auto has = [drag](symbol *role) { return jdrag_matchdragrole(drag, role) != 0; };
    // A locked patcher takes modules and nothing else. Every other drag ends here with null, which
    // acceptsdrag turns into a refusal.
    if (locked) {
        if (has(psym_module))
            return "module";
        if (has(psym_patchermodule))
            return "patchermodule";
        return nullptr;
    }
    // Patchers of another namespace have a short list of their own and do not fall through to the
    // general tests below. Attributes, messages, patchers, and image or audio files are thus
    // refused there.
    if (!is_default_namespace(x)) {
        if (has(csym_object)) {
            symbol *name = gensym(jdrag_getitemstring(drag, 0, 0));
            // The class must exist in this patcher's namespace, or the drop could not make the
            // box. In the default namespace the object role is accepted without such a check.
            return class_findbyname(x->p_classnamespace, name) ? "object" : nullptr;
        }
        if (has(csym_clipping))
            return "clipping";
        // An unwanted snippet is refused outright here, whereas in the default namespace it may
        // still be taken as a folder, file, color or URL.
        if (has(psym_snippetfile))
            return jpatcher_wantsdrag_snippet(x, drag) ? "snippet" : nullptr;
        if (has(csym_url))
            return jpatcher_wantsdrag_url(x, drag, nullptr) ? "url" : nullptr;
        if (x->p_classnamespace == psym_dsp_kolvo && has(psym_kolvodsp))
            return "kolvodsp";
        if (x->p_classnamespace == psym_gmr_kolvo && has(psym_kolvogmr))
            return "kolvogmr";
        return nullptr;
    }
    // The attribute rows have no "%s", so the text is cleared. A source object that answers
    // getformat can supply arguments and current values and gets three actions; otherwise the drag
    // counts as "docattribute", which offers two and works from the name.
    if (has(csym_attribute)) {
        fmt->clear();
        object *src = jdrag_getobject(drag, 0);
        return src && zgetfn(src, csym_getformat) ? "attribute" : "docattribute";
    }
    if (has(csym_message)) {
        fmt->clear();
        return "message";
    }
    if (has(csym_patcher) || has(csym_helpfile))
        return "patcher";
    if (has(psym_patcherdictionary))
        return "patcherdictionary";
    if (has(csym_object))
        return "object";
    if (has(csym_prototype))
        return "prototype";
    if (has(csym_clipping))
        return "clipping";
    // Set when a snippet file is not wanted as a snippet. Such a drag skips both the role list and
    // the dictionary test, and goes straight on to folder, file, color and URL.
    bool skipdict = false;
    if (has(psym_snippetfile)) {
        if (jpatcher_wantsdrag_snippet(x, drag))
            return "snippet";
        skipdict = true;   // the file tests follow at once
    } else {
        // Pairs a role with its kind. Two roles may share one kind, as image files and vector
        // image files do, which then offer the same actions.
        struct simple {
            symbol *role;
            const char *kind;
        };
        const simple order[] = {
            {csym_imagefile, "imagefile"},      {psym_vectorimagefile, "imagefile"},
            {csym_audiofile, "audiofile"},      {psym_pfft_patcher, "pfft_patcher"},
            {psym_poly_patcher, "poly_patcher"}, {csym_audioplugin, "audioplugin"},
            {csym_moviefile, "moviefile"},      {csym_javascript, "javascript"},
            {csym_textfile, "textfile"},        {psym_shader, "shader"},
            {psym_pass, "pass"},                {psym_model, "model"},
            {psym_material, "material"},        {psym_kolvodsp, "kolvodsp"},
            {psym_kolvogmr, "kolvogmr"},        {psym_plixfortarvix, "plixfortarvix"},
            {csym_webpage, "webpage"},
        };
        // Walks the list from the top, so an earlier entry wins when the drag has more than one of
        // these roles.
        for (const simple &s : order)
            if (has(s.role))
                return s.kind;
    }
    // The label shows the name without its first character, so "xdrums" is offered as "drums".
    // Skipping one character cannot run past the end, because the test has just shown that the
    // string has at least two.
    if (!skipdict && names_registered_dictionary(drag)) {
        *fmt = jdrag_getitemstring(drag, 0, 0) + 1;
        return "dict";
    }
    if (has(csym_folder))
        return "folder";
    if (has(csym_file))
        return "file";
    if (has(csym_color))
        return "color";
    // The last test, so a URL is considered when nothing more specific matched. If the patcher
    // does not want it, the drag as a whole is refused.
    if (has(csym_url) && jpatcher_wantsdrag_url(x, drag, nullptr))
        return "url";
    return nullptr;
}

/* A box dictionary from "@name value ..." text; null when none can be made. */
t_dictionary *box_from_text(const std::string &text)
{
    return dictionary_fromtext(text.c_str());
}

/* The item string as one atom of box text: quoted when it holds a space. */
std::string quoted_item(t_jdrag *d, long i)
{
    // For text that will be parsed as a box's arguments, where an unquoted space would split the
    // item in two. Handlers that store the item as a symbol fetch it with 0 instead, because
    // quotes would then become part of the value.
    return jdrag_getitemstring(d, i, 1);
}

// Lets the result of box_from_text be passed in unchecked: text that gives no dictionary gives no
// box.
t_jbox *make_box(t_jdrag *d, t_jpatcher *x, long i, t_dictionary *box)
{
    return box ? jdrag_createobject(d, x, i, box) : nullptr;
}

/* "@plixclass newobj" with "text" set to text. */
t_jbox *make_objectbox(t_jdrag *d, t_jpatcher *x, long i, const std::string &text)
{
    // The new dictionary is handed over to jdrag_createobject and must not be touched or freed
    // here afterwards.
    t_dictionary *box = dictionary_new();
    if (!box)
        return nullptr;
    dictionary_appendsym(box, csym_plixclass, csym_newobj);
    dictionary_appendstring(box, csym_text, text.c_str());
    return jdrag_createobject(d, x, i, box);
}

/* A box of the class with key set to the item, after the attribute text given. */
t_jbox *make_with_item(t_jdrag *d, t_jpatcher *x, long i, const char *attrs, symbol *key)
{
    t_dictionary *box = box_from_text(attrs);
    if (!box)
        return nullptr;
    // The item goes in as a symbol after the text has been parsed, not as part of that text, so
    // spaces, quotes or "@" in a file name cannot be mistaken for further attributes.
    dictionary_appendsym(box, key, gensym(jdrag_getitemstring(d, i, 0)));
    return jdrag_createobject(d, x, i, box);
}

/* The file the item names: its folder and file name; false when it cannot be found. */
bool locate_item(t_jdrag *d, long i, short *path, char *filename)
{
    // The caller's filename buffer must hold MAX_PATH_CHARS characters. Path and filename are
    // meaningful only when the answer is true.
    const char *s = jdrag_getitemstring(d, i, 0);
    if (!s || !*s)
        return false;
    // A string with a slash or backslash is taken as a full path name and split up. A bare name
    // such as "kick.wav" is copied to the buffer and searched for, which also fills in the folder.
    if (std::strchr(s, '/') || std::strchr(s, '\\'))
        return path_frompathname(s, path, filename) == 0;
    std::snprintf(filename, MAX_PATH_CHARS, "%s", s);
    return locatefile_extended(filename, path, nullptr, nullptr, 0) == 0;
}

/* The dictionary of the file the item names (new for the caller), or null. */
t_dictionary *read_item_file(t_jdrag *d, long i)
{
    short path = 0;
    char filename[MAX_PATH_CHARS];
    if (!locate_item(d, i, &path, filename))
        return nullptr;
    t_dictionary *out = nullptr;
    // Null covers both a file that cannot be found and one that cannot be read as a dictionary. On
    // success the caller must free the result with object_free.
    if (dictionary_read(filename, path, &out) != 0)
        return nullptr;
    return out;
}

/* The top-left of the boxes of a fragment (its "patcher" entry or itself); false when it holds none. */
bool fragment_origin(t_dictionary *fragment, t_pt *out)
{
    t_dictionary *pd = nullptr;
    // Accepts both shapes of fragment: a whole file, whose boxes sit under "patcher", and a bare
    // patcher dictionary, whose boxes sit at the top. Nothing is copied, so nothing here needs
    // freeing.
    if (dictionary_getdictionary(fragment, csym_patcher, (object **)&pd) != 0 || !pd)
        pd = fragment;
    object *boxes = nullptr;
    if (dictionary_getatomarray(pd, csym_boxes, &boxes) != 0 || !boxes)
        return false;
    long n = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)boxes, &n, &av);
    bool any = false;
    for (long k = 0; k < n; k++) {
        // Each usable entry is a dictionary wrapping another under "box". Entries of another
        // shape, and boxes whose rectangle has fewer than two numbers, are passed over and do not
        // spoil the result.
        t_dictionary *entry = atom_gettype(av + k) == A_OBJ ? (t_dictionary *)atom_getobj(av + k) : nullptr;
        t_dictionary *box = nullptr;
        if (!entry || object_classname(entry) != csym_dictionary ||
            dictionary_getdictionary(entry, csym_box, (object **)&box) != 0 || !box)
            continue;
        long ac = 0;
        atom *r = nullptr;
        if (dictionary_getatoms(box, csym_patching_rect, &ac, &r) != 0 || ac < 2)
            continue;
        const double bx = atom_getfloat(r), by = atom_getfloat(r + 1);
        // The smallest x and the smallest y are found independently, so the corner may belong to
        // no single box: boxes at (100, 50) and (40, 80) give (40, 50). The any flag makes the
        // first box set both values, so the caller's starting values do not matter.
        if (!any || bx < out->x)
            out->x = bx;
        if (!any || by < out->y)
            out->y = by;
        any = true;
    }
    return any;
}

/* Pastes the fragment with the top-left of its boxes at (x, y) through the controller, as part of the open
   step. The offset is worked out here rather than by the view, so a patcher without a view places it too. */
void paste_at(t_jpatcher *x, t_dictionary *fragment, double px, double py)
{
    t_jpatchercontroller *c = drop_controller_of(x);
    if (!c || !fragment)
        return;
    // Without any measurable box the origin is (0, 0), and the fragment is shifted by the full
    // drop position.
    t_pt origin{0, 0};
    if (!fragment_origin(fragment, &origin))
        origin = t_pt{0, 0};
    // The shift moves the fragment's corner onto the drop point. With the corner at (40, 50) and a
    // drop at (300, 200) it is (260, 150), so a box saved at (100, 50) lands at (360, 200) and the
    // spacing between boxes is kept.
    jpatcher_setoffset(x, px - origin.x, py - origin.y);
    // The previous setting is kept and put back after the paste, so nested use does not switch it
    // off for an outer caller. The patcher's own offset is then set back to zero, or it would
    // still be there for later work.
    const long was = jpatchercontroller_disableoffset(c, 1);
    jpatchercontroller_pastefromdictionary(c, fragment, NEWOBJ_FRONT | NEWOBJ_SELECT);
    jpatchercontroller_disableoffset(c, was);
    jpatcher_setoffset(x, 0, 0);
}

/* The file of item i pasted at its drop location shifted by 15 per index. */
void insertindex(t_jpatcher *x, t_jdrag *d, long i, object *view)
{
    const std::string item = jdrag_getitemstring(d, i, 0);
    // The suffix is nine characters long and the name must be longer than that, so a bare
    // ".plixsnip" is not treated as a snippet. Snippets have their own drop routine, which also
    // needs the view; other files are read and pasted here.
    if (item.size() > 9 && item.compare(item.size() - 9, 9, ".plixsnip") == 0) {
        jpatcher_snippet_drop(x, d, i, view, item.c_str());
        return;
    }
    t_dictionary *fragment = read_item_file(d, i);
    if (!fragment)
        return;
    t_pt at;
    // The location of item 0 is asked for whatever the index, and the step is added by hand: item
    // 2 lands 30 to the right of and 30 below the drop point. Asking for the location of item i as
    // well could add a shift twice.
    jdrag_getlocation(d, 0, &at);
    paste_at(x, fragment, at.x + 15. * (double)i, at.y + 15. * (double)i);
    object_free(fragment);
}

/* The "patcher" dictionary of a patcher file's dictionary (borrowed), or null. */
t_dictionary *drop_patcher_of(t_dictionary *file)
{
    // Takes null, so the result of read_item_file can be passed straight in. What it returns lives
    // inside the file's dictionary and dies with it.
    t_dictionary *pd = nullptr;
    if (file && dictionary_getdictionary(file, csym_patcher, (object **)&pd) == 0 && pd)
        return pd;
    return nullptr;
}

/* Whether the file's first "bpatcher" box embeds its patcher. */
bool file_contains_embedded_bpatcher(t_dictionary *file)
{
    // A null or patcherless file answers false, which sends the clipping handler to the ordinary
    // insert.
    t_dictionary *pd = drop_patcher_of(file);
    object *boxes = nullptr;
    if (!pd || dictionary_getatomarray(pd, csym_boxes, &boxes) != 0 || !boxes)
        return false;
    long n = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)boxes, &n, &av);
    for (long k = 0; k < n; k++) {
        t_dictionary *entry = (t_dictionary *)atom_getobj(av + k);
        t_dictionary *box = nullptr;
        if (!entry || dictionary_getdictionary(entry, csym_box, (object **)&box) != 0 || !box)
            continue;
        symbol *cls = nullptr;
        if (dictionary_getsym(box, csym_plixclass, &cls) != 0 || cls != csym_bpatcher)
            continue;
        t_atom_long embed = 0;
        dictionary_getlong(box, csym_embed, &embed);
        // The first bpatcher found decides, whether it embeds or not; later ones are not looked
        // at. A missing embed entry leaves the value at 0 and counts as not embedded.
        return embed != 0;
    }
    return false;
}

/* The message text of the source object's answer: name then atoms. */
std::string message_text(symbol *first, symbol *name, long ac, atom *av)
{
    std::string text;
    // Builds, for example, "sendbox rate 3 7" from the first word sendbox, the name rate and the
    // atoms 3 and 7. With no atoms the text is the name alone, without a trailing space.
    if (first) {
        text = first->s_name;
        text += ' ';
    }
    text += name ? name->s_name : "";
    for (long k = 0; k < ac; k++) {
        char buf[512];
        atoms_totext(buf, 1, av + k);
        text += ' ';
        text += buf;
    }
    return text;
}

/* The attribute's message name, and whether it is set through "sendbox", from the dragged attribute. */
symbol *attr_msgname(object *src, bool *viabox)
{
    *viabox = src && zgetfn(src, psym_sendboxattr) && object_method(src, psym_sendboxattr);
    // The message name is preferred because it is what the receiving object understands; the plain
    // attribute name is the fallback. Each method is looked up before it is called, so a source
    // that lacks it gives null or false.
    symbol *name = src && zgetfn(src, psym_getmsgname) ? (symbol *)object_method(src, psym_getmsgname) : nullptr;
    if (!name && src && zgetfn(src, csym_getname))
        name = (symbol *)object_method(src, csym_getname);
    return name;
}

void set_drag_color(t_jpatcher *x, t_jdrag *d, symbol *attr)
{
    // Reads the color from item 0, whatever item the action runs for. The change goes through the
    // controller, so it belongs to the drop's undo step.
    object *src = jdrag_getobject(d, 0);
    t_jpatchercontroller *c = drop_controller_of(x);
    if (!src || !c)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(src, csym_color, &ac, &av) == 0 && ac > 0)
        jpatchercontroller_setpatcherattr(c, attr, ac, av);
    // The value array is allocated for this caller and freed here whether or not the patcher
    // attribute was set.
    if (av)
        sysmem_freeptr(av);
}

/* One box per drop for a whole list of sources: only item 0 makes it. */
void sources_box(t_jpatcher *x, t_jdrag *d, long i, const char *classname)
{
    // The action runs once per item, but the box made for item 0 already lists them all. Without
    // this test three dropped files would make three boxes with the same three sources.
    if (i != 0)
        return;
    char *args = jpatcher_drag_format_args(d, "@sources");
    if (!args)
        return;
    // jpatcher_drag_format_args leaves a space after the last item; it is trimmed so the box text
    // does not end in one.
    char *end = args + std::strlen(args);
    while (end > args && end[-1] == ' ')
        *--end = '\0';
    jdrag_createnewobj(d, x, 0, classname, args);
    sysmem_freeptr(args);
}

/* Text of a class and the quoted item, as an object box. */
void class_with_item(t_jpatcher *x, t_jdrag *d, long i, const char *prefix)
{
    // The prefix may end in an attribute name, which makes the item that attribute's value:
    // "gmr.gl.slab @file" and "blur" give the box text "gmr.gl.slab @file blur".
    jdrag_createnewobj(d, x, i, prefix, quoted_item(d, i).c_str());
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* ---- The drag's boxes */

t_jbox *jdrag_createobject(t_jdrag *d, t_jpatcher *p, long index, t_dictionary *box)
{
    // Nearly all the handlers end here. The box dictionary is given up by the caller in every
    // case: it is freed when there is no controller to make the box, and otherwise passed on to
    // the controller, so callers must not free it.
    t_jpatchercontroller *c = drop_controller_of(p);
    if (!box)
        return nullptr;
    if (!c) {
        object_free(box);
        return nullptr;
    }
    t_pt at;
    // Boxes a drop selects are also the user's recently used objects.
    long flags = NEWOBJ_FRONT | (jdrag_getselect(d) ? NEWOBJ_SELECT | NEWOBJ_RECENT : 0);
    if (t_jbox *beside = jdrag_takeboxlocation(d)) {
        // Above the box it belongs to, moved clear of whatever stands there.
        t_rect r{0, 0, 0, 0};
        // The 40 lifts the new box above its neighbor, and each further item steps 25 right and
        // down. Beside a box at (100, 200), item 0 goes to (100, 160) and item 1 to (125, 185).
        jbox_get_patching_rect(beside, &r);
        at = t_pt{r.x + 25. * (double)index, r.y + 25. * (double)index - 40.};
        flags |= NEWOBJ_AVOID;
    } else {
        jdrag_getlocation(d, index, &at);
    }
    atom pos[2];
    atom_setfloat(pos, at.x);
    atom_setfloat(pos + 1, at.y);
    // Cloned boxes, such as those from a prototype, may bring the rectangle they were saved with.
    // It is removed so that the drop position is the one placement the dictionary carries.
    dictionary_deleteentry(box, csym_patching_rect);
    dictionary_appendatoms(box, csym_patching_position, 2, pos);
    t_jbox *made = jpatchercontroller_createobject(c, box, flags);
    // The item's object hears of the box made for it (a palette entry may set it up further).
    static symbol *const created = gensym("dragobjectcreated");
    // Sent only when a box was made and the item has a source object that answers the message. It
    // runs before the new box is returned to the handler.
    if (object *src = made ? jdrag_getobject(d, index) : nullptr)
        if (zgetfn(src, created))
            object_method(src, created, made);
    return made;
}

t_jbox *jdrag_createnewobj(t_jdrag *d, t_jpatcher *p, long index, const char *classname, const char *args)
{
    // Empty or null arguments add no space, so the class name stands alone. The arguments are
    // joined as they come; quoting is the caller's task.
    std::string text = classname ? classname : "";
    if (args && *args) {
        text += ' ';
        text += args;
    }
    return make_objectbox(d, p, index, text);
}

// The text is stored as a string entry, so unlike the "@name value" form it is not parsed as
// attributes. Null becomes an empty message box.
t_jbox *jdrag_createmessage(t_jdrag *d, t_jpatcher *p, long index, const char *text)
{
    t_dictionary *box = dictionary_new();
    if (!box)
        return nullptr;
    dictionary_appendsym(box, csym_plixclass, csym_message);
    dictionary_appendstring(box, csym_text, text ? text : "");
    return jdrag_createobject(d, p, index, box);
}

/* ---- The patcher's messages */

long jpatcher_acceptsdrag(t_jpatcher *x, t_jdrag *drag, object *view)
{
    if (!x || !drag)
        return 0;
    // When there is a view, its own lock decides, since one patcher may be shown locked in one
    // view and unlocked in another. The patcher's flag counts when no view is given, and the
    // inquiry below relies on that.
    const long locked = view ? (long)object_attr_getlong(view, csym_locked) : (long)x->p_locked;
    std::string fmt;
    const char *kind = choose_kind(x, drag, locked, &fmt);
    if (!kind)
        return 0;
    // During an inquiry about this patcher the answer is still 1, but the drag's action list is
    // left alone.
    if (s_inquiry != x)
        dragadd(x, drag, kind, fmt.c_str());
    return 1;
}

static long displayed_in_box(t_jpatcher *x)
{
    return x->p_box && object_method(x->p_box, psym_getboxview) ? 1 : 0;
}

long jpatcher_couldacceptdrag(t_jpatcher *x, t_jdrag *drag)
{
    // Asks whether a locked patcher would take the drag if it were unlocked. One that is unlocked
    // already, may not be edited, is an abstraction or is shown inside a box answers 0.
    if (!x || !drag || x->p_noedit || x->p_abstraction || displayed_in_box(x) || !x->p_locked)
        return 0;
    const char locked = x->p_locked;
    t_jpatcher *was = s_inquiry;
    x->p_locked = 0;
    s_inquiry = x;
    // The lock is cleared for the length of this call and no view is passed, so acceptsdrag reads
    // the cleared flag and not a view's lock. The previous inquiry is saved and restored, which
    // keeps nested inquiries right. An early return between these lines would leave the patcher
    // unlocked.
    const long answer = jpatcher_acceptsdrag(x, drag, nullptr);
    s_inquiry = was;
    x->p_locked = locked;
    return answer;
}

void jpatcher_dragenter(t_jpatcher *x, t_jdrag *drag, object *view)
{
    // Depends on the actions gathered by acceptsdrag: a drag that got none leaves the view
    // inactive.
    if (x && view)
        object_method(view, csym_dragactive, (t_ptr_int)(jdrag_actioncount(drag) > 0 ? 1 : 0));
}

long jpatcher_dragmove(t_jpatcher *x, t_jdrag *drag, object *view, long *unlocked)
{
    if (!x)
        return 0;
    const long n = jdrag_actioncount(drag);
    if (n > 0)
        return n;
    // Holding the option key over a locked view unlocks it in the middle of the drag. The return
    // value is still 0, because no actions have been gathered for the unlocked state; the caller
    // learns of the change through unlocked. That flag is set to 1 here but never cleared, so the
    // caller must start it at 0.
    if (view && object_attr_getlong(view, csym_locked) && (jkeyboard_getcurrentmodifiers() & PLIX_MOD_OPTION)) {
        object_attr_setlong(view, csym_locked, 0);
        object_method(view, csym_dragactive, (t_ptr_int)1);
        if (unlocked)
            *unlocked = 1;
    }
    return 0;
}

void jpatcher_dragexit(t_jpatcher *x, t_jdrag *, object *view)
{
    if (x && view)
        object_method(view, csym_dragactive, (t_ptr_int)0);
}

long jpatcher_dragdrop(t_jpatcher *x, t_jdrag *drag, object *view)
{
    if (!x || !drag)
        return 0;
    t_jpatchercontroller *c = drop_controller_of(x);
    // Kept as plain data: the drag stays its maker's.
    object_obex_storeflags(x, psym_pound_dropitem, (object *)drag, OBJ_FLAG_DATA);
    if (c)
        jpatchercontroller_begintransaction_localized(c, psym_drop);
    // The transaction is open around the whole drop, so what the handlers make for all the items
    // joins one undo step. It is ended and the stored drag removed whatever the result; a return
    // placed before those steps would leave the transaction open and isindrop answering 1.
    const t_plixerr result = jdrag_process_drop(drag, view);
    if (c)
        jpatchercontroller_endtransaction(c);
    object_obex_chuck(x, psym_pound_dropitem);
    if (view)
        object_method(view, csym_dragactive, (t_ptr_int)0);
    // Turns an error code, where 0 is success, into a yes or no answer.
    return result == 0 ? 1 : 0;
}

void jpatcher_insertdrag(t_jpatcher *x, t_jdrag *drag, object *view)
{
    if (!x || !drag || !view || object_attr_getlong(view, csym_locked))
        return;
    // Not just a test: this call also fills the drag with the actions that the drop below will
    // use.
    if (!jpatcher_acceptsdrag(x, drag, view))
        return;
    t_rect r{0, 0, 0, 0};
    object_method(view, csym_getvisiblecanvasrect, &r);
    // Stands in for the mouse position: the middle of what the view shows. A visible area starting
    // at x 100 and 400 wide gives 300.
    jdrag_setlocation(drag, r.x + r.width / 2., r.y + r.height / 2.);
    // As a drop on that view's canvas: what it makes is selected there.
    t_jpatchercontroller *c = drop_controller_of(x);
    // The controller's view is replaced for the drop and then put back, so later edits go to the
    // view that was current before.
    object *was = c ? c->c_view : nullptr;
    jpatchercontroller_setpatcherview(c, view);
    jpatcher_dragdrop(x, drag, view);
    jpatchercontroller_setpatcherview(c, was);
}

long jpatcher_isindrop(t_jpatcher *x, t_jdrag **drag)
{
    object *d = nullptr;
    // A failed lookup counts as no drop. The caller's pointer is set to null then, so it need not
    // be prepared beforehand.
    if (x && object_obex_lookup(x, psym_pound_dropitem, &d) != 0)
        d = nullptr;
    if (drag)
        *drag = (t_jdrag *)d;
    return d ? 1 : 0;
}

char *jpatcher_drag_format_args(t_jdrag *drag, const char *prefix)
{
    // Gives the prefix and the items with a space after every part, as in: @sources "my loop.wav"
    // kick.wav. The buffer comes from sysmem_newptr and the caller frees it with sysmem_freeptr;
    // it may be null when memory runs out.
    std::string out = prefix ? prefix : "";
    out += ' ';
    const long n = jdrag_itemcount(drag);
    for (long i = 0; i < n; i++) {
        std::string s = jdrag_getitemstring(drag, i, 1);
        // Quotes come off first, because the path conversion must see the bare name. They go back
        // on afterwards by looking at the converted text, not at what was there before.
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
            s = s.substr(1, s.size() - 2);
        if (s.find('/') != std::string::npos || s.find('\\') != std::string::npos) {
            char conformed[MAX_PATH_CHARS];
            // If the path cannot be converted, the item stays as it was and is still listed.
            if (path_nameconform(s.c_str(), conformed, 0, 1) == 0)
                s = conformed;
        }
        if (s.find(' ') != std::string::npos)
            s = "\"" + s + "\"";
        out += s;
        out += ' ';
    }
    char *buf = sysmem_newptr((t_ptr_size)out.size() + 1);
    if (buf)
        std::memcpy(buf, out.c_str(), out.size() + 1);
    return buf;
}

/* ---- The drop actions */

t_jbox *jpatcher_drag_makeattrui(t_jpatcher *x, t_jdrag *d, long i)
{
    object *src = jdrag_getobject(d, i);
    // The attribute's own name: the attrui box looks the attribute up by it.
    symbol *name = src && zgetfn(src, csym_getname) ? (symbol *)object_method(src, csym_getname) : nullptr;
    // Without a name the attrui could not find its attribute, so no box is made at all.
    if (!name)
        return nullptr;
    t_jbox *b = jdrag_createnewobj(d, x, i, "attrui", nullptr);
    t_jpatchercontroller *c = drop_controller_of(x);
    if (b && c) {
        atom target, value;
        atom_setobj(&target, b);
        atom_setsym(&value, name);
        // Set through the controller rather than on the box directly, so it is part of the drop's
        // undo step along with the box.
        jpatchercontroller_setattr(c, 1, &target, psym_attr, 0, 1, &value);
    }
    return b;
}

// JPATCHER_DRAG_HANDLER supplies the parameters x, d, i, v and arg and puts "jpatcher_" before the
// name, as the calls between handlers further down show. One run handles item i.
JPATCHER_DRAG_HANDLER(drag_attr_attrui)
{
    (void)v;
    (void)arg;
    jpatcher_drag_makeattrui(x, d, (long)i);
}

// Shared by three actions: format adds the argument pattern, values adds the current values, and
// with neither the message is the name alone. The two flags are not set together, so the array is
// filled at most once.
static void attr_message(t_jpatcher *x, t_jdrag *d, long i, bool format, bool values)
{
    object *src = jdrag_getobject(d, i);
    if (!src)
        return;
    bool viabox = false;
    symbol *name = attr_msgname(src, &viabox);
    // For current values the attribute's own name replaces the message name. The sendbox prefix,
    // if the source asked for it, is kept.
    if (values && zgetfn(src, csym_getname))
        name = (symbol *)object_method(src, csym_getname);
    if (!name)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (format && zgetfn(src, csym_getformat))
        object_method(src, csym_getformat, &ac, &av);
    if (values && zgetfn(src, psym_getcurrentvalue))
        object_method(src, psym_getcurrentvalue, &ac, &av);
    // A message of current values with no values would say nothing useful, so none is made. The
    // array is freed on this way out too.
    if (values && ac <= 0) {
        if (av)
            sysmem_freeptr(av);
        return;
    }
    // A long format is limited to its first 16 atoms: one with 20 loses the last four. Current
    // values are not limited.
    if (format && ac > 16)
        ac = 16;
    const std::string text = message_text(viabox ? csym_sendbox : nullptr, name, ac, av);
    if (av)
        sysmem_freeptr(av);
    jdrag_createmessage(d, x, i, text.c_str());
}

JPATCHER_DRAG_HANDLER(drag_attr_dollarargs)
{
    (void)v;
    (void)arg;
    attr_message(x, d, (long)i, true, false);
}

JPATCHER_DRAG_HANDLER(drag_attr_noargs)
{
    (void)v;
    (void)arg;
    attr_message(x, d, (long)i, false, false);
}

JPATCHER_DRAG_HANDLER(drag_attr_values)
{
    (void)v;
    (void)arg;
    attr_message(x, d, (long)i, false, true);
}

t_jbox *jpatcher_drag_makemessage(t_jpatcher *x, t_jdrag *d, long i)
{
    symbol *name = gensym(jdrag_getitemstring(d, i, 0));
    if (!name || !*name->s_name)
        return nullptr;
    const char *text = nullptr;
    // A few message names become the matching user interface box instead of a message: int a
    // number, float a flonum, bang a button. The list and anything messages get two placeholders,
    // and any other name becomes the text itself.
    if (name == csym_int)
        text = "@plixclass number";
    else if (name == csym_float)
        text = "@plixclass flonum";
    else if (name == csym_bang)
        text = "@plixclass button";
    else if (name == csym_list || name == csym_anything)
        return jdrag_createmessage(d, x, i, "$1 $2");
    else
        return jdrag_createmessage(d, x, i, name->s_name);
    return make_box(d, x, i, box_from_text(text));
}

JPATCHER_DRAG_HANDLER(drag_message)
{
    (void)v;
    (void)arg;
    jpatcher_drag_makemessage(x, d, (long)i);
}

JPATCHER_DRAG_HANDLER(drag_patcher_abstraction)
{
    (void)v;
    (void)arg;
    // The quoted file name is the whole box text, so the box is an object box named after the
    // file.
    make_objectbox(d, x, (long)i, quoted_item(d, (long)i));
}

JPATCHER_DRAG_HANDLER(drag_patcher_subpatcher)
{
    (void)v;
    (void)arg;
    // The box carries the file's patcher as a saved subpatcher does, so its one creation step (and its
    // redo) holds the contents too.
    t_dictionary *file = read_item_file(d, (long)i);
    t_dictionary *pd = drop_patcher_of(file);
    t_dictionary *box = dictionary_new();
    if (!box) {
        if (file)
            object_free(file);
        return;
    }
    dictionary_appendsym(box, csym_plixclass, csym_newobj);
    dictionary_appendstring(box, csym_text, ("p " + quoted_item(d, (long)i)).c_str());
    // Cloned because the patcher belongs to the file's dictionary, which is freed just below. If
    // the file cannot be read, the box is still made with its text but without contents.
    if (pd)
        dictionary_appenddictionary(box, csym_patcher, (object *)dictionary_clone(pd));
    if (file)
        object_free(file);
    jdrag_createobject(d, x, (long)i, box);
}

JPATCHER_DRAG_HANDLER(drag_patcher_insert)
{
    (void)arg;
    insertindex(x, d, (long)i, v);
}

JPATCHER_DRAG_HANDLER(drag_snippet)
{
    (void)arg;
    insertindex(x, d, (long)i, v);
}

void jpatcher_drop_pastefragment(t_jpatcher *x, object *view, t_dictionary *fragment, double px, double py)
{
    t_jpatchercontroller *c = drop_controller_of(x);
    if (!c || !fragment)
        return;
    // The view is changed only when one is given, and the old one is put back after the paste.
    // Unlike insertdrag, this opens no transaction of its own.
    object *was = c->c_view;
    if (view)
        c->c_view = view;
    paste_at(x, fragment, px, py);
    c->c_view = was;
}

JPATCHER_DRAG_HANDLER(drag_patcher_bpatcher)
{
    (void)v;
    (void)arg;
    // Here the box is told to embed the patcher it names; the clipping handler uses "@extract 1"
    // instead.
    make_with_item(d, x, (long)i, "@plixclass bpatcher @embed 1", csym_name);
}

JPATCHER_DRAG_HANDLER(drag_clipping_bpatcher)
{
    jpatcher_drag_patcher_bpatcher(x, d, i, v, arg);
}

JPATCHER_DRAG_HANDLER(drag_patcher_open)
{
    (void)x;
    (void)v;
    (void)arg;
    // The application object is reached through the symbol's s_thing. This action makes nothing in
    // the patcher, and does nothing when no application object is there.
    object *app = (object *)csym_plix->s_thing;
    if (!app)
        return;
    atom av[2];
    atom_setsym(av, symbol_unique());
    atom_setsym(av + 1, gensym(jdrag_getitemstring(d, (long)i, 0)));
    object_method_typed(app, csym_openfile, 2, av, nullptr);
}

JPATCHER_DRAG_HANDLER(drag_clipping_open)
{
    jpatcher_drag_patcher_open(x, d, i, v, arg);
}

JPATCHER_DRAG_HANDLER(drag_clipping_patcher)
{
    (void)v;
    (void)arg;
    // The file is read here only to look for an embedded bpatcher, and freed before either branch
    // runs. insertindex reads it again for itself, and an unreadable file ends there with nothing
    // pasted.
    t_dictionary *file = read_item_file(d, (long)i);
    const bool embedded = file_contains_embedded_bpatcher(file);
    if (file)
        object_free(file);
    if (embedded)
        make_with_item(d, x, (long)i, "@plixclass bpatcher @extract 1", csym_name);
    else
        insertindex(x, d, (long)i, v);
}

JPATCHER_DRAG_HANDLER(drag_patcher_dictionary)
{
    (void)v;
    (void)arg;
    t_dictionary *named = dictobj_findregistered_retain(gensym(jdrag_getitemstring(d, (long)i, 0)));
    if (!named)
        return;
    // The named dictionary is shared and must not be altered by the paste, so a private copy is
    // used. The reference taken by the lookup is given back as soon as the copy exists, and the
    // copy is freed at the end.
    t_dictionary *copy = dictionary_clone(named);
    dictobj_release(named);
    if (!copy)
        return;
    t_pt at;
    jdrag_getlocation(d, 0, &at);
    paste_at(x, copy, at.x + 15. * (double)i, at.y + 15. * (double)i);
    object_free(copy);
}

JPATCHER_DRAG_HANDLER(drag_object_new)
{
    (void)arg;
    symbol *name = gensym(jdrag_getitemstring(d, (long)i, 0));
    if (!name || !*name->s_name)
        return;
    symbol *ns = is_default_namespace(x) ? csym_box : x->p_classnamespace;
    plixclass *cls = class_findbyname(ns, name);
    // A user interface class gets a box of its own class. Other names, including ones no class is
    // found for, become the text of an ordinary object box.
    if (cls && class_is_ui(cls)) {
        std::string text = "@plixclass ";
        text += name->s_name;
        t_jbox *b = make_box(d, x, (long)i, box_from_text(text));
        // These three boxes hold text, so typing starts in them at once; other interface boxes are
        // just placed.
        if (b && (name == csym_newobj || name == csym_message || name == csym_comment))
            jpatcher_view_begineditbox(v, b);
        return;
    }
    // Without a view that types into boxes, the box takes the name as its text at once.
    if (!v || !zgetfn(v, csym_insertboxtext)) {
        make_objectbox(d, x, (long)i, name->s_name);
        return;
    }
    // An empty object box into which the view types the name, as if the user had: completion, the typed
    // names and the editing state follow, and the user can go on typing arguments.
    t_jbox *b = make_box(d, x, (long)i, box_from_text("@plixclass newobj"));
    if (b)
        object_method(v, csym_insertboxtext, b, name->s_name);
}

JPATCHER_DRAG_HANDLER(drag_prototype)
{
    (void)v;
    (void)arg;
    symbol *name = gensym(jdrag_getitemstring(d, (long)i, 0));
    t_dictionary *proto = nullptr;
    if (g_jpatchercontroller_boxes_seams.prototype_dictionary(nullptr, name, &proto) != 0 || !proto)
        return;
    object *boxes = nullptr;
    t_dictionary *box = nullptr;
    if (dictionary_getatomarray(proto, csym_boxes, &boxes) == 0 && boxes) {
        long n = 0;
        atom *av = nullptr;
        atomarray_getatoms((t_atomarray *)boxes, &n, &av);
        // Only the first box of the prototype is used. It is cloned because the prototype's
        // dictionary is freed right after, and anything else in that place leaves box null, so the
        // handler stops without making one.
        t_dictionary *first = n > 0 ? (t_dictionary *)atom_getobj(av) : nullptr;
        if (first && object_classname(first) == csym_dictionary &&
            dictionary_getdictionary(first, csym_box, (object **)&box) == 0 && box)
            box = dictionary_clone(box);
        else
            box = nullptr;
    }
    object_free(proto);
    if (!box)
        return;
    // Records in the box which prototype it came from.
    dictionary_appendsym(box, csym_prototypename, name);
    jdrag_createobject(d, x, (long)i, box);
}

JPATCHER_DRAG_HANDLER(drag_image_fpic)
{
    (void)v;
    (void)arg;
    make_with_item(d, x, (long)i, "@plixclass fpic @autofit 1 @forceaspect 1", csym_pic);
}

JPATCHER_DRAG_HANDLER(drag_image_embedded)
{
    (void)v;
    (void)arg;
    make_with_item(d, x, (long)i, "@plixclass fpic @embed 1 @autofit 1 @forceaspect 1", csym_pic);
}

JPATCHER_DRAG_HANDLER(drag_file_message)
{
    (void)v;
    atom av[2];
    // The word comes from the action's row in the table, with "read" as the default when it gives
    // none. Dropping a movie therefore offers a read message, and an audio file an open message.
    atom_setsym(av, arg ? arg : csym_read);
    atom_setsym(av + 1, gensym(jdrag_getitemstring(d, (long)i, 0)));
    char text[4096];
    text[0] = '\0';
    atoms_totext(text, 2, av);
    jdrag_createmessage(d, x, (long)i, text);
}

JPATCHER_DRAG_HANDLER(drag_audiofile_sound)
{
    (void)v;
    (void)arg;
    sources_box(x, d, (long)i, "playlist~");
}

JPATCHER_DRAG_HANDLER(drag_movie_playlist)
{
    (void)v;
    (void)arg;
    sources_box(x, d, (long)i, "gmr.playlist");
}

JPATCHER_DRAG_HANDLER(drag_dict_playlist)
{
    (void)v;
    (void)arg;
    sources_box(x, d, (long)i, "playlist");
}

JPATCHER_DRAG_HANDLER(drag_audiofile_sfplay)
{
    (void)v;
    (void)arg;
    t_jbox *b = jdrag_createnewobj(d, x, (long)i, "sfplay~", ("2 @audiofile " + quoted_item(d, (long)i)).c_str());
    object *o = b ? jbox_get_object((object *)b) : nullptr;
    // The file is also opened by a message to the finished object, besides being named in its
    // text. This is skipped when no box was made or its object does not answer open.
    if (o && zgetfn(o, csym_open)) {
        atom a;
        atom_setsym(&a, gensym(jdrag_getitemstring(d, (long)i, 0)));
        object_method_typed(o, csym_open, 1, &a, nullptr);
    }
}

JPATCHER_DRAG_HANDLER(drag_audiofile_buffer)
{
    (void)v;
    (void)arg;
    // The channel count comes from the sound file's header, which nothing reads yet: it stays empty.
    const std::string q = quoted_item(d, (long)i);
    // The item serves both as the buffer's name and as its file, so "kick.wav" gives "buffer~
    // kick.wav kick.wav -1".
    make_objectbox(d, x, (long)i, "buffer~ " + q + " " + q + " -1");
}

JPATCHER_DRAG_HANDLER(drag_patcher_pfft)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "pfft~");
}

JPATCHER_DRAG_HANDLER(drag_patcher_poly)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "poly~");
}

JPATCHER_DRAG_HANDLER(drag_audioplugin_vst)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "vst~");
}

JPATCHER_DRAG_HANDLER(drag_movie_imovie)
{
    (void)v;
    (void)arg;
    make_with_item(d, x, (long)i, "@plixclass imovie", csym_name);
}

JPATCHER_DRAG_HANDLER(drag_movie_qtmovie)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "gmr.movie @moviefile");
}

JPATCHER_DRAG_HANDLER(drag_javascript_jsui)
{
    (void)v;
    (void)arg;
    make_with_item(d, x, (long)i, "@plixclass jsui", csym_filename);
}

JPATCHER_DRAG_HANDLER(drag_javascript_js)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "js");
}

JPATCHER_DRAG_HANDLER(drag_text_text)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "text");
}

JPATCHER_DRAG_HANDLER(drag_folder_folder)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "folder");
}

JPATCHER_DRAG_HANDLER(drag_shader_shader)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "gmr.gl.shader @name new_shader @file");
}

JPATCHER_DRAG_HANDLER(drag_shader_slab)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "gmr.gl.slab @file");
}

JPATCHER_DRAG_HANDLER(drag_pass)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "gmr.gl.pass @file");
}

JPATCHER_DRAG_HANDLER(drag_model)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "gmr.gl.model @file");
}

JPATCHER_DRAG_HANDLER(drag_material)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "gmr.gl.material @matfile");
}

JPATCHER_DRAG_HANDLER(drag_kolvodsp)
{
    (void)v;
    (void)arg;
    // The class name depends on where the box is dropped: kolvo~ in an ordinary patcher, plain
    // kolvo in one of another namespace. The gmr handler below makes the same choice.
    class_with_item(x, d, (long)i, is_default_namespace(x) ? "kolvo~ @kolvo" : "kolvo @kolvo");
}

JPATCHER_DRAG_HANDLER(drag_kolvogmr)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, is_default_namespace(x) ? "gmr.kolvo @kolvo" : "kolvo @kolvo");
}

JPATCHER_DRAG_HANDLER(drag_webpage_jweb)
{
    (void)v;
    (void)arg;
    make_with_item(d, x, (long)i, "@plixclass jweb", csym_url);
}

JPATCHER_DRAG_HANDLER(drag_folder_umenu)
{
    (void)v;
    (void)arg;
    make_with_item(d, x, (long)i, "@plixclass umenu @autopopulate 1 @depth 1", psym_prefix);
}

JPATCHER_DRAG_HANDLER(drag_color_bg)
{
    (void)i;
    (void)v;
    (void)arg;
    // Both color actions share set_drag_color and differ in the attribute they set: the locked
    // background here, the editing background in the next one.
    set_drag_color(x, d, psym_locked_bgcolor);
}

JPATCHER_DRAG_HANDLER(drag_color_editingbg)
{
    (void)i;
    (void)v;
    (void)arg;
    set_drag_color(x, d, csym_editing_bgcolor);
}

JPATCHER_DRAG_HANDLER(drag_plixfortarvix_tqxd)
{
    (void)v;
    (void)arg;
    class_with_item(x, d, (long)i, "tqxd~");
}

// A second message name for the same action; the table offers this one, and the work is done in
// the handler above.
JPATCHER_DRAG_HANDLER(drag_plixfortarvix)
{
    jpatcher_drag_plixfortarvix_tqxd(x, d, i, v, arg);
}

PLIX_EXTERN_C_END

/*
** Help bubbles over operators (helpover.h). Invariants: b_patcher, b_button and b_box are null once their free
** notices came; b_dying is set once a later free is queued, and only that queued call frees the bubble; the
** description is a copy the bubble owns; the help patcher's file name is only ever looked up on the search path.
*/
#include "ui/windows/helpover/helpover.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "data/xml/xml.h"
#include "files/files.h"
#include "files/load/load.h"
#include "files/refpages/classinfo.h"
#include "files/search/search.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/patterns/jpattern.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/windows/popupholder/jpopupholder.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace helpover_bubble {
namespace {

// A bubble is a popup patcher under a box, with a painted background, markup text and a button.
// helpover_new makes bubble and patcher, helpover_vis the popup view; a click, the popup closing
// or the loss of box, patcher or view leads to destroy_later. b_ob must stay first, since object
// and bubble pointers are cast into each other. The bubble owns b_patcher and b_description;
// button, markup and view go with the patcher.
typedef struct _helpover {
    object b_ob;
    void *b_obex;
    t_jpatcher *b_patcher;
    object *b_view;
    object *b_box;
    object *b_ownerview;
    symbol *b_operator;
    symbol *b_helpname;
    symbol *b_classname;
    symbol *b_domain;
    object *b_markup;
    object *b_button;
    char *b_description;
    char b_dying;
} t_helpover;

// The box that paints the background. It has no state of its own: ui_paint works from the box's
// rectangle.
typedef struct _helpoverui {
    t_jbox u_box;
} t_helpoverui;

plixclass *s_class = nullptr;
plixclass *s_uiclass = nullptr;
// Bubbles made and not yet freed, kept in step by the constructor and the free method.
long s_count = 0;

void helpover_attach(t_helpover *x, object *o)
{
    // When the registering form answers null, the plain attachment is tried. A null object is
    // ignored, so callers need not test what they made.
    if (o && object_attach_byptr_register(x, o, csym_nobox) == nullptr)
        object_attach_byptr(x, o);
}

// Takes the pointer by reference and nulls it, so a second detach does nothing. b_patcher has
// another type: helpover_notify passes a copy of it and clears the field itself.
void helpover_detach(t_helpover *x, object *&o)
{
    if (o)
        object_detach_byptr(x, o);
    o = nullptr;
}

void helpover_destroy(t_helpover *x, symbol *, short, atom *)
{
    object_free(x);
}

/* Queues the bubble's free, once. */
void destroy_later(t_helpover *x)
{
    if (x->b_dying)
        return;
    // The free waits in the queue because callers may be inside a notice or click from something
    // the bubble would free along with itself. The flag keeps a second cause, such as the view
    // closing after a link click, from queuing another free of the same object.
    x->b_dying = 1;
    defer_low(x, PLIX_METHOD(helpover_destroy), nullptr, 0, nullptr);
}

const char *helpover_system_font()
{
    const char *f = systemfontname();
    return f && f[0] ? f : "Arial";
}

/* The text's escaped form, or the text when nothing needs escaping. */
std::string entities(const char *text)
{
    long len = (long)std::strlen(text);
    char *converted = xmltree_convert_entities(text, &len);
    if (!converted)
        return text;
    // The converted text is an allocation this function has to free, so it is copied out first.
    std::string out(converted);
    sysmem_freeptr(converted);
    return out;
}

/* The bubble's height for its description, measured in the system font at 11 points. */
double measured_height(const char *description)
{
    t_jfont *font = jfont_create(helpover_system_font(), 0, 0, 11);
    // Without a font, one line of height 13 is assumed: (1 + 1) * 13 + 32 = 58.
    if (!font)
        return helpover_height(1, 13);
    double w = 0, h = 0;
    // Any short text gives the height of a line; the width is not used.
    jfont_text_measure(font, "foo", &w, &h);
    long lines = 0;
    if (description && description[0])
        if (t_jtextlayout *l = jtextlayout_create()) {
            // 184 is the text's room in the markup box: 200 wide less a border of 8 on both sides.
            // Change one and the line count no longer fits the other.
            jtextlayout_set(l, description, font, 0, 0, 184, 1000, 9, 0);
            jtextlayout_measuretext(l, 0, -1, 1, nullptr, nullptr, &lines);
            jtextlayout_destroy(l);
        }
    jfont_destroy(font);
    return helpover_height(lines, std::round(h));
}

void helpover_makepatcher(t_helpover *x)
{
    t_dictionary *d = dictionary_sprintf("@defrect 0 0 1000 1000 @bgcolor 1. 1. 1. 0. @presentation 0 @boxfadetime 0 "
                                         "@noedit 1 @toolbarid \"\"");
    if (!d)
        return;
    atom a;
    atom_setobj(&a, d);
    x->b_patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // The dictionary was just the argument for the new patcher and is freed whether or not one was
    // made.
    object_free(d);
    if (!x->b_patcher)
        return;
    object *p = (object *)x->b_patcher;
    object_attr_setlong(p, csym_enablehscroll, 0);
    object_attr_setlong(p, csym_enablevscroll, 0);
    object_attr_setlong(p, csym_locked, 1);
    std::string shown = x->b_description ? x->b_description : "";
    // Input and output may be the same string: helpover_strip_tags writes its result after its
    // last look at the text. When it fails it leaves the string alone, and the raw text is
    // measured.
    helpover_strip_tags(shown.c_str(), shown);
    const double h = measured_height(shown.c_str());
    const double rect[4] = {0, 0, 200, h};
    object_attr_setdouble_array(p, csym_rect, 4, (double *)rect);
    newobject_sprintf(p, "@plixclass helpoverui @patching_rect %.2f %.2f %.2f %.2f", 0.0, 0.0, 200.0, h);
    cpost("helpover height %.2f\n", h);
    // Starts 16 down and is 16 shorter, like the bubble's body in ui_paint.
    x->b_markup = newobject_sprintf(p, "@plixclass markup @patching_rect %.2f %.2f %.2f %.2f @border 8 "
                                       "@documentation 1 @fontname %s @fontsize 11",
                                    0.0, 16.0, 200.0, h - 16, quotestring(helpover_system_font()));
    if (x->b_markup) {
        jbox_bringtofront((t_jbox *)x->b_markup);
        const std::string text = helpover_markuptext(x->b_operator->s_name, x->b_description ? x->b_description : "");
        object_method(x->b_markup, gensym("prepend2"), text.c_str());
        // A click on the operator's link is sent to the bubble as "linkaction", which ends in
        // opendoc just as the button does.
        object_attr_setobj(x->b_markup, gensym("listener"), &x->b_ob);
        object_attr_setsym(x->b_markup, gensym("listenermessage"), gensym("linkaction"));
        const double white[4] = {1, 1, 1, 1}, link[4] = {.43, .82, 1, 1};
        object_attr_setdouble_array(x->b_markup, gensym("textcolor"), 4, (double *)white);
        object_attr_setdouble_array(x->b_markup, gensym("linkcolor"), 4, (double *)link);
        object_attr_setchar(x->b_markup, gensym("linkunderline"), 0);
        object_attr_setchar(x->b_markup, gensym("linkbold"), 1);
    }
    char hint[512];
    std::snprintf(hint, sizeof hint, "%s", str_tr("Open Kolvo Documentation"));
    std::string button = "@plixclass tarvix.button @patching_rect 182 20 13 13 @hint \"";
    // The hint stands in quotes within an attribute string, so quotes and backslashes are dropped;
    // they could end the hint early and spoil the attributes after it.
    for (const char *c = hint; *c; c++)
        if (*c != '"' && *c != '\\')
            button += *c;
    button += "\" @activebgcolor .62 .66 .74 1.";
    // Passed through "%s", so that a percent sign in the translated hint is not read as a format.
    x->b_button = newobject_sprintf(p, "%s", button.c_str());
    object *comment = newobject_sprintf(p, "@plixclass comment @patching_rect 183 18 13 13 "
                                           "@fontname \"Times New Roman bold italic\" @fontsize 10 "
                                           "@textcolor 1. 1. 1. 1. @text i");
    if (x->b_button)
        jbox_bringtofront((t_jbox *)x->b_button);
    if (comment) {
        // Raised after the button, so that the letter lies over it.
        jbox_bringtofront((t_jbox *)comment);
        object_attr_setchar(comment, gensym("ignoreclick"), 1);   // the sign is drawn on the button: clicks reach it
    }
    // The button's "modified" notice is how a click arrives; the patcher's free notice keeps the
    // bubble from freeing it again.
    helpover_attach(x, x->b_button);
    helpover_attach(x, p);
}

void helpover_makepatcherview(t_helpover *x)
{
    // The view is made once, at the first showing. Without a patcher there is nothing to show, and
    // helpover_vis then does nothing.
    if (!x->b_patcher || x->b_view)
        return;
    double pr[4] = {0, 0, 200, 100};
    object_attr_getdouble_array(x->b_patcher, csym_rect, 4, pr);
    t_rect br{};
    if (x->b_box && x->b_ownerview)
        jbox_get_rect_for_view((t_jbox *)x->b_box, x->b_ownerview, &br);
    long sx = 0, sy = 0;
    // Centred under the box with a gap of 4. A box at (100, 50), 60 x 22, and a bubble 200 wide
    // give x = 100 + 30 - 100 = 30 and y = 50 + 22 + 4 = 76 on the canvas, which are then turned
    // into screen coordinates.
    if (x->b_ownerview)
        patcherview_canvas_to_screen(x->b_ownerview, br.x + br.width * 0.5 - pr[2] * 0.5, br.y + br.height + 4, &sx,
                                     &sy);
    x->b_view = jpopupholder_newview(x->b_patcher,
                                     "@autodismiss 1 @followownerview 1 @borderthickness 0. @bordercornersize 2. "
                                     "@candragbackground 0",
                                     x->b_ownerview);
    if (!x->b_view)
        return;
    helpover_attach(x, x->b_view);   // a popup closed with its owner's window is forgotten
    // The view now points back at the bubble; helpover_free_method has to undo this before the
    // bubble goes.
    object_attr_setobj(x->b_view, csym_owner, &x->b_ob);
    const double vr[4] = {(double)sx, (double)sy, pr[2], pr[3]};
    object_attr_setdouble_array(x->b_view, csym_rect, 4, (double *)vr);
}

void doopendoc(t_helpover *x, symbol *page, short, atom *)
{
    object *app = csym_plix ? static_cast<object *>(csym_plix->s_thing) : nullptr;
    if (!app || !page)
        return;
    atom av[3];
    atom_setsym(av, page);
    long ac = 1;
    // With a help name the call has three arguments: page, empty symbol, name. Without one, just
    // the page is sent.
    if (x->b_helpname && x->b_helpname->s_name[0]) {
        atom_setsym(av + 1, csym_emptyname);
        atom_setsym(av + 2, x->b_helpname);
        ac = 3;
    }
    object_method_typed(app, gensym("showdoc"), ac, av, nullptr);
}

/* Opens the documentation later on the main thread, then the bubble goes. */
void opendoc(t_helpover *x)
{
    // A bubble already on its way out opens nothing, so two quick clicks bring up one page.
    if (x->b_dying)
        return;
    // The page is opened by a call queued before the free: the bubble is still there when it runs.
    defer_low(x, PLIX_METHOD(doopendoc), gensym(helpover_docpage(x->b_domain)), 0, nullptr);
    destroy_later(x);
}

/* ---- messages ---- */

void helpover_vis(t_helpover *x)
{
    helpover_makepatcherview(x);
    if (x->b_view)
        object_method(x->b_view, csym_vis);
}

void patcherview_invis(t_helpover *x, object *)
{
    destroy_later(x);
}

long isvisible(t_helpover *x)
{
    return x->b_view ? object_attr_getlong(x->b_view, gensym("visible")) : 0;
}

void helpover_linkaction(t_helpover *x, t_ptr_int, atom *)
{
    opendoc(x);
}

void *helpover_notify(t_helpover *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg == csym_free) {
        // The sender is being freed right now: its pointer is dropped at once, while the bubble
        // itself goes later, outside this call.
        if (sender == x->b_box) {
            helpover_detach(x, x->b_box);
            destroy_later(x);
        } else if (sender == (void *)x->b_patcher) {
            object *p = (object *)x->b_patcher;
            // p is a copy that the detach nulls, so the field is cleared separately. With
            // b_patcher null, helpover_free_method will not free the patcher a second time.
            helpover_detach(x, p);
            x->b_patcher = nullptr;
            helpover_detach(x, x->b_button);
            x->b_markup = nullptr;
            if (x->b_view)
                object_detach_byptr(x, x->b_view);
            x->b_view = nullptr;   // the patcher's views go with it
            destroy_later(x);
        } else if (sender == x->b_view) {
            x->b_view = nullptr;
            destroy_later(x);
        }
        else if (sender == x->b_button)
            x->b_button = nullptr;
        return nullptr;
    }
    // A change of the button is taken as a click on it.
    if (msg == gensym("modified") && sender == x->b_button)
        opendoc(x);
    return nullptr;
}

void *helpover_new_method(object *ownerview, symbol *classname, object *box, symbol *op, const char *description)
{
    auto *x = static_cast<t_helpover *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    s_count++;
    x->b_ownerview = ownerview;
    x->b_box = box;
    // Null names become the empty symbol, because helpover_makepatcher reads the operator's s_name
    // without a test.
    x->b_operator = op ? op : csym_emptyname;
    x->b_classname = classname ? classname : csym_emptyname;
    x->b_helpname = csym_emptyname;
    // Domain and help name are defaults here; helpover_new fills in what it found once the object
    // exists, in time for the click that reads them.
    x->b_domain = gensym("common");
    if (description) {
        // The terminator is copied too, hence n + 1 bytes; the caller's text need not outlive this
        // call.
        const size_t n = std::strlen(description);
        x->b_description = sysmem_newptr((t_ptr_size)n + 1);
        if (x->b_description)
            std::memcpy(x->b_description, description, n + 1);
    }
    helpover_attach(x, box);
    helpover_makepatcher(x);
    return x;
}

void helpover_free_method(t_helpover *x)
{
    // Detached before anything is freed: the patcher takes the button and the view with it, and
    // their notices must not reach a bubble that is itself being freed.
    helpover_detach(x, x->b_box);
    helpover_detach(x, x->b_button);
    if (x->b_view)
        object_detach_byptr(x, x->b_view);
    // The popup's view goes with the patcher, after the bubble: it must not ask its freed owner anything.
    if (x->b_view && object_attr_getobj(x->b_view, csym_owner) == &x->b_ob)
        object_attr_setobj(x->b_view, csym_owner, nullptr);
    if (x->b_patcher) {
        object *p = (object *)x->b_patcher;
        // The field is cleared and the bubble detached before the free, so nothing called from it
        // finds a patcher on its way out.
        x->b_patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    if (x->b_description)
        sysmem_freeptr(x->b_description);
    x->b_description = nullptr;
    s_count--;
    assert(s_count >= 0);
}

/* ---- the background box ---- */

void *ui_new(symbol *, long argc, atom *argv)
{
    // The box is built from a dictionary, and its class must have been set by helpover_initclass;
    // without either, none is made.
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_uiclass)
        return nullptr;
    auto *x = static_cast<t_helpoverui *>(object_alloc(s_uiclass));
    if (!x)
        return nullptr;
    if (jbox_new(&x->u_box, 558, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->u_box.b_firstin = &x->u_box.b_ob;
    attr_dictionary_process(x, d);
    jbox_ready(&x->u_box);
    return x;
}

void ui_free(t_helpoverui *x)
{
    jbox_free(&x->u_box);
}

void ui_paint(t_helpoverui *x, object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r{};
    if (!g || jbox_get_rect_for_view(&x->u_box, view, &r) != PLIX_ERR_NONE)
        return;
    // The body fills the box from 16 down. The point (width / 2, 0), 100 for a bubble 200 wide, is
    // the middle of the top edge, which helpover_makepatcherview places under the middle of the
    // box being explained.
    jgraphics_bubble(g, 0, 16, r.width, r.height - 16, 7, r.width * 0.5, 0, 0, 0.5, 16);
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, r.height);
    if (p) {
        // Each stop is an offset and one grey used for red, green and blue: .42 at the top,
        // darkening to .16 at the bottom.
        const double stops[][2] = {{0, .42}, {.5, .36}, {.65, .26}, {1, .16}};
        for (const auto &s : stops)
            jgraphics_pattern_add_color_stop_rgba(p, s[0], s[1], s[1], s[1], 1);
        jgraphics_set_source(g, p);
        jgraphics_pattern_destroy(p);
    }
    // Keeps the path, so that the stroke below can outline the same shape.
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, .25, .25, .25, 1);
    jgraphics_stroke(g);
}

} // namespace
} // namespace helpover_bubble

const char *map_objectname_to_filename(const char *op)
{
    // Names for operators made of signs, some of which a file name cannot hold: "/" becomes "div",
    // "<=" becomes "lte". The match is exact; others pass unchanged ("sin" stays "sin"), and null
    // gives an empty text.
    static const char *const table[][2] = {{"+", "plus"}, {"-", "minus"}, {"*", "times"}, {"/", "div"},
                                           {"%", "mod"},  {">", "gt"},    {"<", "lt"},    {"==", "eq"},
                                           {"!=", "noteq"}, {"<=", "lte"}, {">=", "gte"}};
    if (!op)
        return "";
    for (const auto &t : table)
        if (!std::strcmp(op, t[0]))
            return t[1];
    return op;
}

// Answers 0 and sets out when some visible text is left. Otherwise it answers -1 and leaves out as
// it was, so callers can preset it with the raw text.
long helpover_strip_tags(const char *text, std::string &out)
{
    if (!text)
        return -1;
    // A single outer element makes a document of a text that may mix words and tags.
    const std::string wrapped = std::string("<desc>") + text + "</desc>";
    t_xmltree_document *doc = xmltree_document_new(nullptr, 0, nullptr);
    if (!doc)
        return -1;
    long answer = -1;
    if (xmltree_document_read_frombuffer(doc, wrapped.c_str(), (long)wrapped.size()) == PLIX_ERR_NONE) {
        if (t_linklist *nodes = xmltree_document_getelementsbytagname(doc, gensym("text"))) {
            const long size = (long)std::strlen(text) + 1;
            std::string buffer((size_t)size, '\0');
            t_xml_textslurp_state state{&buffer[0], size, 0};
            const long n = (long)linklist_getsize(nodes);
            for (long i = 0; i < n; i++)
                xml_textslurp(static_cast<t_xmltree_node *>(linklist_getindex(nodes, i)), &state);
            object_free(nodes);
            if (n > 0) {
                // Each node's white space is collapsed; the runs where two nodes meet are too.
                std::string joined;
                // A space is kept only after a character that is not one: "  a  b " comes to "a b
                // ", and the loop below takes off the last space.
                for (const char *c = buffer.c_str(); *c; c++)
                    if (*c != ' ' || (!joined.empty() && joined.back() != ' '))
                        joined += *c;
                while (!joined.empty() && joined.back() == ' ')
                    joined.pop_back();
                if (!joined.empty()) {
                    out = joined;
                    answer = 0;
                }
            }
        }
    }
    object_free(doc);
    return answer;
}

std::string helpover_markuptext(const char *op, const char *description)
{
    using namespace helpover_bubble;
    std::string shown = description ? description : "";
    // Tags are stripped before the text is escaped; the other way round they would show up as
    // words.
    helpover_strip_tags(shown.c_str(), shown);
    const std::string title = entities(str_tr("Open Operator Documentation"));
    // The operator is escaped, since one such as "<" would otherwise open a tag. The address "doc"
    // is a mere placeholder: helpover_linkaction ignores its arguments and the page follows from
    // the bubble's domain.
    return "<a href=\"doc\" title=\"" + title + "\">" + entities(op ? op : "") + "</a><br /><br />" +
           entities(shown.c_str()) + "<br />";
}

double helpover_height(long lines, double lineheight)
{
    // The extra line is for the title. Three lines of 14 give 4 * 14 + 32 = 88; an empty
    // description still gets 14 + 32 = 46.
    return (double)(lines + 1) * lineheight + 32;
}

const char *helpover_docpage(symbol *domain)
{
    // Exact names choose the page; null or another domain, "common" included, gets the common one.
    if (domain && !std::strcmp(domain->s_name, "gmr"))
        return "kolvo_glimr_operators.plixvig.xml";
    if (domain && !std::strcmp(domain->s_name, "dsp"))
        return "kolvo~_operators.plixvig.xml";
    return "kolvo_common_operators.plixvig.xml";
}

object *helpover_new(object *ownerview, symbol *classname, object *box, symbol *op, const char *description)
{
    using namespace helpover_bubble;
    assert(systhread_ismainthread());
    // Must come before object_new below, which looks the class up by name, and before the new
    // patcher asks for its "helpoverui" box. Later calls return at once.
    helpover_initclass();
    object *o = box ? jbox_getobject((t_jbox *)box) : nullptr;
    method helpname = o ? zgetfn(o, csym_helpname) : nullptr;
    symbol *domain = gensym("common");
    if (t_dictionary *info = classname ? refpage_classinfo_get(csym_box, classname) : nullptr) {
        long ac = 0;
        atom *av = nullptr;
        // The module counts when it is a symbol with some text; otherwise the domain stays
        // "common". "gmr" and "dsp" have pages of their own in helpover_docpage.
        if (dictionary_getatoms(info, gensym("module"), &ac, &av) == PLIX_ERR_NONE && ac > 0 &&
            atom_gettype(av) == A_SYM && atom_getsym(av)->s_name[0])
            domain = atom_getsym(av);
    }
    // An operator's help patcher of its own, found on the search path only.
    if (classname && op) {
        char file[MAX_FILENAME_CHARS];
        const int n = std::snprintf(file, sizeof file, "%s-%s.plixhelp", classname->s_name,
                                    map_objectname_to_filename(op->s_name));
        short path = 0;
        t_fourcc type = 0;
        // The name must have fitted the buffer whole, hold no slash and not begin with a dot. An
        // operator such as "/=", which the table does not map, therefore gets the built bubble.
        if (n > 0 && n < (int)sizeof file && !std::strchr(file, '/') && file[0] != '.' &&
            locatefile_extended(file, &path, &type, nullptr, 0) == 0) {
            atom args[9];
            for (int i = 0; i < 9; i++) {
                char arg[4];
                std::snprintf(arg, sizeof arg, "#%d", i + 1);
                atom_setsym(args + i, gensym(arg));
            }
            // What was loaded is returned in place of a bubble, so helpover_count does not change.
            // A load that fails goes on to the bubble.
            if (void *loaded = nameload(file, 9, args, 1))
                return static_cast<object *>(loaded);
        }
    }
    auto *x = static_cast<t_helpover *>(
        object_new(csym_nobox, gensym("helpover"), ownerview, classname, box, op, description));
    if (!x)
        return nullptr;
    x->b_domain = domain;
    if (helpname) {
        // 512 bytes, not 256: a subpatcher's "helpname" writes up to that many.
        char name[512] = "";
        object_method(o, csym_helpname, name);
        // Ends the text even if the method filled all 512 bytes.
        name[sizeof name - 1] = 0;
        if (name[0])
            x->b_helpname = gensym(name);
    }
    return &x->b_ob;
}

object *helpover_markup(object *bubble)
{
    using namespace helpover_bubble;
    // The class is compared before the cast, because helpover_new may also hand out a loaded help
    // patcher; for that the answer is null.
    return bubble && s_class && object_class(bubble) == s_class ? reinterpret_cast<t_helpover *>(bubble)->b_markup
                                                                 : nullptr;
}

long helpover_count(void)
{
    return helpover_bubble::s_count;
}

void helpover_initclass(void)
{
    using namespace helpover_bubble;
    assert(systhread_ismainthread());
    if (s_class)
        return;
    plixclass *c = class_new("helpover", PLIX_METHOD(helpover_new_method), PLIX_METHOD(helpover_free_method), (long)sizeof(t_helpover),
                             nullptr, A_CANT, 0);
    // Tells the class where b_obex lies; offsetof keeps this right when fields are moved.
    class_obexoffset_set(c, (long)offsetof(t_helpover, b_obex));
    class_addmethod(c, PLIX_METHOD(helpover_vis), "vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(patcherview_invis), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(isvisible), "isvisible", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(helpover_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(helpover_linkaction), "linkaction", A_CANT, 0);
    class_register(csym_nobox, c);
    s_class = c;
    // Looked up first, so that a box class already registered under this name is not registered
    // again.
    if (!class_findbyname(csym_box, gensym("helpoverui"))) {
        plixclass *u = class_new("helpoverui", PLIX_METHOD(ui_new), PLIX_METHOD(ui_free), (long)sizeof(t_helpoverui),
                                 nullptr, A_GIMME, 0);
        // Asks for the dictionary form of construction, which ui_new insists on.
        u->c_flags |= CLASS_FLAG_NEWDICTIONARY;
        jbox_initclass(u, 0);
        class_addmethod(u, PLIX_METHOD(ui_paint), "paint", A_CANT, 0);
        class_register(csym_box, u);
        s_uiclass = u;
    }
}

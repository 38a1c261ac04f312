/*
** Drag and drop onto a patcher: the drag description ("jdrag", items with their roles and source objects,
** the drop actions offered, the drop location) and the patcher's side of a drop (which kind of drag offers
** which actions, and the boxes or changes each action makes). Invariants: a drop is one undoable step of the
** patcher it lands in; actions run only from jdrag_process_drop; every string a drag hands out lives as long
** as the drag. Main thread only.
*/
#ifndef PLIX_PATCHER_EDITING_EDITS_DROP_H
#define PLIX_PATCHER_EDITING_EDITS_DROP_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
typedef struct _jdrag t_jdrag;

/* ---- The drag description */

long jdrag_initclass(void);
/* The one drag description, made on the first call and emptied by every call for a new drag: its items (the
   objects they owned freed), actions, placement box, forcemenu and content key go; the drop point stays until
   set. The system keeps it (no caller frees it; one that does only makes the next call make it again). Its
   text form is the one jdrag_fromstring reads back. A drag source calls it, adds itself with jdrag_addsource
   and hands jdrag_tostring to the GUI library. */
t_jdrag *jdrag_new(void);
/* The drag of a content (files, a colour) named by key: the description, unchanged, when it was started with
   the same key (isnew 0); otherwise the description emptied as by jdrag_new with that key (isnew 1). So the
   same content announced again and again keeps its items and actions. */
t_jdrag *jdrag_newhash(symbol *key, char *isnew);
symbol *jdrag_getkey(t_jdrag *d);   /* null for a drag not started by key */
/* The drags the system makes for itself: the one description, which the system keeps. Answers d. */
t_jdrag *jdrag_keep(t_jdrag *d);
t_jdrag *jdrag_getlive(void);       /* null when none */
/* The text form that travels through the GUI library's drags: the drag's address as "%p" text, in one
   buffer shared by every call (valid until the next). "" for null. */
const char *jdrag_tostring(t_jdrag *d);
/* The live drag when text is exactly its text form; null for any other text (another program's, a freed
   drag's, a forged address). Never reads memory at an address taken from the text. */
t_jdrag *jdrag_fromstring(const char *text);
/* Appends an item: its string (copied, cut to 2,047 bytes), its source object (borrowed; may be null) and
   its roles. */
void jdrag_additem(t_jdrag *d, const char *name, object *source, long rolec, symbol **rolev);
/* Appends an item that borrows the source (not freed with the drag): its name is the source's answer to
   "getname" (empty when it gives none), its role the source's "dragrole" attribute (none when it has none). */
void jdrag_addsource(t_jdrag *d, object *source);
/* As jdrag_additem, the drag taking the source over: it is freed with the drag (at once when d is null). */
void jdrag_addowned(t_jdrag *d, const char *name, object *source, long rolec, symbol **rolev);
long jdrag_itemcount(t_jdrag *d);
/* Renames an item (cut as jdrag_additem cuts), its object told by "setname" when it has that message. */
void jdrag_setitemname(t_jdrag *d, long index, const char *name);
/* At a drop of files: an item naming a file that the search path finds in the very folder the name gives is
   renamed to the bare file name; any other item (not found, found elsewhere, no folder) keeps its full path.
   jdrag_path_process does it for every item. */
void jdrag_path_process_cb(t_jdrag *d, long index);
void jdrag_path_process(t_jdrag *d);
/* The item's string; quoted: wrapped in double quotes when it holds a space. "" for no such item. */
const char *jdrag_getitemstring(t_jdrag *d, long index, long quoted);
/* The item's name as a file name: a path reduced to the file part it splits into (the whole name when it does
   not split), then without a patcher document's suffix. The empty symbol for no such item. */
symbol *jdrag_getitemsymbol(t_jdrag *d, long index);
/* One atom per item, its name (the empty symbol for an item that gives none), in a new array the caller frees
   with sysmem_freeptr; *count 0 and null for no items. */
void jdrag_attribute_getnames(t_jdrag *d, long *count, atom **names);
object *jdrag_getobject(t_jdrag *d, long index);        /* the item's source object or null */
/* 1 when any item has the role. */
long jdrag_matchdragrole(t_jdrag *d, symbol *role);
/* With JDRAG_MATCH_ANY in flags as jdrag_matchdragrole; without it 1 only when every item has the role. 0 for
   no items in both modes. The drag's "matchdragrole" message (role, flags) answers this. */
#define JDRAG_MATCH_ANY 1
long jdrag_matchdragrole_flags(t_jdrag *d, symbol *role, long flags);
/* The drop point in patcher coordinates, and that of item index (shifted 25 to the right and down per index). */
void jdrag_setlocation(t_jdrag *d, double x, double y);
void jdrag_getlocation(t_jdrag *d, long index, t_pt *out);
/* The screen point of the drop, where the drop menu opens: set by the target at the drop, or by the drag's
   "setglobalcoords" (x, y) message; kept until set again, across new drags too. */
void jdrag_setglobalcoords(t_jdrag *d, long x, long y);
void jdrag_getglobalcoords(t_jdrag *d, long *x, long *y);
/* Offers one drop action run once (with item index 0), or once for each item (iterated); the label is copied,
   cut to 2,047 bytes. */
void jdrag_add(t_jdrag *d, object *receiver, symbol *message, const char *label, symbol *arg);
void jdrag_add_iterated(t_jdrag *d, object *receiver, symbol *message, const char *label, symbol *arg);
/* The label of jdrag_add and jdrag_add_iterated is a description whose first "%s" the drop menu fills with the
   first item's name. An action whose maker formatted its label itself (a file name in it may hold "%s") is
   offered with this call instead: the menu shows its label as it is. */
void jdrag_add_filled(t_jdrag *d, object *receiver, symbol *message, const char *label, symbol *arg, long iterated);
/* The standard offers of an object for the first item: "drag_newobj_message" to the object's box, labelled
   "Read %s into this object" with the item's string, then, when that box's patcher is not locked,
   "drag_jbox_connect" to the box, labelled "Connect a message box containing <message> <item> to this
   object"; message is the argument of both. An object outside a box, or a drag without items, offers none. */
void jdrag_object_add(t_jdrag *d, object *x, symbol *message);
long jdrag_actioncount(t_jdrag *d);
/* Whether the boxes the running action makes are selected: 1 at each run unless the first item's object,
   asked "selectdropped" (long *flag) just before the run, cleared it. */
long jdrag_getselect(t_jdrag *d);
const char *jdrag_getactionlabel(t_jdrag *d, long index);   /* null for no such action */
/* The action's receiver, message and argument; null for no such action. */
object *jdrag_getactionreceiver(t_jdrag *d, long index);
symbol *jdrag_getactionmessage(t_jdrag *d, long index);
symbol *jdrag_getactionarg(t_jdrag *d, long index);
void jdrag_clearactions(t_jdrag *d);
/* The offer set aside while another target is asked: the drag's actions are taken (the drag offers none), and
   later put back in place of what was offered meanwhile (restore) or freed (restore 0). Null for a null drag. */
typedef struct _jdrag_actions t_jdrag_actions;
t_jdrag_actions *jdrag_stashactions(t_jdrag *d);
void jdrag_unstashactions(t_jdrag *d, t_jdrag_actions *kept, long restore);
/* With forcemenu set, several actions are offered in a menu even without Option (a single one still runs at
   once). The drag's "forcemenu" attribute (a char) is the same flag, for targets that set it by name. */
void jdrag_setforcemenu(t_jdrag *d, long onoff);
long jdrag_getforcemenu(t_jdrag *d);
/* The next box made for the drag goes beside box (40 above its top, then 25 further per item index) instead
   of at the drop point; taking it clears it. The box is borrowed. */
void jdrag_setboxlocation(t_jdrag *d, t_jbox *box);
t_jbox *jdrag_takeboxlocation(t_jdrag *d);
/* The two standard offers for a box taking a dragged item by a message: "Read %s into this object (using message
   %s)" (drag_jbox_message) and, while the box's patcher is unlocked, "Connect a message box containing %s %s to
   this object" (drag_jbox_connect), both with the message as their argument. Nothing for a drag without items. */
void jdrag_box_add(t_jdrag *d, t_jbox *box, symbol *message);
/* Runs the first action, or with several and Option held or forcemenu set the one the user chooses (the seam
   below, at the drag's screen point; each label's "%s" shows the first item's name, cut to 255 bytes); with Option held the application comes to the front first (the drop may
   come from another program). The receiver gets
   (drag, item index, view, argument), after the first item's object was asked "selectdropped". 0 when an action ran; -1 when there was none or the choice was
   cancelled. */
t_plixerr jdrag_process_drop(t_jdrag *d, object *view);

/* Boxes at the drop location of item index (or beside the drag's placement box, clear of other boxes): from a
   box dictionary (taken over), an object box of a class and arguments ("%s %s"), a message box of the text.
   Selected, and recorded among the recently used objects, unless the drag's select flag is off; item index's
   object, when it has "dragobjectcreated", is sent it with the new box. The new box or null. */
t_jbox *jdrag_createobject(t_jdrag *d, t_jpatcher *p, long index, struct _dictionary *box);
t_jbox *jdrag_createnewobj(t_jdrag *d, t_jpatcher *p, long index, const char *classname, const char *args);
t_jbox *jdrag_createmessage(t_jdrag *d, t_jpatcher *p, long index, const char *text);

/* What a drop asks of the user interface. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct jdrag_seams {
    /* The action the user picks among the labels (a menu at the pointer over view): its index, or -1 when
       cancelled. Empty: 0 (the first action). */
    long (*choose_action)(object *view, long count, const char **labels);
} jdrag_seams;
extern const jdrag_seams g_jdrag_seams_defaults;
extern jdrag_seams g_jdrag_seams;

/* ---- Dropped bytes */

/* The file paths of a text/uri-list (RFC 2483): "file:" URIs decoded (%XX escapes; an empty or "localhost"
   host), comments and other schemes skipped. At most max paths are written; answers how many were found. The
   callback form avoids allocation for the fuzz target. */
typedef void (*t_jdrag_pathfn)(void *ctx, const char *path, long length);
long jdrag_parse_urilist(const char *text, long length, t_jdrag_pathfn fn, void *ctx);
/* The drag role of a file by its name (extension) and kind: "patcher", "helpfile", "imagefile", "audiofile",
   "moviefile", "javascript", "textfile", "folder", ..., else "file". */
symbol *jdrag_role_for_file(const char *path, long isfolder);
/* A colour written as "#rrggbb", "#rrggbbaa" or three or four numbers from 0 to 1: 1 with out filled. */
long jdrag_parse_color(const char *text, t_jrgba *out);
/* A drag item source holding a colour (answers its "color" attribute); freed with object_free. */
object *jdrag_colorsource_new(const t_jrgba *color);

/* ---- The drags the system makes itself (files, URLs and names, colours)

   Each kind's item is an object carrying a "dragrole" attribute and, where it has a name, answering
   "getname" (a symbol ** it fills). Drags made here are kept by this module (the previous one is freed when
   the next is made) and are live until another drag is made. */

/* The item objects: a file (its path or name, its kind as role, the content key of its drag); a text dragged
   in (role "object" and the name after "object:" for such a text, else role "url" and no name); a colour
   (role "color", its attribute "color" of four numbers from 0 to 1, its text and its "label"). */
object *filedrag_new(symbol *key, symbol *name, symbol *kind);
object *urldrag_new(const char *text);
object *colordrag_new(symbol *text, symbol *label, double red, double green, double blue, double alpha);
/* The whole text of a URL item; null for any other object. */
const char *jdrag_urldrag_geturl(object *item);

/* Starts or continues a colour drag and answers its text form: the colour's text (eight hexadecimal digits,
   alpha first) is the content key, so dragging the same colour again keeps the drag and only relabels it. */
const char *jdrag_color_tostring(symbol *label, double red, double green, double blue, double alpha);
/* Starts a URL drag for the text, or continues the live one when it is a URL drag of the same text. */
const char *jdrag_url_tostring(const char *text);
/* Text dragged in from another program: "color:" and a 32-bit hexadecimal ARGB number (0 when none) is a
   colour with no label; anything else a URL. The text form of the drag. */
const char *jdrag_interpret_text(const char *text);
/* 1 when text is a colour's drag text ("color:" first), out then the colour (all 0 without digits). */
long jdrag_parse_colortext(const char *text, t_jrgba *out);
/* The drag of a set of files, by a content key made once from all the paths in order (an MD5 digest):
   the same paths keep the live drag (isnew 0), others start a new one with one file item each (isnew 1),
   named by makeFilenames, whose role is jdrag_filekind of that name ("folder" where folders, when given,
   says so). key, when given, receives the
   content key. Null for no paths. */
t_jdrag *jdrag_getfiledrag(long count, const char *const *paths, const char *folders, symbol **key, char *isnew);
/* The dragged paths as names in the system's path form: each made Unicode-composed (NFC), cut to 2,047 bytes
   and conformed with path_nameconform (slash style, boot kind; a name it refuses stays as it came). A new
   array of count symbols (*outcount) the caller frees with sysmem_freeptr; 0 and null for no paths. */
void makeFilenames(long count, const char *const *paths, long *outcount, atom **outnames);
/* The drag role of a dragged file: its file kind (filekind_getname) in the folder its name gives, or where the
   search path finds it; a file of no registered kind goes by jdrag_role_for_file; "folder" for a folder. */
symbol *jdrag_filekind(const char *name, long isfolder);

/* ---- The patcher's side (its messages of the same names) */

long jpatcher_acceptsdrag(t_jpatcher *x, t_jdrag *drag, object *view);
long jpatcher_couldacceptdrag(t_jpatcher *x, t_jdrag *drag);
void jpatcher_dragenter(t_jpatcher *x, t_jdrag *drag, object *view);
long jpatcher_dragmove(t_jpatcher *x, t_jdrag *drag, object *view, long *unlocked);
void jpatcher_dragexit(t_jpatcher *x, t_jdrag *drag, object *view);
long jpatcher_dragdrop(t_jpatcher *x, t_jdrag *drag, object *view);
void jpatcher_insertdrag(t_jpatcher *x, t_jdrag *drag, object *view);
long jpatcher_isindrop(t_jpatcher *x, t_jdrag **drag);
/* The item strings after prefix, as one argument text (paths conformed, names with spaces quoted); the
   caller frees it with sysmem_freeptr. */
char *jpatcher_drag_format_args(t_jdrag *drag, const char *prefix);

/* The boxes of the attrui and message actions, for a box that connects what a drop makes to itself: the new
   box or null. */
t_jbox *jpatcher_drag_makeattrui(t_jpatcher *x, t_jdrag *d, long i);
t_jbox *jpatcher_drag_makemessage(t_jpatcher *x, t_jdrag *d, long i);

/* The drop actions: (patcher, drag, item index, view, argument). */
/* Pastes a fragment (a patcher file's dictionary or a patcher dictionary) with the top-left of its boxes at
   (px, py), through the patcher's controller acting for the view (may be null). */
void jpatcher_drop_pastefragment(t_jpatcher *x, object *view, struct _dictionary *fragment, double px, double py);
#define JPATCHER_DRAG_HANDLER(name) void jpatcher_##name(t_jpatcher *x, t_jdrag *d, t_ptr_int i, object *v, symbol *arg)
JPATCHER_DRAG_HANDLER(drag_attr_attrui);
JPATCHER_DRAG_HANDLER(drag_snippet);
JPATCHER_DRAG_HANDLER(drag_attr_dollarargs);
JPATCHER_DRAG_HANDLER(drag_attr_noargs);
JPATCHER_DRAG_HANDLER(drag_attr_values);
JPATCHER_DRAG_HANDLER(drag_message);
JPATCHER_DRAG_HANDLER(drag_patcher_abstraction);
JPATCHER_DRAG_HANDLER(drag_patcher_subpatcher);
JPATCHER_DRAG_HANDLER(drag_patcher_insert);
JPATCHER_DRAG_HANDLER(drag_patcher_bpatcher);
JPATCHER_DRAG_HANDLER(drag_patcher_open);
JPATCHER_DRAG_HANDLER(drag_patcher_dictionary);
JPATCHER_DRAG_HANDLER(drag_object_new);
JPATCHER_DRAG_HANDLER(drag_prototype);
JPATCHER_DRAG_HANDLER(drag_clipping_patcher);
JPATCHER_DRAG_HANDLER(drag_clipping_bpatcher);
JPATCHER_DRAG_HANDLER(drag_clipping_open);
JPATCHER_DRAG_HANDLER(drag_file_message);
JPATCHER_DRAG_HANDLER(drag_image_fpic);
JPATCHER_DRAG_HANDLER(drag_image_embedded);
JPATCHER_DRAG_HANDLER(drag_audiofile_sound);
JPATCHER_DRAG_HANDLER(drag_movie_playlist);
JPATCHER_DRAG_HANDLER(drag_dict_playlist);
JPATCHER_DRAG_HANDLER(drag_audiofile_sfplay);
JPATCHER_DRAG_HANDLER(drag_audiofile_buffer);
JPATCHER_DRAG_HANDLER(drag_patcher_pfft);
JPATCHER_DRAG_HANDLER(drag_patcher_poly);
JPATCHER_DRAG_HANDLER(drag_audioplugin_vst);
JPATCHER_DRAG_HANDLER(drag_movie_imovie);
JPATCHER_DRAG_HANDLER(drag_movie_qtmovie);
JPATCHER_DRAG_HANDLER(drag_javascript_jsui);
JPATCHER_DRAG_HANDLER(drag_javascript_js);
JPATCHER_DRAG_HANDLER(drag_text_text);
JPATCHER_DRAG_HANDLER(drag_shader_shader);
JPATCHER_DRAG_HANDLER(drag_shader_slab);
JPATCHER_DRAG_HANDLER(drag_pass);
JPATCHER_DRAG_HANDLER(drag_model);
JPATCHER_DRAG_HANDLER(drag_material);
JPATCHER_DRAG_HANDLER(drag_kolvodsp);
JPATCHER_DRAG_HANDLER(drag_kolvogmr);
JPATCHER_DRAG_HANDLER(drag_webpage_jweb);
JPATCHER_DRAG_HANDLER(drag_folder_umenu);
JPATCHER_DRAG_HANDLER(drag_folder_folder);
JPATCHER_DRAG_HANDLER(drag_color_bg);
JPATCHER_DRAG_HANDLER(drag_color_editingbg);
JPATCHER_DRAG_HANDLER(drag_plixfortarvix_tqxd);
JPATCHER_DRAG_HANDLER(drag_plixfortarvix);

PLIX_EXTERN_C_END

#endif

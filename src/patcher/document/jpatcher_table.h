/*
** The patcher class's attribute and message tables (generated into jpatcher_table_gen.cpp from
** jpatcherattrs.tsv and jpatchermessages.tsv by scripts/gen_classtables.py) and every handler they name
** that no public header declares: message adapters, attribute getters and setters, and the handlers of
** messages whose code lives elsewhere or is still a stub. Rows are registered in table order. Main thread.
*/
#ifndef PLIX_PATCHER_DOCUMENT_JPATCHER_TABLE_H
#define PLIX_PATCHER_DOCUMENT_JPATCHER_TABLE_H

#include "kernel/objects/classtable.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/legacy/legacy.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/editing/edits/snippets.h"
#include "patcher/document/jpatcher_bgcolors.h"

/* From here to PLIX_EXTERN_C_END the names have C linkage, so a handler's name carries no
   parameter types: two handlers cannot share a name, and a definition whose parameters differ from
   its declaration still links. The mismatch is caught at compile time only where the defining
   source includes this header, so change both together. */
PLIX_EXTERN_C_BEGIN

struct _dictionary;
/* Named before its first use because a struct tag that first appears inside a C parameter list is
   visible only in that one prototype. A bare declaration is enough here, since the handlers below
   only pass pointers to it. */
struct _hashtab;

/* The rows are the general class-table rows (kernel/objects/classtable.h). */
typedef t_classtable_attr t_jpatcher_attrrow;
/* An alias and not a new type, as with the attribute row: code written for the general class-table
   rows takes these tables without a cast, and a change to the general row's layout changes them
   too. */
typedef t_classtable_message t_jpatcher_msgrow;

/* The extern matters for the definition as well: in C++ a const object at namespace scope is
   private to its source file unless it is declared extern, so the defining file has to see this
   declaration or repeat the keyword. */
extern const t_jpatcher_attrrow g_jpatcher_attrs[];
/* The array above is declared without a bound, so sizeof cannot give its length to a file that
   includes this header; the number of rows has to come from here. */
extern const long g_jpatcher_attrs_count;
extern const t_jpatcher_msgrow g_jpatcher_messages[];
extern const long g_jpatcher_messages_count;

/* Registers the table's attributes, then (with jpatcher_addmessages) its messages, on the patcher class. */
void jpatcher_addattributes(struct plixclass *c);
void jpatcher_addmessages(struct plixclass *c);

/* ---- Attribute getters and setters (the kernel's attribute conventions) ---- */
t_plixerr jpatcher_attrset_readonly(t_jpatcher *x, void *attr, long argc, atom *argv);   /* always -1 */
/* A setter takes the count by value and reads the atoms from argv. A getter takes a pointer to
   each and hands values out, so the two kinds are not interchangeable in a table row. */
t_plixerr jpatcher_attrset_openinpresentation(t_jpatcher *x, void *attr, long argc, atom *argv);
/* The calling side of an attribute read can be seen in jpatcher_bgcolor_override: it starts with a
   count of 0 and a null array, uses the values only after a result of 0 and a count of at least 4,
   and frees a non-null array with sysmem_freeptr even when the values were not usable. */
t_plixerr jpatcher_attrget_filepath(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrset_openrect(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_devicewidth(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_plcolor(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_iocolor(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrget_boguscolor(t_jpatcher *x, void *attr, long *argc, atom **argv);
/* The colour is not kept per patcher, which is why jpatcher_getboguscolor takes none: a value set
   through one patcher is the value the others read too. */
t_plixerr jpatcher_attrset_boguscolor(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_gridsize(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_enablehscroll(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_enablevscroll(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_toolbarvisible(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_tallnewobj(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_toolbarid(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrget_showontab(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrset_showrootpatcherontab(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_description(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_tags(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_workspacedisabled(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_globalpatchername(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_locked(t_jpatcher *x, void *attr, long argc, atom *argv);   /* stores nothing */
t_plixerr jpatcher_attrget_presentation(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrset_presentation(t_jpatcher *x, void *attr, long argc, atom *argv);
/* From here to the pathname getter, attributes have a getter and no setter of their own.
   jpatcher_attrset_readonly has the setter's parameters and refuses with -1, so it fits the
   setter's place in such a row. */
t_plixerr jpatcher_attrget_count(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_fgcount(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_bgcount(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_numviews(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_numwindowviews(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_firstobject(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_lastobject(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_firstline(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_firstview(t_jpatcher *x, void *attr, long *argc, atom **argv);
/* The patcher's p_filename can be null or an empty symbol; jpatcher_getdescription tests for both
   before it treats the patcher as having a file. */
t_plixerr jpatcher_attrget_filename(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_savefilepath(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_pathname(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrset_noedit(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrset_collective(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrget_dirty(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrset_dirty(t_jpatcher *x, void *attr, long argc, atom *argv);   /* changes nothing */
t_plixerr jpatcher_attrset_bglocked(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrget_rect(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrset_rect(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrget_parentpatcher(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_toppatcher(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_plixclass(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_parentclass(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrget_filetype(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrset_project(t_jpatcher *x, void *attr, long argc, atom *argv);
t_plixerr jpatcher_attrget_zoomfactor(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrset_zoomfactor(t_jpatcher *x, void *attr, long argc, atom *argv);

/* The one colour of placeholder boxes, shared by every patcher. */
void jpatcher_getboguscolor(t_jrgba *out);

/* The conflict-resolver window of the patcher's collective (the windows layer's). */
void jpatcher_resolveconflicts(t_jpatcher *x);

/* ---- Edit permissions ---- */
void jpatcher_noedit(t_jpatcher *x);   /* sets the no-edit flag of x and every subpatcher */
/* Clears the no-edit flag throughout when please is the symbol "please" (answers null); otherwise changes
   nothing and answers the symbol "please". */
void *jpatcher_allowedit(t_jpatcher *x, symbol *please);

/* ---- Message adapters: the answer of a call as a method's pointer-sized answer ---- */
void *jpatcher_msg_connect(t_jpatcher *x, symbol *s, long ac, atom *av);
/* The selector, count and atoms let a message carry a varying number of arguments. Because the
   answer is pointer-sized, a numeric 0 and a null pointer look the same to the sender. */
void *jpatcher_msg_disconnect(t_jpatcher *x, symbol *s, long ac, atom *av);
void *jpatcher_msg_sendpatchline(t_jpatcher *x, symbol *s, long ac, atom *av);
void *jpatcher_msg_remove(t_jpatcher *x, symbol *s, long ac, atom *av);
void *jpatcher_msg_replace(t_jpatcher *x, symbol *s, long ac, atom *av);
void *jpatcher_msg_moveboxes(t_jpatcher *x, symbol *s, long ac, atom *av);
/* "script": the patch changes its own patcher (jpatcher_script.cpp). Any thread: all but "send" is queued
   for the main thread when it comes from another. */
void jpatcher_script(t_jpatcher *x, symbol *s, long argc, atom *argv);
/* The any-thread rule belongs to jpatcher_script alone; the adapters resume here under the
   main-thread rule of the whole header. */
void *jpatcher_msg_sizeboxes(t_jpatcher *x, symbol *s, long ac, atom *av);
void *jpatcher_msg_grabfocus(t_jpatcher *x, symbol *s, long ac, atom *av);
/* The arguments follow the order of jpatcher_iterate. jpatcher_applysnapshotpayload shows a direct
   call: null data, flags of 4, and the address of a long that it has set to 0 beforehand. */
void *jpatcher_msg_iterate(t_jpatcher *x, t_jpatcher_iterfn fn, void *data, long flags, long *stopped);
void *jpatcher_msg_traverse(t_jpatcher *x, t_jpatcher_traversefn fn, void *data, long *result);
/* Unlike the plain traversal, this one is handed its table by the caller, and the table comes
   before result: the two argument lists differ in the middle, not at the end. */
void *jpatcher_msg_traverseunique(t_jpatcher *x, t_jpatcher_traversefn fn, void *data, struct _hashtab *visited,
                                  long *result);
void *jpatcher_msg_find(t_jpatcher *x, const char *text, long flags, long *count, atom **ids, long *count2,
                        atom **pairs);
/* The getter writes through next, so it needs the address of a patcher pointer, while the setter
   below takes the patcher itself. A message is sent by symbol through object_method, so the
   compiler cannot check the sender's arguments against these declarations and a mix-up of the two
   would go unnoticed. */
void *jpatcher_msg_getnextloadbang(t_jpatcher *x, t_jpatcher **next);
void *jpatcher_msg_setnextloadbang(t_jpatcher *x, t_jpatcher *next);
/* Takes a dictionary that already exists, where jpatcher_transform_tobpatcher hands one out
   through a double pointer. */
void *jpatcher_msg_appendtodictionary(t_jpatcher *x, struct _dictionary *d);
void jpatcher_msg_filename(t_jpatcher *x, symbol *s, long ac, atom *av);   /* file name, path id */
void *jpatcher_msg_getdontshowsubpatcher(t_jpatcher *x);
void jpatcher_msg_setdontshowsubpatcher(t_jpatcher *x, long flag);

/* ---- Handlers of messages built elsewhere (their bodies are stubs until then) ---- */
void jpatcher_getdspchain(t_jpatcher *x, object **chain);
void jpatcher_setdspchain(t_jpatcher *x, object *chain);
void jpatcher_setclass(t_jpatcher *x);
void jpatcher_clearclass(t_jpatcher *x);
void jpatcher_inspector_rect(t_jpatcher *x, t_rect *out);
void jpatcher_inspector_color(t_jpatcher *x, t_jrgba *out);
void jpatcher_inspector_customize(t_jpatcher *x, object *inspector);
void jpatcher_inspector_fontattr(t_jpatcher *x, symbol **name, symbol **size, symbol **face);
symbol *jpatcher_inspector_toolbarid(t_jpatcher *x);
long jpatcher_openoriginal(t_jpatcher *x);
long jpatcher_openparent(t_jpatcher *x);
long jpatcher_opentoppatcher(t_jpatcher *x);
void jpatcher_embedproject(t_jpatcher *x, object *project);
/* The snapshot code asks for the hub through g_jpatcher_seams.parameter_gethub with the same two
   arguments, passing 0 as the second. It takes null as "no hub": jpatcher_cansnapshot then answers
   null and no payload is made. */
object *jpatcher_gethub(t_jpatcher *x, long make);
void jpatcher_makemixerpatcherowner(t_jpatcher *x);
void jpatcher_notifyplixworkspacechange(t_jpatcher *x);
void jpatcher_showproject(t_jpatcher *x);
object *jpatcher_getproject(t_jpatcher *x);
void jpatcher_signal_getcpuusage(t_jpatcher *x, void *a, void *b, void *c);
object *jpatcher_getoverriddenprototype(t_jpatcher *x, symbol *name);
void jpatcher_releaseresources(t_jpatcher *x);
void jpatcher_getplugdevice(t_jpatcher *x, object **device);
long jpatcher_isintarvix(t_jpatcher *x);
long jpatcher_isinplixtilde(t_jpatcher *x);
void jpatcher_startprogress(t_jpatcher *x, void *a, void *b);
void jpatcher_stopprogress(t_jpatcher *x, void *a);
void jpatcher_excludetoolbaritem(t_jpatcher *x, symbol *item);
void jpatcher_includetoolbaritem(t_jpatcher *x, symbol *item);
void jpatcher_lockdown(t_jpatcher *x);
t_plixerr jpatcher_pastefrompatcher(t_jpatcher *x, t_jpatcher *other);
void jpatcher_backtodefault(t_jpatcher *x);
void jpatcher_defineattributes(t_jpatcher *x, object *o, struct _dictionary *d);
void jpatcher_saveattributes(t_jpatcher *x, t_jpatcher *p, struct _dictionary *d);
/* No selector comes before the count here, unlike in the adapters above, so the same arguments sit
   one position earlier and the two function types cannot stand in for each other. */
t_plixerr jpatcher_newboxgroup(t_jpatcher *x, long argc, atom *argv);
void jpatcher_preparetofree(t_jpatcher *x);
long jpatcher_getlinecount(t_jpatcher *x);
void jpatcher_origin(t_jpatcher *x, long h, long v);
void *jpatcher_getparent(t_jpatcher *x);
t_jbox *jpatcher_getvnewobj(t_jpatcher *x);
/* The patcher's p_name can be null. The snapshot and search code goes through snapshot_name(),
   which gives the empty symbol in that case, so code that reads the field directly needs its own
   test. */
symbol *jpatcher_getname(t_jpatcher *x);
void jpatcher_setname(t_jpatcher *x, symbol *name);
void jpatcher_settitle(t_jpatcher *x, symbol *title);
long jpatcher_getcompiledflag(t_jpatcher *x);
void jpatcher_setcompiledflag(t_jpatcher *x, long flag);
long jpatcher_getfreed(t_jpatcher *x);
long jpatcher_getlocked(t_jpatcher *x);
t_jpatcher *jpatcher_getvnewobjparent(t_jpatcher *x);
object *jpatcher_getassoc(t_jpatcher *x);
/* jpatcher_is_kolvo_patcher and jpatcher_is_zebbo_patcher read p_association afresh at each call
   and compare its class name, answering 0 when it is null. A change of that field therefore
   changes their answers at once. */
void jpatcher_setassoc(t_jpatcher *x, object *association);
void *jpatcher_subpatcher(t_jpatcher *x, long index, void *arg);
/* Buffer and size are paired as in jpatcher_getdescription, where size includes the ending zero: a
   size of 8 there leaves room for 7 bytes of text, and a null buffer or a size of 0 or less writes
   nothing. */
long jpatcher_extension(t_jpatcher *x, char *buffer, long size);
void jpatcher_addpvar(t_jpatcher *x, object *pvar);
void jpatcher_deletepvar(t_jpatcher *x, object *pvar);
/* The box transform that describes the patcher as a bpatcher box. */
long jpatcher_transform_tobpatcher(t_jbox *b, symbol *name, struct _dictionary **out);

/* A handler declared below this point would get C++ linkage, and its mangled name would not match
   a definition made with C linkage. */
PLIX_EXTERN_C_END

#endif

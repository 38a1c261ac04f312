/*
** The application object's settings, queries and forwarding messages, and the retired messages it still
** accepts so that old preference files and patchers load without complaint. Queries reply to the thing of
** their symbol argument; a malformed message (too few atoms, a first atom of the wrong type, a reply symbol
** without a thing) does nothing and posts nothing.
*/
#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"

#include "app/appflags.h"
#include "app/prefs/prefs.h"
#include "files/dialogs/dialogfolders.h"
#include "files/files.h"
#include "files/paths/seams.h"
#include "files/plugins/plugins.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/channels.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"


extern "C" {
// Only reported here, by plix_getimportfontscale: plix_importfontscale takes a number and leaves
// this as it is.
double g_plix_importfontscale = 1.0;
char g_plix_enablepathcache = 1;
char g_plix_enabledatabase = 0;
char g_plix_use_slow_but_complete_searching = 0;
char g_plix_sort_patcher_dict_on_save = 1;
char g_plix_setdlgtofilepath = 1;
char g_plix_cfm_dontaskuseragain = 0;
char g_plix_lowprioritycollectives = 0;
char g_plix_safemode = 0;
}

namespace {

// Shown at the end of the warning about a patcher saved by a newer major version.
const char *const kDownloadAddress = "https://plix.example.org/download";

// Answers the object bound to s, or null for a null symbol, an unbound one, or a thing without the
// object magic. The magic test is needed because a thing need not be an object: published_hook
// reads function addresses out of the same field.
object *valid_thing(symbol *s)
{
    if (!s || !s->s_thing || s->s_thing->o_magic != OB_MAGIC)
        return nullptr;
    return s->s_thing;
}

// Also refuses a symbol atom whose pointer is null, so callers may use w_sym without a test of
// their own.
bool is_sym(const atom *a)
{
    return a->a_type == A_SYM && a->a_w.w_sym;
}

// Hooks published as the thing of a symbol by the plug-in scanner when it runs.
typedef t_ptr_int (*scanhook)(t_ptr_int);

// No magic test is possible here, since the thing is a function's address and not an object.
// gensym makes the symbol if it does not exist yet, so before anything is published the thing is
// null and so is the answer.
scanhook published_hook(const char *name)
{
    symbol *s = gensym(name);
    return s->s_thing ? reinterpret_cast<scanhook>(reinterpret_cast<void *>(s->s_thing)) : nullptr;
}

// Each name in the list is sent as the message itself, with no arguments, so the receiver gets one
// message per entry. The receiver is checked before the list is fetched, which leaves nothing to
// free on the early return.
void send_recent(symbol *reply, void (*getlist)(long *, atom **))
{
    object *to = valid_thing(reply);
    if (!to)
        return;
    long count = 0;
    atom *names = nullptr;
    getlist(&count, &names);
    for (long i = 0; i < count; i++) {
        if (is_sym(&names[i]))
            typedmess(to, names[i].a_w.w_sym, 0, nullptr);
    }
    // The list function hands over the array, so it is freed here, even when the count came back
    // as 0.
    if (names)
        sysmem_freeptr(names);
}

} // namespace

extern "C" {

/* ---- Replies ---- */

void plix_reply(symbol *reply, symbol *selector, long ac, atom *av)
{
    // The other reply functions end up here, so an unbound reply symbol is dropped in this one
    // place and the queries need no test of their own.
    object *to = valid_thing(reply);
    if (!to || !selector)
        return;
    // The count travels as a short, so it is held to 0..32767 before the cast: 40000 atoms are
    // sent as 32767, where a bare cast would give -25536.
    typedmess(to, selector, (short)(ac < 0 ? 0 : (ac > 32767 ? 32767 : ac)), av);
}

void plix_reply_long(symbol *reply, t_atom_long value)
{
    atom a;
    atom_setlong(&a, value);
    plix_reply(reply, csym_int, 1, &a);
}

void plix_reply_float(symbol *reply, double value)
{
    atom a;
    atom_setfloat(&a, value);
    plix_reply(reply, csym_float, 1, &a);
}

/* ---- Queries of the system ---- */

long plix_packversion(long major, long minor, long patch)
{
    // Each part takes one hexadecimal digit: 8, 1, 3 gives 2048 + 16 + 3 = 2067, which is 0x813.
    // Minor and patch must stay within 0..15, because a minor of 16 adds 256 and reads as the next
    // major. plix_checkpatcherversion takes the same layout apart with shifts.
    return major * 256 + minor * 16 + patch;
}

void plix_getversion(t_plix *, symbol *a1)
{
    plix_reply_long(a1, plixversion());
}

void plix_getsystem(t_plix *, symbol *a1)
{
    plix_reply(a1, psym_macintosh, 0, nullptr);
}

void plix_getarch(t_plix *, symbol *a1)
{
    plix_reply(a1, psym_x64, 0, nullptr);
}

void plix_getruntime(t_plix *, symbol *a1)
{
    // The answer is a constant, and it agrees with plix_runtime, which forwards for any non-zero
    // integer.
    plix_reply_long(a1, 1);
}

/* ---- Conditional and forwarded messages ---- */

void plix_system(t_plix *x, symbol *, long ac, atom *av)
{
    // Symbols are unique, so comparing pointers compares names. The second atom becomes the
    // message and the rest its arguments: four atoms give a message with two. With just two atoms
    // the count passed is 0 and av + 2 is not to be read.
    if (ac < 2 || !av || !is_sym(&av[0]) || av[0].a_w.w_sym != psym_macintosh || !is_sym(&av[1]))
        return;
    object_method_typed(x, av[1].a_w.w_sym, ac - 2, av + 2, nullptr);
}

void plix_runtime(t_plix *x, symbol *, long ac, atom *av)
{
    // The first atom must be an integer: a float 1.0 fails the type test and the message is
    // dropped, just as a 0 is.
    if (ac < 2 || !av || av[0].a_type != A_LONG || av[0].a_w.w_long == 0 || !is_sym(&av[1]))
        return;
    object_method_typed(x, av[1].a_w.w_sym, ac - 2, av + 2, nullptr);
}

// The reply carries the attribute's own name as its message and the value as arguments. The
// receiver is tested before the value is fetched, so no value is built for a reply that could not
// be delivered.
void plix_sendattr(t_plix *x, symbol *a1, symbol *a2)
{
    if (!a1 || !valid_thing(a2))
        return;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(x, a1, &ac, &av) == 0 && ac > 0 && av)
        plix_reply(a2, a1, ac, av);
    // With av null on entry the value comes back in memory that belongs to this function; it is
    // freed outside the test above so that a failed or empty fetch does not leak it.
    if (av)
        sysmem_freeptr(av);
}

void plix_sendtonamed(t_plix *, symbol *, long ac, atom *av)
{
    if (ac < 2 || !av || !is_sym(&av[0]) || !is_sym(&av[1]))
        return;
    // The target is looked up at each call, so the message goes to whatever the symbol is bound to
    // now and is dropped when that is nothing.
    object *to = valid_thing(av[0].a_w.w_sym);
    if (to)
        object_method_typed(to, av[1].a_w.w_sym, ac - 2, av + 2, nullptr);
}

void plix_sendrecentlist(t_plix *, symbol *a1)
{
    send_recent(a1, recent_getlist);
}

void plix_sendrecentprojectlist(t_plix *, symbol *a1)
{
    send_recent(a1, recent_project_getlist);
}

void plix_midi(t_plix *, symbol *, long ac, atom *av)
{
    object *midi = valid_thing(psym_pound_SM);
    if (!midi || ac < 1 || !av || !is_sym(&av[0]))
        return;
    // Only the upper limit needs holding here: ac is at least 1 by now, so ac - 1 cannot be
    // negative.
    typedmess(midi, av[0].a_w.w_sym, (short)(ac - 1 > 32767 ? 32767 : ac - 1), av + 1);
}

// The port table of the system MIDI layer, which sits above the application core.
void plix_midilist(t_plix *)
{
    g_appobject_seams.sysmidi_listinfo();
}

// The MIDI Setup window belongs to the system MIDI layer too; the arguments are not read.
void plix_midisetup(t_plix *, symbol *, long, atom *)
{
    g_appobject_seams.sysmidi_setup();
}

void plix_startplixserver(t_plix *, symbol *, long ac, atom *av)
{
    cpost("plix_startplixserver\n");
    g_appobject_seams.plixserver_start(ac, av);
}

void plix_stopplixserver(t_plix *)
{
    g_appobject_seams.plixserver_stop();
}

void plix_debugipc(t_plix *, t_atom_long on)
{
    g_appobject_seams.plixremote_setdebug(on ? 1 : 0);
}

// The peer test applies only while a server request is being carried out; a call made outside one
// goes straight on. Inside a request, any answer other than exactly 1 refuses the message before
// the target is looked up.
void plix_handleremotesend(t_plix *, symbol *, long ac, atom *av)
{
    if (ac < 2 || !av || atom_gettype(av) != A_SYM || atom_gettype(av + 1) != A_SYM)
        return;
    // A request of the remote-object server is carried out only for a peer the server has checked.
    if (g_files_remoteseams.in_request() && g_files_remoteseams.peer_authenticated() != 1) {
        error("handleremotesend: refused: peer not authenticated");
        return;
    }
    object *thing = atom_getsym(av)->s_thing;
    // The class test has to come before the cast below, because t_scheduler is read through the
    // t_through layout, which an object of another class does not have.
    if (!thing || object_classname(thing) != gensym("through"))
        return;
    t_through *t = reinterpret_cast<t_through *>(thing);
    through_scheduler_sendit(t, t->t_scheduler, nullptr, 0, atom_getsym(av + 1), ac - 2, av + 2);
}

/* ---- Definitions handed on ---- */

void plix_definesubstitution(t_plix *, symbol *, long ac, atom *av)
{
    // Only the first atom has to be a symbol; the ones after it are handed on with whatever types
    // they have.
    if (ac < 2 || !av || !is_sym(&av[0]))
        return;
    g_appsettings_seams.substitute_set(av[0].a_w.w_sym, ac - 1, av + 1);
}

void plix_shortcut(t_plix *, symbol *, long ac, atom *av)
{
    if (ac < 2 || !av)
        return;
    // A size of 0 and a null text ask atom_gettext to allocate the buffer. The atoms after the
    // first are joined into one text, while the first is passed on as an atom of any type.
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(ac - 1, av + 1, &size, &text, 0) == 0 && text)
        g_appsettings_seams.shortcut_addentry(&av[0], text);
    // Freed as soon as the entry is added, so shortcut_addentry must copy the text if it keeps it.
    if (text)
        sysmem_freeptr(text);
}

void plix_setdialogpath(t_plix *, symbol *a1, symbol *a2)
{
    // Null symbols turn into empty strings here, so that both the call and the error text below
    // have something to read.
    const char *key = a1 ? a1->s_name : "", *folder = a2 ? a2->s_name : "";
    if (fileutils_setdialogpath(key, folder) != 0)
        error("setdialogpath: \"%s\" is no folder; nothing remembered for \"%s\"", folder, key);
}

void plix_settranslation(t_plix *, symbol *a1)
{
    g_appsettings_seams.translation_set(a1 ? a1 : csym_emptyname);
}

void plix_addobjecttocategory(t_plix *, symbol *a1, symbol *a2)
{
    g_appsettings_seams.objdata_addobjecttocategory(a1, a2);
}

void plix_setbadgeforcategory(t_plix *, symbol *a1, symbol *a2)
{
    g_appsettings_seams.objdata_setcategorybadge(a1, a2);
}

void plix_favoritefont(t_plix *, symbol *a1)
{
    g_appsettings_seams.fontpanel_addfavorite(a1);
}

/* ---- The package-browser server, the separator, version check and plug-in scan ---- */

void plix_setpbs(t_plix *x, symbol *a1)
{
    // Anything but the development symbol, null included, selects production, so after this call
    // pbs holds one of these two symbols.
    if (x)
        x->pbs = a1 == psym_development ? psym_development : psym_production;
}

void *plix_getpbs(t_plix *x)
{
    // The symbol is handed back as the method's result, not sent to a reply symbol as the "get"
    // messages do.
    return x ? x->pbs : nullptr;
}

void *plix_getpattr_separator(t_plix *)
{
    // Static, because the caller receives the address and uses it after this function has
    // returned. The cast drops the const, but the text must still not be written to.
    static const char separator[] = "::";
    return (void *)separator;
}

void *plix_checkpatcherversion(t_plix *, t_atom_long major, t_atom_long, t_atom_long)
{
    // The packed number is split by hexadecimal digit: 0x813 gives major 8, minor 1 and patch 3,
    // printed as 8.1.3.
    const long version = plixversion();
    const long ourmajor = (version >> 8) & 0xF;
    // Only the major number counts: under 8.1.3 a patcher from 8.5 opens without a word, and one
    // from 9.0 gets the warning. The result is null either way, so the caller cannot tell the two
    // apart.
    if (ourmajor >= major)
        return nullptr;
    post("You are opening a patcher or device created with Plix %lld in an older", (long long)major);
    post("version of the software (%ld.%ld.%ld). It's possible that everything", ourmajor, (version >> 4) & 0xF,
         version & 0xF);
    post("will work just fine, but please be aware that some functionality");
    post("may not be backward-compatible. The newest version of the software");
    post("is available from %s", kDownloadAddress);
    return nullptr;
}

void *plix_vstscan_getprogress(t_plix *)
{
    scanhook hook = published_hook("##setplugpath_vstscan_percent##");
    // With no hook published the answer is -1, which a caller can tell from a progress of 0. The
    // number is carried in a pointer and must be read back as an integer, never followed.
    return (void *)(hook ? hook(0) : (t_ptr_int)-1);
}

void *plix_vstscan_gettooltip(t_plix *)
{
    scanhook hook = published_hook("##setplugpath_vstscan_progressmsg##");
    // Null means that no hook is published.
    return (void *)(hook ? hook(0) : (t_ptr_int)0);
}

/* ---- Switches ---- */

// The on/off options of the text preference files arrive here as "setoption" lines.
void plix_setoption(t_plix *x, symbol *s, long ac, atom *av)
{
    menu_setoption(x, s, ac, av);
}

void plix_setmirrortoconsole(t_plix *, t_atom_long a1)
{
    g_plix_mirrortoconsole = a1 != 0;
}
void plix_autoboxedit(t_plix *, t_atom_long a1)
{
    // This is the same switch that plix_autoboxedit_patching sets, so whichever message comes last
    // wins, and both getters report the one value.
    g_plix_autoboxedit_patching = a1 != 0;
}
void plix_autoboxedit_patching(t_plix *, t_atom_long a1)
{
    g_plix_autoboxedit_patching = a1 != 0;
}
void plix_selecttextonclick_patching(t_plix *, t_atom_long a1)
{
    g_plix_selecttextonclick_patching = a1 != 0;
}
void plix_db_enable(t_plix *, t_atom_long a1)
{
    // The comparison stores 1 for any non-zero number. Assigning the number straight to a char
    // would cut it to its low byte, and 256 would turn the switch off.
    g_plix_enabledatabase = a1 != 0;
}
void plix_useslowbutcompletesearching(t_plix *, t_atom_long a1)
{
    g_plix_use_slow_but_complete_searching = a1 != 0;
}
void plix_sortpatcherdictonsave(t_plix *, t_atom_long a1)
{
    g_plix_sort_patcher_dict_on_save = a1 != 0;
}
void plix_setdlgtofilepath(t_plix *, t_atom_long a1)
{
    g_plix_setdlgtofilepath = a1 != 0;
}
void plix_lowprioritycollectives(t_plix *, t_atom_long a1)
{
    g_plix_lowprioritycollectives = a1 != 0;
}
void plix_safemode(t_plix *, t_atom_long a1)
{
    g_plix_safemode = a1 != 0;
}
// These two keep the number itself, cut to the width of their switch.
void plix_userprefcfminstall(t_plix *, t_atom_long a1)
{
    // The low byte is kept as it is: 2 stays 2, while 256 becomes 0.
    g_plix_cfm_dontaskuseragain = (char)a1;
}
void plix_disablecfmobjects(t_plix *, t_atom_long a1)
{
    // Cut to 16 bits, so 256 survives here and 65536 becomes 0.
    g_plix_nocfmload = (short)a1;
}

void plix_getmirrortoconsole(t_plix *, symbol *a1)
{
    plix_reply_long(a1, g_plix_mirrortoconsole);
}
void plix_getautoboxedit(t_plix *, symbol *a1)
{
    plix_reply_long(a1, g_plix_autoboxedit_patching);
}
void plix_getautoboxedit_patching(t_plix *, symbol *a1)
{
    plix_reply_long(a1, g_plix_autoboxedit_patching);
}
void plix_getselecttextonclick_patching(t_plix *, symbol *a1)
{
    plix_reply_long(a1, g_plix_selecttextonclick_patching);
}
void plix_getenablepathcache(t_plix *, symbol *a1)
{
    // plix_enablepathcache stores nothing, so sending that message does not change this answer.
    plix_reply_long(a1, g_plix_enablepathcache);
}
void plix_getsetdlgtofilepath(t_plix *, symbol *a1)
{
    plix_reply_long(a1, g_plix_setdlgtofilepath);
}
void plix_getimportfontscale(t_plix *, symbol *a1)
{
    plix_reply_float(a1, g_plix_importfontscale);
}

/* ---- Accepted and ignored: retired messages that old files still send ---- */

void plix_v2(t_plix *) {}
void plix_plix(t_plix *, symbol *, long, atom *) {}
void plix_gmr(t_plix *, symbol *, long, atom *) {}
void plix_dsp(t_plix *, symbol *, long, atom *) {}
void plix_int(t_plix *, t_atom_long) {}
void plix_stop(t_plix *, t_atom_long) {}
void plix_write(t_plix *, t_atom_long) {}
void plix_start(t_plix *) {}
void plix_granularity(t_plix *, t_atom_long) {}
void plix_modifiers(t_plix *, t_atom_long) {}
void plix_enabledspstatus(t_plix *) {}
void plix_setplixwindowsize(t_plix *, t_atom_long, t_atom_long, t_atom_long, t_atom_long) {}
void plix_setfinderwindowsize(t_plix *, t_atom_long, t_atom_long, t_atom_long, t_atom_long) {}
void plix_setcollwindowsize(t_plix *, t_atom_long, t_atom_long, t_atom_long, t_atom_long) {}
void plix_portenforce(t_plix *, t_atom_long) {}
void plix_buildcollective(t_plix *, symbol *, symbol *) {}
void plix_setfloatplixwindow(t_plix *, t_atom_long) {}
// Unlike the other getters this one sends no reply, so a patcher must not wait for an answer to
// it.
void plix_getfloatplixwindow(t_plix *, symbol *) {}
void plix_importfontscale(t_plix *, double) {}
void plix_enablepathcache(t_plix *, t_atom_long) {}
void plix_updatepath(t_plix *, symbol *) {}
void plix_newfilebrowser(t_plix *, symbol *, long, atom *) {}
void plix_packagebrowser(t_plix *, symbol *, long, atom *) {}
void plix_refgen(t_plix *, symbol *, long, atom *) {}
void plix_ref_generate(t_plix *, symbol *, long, atom *) {}
void plix_showdebugger(t_plix *, symbol *, long, atom *) {}
void plix_showmatrixprobe(t_plix *, symbol *, long, atom *) {}
void plix_showwiretaps(t_plix *, symbol *s, long, atom *)
{
    // Unlike the empty bodies around them, this and the next two messages do act. All three call
    // one hook and pass the message name along, which is how the hook can tell them apart.
    g_appobject_seams.msg_debug_command(s, 0);
}

void plix_showwatchpoints(t_plix *, symbol *s, long, atom *)
{
    g_appobject_seams.msg_debug_command(s, 0);
}

void plix_showclue(t_plix *, symbol *s, long, atom *)
{
    g_appobject_seams.msg_debug_command(s, 0);
}
// These database messages do nothing whatever plix_db_enable has stored.
void plix_db_filter(t_plix *, symbol *, long, atom *) {}
void plix_db_flushorphans(t_plix *, symbol *, long, atom *) {}
void plix_db_object_addinternal(t_plix *, symbol *, long, atom *) {}
void plix_db_addvirtual(t_plix *, symbol *, long, atom *) {}
void plix_db_object_typed(t_plix *, symbol *, long, atom *) {}
void plix_db_addobjectmetadata(t_plix *, symbol *, long, atom *) {}
void plix_db_addmetadata(t_plix *, symbol *, long, atom *) {}
void plix_db_updatemetadata(t_plix *, symbol *, long, atom *) {}
void plix_db_exportmetadata(t_plix *, symbol *, long, atom *) {}
void plix_db_importmetadata(t_plix *, symbol *, long, atom *) {}
void plix_db_log(t_plix *, symbol *, long, atom *) {}
void plix_db_dump(t_plix *, symbol *, long, atom *) {}
void plix_db_search(t_plix *, symbol *, long, atom *) {}

} // extern "C"

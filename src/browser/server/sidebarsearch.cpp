/*
** The sidebar's search pane and the handler of its page's requests (see sidebarsearch.h).
** Invariants: the pane's patcher holds the web view box and the handler box, the web view's outlet 0 joined to
** the handler's inlet 0; the web view box stays hidden until the page has said it loaded; the fields naming
** the patcher, the view and the server are cleared when each is freed or detached.
*/
#include "browser/server/sidebarsearch.h"

#include "browser/db/db.h"
#include "browser/db/plixdb.h"
#include "browser/server/searchhttpd.h"
#include "browser/server/sidebarsearchserver.h"
#include "console/helpopen.h"
#include "data/boxtext/boxtext.h"
#include "files/dialogs/typelist.h"
#include "files/files.h"
#include "files/search/search.h"
#include "files/usage/usage.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <strings.h>
#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char *const kPage = "nrvsearch.client.html";

// The pane: it owns the patcher, while the view is only watched and the server is shared. Watching
// means being attached to the object, so that notify hears when it is freed or changes.
struct t_sidebarsearch {
    object s_ob;
    t_jpatcher *s_patcher;
    object *s_view;
    // A box inside the patcher. The pane is not attached to it, so the field is cleared together
    // with the patcher.
    t_jbox *s_webview;
    object *s_handler;
    object *s_server;
    t_atom_long s_givenport; // the port the page was last given; 0 before the page was read
};

// The object behind the hidden box that receives the page's links.
struct t_searchhandler {
    object h_ob;
    // Storage for the kernel's per-object table, registered in searchhandler_initclass;
    // m_closesidebar finds the patcher through it.
    void *h_obex;
};

plixclass *s_class = nullptr;
plixclass *s_handler_class = nullptr;
std::string s_pagefolder; // a test's folder for the page; empty: the application's resources

// The application object is the one bound to the csym_plix symbol. It is looked up at each use and
// may be null, so callers test it.
object *app_object()
{
    return csym_plix ? (object *)csym_plix->s_thing : nullptr;
}

// Percent-encodes a path byte by byte and keeps its slashes: a space becomes %20, and the two
// bytes C3 A9 become %C3%A9. A "#" must become %23, because read_page appends a fragment that
// starts with that character.
std::string encode_path(const char *path)
{
    static const char *const hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char *p = (const unsigned char *)path; *p; p++) {
        const unsigned char c = *p;
        // strchr would also match the terminator for a zero byte, but the loop ends before one
        // reaches this test.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("/-._~", c)) {
            out += (char)c;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

/* ---- the pane ---- */

void read_page(t_sidebarsearch *x, t_atom_long port)
{
    // Three times the path length, as one encoded byte takes three characters; an address that
    // still does not fit makes sidebarsearch_pageurl fail.
    char url[MAX_PATH_CHARS * 3];
    if (sidebarsearch_pageurl(url, sizeof url) != 0) {
        // s_givenport keeps its old value here, so a later change of the port tries the page
        // again.
        object_error(&x->s_ob, "sidebarsearch: the search page %s is not among the application's resources", kPage);
        return;
    }
    const char *token = searchhttpd_token();
    // The port and the token travel in the fragment, as in "#port=49152&token=" and the token's
    // digits. A browser does not treat the fragment as part of the file's name.
    std::string address = std::string(url) + "#port=" + std::to_string((long long)port) + "&token=" + (token ? token : "");
    atom a;
    atom_setsym(&a, gensym(address.c_str()));
    object_method_typed(jbox_get_object((object *)x->s_webview), gensym("read"), 1, &a, nullptr);
    x->s_givenport = port;
}

// Reads the page again only when the server's port differs from the one the page was given. The
// comparison also ends a loop: page_loaded calls this after each load, and an unconditional read
// would start another load every time.
void update_port(t_sidebarsearch *x)
{
    if (!x->s_server || !x->s_webview)
        return;
    const t_atom_long port = object_attr_getlong(x->s_server, gensym("port"));
    if (port != x->s_givenport)
        read_page(x, port);
}

// Makes the web view fill the pane. The view's own position is dropped because the box is placed
// in the view's coordinates: a view of 300 by 800 gives the rectangle 0, 0, 300, 800.
void resize(t_sidebarsearch *x)
{
    if (!x->s_view || !x->s_webview)
        return;
    t_rect r{};
    if (patcherview_get_rect(x->s_view, &r) != PLIX_ERR_NONE)
        return;
    t_rect box{0, 0, r.width, r.height};
    jbox_set_rect_for_view(x->s_webview, x->s_view, &box);
}

// Shows the web view once its page reports that it loaded. The unused parameters give it the form
// that defer calls.
void page_loaded(t_sidebarsearch *x, symbol *, short, atom *)
{
    assert(systhread_ismainthread());
    if (!x->s_webview)
        return;
    // The port may have changed while the page was loading, so it is compared before the page is
    // shown.
    update_port(x);
    jbox_set_hidden(x->s_webview, 0);
}

// Ends the pane after its view has gone. Freeing the patcher sends its "free" to notify, which
// frees x, so x must not be touched after object_free. The patcher is tested again because it may
// have gone between the deferral and this call.
void free_patcher_later(t_sidebarsearch *x, symbol *, short, atom *)
{
    if (x->s_patcher) {
        object *p = (object *)x->s_patcher;
        object_free(p); // its "free" frees the pane
    }
}

// Receives what the attached objects report: their end, their changed attributes and the handler's
// "onloadend". For each object that ends, the field naming it is cleared so that no later call
// uses it.
void *notify(t_sidebarsearch *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg == csym_free) {
        if (sender == x->s_patcher) {
            // The patcher is already being freed. Its field is cleared before object_free(x),
            // otherwise sidebarsearch_free would free the patcher a second time.
            object_detach_byptr(x, x->s_patcher);
            if (x->s_view)
                object_detach_byptr(x, x->s_view);
            x->s_view = nullptr;
            x->s_patcher = nullptr;
            x->s_webview = nullptr;
            x->s_handler = nullptr;
            object_free(x);
        } else if (sender == x->s_view) {
            // The drawer let its pane go: the patcher behind it goes too, once the view is gone.
            object_detach_byptr(x, x->s_view);
            x->s_view = nullptr;
            // Freeing the patcher straight away would happen in the middle of the view's own
            // freeing, so it is put off.
            defer_low(x, PLIX_METHOD(free_patcher_later), nullptr, 0, nullptr);
        } else if (sender == x->s_server) {
            x->s_server = nullptr;
        } else if (sender == x->s_handler) {
            x->s_handler = nullptr;
        }
        return nullptr;
    }
    if (msg == csym_attr_modified) {
        // For a changed attribute, data is the attribute object, asked here for its name; a null
        // data gives no name and matches nothing below.
        symbol *name = data ? (symbol *)object_method(data, csym_getname) : nullptr;
        if (sender == x->s_view && name == csym_rect)
            resize(x);
        else if (sender != x->s_view && name == gensym("port"))
            update_port(x);
        return nullptr;
    }
    if (msg == gensym("onloadend") && sender == x->s_handler) {
        // page_loaded must run on the main thread and asserts it, so a notification from another
        // thread is deferred.
        if (systhread_ismainthread())
            page_loaded(x, nullptr, 0, nullptr);
        else
            defer(x, PLIX_METHOD(page_loaded), nullptr, 0, nullptr);
    }
    return nullptr;
}

// Answers whether the command is enabled and, through flag, whether the pane claims it. For "copy"
// the flag is left as the caller set it; for a command outside the list it becomes 1.
void *updatecommand(t_sidebarsearch *x, symbol *cmd, t_atom_long *flag)
{
    const long enabled = object_commandenabled(x, cmd);
    // The edit commands stay the page's own: every other one the pane says it answers.
    static const char *const kept[] = {"selectall", "cut", "copy", "paste", "clr", "undo", "redo"};
    bool edit = false;
    for (const char *k : kept)
        edit = edit || (cmd && std::strcmp(cmd->s_name, k) == 0);
    if (!edit && flag)
        *flag = 1;
    return (void *)(t_ptr_int)(enabled ? 1 : 0);
}

// Builds the pane in an order the later steps depend on: the patcher first, because the boxes and
// the view are made from it, then the boxes, then the view, then the server, and last the page,
// which needs the web view and the port.
void *sidebarsearch_new(symbol *, long, atom *)
{
    // s_class must exist before object_alloc; the call does nothing when the class is already
    // registered.
    sidebarsearch_initclass();
    auto *x = (t_sidebarsearch *)object_alloc(s_class);
    if (!x)
        return nullptr;
    // 2. The patcher, in the toolbar's colour.
    t_jrgba on{0.2, 0.2, 0.2, 1}, off{0.2, 0.2, 0.2, 1};
    jcolor_getcolor(gensym("toolbar_background_active"), &on, &off);
    t_dictionary *d = dictionary_sprintf("@noedit 1 @presentation 0 @toolbarid \"\" @locked_bgcolor %f %f %f %f",
                                         on.red, on.green, on.blue, on.alpha);
    if (d) {
        atom a;
        atom_setobj(&a, d);
        x->s_patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
        object_free(d);
    }
    // Without a patcher there is nothing to show, so the pane is given up. A missing web view,
    // handler, view or server is tolerated instead, and the steps that need it are skipped.
    if (!x->s_patcher) {
        object_free(x);
        return nullptr;
    }
    object_attr_setlong(x->s_patcher, csym_locked, 1);
    object_attr_setlong(x->s_patcher, csym_enablehscroll, 0);
    object_attr_setlong(x->s_patcher, csym_enablevscroll, 0);
    // From here on notify hears when the patcher is freed, which is what ends the pane.
    object_attach_byptr_register(x, x->s_patcher, csym_nobox);
    // 3. The web view, hidden until its page has loaded.
    x->s_webview = (t_jbox *)newobject_sprintf((object *)x->s_patcher,
                                               "@plixclass jweb @scrollbars 0 @rendermode 1 @hidden 1");
    if (x->s_webview) {
        // 4. The handler of the page's requests.
        searchhandler_initclass();
        auto *hbox = (t_jbox *)newobject_sprintf(
            (object *)x->s_patcher, "@plixclass newobj @text searchhandler @hidden 1 @patching_position 100 100");
        // The field names the object inside the box, since that is the one that sends "onloadend";
        // the connection below needs the box itself.
        x->s_handler = hbox ? jbox_get_object((object *)hbox) : nullptr;
        if (x->s_handler) {
            object_attach_byptr_register(x, x->s_handler, csym_box);
            jpatcher_connectobj(x->s_patcher, x->s_webview, 0, hbox, 0, nullptr, 0, 0);
        }
    }
    // 5. The view the sidebar shows.
    atom av[2];
    atom_setobj(av, x->s_patcher);
    atom_setsym(av + 1, csym_emptyname);
    x->s_view = (object *)object_new_typed(csym_nobox, csym_patcherview, 2, av);
    if (x->s_view) {
        object_attach_byptr_register(x, x->s_view, csym_nobox);
        object_attr_setobj(x->s_view, csym_owner, &x->s_ob);
    }
    // 6. The server, started when it is not running; the page is read with the port it reports.
    x->s_server = sidebarsearchserver_getinstance();
    if (x->s_server) {
        // Attached before the start, so a port change made while the server starts is reported to
        // notify.
        object_attach_byptr_register(x, x->s_server, csym_nobox);
        sidebarsearchserver_start();
    }
    // The page is read even when the port is still 0; when the server reports its port later,
    // update_port sees a different number and reads the page again.
    if (x->s_webview)
        read_page(x, x->s_server ? object_attr_getlong(x->s_server, gensym("port")) : 0);
    resize(x);
    return x;
}

// Detaches from everything before freeing the patcher. The server is not freed, because the pane
// only shares it.
void sidebarsearch_free(t_sidebarsearch *x)
{
    if (x->s_server)
        object_detach_byptr(x, x->s_server);
    x->s_server = nullptr;
    if (x->s_handler)
        object_detach_byptr(x, x->s_handler);
    x->s_handler = nullptr;
    if (x->s_view)
        object_detach_byptr(x, x->s_view);
    x->s_view = nullptr;
    if (x->s_patcher) {
        object *p = (object *)x->s_patcher;
        // The field is cleared and the pane detached before the patcher is freed. Otherwise the
        // patcher's "free" would come back to notify, which would free the pane while it is
        // already being freed.
        x->s_patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
}

/* ---- the handler ---- */

// The text of an atom the page's link gave: numbers read back as the text they were.
symbol *text_of(long ac, atom *av, long i)
{
    // An index past the end gives the empty symbol, so m_list can read its three texts without
    // counting the atoms. The index is tested before av is used, so an av pointing just past the
    // last atom is never read.
    if (i >= ac || !av)
        return csym_emptyname;
    const atom *a = av + i;
    if (atom_gettype(a) == A_SYM)
        return atom_getsym(a);
    char buf[64];
    // A name made only of digits may arrive as a number: the long 440 becomes the symbol "440"
    // again, and the float 2.5 becomes "2.5". The longest 64-bit number takes 20 characters, well
    // within the buffer.
    if (atom_gettype(a) == A_LONG)
        std::snprintf(buf, sizeof buf, "%lld", (long long)atom_getlong(a));
    else if (atom_gettype(a) == A_FLOAT)
        std::snprintf(buf, sizeof buf, "%g", atom_getfloat(a));
    else
        return csym_emptyname;
    return gensym(buf);
}

// Tells whether the file database has a row with exactly this file name. No database, an empty
// name and a failed query all answer false, so openfile refuses in doubt.
bool database_lists(const char *name)
{
    t_database *db = plixdb_getdb();
    if (!db || !name || !*name)
        return false;
    t_db_result *result = nullptr;
    const char *values[] = {name};
    // The name is bound as a value, so quotes in it cannot change the query; one row is enough
    // because only its existence matters.
    const long err =
        db_query_bound(db, &result, "SELECT _filename FROM _things WHERE _filename = ? LIMIT 1", 1, values);
    const bool listed = err == 0 && result && db_result_numrecords(result) > 0;
    if (result)
        object_free(result);
    return listed;
}

// Opens a file the page named, but only by a bare name that the database lists; a name with a
// slash is refused, so the page cannot choose a folder.
void openfile(t_searchhandler *x, symbol *target)
{
    const char *name = target ? target->s_name : "";
    cpost("searchhandler_openfile: [%s]\n", name);
    // A longer name is dropped without an error message, before it reaches the database or the
    // copy below.
    if (std::strlen(name) > 511)
        return;
    if (std::strchr(name, '/') || !database_lists(name)) {
        object_error(&x->h_ob, "searchhandler: refused to open %s: not a file the database lists", name);
        return;
    }
    // The search and the opening work on a copy, not on the symbol's own text, which is shared by
    // every user of that symbol.
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", name);
    t_fourcc types[TYPELIST_MAX];
    short count = 0;
    typelist_make(types, 77, &count);
    short path = 0;
    t_fourcc type = 0;
    // 0 means found, with the path and type filled in for the opening; a listed file that cannot
    // be located is ignored without a message.
    if (locatefile_extended(found, &path, &type, types, count) == 0)
        recent_openfile(found, path, type);
}

// Runs one request of the page: the first atom names the action, the second its target. An unknown
// action matches no branch and is ignored without a message.
void m_list(t_searchhandler *x, symbol *, long ac, atom *av)
{
    symbol *action = text_of(ac, av, 0), *target = text_of(ac, av, 1), *extra = text_of(ac, av, 2);
    const char *a = action->s_name;
    if (!std::strcmp(a, "opendoc")) {
        atom t;
        atom_setsym(&t, target);
        if (object *app = app_object())
            object_method_typed(app, gensym("showdoc"), 1, &t, nullptr);
    } else if (!std::strcmp(a, "openref")) {
        classname_openrefpage(target);
    } else if (!std::strcmp(a, "openhelp")) {
        classname_openhelp(target);
    } else if (!std::strcmp(a, "openkolvoref")) {
        // Two targets have reference pages under other names: "kolvoobject_dsp" opens "dsp.kolvo"
        // and "kolvoobject_gmr" opens "gmr.kolvo". Any other target is used as it is.
        symbol *name = target;
        if (target == gensym("kolvoobject_dsp"))
            name = gensym("dsp.kolvo");
        else if (target == gensym("kolvoobject_gmr"))
            name = gensym("gmr.kolvo");
        (void)extra; // the reference viewer opens no entry of a page yet: the class's page is asked for
        classname_openrefpage(name);
    } else if (!std::strcmp(a, "openfile")) {
        openfile(x, target);
    } else if (!std::strcmp(a, "openurl")) {
        // The address comes from the page, so it is tested before the application is asked to
        // launch it; a refused one is named in the error.
        if (!searchhandler_urlallowed(target->s_name)) {
            object_error(&x->h_ob, "searchhandler: refused to open %s: only http and https addresses are opened",
                         target->s_name);
            return;
        }
        atom t;
        atom_setsym(&t, target);
        if (object *app = app_object())
            object_method_typed(app, gensym("launchbrowser"), 1, &t, nullptr);
    } else if (!std::strcmp(a, "showpackage")) {
        object_notavailable(&x->h_ob, "showpackage");
    }
}

// Goes from the handler to its patcher ("#P"), on to that patcher's first view, and sends
// "closesidebar" there. When either is missing, nothing happens.
void m_closesidebar(t_searchhandler *x)
{
    object *patcher = nullptr;
    object_obex_lookup(x, gensym("#P"), &patcher);
    object *view = patcher ? jpatcher_get_firstview((t_jpatcher *)patcher) : nullptr;
    if (view)
        object_method(view, gensym("closesidebar"));
}

// Passes the page's "onloadend" on as a notification; the pane, attached to the handler, receives
// it in notify and shows the web view. Other messages are ignored.
void m_anything(t_searchhandler *x, symbol *s, long, atom *)
{
    if (s == gensym("onloadend"))
        object_notify(x, gensym("onloadend"), nullptr);
}

// The page's requests come through the web view as links: "plixmessage" and the link's atoms.
void m_plixmessage(t_searchhandler *x, symbol *, long ac, atom *av)
{
    // The link's first atom must be a symbol that names the command; an empty link or one that
    // starts with a number is dropped.
    symbol *what = ac > 0 && av && atom_gettype(av) == A_SYM ? atom_getsym(av) : nullptr;
    if (!what)
        return;
    // The command is taken off and the rest passed on: "list openref abc" reaches m_list with the
    // two atoms "openref" and "abc". A command that is neither "list" nor "closesidebar" becomes
    // the message name for m_anything, which is how "onloadend" arrives.
    if (what == gensym("list"))
        m_list(x, what, ac - 1, av + 1);
    else if (what == gensym("closesidebar"))
        m_closesidebar(x);
    else
        m_anything(x, what, ac - 1, av + 1);
}

void *searchhandler_new(symbol *, long, atom *)
{
    searchhandler_initclass();
    return object_alloc(s_handler_class);
}

// The handler holds nothing of its own to release.
void searchhandler_free(t_searchhandler *) {}

} // namespace

// Writes the page's file address into out and answers 0, or answers -1 when the folder is unknown,
// the file cannot be read or the address does not fit. Given a usable buffer, a failure leaves an
// empty text in it.
long sidebarsearch_pageurl(char *out, long size)
{
    if (!out || size <= 0)
        return -1;
    out[0] = 0;
    std::string file;
    if (!s_pagefolder.empty()) {
        file = s_pagefolder + "/" + kPage;
    } else {
        char folder[MAX_PATH_CHARS];
        if (path_toabsolutesystempath(path_getsupportpath(), "", folder) != 0 || !folder[0])
            return -1;
        file = folder;
        if (file.back() != '/')
            file += '/';
        file += std::string("interfaces/") + kPage;
    }
    // Tested here so that read_page can report a missing page instead of handing the web view an
    // address that leads nowhere.
    if (access(file.c_str(), R_OK) != 0)
        return -1;
    std::string url = "file://" + encode_path(file.c_str());
    // An address as long as the buffer is refused too, because the terminator needs a byte: 10
    // characters need a size of 11.
    if ((long)url.size() >= size)
        return -1;
    std::memcpy(out, url.c_str(), url.size() + 1);
    return 0;
}

// Takes effect the next time the page's address is asked for; a page already read stays. Null or
// an empty text goes back to the application's resources. The text is copied, so the caller keeps
// its own.
void sidebarsearch_setpagefolder(const char *folder)
{
    s_pagefolder = folder ? folder : "";
}

// Answers 1 for an http or https address, with the scheme in upper or lower case, that has a host,
// holds no space, control character or backslash and is at most 2048 bytes long; otherwise 0. The
// host is not looked up or compared with a list.
long searchhandler_urlallowed(const char *url)
{
    if (!url)
        return 0;
    size_t skip = 0;
    if (!strncasecmp(url, "http://", 7))
        skip = 7;
    else if (!strncasecmp(url, "https://", 8))
        skip = 8;
    else
        return 0;
    // The character after the scheme must begin a host: one of these, or the end of the text,
    // means that the host is empty.
    const char *host = url + skip;
    if (!*host || *host == '/' || *host == '?' || *host == '#' || *host == '@' || *host == ':')
        return 0;
    // Checks the whole address, not just the host. The bytes are read unsigned, so those from 0x80
    // up pass instead of appearing negative and being refused as control characters.
    for (const unsigned char *p = (const unsigned char *)url; *p; p++)
        if (*p <= 0x20 || *p == 0x7f || *p == '\\')
            return 0;
    return std::strlen(url) <= 2048 ? 1 : 0;
}

void sidebarsearch_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_class)
        return;
    plixclass *c = class_new("sidebarsearch", PLIX_METHOD(sidebarsearch_new), PLIX_METHOD(sidebarsearch_free),
                             (long)sizeof(t_sidebarsearch), nullptr, A_GIMME, 0);
    if (!c)
        return;
    // "notify" and "updatecommand" are registered with A_CANT, so they are called from code with
    // their own arguments and cannot be sent as typed messages.
    class_addmethod(c, PLIX_METHOD(notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(updatecommand), "updatecommand", A_CANT, 0);
    class_register(csym_nobox, c);
    s_class = c;
}

void searchhandler_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_handler_class)
        return;
    plixclass *c = class_new("searchhandler", PLIX_METHOD(searchhandler_new), PLIX_METHOD(searchhandler_free),
                             (long)sizeof(t_searchhandler), nullptr, A_GIMME, 0);
    if (!c)
        return;
    // Tells the kernel where the object keeps its table; the "#P" lookup in m_closesidebar depends
    // on it.
    class_obexoffset_set(c, (long)offsetof(t_searchhandler, h_obex));
    // The requests are registered under their own names as well as behind "plixmessage", so a
    // message sent straight to the box reaches the same methods.
    class_addmethod(c, PLIX_METHOD(m_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(m_closesidebar), "closesidebar", 0);
    class_addmethod(c, PLIX_METHOD(m_plixmessage), "plixmessage", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(m_anything), "anything", A_GIMME, 0);
    class_register(csym_box, c);
    s_handler_class = c;
}

// Makes a pane and answers its view, not the pane itself. The caller ends the whole by freeing the
// view: notify then has the patcher freed, and with it the pane. Null when no pane or no view
// could be made.
object *sidebarsearch_create_and_make_view(void)
{
    assert(systhread_ismainthread());
    sidebarsearch_initclass();
    object *x = (object *)object_new_typed(csym_nobox, gensym("sidebarsearch"), 0, nullptr);
    return x ? ((t_sidebarsearch *)x)->s_view : nullptr;
}

// The sidebar's search pane without a window: its view's owner is the pane; the web view box is hidden and
// holds the application's own page with the server's port and the run's token in its fragment, and shows
// only once the handler hears the page's "onloadend" (through the web view's "plixmessage" outlet); a port
// the server reports later is handed to the page; the pane answers every command but the edit commands;
// freeing the pane's view takes its patcher and the pane with it.
#include <gtest/gtest.h>

#include <string>

#include "browser/server/searchhttpd.h"
#include "browser/server/sidebarsearch.h"
#include "browser/server/sidebarsearchserver.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/registry/notify.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

namespace {

struct Pane {
    object *view = nullptr, *pane = nullptr, *webview = nullptr, *handler = nullptr;
    t_jbox *webbox = nullptr;
};

Pane make_pane()
{
    Pane p;
    p.view = sidebarsearch_create_and_make_view();
    if (!p.view)
        return p;
    p.pane = object_attr_getobj(p.view, csym_owner);
    object *patcher = patcherview_get_patcher(p.view);
    for (t_jbox *b = patcher ? (t_jbox *)jpatcher_get_firstobject((t_jpatcher *)patcher) : nullptr; b;
         b = jbox_get_nextobject(b)) {
        object *o = jbox_get_object((object *)b);
        if (object_classname(o) == gensym("jweb")) {
            p.webbox = b;
            p.webview = o;
        } else if (object_classname(o) == gensym("searchhandler")) {
            p.handler = o;
        }
    }
    return p;
}

/* Hears that the object it is attached to went. */
struct t_gone {
    object g_ob;
    bool *g_gone;
};
plixclass *s_gone_class = nullptr;

void *gone_notify(t_gone *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == csym_free)
        *x->g_gone = true;
    return nullptr;
}

t_gone *watch(object *what, bool *gone)
{
    if (!s_gone_class) {
        s_gone_class = class_new("sidebarsearch_testwatch", nullptr, nullptr, (long)sizeof(t_gone), nullptr, 0);
        class_addmethod(s_gone_class, PLIX_METHOD(gone_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, s_gone_class);
    }
    auto *x = (t_gone *)object_alloc(s_gone_class);
    x->g_gone = gone;
    object_attach_byptr_register(x, what, csym_nobox);
    return x;
}

std::string url_of(object *webview)
{
    sched_dequeue(); // a read deferred to the main thread
    symbol *u = object_attr_getsym(webview, gensym("url"));
    return u ? u->s_name : "";
}

TEST(SidebarSearchPane, ShowsTheOwnPageOnceLoadedWithThePortAndToken)
{
    char page[4096];
    ASSERT_EQ(sidebarsearch_pageurl(page, sizeof page), 0) << "the page is not among the resources";
    EXPECT_EQ(std::string(page).compare(0, 8, "file:///"), 0) << page;
    EXPECT_NE(std::string(page).find("/interfaces/nrvsearch.client.html"), std::string::npos) << page;

    Pane p = make_pane();
    ASSERT_NE(p.view, nullptr);
    ASSERT_NE(p.pane, nullptr);
    EXPECT_EQ(object_classname(p.pane), gensym("sidebarsearch"));
    ASSERT_NE(p.webbox, nullptr);
    ASSERT_NE(p.handler, nullptr);
    object *server = sidebarsearchserver_getinstance();
    object *script = sidebarsearchserver_scriptobject(server);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(object_attr_getlong(script, gensym("running")), 1) << "the pane starts the server";
    const long port = (long)object_attr_getlong(server, gensym("port"));

    EXPECT_EQ(jbox_get_hidden(p.webbox), 1) << "hidden while the page loads";
    const std::string shown = url_of(p.webview);
    EXPECT_EQ(shown, std::string(page) + "#port=" + std::to_string(port) + "&token=" + searchhttpd_token());

    // What else the web view says changes nothing; the page's "onloadend" shows it.
    atom a;
    atom_setsym(&a, gensym("Search"));
    object_method_typed(p.handler, gensym("title"), 1, &a, nullptr);
    EXPECT_EQ(jbox_get_hidden(p.webbox), 1);
    atom_setsym(&a, gensym("onloadend"));
    object_method_typed(p.handler, gensym("plixmessage"), 1, &a, nullptr);
    EXPECT_EQ(jbox_get_hidden(p.webbox), 0);

    // A port reported later reaches the page; the same port again reads nothing anew.
    object_attr_setlong(server, gensym("port"), 9124);
    EXPECT_NE(url_of(p.webview).find("#port=9124&token="), std::string::npos) << url_of(p.webview);
    object_attr_setlong(server, gensym("port"), port);
    EXPECT_EQ(url_of(p.webview), shown);

    const struct {
        const char *command;
        long flag;
    } commands[] = {{"copy", 7}, {"paste", 7}, {"selectall", 7}, {"undo", 7}, {"save", 1}, {"closesidebar", 1}};
    for (const auto &c : commands) {
        t_atom_long flag = 7;
        object_method(p.pane, gensym("updatecommand"), gensym(c.command), &flag);
        EXPECT_EQ(flag, c.flag) << c.command;
    }

    // The view goes: its patcher and the pane follow once the main thread's queue runs.
    bool gone = false;
    t_gone *w = watch(p.pane, &gone);
    object_free(p.view);
    EXPECT_FALSE(gone) << "the pane goes after its view, not inside its free";
    sched_dequeue();
    EXPECT_TRUE(gone) << "the pane outlived its view";
    object_free(w);
}

} // namespace

// The sidebar's local search server: the check of a request's parameters (a table of good and refused
// requests); the process-wide server started through its object (once, its port read from the "port"
// attribute, clients told of each change); real HTTP on 127.0.0.1 with and without the token, the rows of
// the fixture's files coming back as JSON; hostile requests (too long, malformed, path traversal, bad bytes,
// other methods) refused with errors while the server keeps answering; the search pane's handler refusing
// addresses that are not http or https and files the database does not list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../browser_helper.h"
#include "localhttp.h"
#include "postcapture.h"

#include "browser/db/plixdb.h"
#include "browser/server/searchhttpd.h"
#include "browser/server/sidebarsearch.h"
#include "browser/server/sidebarsearchserver.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

namespace {

// Owns its bytes, so a value may be built at run time and may hold a zero byte.
struct Arg {
    std::string key, value;
};

// Runs the parser without any server or socket. The default token has the same 32 characters as
// tok in the table test, so only the request decides the outcome there.
long parse(const char *verb, const char *path, const std::vector<Arg> &args, t_searchhttpd_request *out,
           const char *token = "0123456789abcdef0123456789abcdef")
{
    std::vector<t_searchhttpd_arg> a;
    // The entries borrow pointers into args, which outlives the call. The length travels with the
    // pointer, so a zero byte inside a value reaches the parser instead of ending the text early.
    for (const Arg &x : args)
        a.push_back({x.key.data(), x.key.size(), x.value.data(), x.value.size()});
    return searchhttpd_parserequest(verb, path, a.data(), (long)a.size(), token, out);
}

TEST(SearchRequest, AcceptsOnlyAGetOfSearchWithItsOneTokenAndText)
{
    const std::string tok = "0123456789abcdef0123456789abcdef";
    // Differs from tok only in the case of its last letter, so a comparison that ignores case or
    // stops before the end would let it through.
    const std::string wrong = "0123456789abcdef0123456789abcdeF";
    // The explicit length is needed: built from the literal alone, the string would stop at the
    // zero byte and hold "dr", an acceptable text.
    const std::string nul("dr\0ms", 5);
    const struct {
        const char *verb, *path;
        std::vector<Arg> args;
        // Expected twice: as the parser's return value and in the request's status field.
        long status;
        // Null marks the row whose text is exactly SEARCHHTTPD_TEXTMAX long; its length is checked
        // instead of its content. One byte more is refused with 414.
        const char *text;
        // 0 when the request names no limit. A number too large for 64 bits is accepted and cut to
        // SEARCHHTTPD_ROWSMAX, while "-1" and an empty limit are refused with 400.
        long limit;
    } cases[] = {
        {"GET", "/search", {{"token", tok}, {"q", "drums"}}, 200, "drums", 0},
        {"GET", "/search", {{"q", "naïve"}, {"token", tok}, {"limit", "25"}}, 200, "naïve", 25},
        {"GET", "/search", {{"token", tok}, {"q", "x"}, {"limit", "99999999999999999999"}}, 200, "x",
         SEARCHHTTPD_ROWSMAX},
        {"GET", "/search", {{"q", "drums"}}, 403, "", 0},
        {"GET", "/search", {{"token", wrong}, {"q", "drums"}}, 403, "", 0},
        {"GET", "/search", {{"token", tok.substr(0, 31)}, {"q", "drums"}}, 403, "", 0},
        {"GET", "/search", {{"token", tok + "0"}, {"q", "drums"}}, 403, "", 0},
        {"GET", "/search", {{"token", ""}, {"q", "drums"}}, 403, "", 0},
        {"GET", "/search", {{"token", tok}, {"token", tok}, {"q", "drums"}}, 403, "", 0},
        // Without the token nothing else is looked at: a bad text still reads as refused for the token.
        {"GET", "/search", {{"q", std::string(5000, 'a')}}, 403, "", 0},
        {"POST", "/search", {{"token", tok}, {"q", "drums"}}, 405, "", 0},
        {"GET", "/", {{"token", tok}, {"q", "drums"}}, 404, "", 0},
        {"GET", "/../etc/passwd", {{"token", tok}, {"q", "drums"}}, 404, "", 0},
        {"GET", "/search/../search", {{"token", tok}, {"q", "drums"}}, 404, "", 0},
        {"GET", "/search", {{"token", tok}}, 400, "", 0},
        {"GET", "/search", {{"token", tok}, {"q", ""}}, 400, "", 0},
        {"GET", "/search", {{"token", tok}, {"q", "a"}, {"q", "b"}}, 400, "", 0},
        {"GET", "/search", {{"token", tok}, {"q", "a"}, {"sql", "drop"}}, 400, "", 0},
        {"GET", "/search", {{"token", tok}, {"q", nul}}, 400, "", 0},
        {"GET", "/search", {{"token", tok}, {"q", "\xff\xfe"}}, 400, "", 0},
        {"GET", "/search", {{"token", tok}, {"q", "\xc0\xaf"}}, 400, "", 0},      // an overlong "/"
        {"GET", "/search", {{"token", tok}, {"q", "\xed\xa0\x80"}}, 400, "", 0},  // a surrogate
        {"GET", "/search", {{"token", tok}, {"q", "a"}, {"limit", "-1"}}, 400, "", 0},
        {"GET", "/search", {{"token", tok}, {"q", "a"}, {"limit", ""}}, 400, "", 0},
        {"GET", "/search", {{"token", tok}, {"q", std::string(SEARCHHTTPD_TEXTMAX, 'a')}}, 200, nullptr, 0},
        {"GET", "/search", {{"token", tok}, {"q", std::string(SEARCHHTTPD_TEXTMAX + 1, 'a')}}, 414, "", 0},
    };
    for (const auto &c : cases) {
        // The test puts nothing into r, so the values compared below have to be written by the
        // parser, on refusals too.
        t_searchhttpd_request r;
        const long status = parse(c.verb, c.path, c.args, &r);
        EXPECT_EQ(status, c.status) << c.verb << " " << c.path << " " << c.args.size();
        EXPECT_EQ(r.status, c.status);
        if (c.status == 200) {
            if (c.text)
                EXPECT_STREQ(r.text, c.text);
            else
                EXPECT_EQ(std::strlen(r.text), (size_t)SEARCHHTTPD_TEXTMAX);
            EXPECT_EQ(r.limit, c.limit);
        } else {
            // A refused request must carry a reason. The "" and 0 in the refused rows are
            // placeholders and are not compared.
            EXPECT_NE(r.why, nullptr);
        }
    }
    // A server without a token answers no one.
    t_searchhttpd_request r;
    // The client's empty token must not count as equal to the server's absent one, hence 403 and
    // not 200.
    EXPECT_EQ(parse("GET", "/search", {{"token", ""}, {"q", "a"}}, &r, nullptr), 403);
}

TEST(SearchRequest, TheTokenIsMadeOncePerRunFromRandomBytes)
{
    const char *t = searchhttpd_token();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::strlen(t), 32u);
    EXPECT_EQ(std::string(t).find_first_not_of("0123456789abcdef"), std::string::npos) << t;
    // Compares pointers, not text: the second call must hand back the same stored string, so that
    // addresses built at different times carry one token.
    EXPECT_EQ(searchhttpd_token(), t);
    EXPECT_NE(std::string(t), std::string(32, '0'));
}

/* A client of the server object: the names of the attributes it was told changed. */
struct t_listener {
    // Has to stay the first member, since a t_listener pointer is passed to the kernel's calls as
    // an object pointer.
    object l_ob;
    // Borrowed from the test, which must keep the vector alive until the listener is detached and
    // freed.
    std::vector<std::string> *l_heard;
};
// Null until the first listener is made, then kept for the rest of the process.
plixclass *s_listener_class = nullptr;

// Called by the object the listener is registered with. Here data is the changed attribute, which
// is asked for its own name.
void *listener_notify(t_listener *x, symbol *, symbol *msg, void *, void *data)
{
    // Other notifications are dropped, so l_heard counts attribute changes alone.
    if (msg == csym_attr_modified && data) {
        auto *name = (symbol *)object_method(data, csym_getname);
        // A nameless attribute is still recorded, so an unexpected change can't pass unnoticed.
        x->l_heard->push_back(name ? name->s_name : "?");
    }
    return nullptr;
}

// Returns null when the allocation fails; otherwise the caller owns the listener and frees it with
// object_free.
t_listener *listener_new(std::vector<std::string> *heard)
{
    // Class names are global to the process, so the class is registered on the first call and
    // reused afterwards.
    if (!s_listener_class) {
        s_listener_class = class_new("searchserver_testlistener", nullptr, nullptr, (long)sizeof(t_listener),
                                     nullptr, 0);
        class_addmethod(s_listener_class, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, s_listener_class);
    }
    // Allocation alone leaves l_heard without a target, and listener_notify uses it unchecked, so
    // it is set before the listener is returned and can be registered.
    auto *x = (t_listener *)object_alloc(s_listener_class);
    if (x)
        x->l_heard = heard;
    return x;
}

// The receiver box inside the server's hidden patcher.
object *receiver_of(object *script)
{
    // Stays null if the script has no patcher under "#P"; the loop below then doesn't run and the
    // result is null.
    t_jpatcher *p = nullptr;
    object_obex_lookup(script, gensym("#P"), (object **)&p);
    for (t_jbox *b = p ? (t_jbox *)jpatcher_get_firstobject(p) : nullptr; b; b = jbox_get_nextobject(b)) {
        object *o = jbox_get_object((object *)b);
        // A box may have no object. Symbols are unique per name, so comparing the pointers
        // compares the class names.
        if (o && object_classname(o) == gensym("searchserverhandler"))
            return o;
    }
    return nullptr;
}

class SearchServer : public ::testing::Test {
protected:
    // Runs once before the suite's first test and checks the ground the searches stand on: an open
    // database and a fixture folder.
    static void SetUpTestSuite()
    {
        ASSERT_NE(plixdb_getdb(), nullptr);
        ASSERT_FALSE(fixture_folder().empty());
        // One row per fixture file, no fewer and no more; otherwise a search that finds nothing
        // could be blamed on the server.
        ASSERT_EQ(db_count("SELECT count(*) FROM _things WHERE _path = '" + fixture_dbpath() + "'"),
                  (long)fixture_names().size());
    }

    // Reads the attribute anew on each call, so it shows a change at once. 0 means there is no
    // server object, which the tests rule out before they connect.
    static long port()
    {
        object *server = sidebarsearchserver_getinstance();
        return server ? (long)object_attr_getlong(server, gensym("port")) : 0;
    }
    // Only the text is escaped; the token goes in as given, which works because it is made of hex
    // digits. A null token becomes an empty one. More parameters can be appended to the result
    // with "&".
    static std::string search_url(const std::string &q, const char *token = searchhttpd_token())
    {
        return "/search?token=" + std::string(token ? token : "") + "&q=" + http_escape(q);
    }
};

TEST_F(SearchServer, StartsOnceOnAPortTheSystemPicksAndTellsItsClients)
{
    object *server = sidebarsearchserver_getinstance();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(sidebarsearchserver_getinstance(), server) << "one server per process";
    object *script = sidebarsearchserver_scriptobject(server);
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(object_classname(script), gensym("searchhttpd"));
    std::vector<std::string> heard;
    t_listener *l = listener_new(&heard);
    ASSERT_NE(l, nullptr);
    object_attach_byptr_register(l, server, csym_nobox);

    // The server lasts for the whole process, so an earlier test may have started it already. The
    // 8080 reading holds only before the first start and is skipped in that case.
    if (!object_attr_getlong(script, gensym("running"))) {
        EXPECT_EQ(port(), 8080) << "before the server reports, the port reads 8080";
        sidebarsearchserver_start();
    }
    // Read straight after the start, with no queue served in between: by the time the start call
    // returns, the server must be running and its port known.
    ASSERT_EQ(object_attr_getlong(script, gensym("running")), 1);
    const long first = port();
    EXPECT_GT(first, 0);
    EXPECT_NE(first, 8080);
    // The script's own port and the server object's attribute must agree, which shows that the
    // reported number arrived in the attribute.
    EXPECT_EQ(searchhttpd_port(script), first);
    EXPECT_EQ(object_attr_getlong(script, gensym("autostart")), 1);
    // Both start empty because the call allocates the atoms itself; the caller gets them and
    // releases them with sysmem_freeptr below.
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(script, gensym("args"), &ac, &av), PLIX_ERR_NONE);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getsym(av + 2), gensym("--from-plix"));
    sysmem_freeptr(av);

    sidebarsearchserver_start(); // running: not started again
    EXPECT_EQ(port(), first);
    // Shows that the number is a live port and not just a stored value. The exchange serves the
    // main thread's queue while it waits, without which the search would not run.
    EXPECT_EQ(http_exchange(first, http_get(search_url("my_file"))).status, 200);

    // The receiver: "port" from the server box's outlet 0 sets the attribute and tells the clients; any other
    // message, and what comes into its inlet 1, change nothing.
    object *receiver = receiver_of(script);
    ASSERT_NE(receiver, nullptr);
    // Drops what the start may have reported, so the checks below see only the messages sent here.
    heard.clear();
    atom a;
    // Any number other than the real port would do. Only the attribute moves to it; the server
    // goes on listening where it was.
    atom_setlong(&a, 9123);
    object_method_typed(receiver, gensym("portnumber"), 1, &a, nullptr);
    object_method_typed(receiver, gensym("dumpin"), 1, &a, nullptr);
    EXPECT_EQ(port(), first);
    EXPECT_TRUE(heard.empty());
    object_method_typed(receiver, gensym("port"), 1, &a, nullptr);
    EXPECT_EQ(port(), 9123);
    // Exactly one entry: a single message must tell the clients once, not twice.
    ASSERT_EQ(heard, std::vector<std::string>{"port"});
    // The server object is shared with the other tests, which connect to whatever port() reads, so
    // the real port has to be put back.
    atom_setlong(&a, first);
    object_method_typed(receiver, gensym("port"), 1, &a, nullptr);
    EXPECT_EQ(port(), first);
    // Detached before it is freed, or the server would go on notifying memory that is gone.
    object_detach_byptr(l, server);
    object_free(l);
}

TEST_F(SearchServer, AnswersTheRowsOnlyToARequestWithTheToken)
{
    // Has no effect when the server already runs, so this test works alone as well as after the
    // others.
    sidebarsearchserver_start();
    const long p = port();
    ASSERT_GT(p, 0);
    const HttpAnswer good = http_exchange(p, http_get(search_url("my_file")));
    ASSERT_EQ(good.status, 200) << good.head << good.body;
    EXPECT_NE(good.head.find("application/json"), std::string::npos) << good.head;
    EXPECT_NE(good.body.find("\"file\":\"my_file.plixpat\""), std::string::npos) << good.body;
    // In an SQL LIKE pattern "_" matches any one character, so an unescaped "my_file" would find
    // myXfile too.
    EXPECT_EQ(good.body.find("myXfile"), std::string::npos) << "the _ is no wildcard: " << good.body;
    EXPECT_EQ(good.body.compare(0, 9, "{\"query\":"), 0) << good.body;

    // A name with quotes, a backslash and non-ASCII letters comes back as JSON text.
    const HttpAnswer odd = http_exchange(p, http_get(search_url("slash")));
    ASSERT_EQ(odd.status, 200);
    // With the C++ escapes removed this looks for back\\slash.json, the JSON spelling of a file
    // name with a single backslash.
    EXPECT_NE(odd.body.find("\"file\":\"back\\\\slash.json\""), std::string::npos) << odd.body;
    // http_escape sends the quote as %22, so it can't break the request line; in the answer it
    // returns as \" inside the JSON string.
    const HttpAnswer quoted = http_exchange(p, http_get(search_url("dq\"")));
    EXPECT_NE(quoted.body.find("\"file\":\"\\\"dq\\\".txt\""), std::string::npos) << quoted.body;

    const HttpAnswer limited = http_exchange(p, http_get(search_url("drums") + "&limit=1"));
    ASSERT_EQ(limited.status, 200);
    // The comma belongs to the check: without it a count of 10 or 12 would match as well.
    EXPECT_NE(limited.body.find("\"count\":1,"), std::string::npos) << limited.body;

    std::string wrong = searchhttpd_token();
    // Changes one character and keeps the length, and the result differs whatever the token starts
    // with: "a" becomes "b", anything else becomes "a".
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    // Four ways to lack the token: absent, wrong at full length, empty, and only eight characters
    // of the wrong one.
    for (const std::string &target : {std::string("/search?q=my_file"), search_url("my_file", wrong.c_str()),
                                      search_url("my_file", "") , "/search?q=my_file&token=" + wrong.substr(0, 8)}) {
        const HttpAnswer refused = http_exchange(p, http_get(target));
        EXPECT_EQ(refused.status, 403) << target;
        // The status alone is not enough: a refusal must not carry the rows along in its body.
        EXPECT_EQ(refused.body.find("my_file.plixpat"), std::string::npos) << target;
        EXPECT_NE(refused.body.find("\"error\""), std::string::npos) << refused.body;
    }
}

TEST_F(SearchServer, HostileRequestsAreRefusedAndTheServerKeepsAnswering)
{
    sidebarsearchserver_start();
    const long p = port();
    ASSERT_GT(p, 0);
    // Used in the addresses spelled by hand. search_url would escape the percent signs, so %00
    // would arrive as the harmless text %2500 and never as a zero byte.
    const std::string tok = searchhttpd_token();
    const struct {
        const char *what;
        std::string raw;
        // Several are listed where more than one refusal is acceptable; -1 is what HttpAnswer
        // holds when no status line came back.
        std::vector<int> statuses; // any of these (-1: closed without a word)
    } cases[] = {
        {"a request line past the server's memory",
         http_get("/search?token=" + tok + "&q=" + std::string(64 * 1024, 'a')), {400, 413, 414, 431}},
        {"headers past the server's memory",
         "GET " + search_url("a") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(64 * 1024, 'b') +
             "\r\nConnection: close\r\n\r\n", {400, 413, 431}},
        {"a search text past the limit", http_get(search_url(std::string(SEARCHHTTPD_TEXTMAX + 1, 'a'))), {414}},
        {"no request line at all", "GARBAGE\r\n\r\n", {400, -1}}, // refused, or the connection closed
        {"a request line without a version", "GET /search\r\n\r\n", {400, 505}},
        {"an unknown version", "GET " + search_url("a") + " HTTP/9.9\r\nHost: x\r\n\r\n", {400, 505}},
        {"path traversal", http_get("/../../../../etc/passwd?token=" + tok + "&q=a"), {404}},
        {"escaped path traversal", http_get("/%2e%2e/%2e%2e/etc/passwd?token=" + tok + "&q=a"), {404}},
        {"a file of the resources", http_get("/nrvsearch.client.html?token=" + tok), {404}},
        {"a zero byte in the text", http_get("/search?token=" + tok + "&q=dr%00ms"), {400}},
        {"bytes that are no text", http_get("/search?token=" + tok + "&q=%ff%fe"), {400}},
        {"a repeated text", http_get(search_url("a") + "&q=b"), {400}},
        {"an unknown parameter", http_get(search_url("a") + "&path=/etc"), {400}},
        {"many parameters", http_get(search_url("a") + std::string("&x=1&x=2&x=3&x=4&x=5&x=6&x=7&x=8&x=9")), {400}},
        {"a bad limit", http_get(search_url("a") + "&limit=1e9"), {400}},
        {"a post", "POST " + search_url("a") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n"
                   "Connection: close\r\n\r\nhello", {405}},
        {"a delete", "DELETE " + search_url("a") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
         {405}},
        {"a lying body length", "GET " + search_url("a") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                                "99999999999999999999999\r\nConnection: close\r\n\r\n", {400, 413}},
    };
    for (const auto &c : cases) {
        const HttpAnswer a = http_exchange(p, c.raw, 20000);
        // Checked apart from the status, because an answer may arrive in full while the connection
        // is then never closed.
        EXPECT_FALSE(a.timedout) << c.what;
        bool listed = false;
        for (int s : c.statuses)
            listed = listed || a.status == s;
        EXPECT_TRUE(listed) << c.what << ": " << a.status << " " << a.head;
        EXPECT_EQ(a.body.find("\"rows\""), std::string::npos) << c.what;
        // After each, the server still answers a good request.
        ASSERT_EQ(http_exchange(p, http_get(search_url("my_file"))).status, 200) << "after " << c.what;
    }
    // A client that connects and goes away without a word leaves the server answering.
    for (int i = 0; i < 8; i++)
        http_exchange(p, "", 50);
    // The eight exchanges above send nothing and hang up after about 50 ms. Their answers are
    // ignored; what counts is that this request still gets through.
    EXPECT_EQ(http_exchange(p, http_get(search_url("my_file"))).status, 200);
}

TEST(SearchHandler, OpensOnlyHttpAddressesAndListedFiles)
{
    const struct {
        const char *url;
        long allowed;
    } urls[] = {
        {"http://example.com/", 1},        {"https://example.com/a?b=c#d", 1}, {"HTTPS://EXAMPLE.COM", 1},
        {"file:///etc/passwd", 0},          {"javascript:alert(1)", 0},          {"ftp://example.com", 0},
        {"http://", 0},                     {"http:///etc/passwd", 0},           {"http://exa mple.com", 0},
        {"http://example.com/\n", 0},       {" http://example.com", 0},          {"plix:quit", 0},
        {"https://@example.com", 0},        {"", 0},                             {"http://a\\b", 0},
    };
    for (const auto &u : urls)
        EXPECT_EQ(searchhandler_urlallowed(u.url), u.allowed) << u.url;
    EXPECT_EQ(searchhandler_urlallowed(nullptr), 0);

    // The class has to exist before an object can be made from its name, and no server is started
    // here that might have registered it.
    searchhandler_initclass();
    object *h = (object *)object_new_typed(csym_box, gensym("searchhandler"), 0, nullptr);
    ASSERT_NE(h, nullptr);
    const struct {
        const char *action, *target;
        const char *posted; // a piece of what is posted, or null for nothing
    } asks[] = {
        {"openurl", "file:///etc/passwd", "only http and https"},
        {"openurl", "javascript:alert(1)", "only http and https"},
        {"openfile", "passwd", "not a file the database lists"},
        {"openfile", "../my_file.plixpat", "not a file the database lists"},
        {"openfile", "/etc/passwd", "not a file the database lists"},
        {"showpackage", "somepackage", "showpackage: not available yet"},
        {"nosuchaction", "x", nullptr},
    };
    for (const auto &k : asks) {
        // A new capture for each request, so a message posted for one row can't satisfy the check
        // of the next.
        PostCapture cap;
        atom av[2];
        atom_setsym(av, gensym(k.action));
        atom_setsym(av + 1, gensym(k.target));
        // The handler takes its requests as a list of two symbols, the action and then its target.
        object_method_typed(h, gensym("list"), 2, av, nullptr);
        const std::string said = cap.text();
        if (k.posted)
            EXPECT_NE(said.find(k.posted), std::string::npos) << k.action << " " << k.target << ": " << said;
        else
            EXPECT_EQ(said, "") << k.action;
        // Refused files are logged too: for the target "passwd" the captured text must hold both
        // "searchhandler_openfile: [passwd]" and the refusal.
        if (std::string(k.action) == "openfile") { // the system log hears of every file asked for, first
            EXPECT_NE(said.find("searchhandler_openfile: [" + std::string(k.target) + "]"), std::string::npos)
                << said;
        }
    }
    object_free(h);
}

} // namespace

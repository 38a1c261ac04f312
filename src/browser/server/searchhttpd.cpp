/*
** The sidebar's local search server box (see searchhttpd.h): libmicrohttpd's own thread reads the requests;
** a checked one is suspended and queued, the main thread runs its search and writes its answer, and the
** connection is resumed to send it.
** Invariants: the queue and the stopping flag are guarded by the box's mutex; a request is queued only while
** the box is not stopping, and stopping answers every queued request (503) before the server is stopped, so
** no connection stays suspended; a request's record is freed only by the server's completion call.
*/
#include "browser/server/searchhttpd.h"

#include "browser/search/unibrowser_search.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>

#include <cassert>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace {

// Both the size of s_args and the largest count the "args" attribute is registered with, so the
// attribute cannot write past the array.
const long kArgsMax = 16;

/* One request on its way: made by the server's thread, filled by the main thread, freed on completion. */
struct Job {
    // Borrowed from the server and valid while the request lives; a queued job can keep it because
    // a suspended connection does not time out.
    struct MHD_Connection *conn = nullptr;
    t_searchhttpd_request request{};
    // The status and body of the answer mean something only once done is set on a queued job; a
    // request refused at once is answered from request.status and request.why instead.
    long status = 0;
    std::string body;
    bool done = false;
};

// The box's record. It comes from object_alloc, which runs no C++ constructors, so the mutex and
// the queue are pointers made in searchhttpd_new rather than members held by value. The object
// header must stay first, since the record is cast to and from object.
struct t_searchhttpd {
    object s_ob;
    t_outlet *s_out;   // "port" and the port
    t_outlet *s_dump;  // nothing: the dump outlet the sidebar's server connects
    t_atom_long s_running;
    t_atom_long s_autostart;
    long s_argc;
    atom s_args[kArgsMax];
    t_atom_long s_port;
    // Null exactly when the box does not run; start and stop both decide by it, and only the main
    // thread touches it.
    struct MHD_Daemon *s_daemon;
    t_qelem *s_qelem;
    std::mutex *s_lock;
    std::deque<Job *> *s_queue;
    bool s_stopping;
};

plixclass *s_class = nullptr;

// Quotes a text as a JSON string; null gives an empty string. The characters <, > and & are
// written as escapes, so the result holds no raw markup even if it ends up inside a page. Bytes
// from 0x80 up pass unchanged, so UTF-8 input stays UTF-8.
std::string json_string(const char *s)
{
    std::string out = "\"";
    // Read as unsigned bytes: with a signed char, a byte such as 0xC3 would be negative and fall
    // under the control character test below.
    for (const unsigned char *p = (const unsigned char *)(s ? s : ""); *p; p++) {
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': out += "\\u003c"; break;
        case '>': out += "\\u003e"; break;
        case '&': out += "\\u0026"; break;
        default:
            if (*p < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", *p);
                out += buf;
            } else {
                out += (char)*p;
            }
        }
    }
    out += '"';
    return out;
}

// Decodes each sequence into its code point and checks the value. Bytes C3 A9 give 0x03, then
// (0x03 << 6) | 0x29 = 0xE9, which is accepted; C0 80 gives 0 in two bytes and is refused as
// overlong. A zero byte counts as valid here, so the caller looks for it separately.
bool valid_utf8(const unsigned char *s, size_t n)
{
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        size_t len;
        unsigned int cp;
        if (c < 0x80) {
            i++;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence must fit in what is left of the text; without this the loop below would
        // read past the end. Since i < n, the subtraction cannot wrap.
        if (n - i < len)
            return false;
        for (size_t k = 1; k < len; k++) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are refused.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Compares a counted text with a C string; the lengths are compared first, so memcmp stays inside
// both.
bool same(const char *a, size_t alen, const char *b)
{
    return b && alen == std::strlen(b) && std::memcmp(a, b, alen) == 0;
}

// Compares every byte whatever the first difference, so the time taken tells nothing of the token.
bool token_matches(const char *given, size_t len, const char *token)
{
    // The early return on a different length reveals only the length, which is the same 32
    // characters for every token made here.
    const size_t tlen = std::strlen(token);
    if (len != tlen)
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < len; i++)
        diff |= (unsigned char)(given[i] ^ token[i]);
    return diff == 0;
}

// Records a refusal and answers its status, so a check can refuse and return in one statement. The
// reason is kept as a pointer, so it must outlive the request: the callers pass string literals.
// Text and limit are cleared so that nothing of a refused request can be run.
long refuse(t_searchhttpd_request *out, long status, const char *why)
{
    out->status = status;
    out->why = why;
    out->text[0] = 0;
    out->limit = 0;
    return status;
}

/* ---- the server's thread ---- */

enum MHD_Result send_text(struct MHD_Connection *conn, long status, const std::string &body)
{
    // The library copies the body, because callers pass temporaries such as error_body's result,
    // which are gone before the server's thread sends the answer.
    struct MHD_Response *r =
        MHD_create_response_from_buffer(body.size(), (void *)body.data(), MHD_RESPMEM_MUST_COPY);
    if (!r)
        return MHD_NO;
    MHD_add_response_header(r, "Content-Type", "application/json; charset=utf-8");
    MHD_add_response_header(r, "Cache-Control", "no-store");
    MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
    // The page is a file of the application's resources, whose origin is opaque: what it may read is decided
    // by the token, never by where a request comes from.
    MHD_add_response_header(r, "Access-Control-Allow-Origin", "*");
    const enum MHD_Result ok = MHD_queue_response(conn, (unsigned int)status, r);
    // Drops only this function's own reference; a queued response is kept by the connection until
    // it has been sent.
    MHD_destroy_response(r);
    return ok;
}

std::string error_body(const char *why)
{
    return std::string("{\"error\":") + json_string(why) + "}";
}

// The query parameters of one request. The entries point into the connection's memory and are used
// only during the first on_request call; the search text that must last longer is copied by
// searchhttpd_parserequest.
struct ArgList {
    t_searchhttpd_arg args[8];
    long count = 0;
    bool overflow = false;
};

enum MHD_Result collect_arg(void *cls, enum MHD_ValueKind, const char *key, size_t keylen, const char *value,
                            size_t valuelen)
{
    auto *list = static_cast<ArgList *>(cls);
    // A ninth parameter is not stored: the flag is raised and MHD_NO ends the enumeration, and
    // on_request then refuses the whole request instead of judging only the first eight.
    if (list->count >= (long)(sizeof list->args / sizeof list->args[0])) {
        list->overflow = true;
        return MHD_NO;
    }
    // A key given without "=" arrives with a null value and is stored as an empty text, so "?q" is
    // refused for having no search text.
    list->args[list->count++] = {key ? key : "", key ? keylen : 0, value ? value : "", value ? valuelen : 0};
    return MHD_YES;
}

// Called by the server's thread at least once per request. The first call finds no record in
// con_cls: it checks the request, then either answers it at once or queues it and suspends the
// connection. After run_queue or stop resumes the connection, the library calls again, and the
// record found there supplies the answer.
enum MHD_Result on_request(void *cls, struct MHD_Connection *conn, const char *url, const char *verb,
                           const char *, const char *, size_t *upload_size, void **con_cls)
{
    auto *x = static_cast<t_searchhttpd *>(cls);
    if (auto *job = static_cast<Job *>(*con_cls)) {
        // Resumed: the main thread made the answer.
        if (!job->done)
            return MHD_YES;
        *upload_size = 0;
        return send_text(conn, job->status, job->body);
    }
    ArgList list;
    MHD_get_connection_values_n(conn, MHD_GET_ARGUMENT_KIND, collect_arg, &list);
    // The record is put in con_cls before any check can end the call, so on_completed frees it for
    // refused requests too.
    auto *job = new Job;
    job->conn = conn;
    *con_cls = job;
    if (list.overflow)
        refuse(&job->request, 400, "too many parameters");
    else
        searchhttpd_parserequest(verb, url, list.args, list.count, searchhttpd_token(), &job->request);
    if (job->request.status != 200) {
        job->done = true;
        return send_text(conn, job->request.status, error_body(job->request.why));
    }
    {
        // The stopping test, the queueing and the suspension happen under one lock. The main
        // thread must take the same lock to get the job, so it cannot resume the connection before
        // it is suspended, and stop cannot empty the queue between the test and the push.
        std::lock_guard<std::mutex> hold(*x->s_lock);
        if (x->s_stopping) {
            job->done = true;
            return send_text(conn, 503, error_body("the server is stopping"));
        }
        x->s_queue->push_back(job);
        MHD_suspend_connection(conn);
    }
    // Wakes the main thread, which then runs run_queue; returning MHD_YES without a response is
    // right here because the connection is suspended.
    qelem_set(x->s_qelem);
    return MHD_YES;
}

// Runs on the server's thread when a request ends, whether it was answered, refused or broken off.
// Nothing may use the job after this.
void on_completed(void *, struct MHD_Connection *, void **con_cls, enum MHD_RequestTerminationCode)
{
    delete static_cast<Job *>(*con_cls);
    *con_cls = nullptr;
}

/* ---- the main thread ---- */

void run_queue(t_searchhttpd *x)
{
    // Takes every waiting job at once, so one run can serve several requests, and a run that finds
    // the queue already emptied by stop does nothing.
    assert(systhread_ismainthread());
    std::deque<Job *> taken;
    {
        // The lock is held only for the swap: searches can take long, and the server's thread
        // needs the lock to queue further requests.
        std::lock_guard<std::mutex> hold(*x->s_lock);
        taken.swap(*x->s_queue);
    }
    for (Job *job : taken) {
        char *answer = searchhttpd_answer(&job->request, &job->status);
        job->body = answer ? answer : error_body("out of memory");
        if (!answer)
            job->status = 500;
        sysmem_freeptr(answer);
        // Set before the resume, because the server's thread may call on_request immediately
        // afterwards and would send nothing if done were still false. After the resume the job
        // belongs to that thread and may already be freed.
        job->done = true;
        MHD_resume_connection(job->conn);
    }
}

// Shuts the server down in a fixed order: raise the flag so no new job is queued, answer the jobs
// already waiting, then stop the daemon, which waits for its thread to end. Calling it when
// nothing runs does nothing.
void stop(t_searchhttpd *x)
{
    assert(systhread_ismainthread());
    if (!x->s_daemon)
        return;
    std::deque<Job *> taken;
    {
        std::lock_guard<std::mutex> hold(*x->s_lock);
        x->s_stopping = true;
        taken.swap(*x->s_queue);
    }
    for (Job *job : taken) {
        job->status = 503;
        job->body = error_body("the server is stopping");
        job->done = true;
        MHD_resume_connection(job->conn);
    }
    // Called without holding the lock: the server's thread may still be entering on_request, which
    // takes that lock, and waiting for it here while holding the lock would never end.
    MHD_stop_daemon(x->s_daemon);
    x->s_daemon = nullptr;
    x->s_running = 0;
    x->s_port = 0;
    // Lowered only after the server's thread has ended, so the box can be started again and no
    // late request slips into the queue.
    std::lock_guard<std::mutex> hold(*x->s_lock);
    x->s_stopping = false;
}

// Starts the server and reports its port; 0 when it runs, also when it already ran, in which case
// no second "port" is sent. On -1 the fields are unchanged and the box still reads as stopped.
long start(t_searchhttpd *x)
{
    assert(systhread_ismainthread());
    if (x->s_daemon)
        return 0;
    // Checked before listening, because without a token searchhttpd_parserequest refuses every
    // search request.
    if (!searchhttpd_token()) {
        object_error(&x->s_ob, "searchhttpd: no random token could be made: the server is not started");
        return -1;
    }
    struct sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = 0; // the system picks the port
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With the internal polling thread, on_request and on_completed run off the main thread. The
    // port argument is ignored since an address is given. The options are read as variable
    // arguments, so the casts to unsigned int and size_t are needed to match what the library
    // reads. The 16 KB per connection leave room for the longest search text: 1024 bytes, fully
    // percent-encoded, take 3072.
    struct MHD_Daemon *d = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, on_request,
        x, MHD_OPTION_SOCK_ADDR, (struct sockaddr *)&addr, MHD_OPTION_NOTIFY_COMPLETED, on_completed, nullptr,
        MHD_OPTION_CONNECTION_LIMIT, (unsigned int)32, MHD_OPTION_PER_IP_CONNECTION_LIMIT, (unsigned int)32,
        MHD_OPTION_CONNECTION_TIMEOUT, (unsigned int)10, MHD_OPTION_CONNECTION_MEMORY_LIMIT, (size_t)(16 * 1024),
        MHD_OPTION_END);
    if (!d) {
        object_error(&x->s_ob, "searchhttpd: could not listen on 127.0.0.1");
        return -1;
    }
    const union MHD_DaemonInfo *info = MHD_get_daemon_info(d, MHD_DAEMON_INFO_BIND_PORT);
    if (!info || info->port == 0) {
        MHD_stop_daemon(d);
        object_error(&x->s_ob, "searchhttpd: the server's port is unknown");
        return -1;
    }
    // Requests may already be arriving by now; on_request uses only the lock, the queue, the flag
    // and the qelem, all made in searchhttpd_new, so it does not depend on these fields. They are
    // set before the port is sent, so a receiver that asks back reads the new state.
    x->s_daemon = d;
    x->s_port = info->port;
    x->s_running = 1;
    atom a;
    atom_setlong(&a, x->s_port);
    outlet_anything(x->s_out, gensym("port"), 1, &a);
    return 0;
}

// Only the first atom counts; anything after "start", such as the database and the port, is
// ignored. Symbols are unique per text, so comparing pointers compares names.
void m_script(t_searchhttpd *x, symbol *, long ac, atom *av)
{
    symbol *what = ac > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av) : nullptr;
    if (what == gensym("start"))
        start(x);
    else if (what == gensym("stop"))
        stop(x);
    else
        object_error(&x->s_ob, "searchhttpd: script: refused %s (start or stop)",
                     what ? what->s_name : "a message without a command");
}

// Accepts the message without an error and stores nothing, so s_running changes only in start and
// stop.
t_plixerr running_set(t_searchhttpd *, void *, long, atom *)
{
    return PLIX_ERR_NONE; // read-only: the box says whether it runs
}

void *searchhttpd_new(symbol *, long, atom *)
{
    auto *x = (t_searchhttpd *)object_alloc(s_class);
    if (!x)
        return nullptr;
    // Outlets are made from right to left: the last one made is the leftmost, so s_out becomes
    // outlet 0.
    x->s_dump = outlet_new(x, nullptr);
    x->s_out = outlet_new(x, nullptr);
    x->s_lock = new std::mutex;
    x->s_queue = new std::deque<Job *>;
    x->s_qelem = qelem_new(x, PLIX_METHOD(run_queue));
    return x;
}

// The server is stopped first because its thread uses the qelem, the queue and the lock; they can
// go only once that thread has ended.
void searchhttpd_free(t_searchhttpd *x)
{
    stop(x);
    if (x->s_qelem)
        qelem_free(x->s_qelem);
    delete x->s_queue;
    delete x->s_lock;
}

// Registers a long attribute stored at the given offset in the box; set may be null for one
// without its own setter. An attribute the class did not take is freed here, otherwise it is left
// to the class.
void add_long(plixclass *c, const char *name, method set, long offset)
{
    object *a = attr_offset_new(name, csym_long, 0, nullptr, set, offset);
    if (a && class_addattr(c, a))
        object_free(a);
}

} // namespace

const char *searchhttpd_token(void)
{
    static char s_token[33];
    static bool s_made = false;
    static std::once_flag once;
    // Runs once, even when several threads ask together. A failed attempt also counts as the one
    // run, so the answer then stays null for the life of the process.
    std::call_once(once, [] {
        unsigned char bytes[16];
        size_t got = 0;
        while (got < sizeof bytes) {
            ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
            if (n <= 0)
                return;
            got += (size_t)n;
        }
        // Each byte gives two digits and a terminator that the next byte overwrites: byte 0x0a is
        // written as "0a". The last one starts at index 30, so its terminator lands at 32, the end
        // of the 33-byte buffer.
        for (size_t i = 0; i < sizeof bytes; i++)
            std::snprintf(s_token + 2 * i, 3, "%02x", bytes[i]);
        s_made = true;
    });
    return s_made ? s_token : nullptr;
}

// Passes the request through the checks in order and answers at the first that fails; out is
// filled with the text only after all have passed.
long searchhttpd_parserequest(const char *verb, const char *path, const t_searchhttpd_arg *args, long count,
                              const char *token, t_searchhttpd_request *out)
{
    if (!out)
        return 400;
    if (!verb || std::strcmp(verb, "GET") != 0)
        return refuse(out, 405, "only GET is answered");
    if (!path || std::strcmp(path, "/search") != 0)
        return refuse(out, 404, "no such page");
    if (count < 0 || (count > 0 && !args))
        return refuse(out, 400, "malformed parameters");
    // The token first: a caller without it learns nothing of what else the request lacks.
    long tokens = 0;
    // Holds the result for the last token parameter only; the count beside it makes that enough,
    // since a request with two tokens is refused even when one is right.
    bool good = false;
    for (long i = 0; i < count; i++) {
        if (same(args[i].key, args[i].keylen, "token")) {
            tokens++;
            good = token && args[i].value && token_matches(args[i].value, args[i].valuelen, token);
        }
    }
    if (tokens != 1 || !good)
        return refuse(out, 403, "refused: the request's token is missing or wrong");
    const t_searchhttpd_arg *q = nullptr, *limit = nullptr;
    for (long i = 0; i < count; i++) {
        const t_searchhttpd_arg &a = args[i];
        if (!a.key || !a.value)
            return refuse(out, 400, "malformed parameters");
        if (same(a.key, a.keylen, "token"))
            continue;
        // Chooses which of the two pointers the parameter fills; keys are matched exactly, so "Q"
        // is unknown. A pointer already filled means a repeat: "q=a&q=b" is refused rather than
        // one of the two being picked.
        const t_searchhttpd_arg **slot = same(a.key, a.keylen, "q") ? &q : same(a.key, a.keylen, "limit") ? &limit
                                                                                                          : nullptr;
        if (!slot)
            return refuse(out, 400, "unknown parameter");
        if (*slot)
            return refuse(out, 400, "repeated parameter");
        *slot = &a;
    }
    if (!q || q->valuelen == 0)
        return refuse(out, 400, "no search text (q)");
    // Bounds the copy below: text has one byte more than this limit, for the terminator.
    if (q->valuelen > SEARCHHTTPD_TEXTMAX)
        return refuse(out, 414, "the search text is too long");
    // The search later reads the text as a C string, so a zero byte inside it would silently cut
    // the search short.
    if (std::memchr(q->value, 0, q->valuelen) || !valid_utf8((const unsigned char *)q->value, q->valuelen))
        return refuse(out, 400, "the search text is not valid text");
    long rows = 0;
    if (limit) {
        if (limit->valuelen == 0)
            return refuse(out, 400, "the limit is not a number");
        for (size_t i = 0; i < limit->valuelen; i++) {
            const char c = limit->value[i];
            if (c < '0' || c > '9')
                return refuse(out, 400, "the limit is not a number");
            // Digits are added only while the value is below the maximum, so a long number cannot
            // overflow: "999999999" grows to 999999, stops, and is then cut to 100000. The loop
            // still checks the remaining characters, so "100000x" is refused.
            if (rows < SEARCHHTTPD_ROWSMAX)
                rows = rows * 10 + (c - '0');
        }
        if (rows > SEARCHHTTPD_ROWSMAX)
            rows = SEARCHHTTPD_ROWSMAX;
    }
    std::memcpy(out->text, q->value, q->valuelen);
    out->text[q->valuelen] = 0;
    out->limit = rows;
    out->status = 200;
    out->why = nullptr;
    return 200;
}

// Runs the search and builds the whole answer as text. Null means that the text could not be
// allocated; status is already set by then, so run_queue replaces it with 500 itself.
char *searchhttpd_answer(const t_searchhttpd_request *request, long *status)
{
    assert(systhread_ismainthread());
    std::string body;
    long st = 200;
    t_dictionary *d = request ? dictionary_new() : nullptr;
    if (!d || unibrowser_search_dosearch(request->text, d) != 0) {
        st = 500;
        body = error_body("the search failed");
    } else {
        object *rows = nullptr;
        long n = 0;
        atom *av = nullptr;
        if (dictionary_getatomarray(d, gensym("sqlresult"), &rows) == PLIX_ERR_NONE && rows)
            atomarray_getatoms((t_atomarray *)rows, &n, &av);
        // The count sent below is therefore the number of rows in the answer, not the number
        // found.
        if (request->limit > 0 && n > request->limit)
            n = request->limit;
        static const struct {
            const char *key, *column;
        } fields[] = {{"name", "_name"}, {"file", "_filename"}, {"kind", "_kind"},
                      {"path", "_path"}, {"desc", "_desc"},     {"package", "_package"}};
        // The column symbols are looked up once, not for each row; their order must follow fields,
        // which supplies the matching JSON keys.
        symbol *columns[6];
        for (size_t k = 0; k < 6; k++)
            columns[k] = gensym(fields[k].column);
        // An estimate to save reallocations, not a limit: 100 rows reserve 16064 bytes, and the
        // string still grows when rows are longer.
        body.reserve((size_t)n * 160 + 64);
        body += "{\"query\":" + json_string(request->text) + ",\"count\":" + std::to_string(n) + ",\"rows\":[";
        for (long i = 0; i < n; i++) {
            // A row that is no dictionary, or lacks a column, still gives an object with all six
            // keys, the missing ones as empty strings, because json_string turns null into "".
            auto *row = atom_gettype(av + i) == A_OBJ ? (t_dictionary *)atom_getobj(av + i) : nullptr;
            body += i ? ",{" : "{";
            for (size_t k = 0; k < 6; k++) {
                const char *v = nullptr;
                if (row)
                    dictionary_getstring(row, columns[k], &v);
                if (k)
                    body += ',';
                body += '"';
                body += fields[k].key;
                body += "\":";
                body += json_string(v);
            }
            body += '}';
        }
        body += "]}";
    }
    // Freed only now, since the rows and their texts were read from it while the body was built;
    // the body holds its own copies.
    if (d)
        object_free(d);
    if (status)
        *status = st;
    char *text = (char *)sysmem_newptr((t_ptr_size)(body.size() + 1));
    if (text)
        std::memcpy(text, body.c_str(), body.size() + 1);
    return text;
}

// The cast is unchecked, so x must be null or a "searchhttpd" box.
long searchhttpd_port(object *x)
{
    return x ? (long)((t_searchhttpd *)x)->s_port : 0;
}

void searchhttpd_initclass(void)
{
    assert(systhread_ismainthread());
    // Later calls return here. s_class is set only at the end, so after a failed class_new the
    // next call tries again.
    if (s_class)
        return;
    plixclass *c = class_new("searchhttpd", PLIX_METHOD(searchhttpd_new), PLIX_METHOD(searchhttpd_free),
                             (long)sizeof(t_searchhttpd), nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(m_script), "script", A_GIMME, 0);
    add_long(c, "running", PLIX_METHOD(running_set), (long)offsetof(t_searchhttpd, s_running));
    add_long(c, "autostart", nullptr, (long)offsetof(t_searchhttpd, s_autostart));
    object *a = attr_offset_array_new("args", gensym("atom"), kArgsMax, 0, nullptr, nullptr,
                                      (long)offsetof(t_searchhttpd, s_argc),
                                      (long)offsetof(t_searchhttpd, s_args));
    if (a && class_addattr(c, a))
        object_free(a);
    class_register(csym_box, c);
    s_class = c;
}

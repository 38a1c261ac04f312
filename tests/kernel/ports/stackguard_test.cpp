// The outlet stack guard: a feedback loop ends at the stack reserve, its patcher's outlets stay disabled until
// the error, shown from the main-thread queue, is dismissed (or until it is posted when the patcher has no
// view), other patchers keep working, and the guard honours the real stack bounds of any thread.
#include "kernel/scheduling_helper.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/ports/stackguard.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

namespace {

struct fakepatcher {
    object ob;
    char disabled;
    char hasview;
    long bars;
    object *listener;
    long shown_off_main;   /* bars or posts asked for on another thread */
};

struct looper {
    object ob;
    struct _hashtab *obex;
    t_outlet *out;
    long received;
};

plixclass *s_patcher_class, *s_looper_class;

void *looper_int(looper *x, t_atom_long n)
{
    x->received++;
    outlet_int(x->out, n + 1);
    return nullptr;
}

object *top(object *p)
{
    return p;
}

char *disabled_of(object *p)
{
    return &reinterpret_cast<fakepatcher *>(p)->disabled;
}

long show_bar(object *p, object *x, const char *text, object *owner)
{
    fakepatcher *fp = reinterpret_cast<fakepatcher *>(p);
    if (!systhread_ismainthread())
        fp->shown_off_main++;
    if (!fp->hasview) {
        object_error(x, "%s", text);
        return 0;
    }
    fp->bars++;
    fp->listener = owner;
    return 1;
}

class StackGuard : public SchedTest {
protected:
    static void SetUpTestSuite()
    {
        s_patcher_class = class_new("jpatcher", nullptr, nullptr, sizeof(fakepatcher), nullptr, 0);
        class_register(gensym("stackguard_test"), s_patcher_class);
        s_looper_class = class_new("looper", nullptr, nullptr, sizeof(looper), nullptr, 0);
        class_addmethod(s_looper_class, PLIX_METHOD(looper_int), "int", A_LONG, 0);
        class_obexoffset_set(s_looper_class, offsetof(looper, obex));
        class_register(gensym("stackguard_test"), s_looper_class);
    }
    void SetUp() override
    {
        SchedTest::SetUp();
        saved = g_ports_seams;
        g_ports_seams.jpatcher_get_toppatcher = top;
        g_ports_seams.jpatcher_outletsdisabled = disabled_of;
        g_ports_seams.jpatcher_error_obtrusive_owner = show_bar;
    }
    void TearDown() override
    {
        drain();
        for (object *o : made)
            freeobject(o);
        g_ports_seams = saved;
        EXPECT_EQ(outlet_overflow_count(), 0);
        SchedTest::TearDown();
    }
    /* The patcher's outlets are dead: a send from x delivers nothing. */
    static void expect_dead(looper *x)
    {
        const long before = x->received;
        EXPECT_EQ(outlet_int(x->out, 0), nullptr);
        EXPECT_EQ(x->received, before);
    }
    /* x's loop runs again (and overflows again). */
    static void expect_alive(looper *x)
    {
        const long before = x->received;
        EXPECT_EQ(outlet_int(x->out, 0), reinterpret_cast<void *>(1));
        EXPECT_GT(x->received, before + 100);
    }
    fakepatcher *patcher(bool view)
    {
        fakepatcher *p = static_cast<fakepatcher *>(object_alloc(s_patcher_class));
        p->hasview = view;
        made.push_back(&p->ob);
        return p;
    }
    /* A looper inside p (null: in no patcher) whose outlet feeds its own leftmost inlet. */
    looper *feedback(fakepatcher *p)
    {
        looper *x = static_cast<looper *>(object_alloc(s_looper_class));
        if (p)
            object_obex_store(x, gensym("#P"), &p->ob);
        x->out = intout(x);
        EXPECT_EQ(outlet_add(x->out, &x->ob), 0);
        made.insert(made.begin(), &x->ob);
        return x;
    }
    ports_seams saved;
    std::vector<object *> made;
};

TEST_F(StackGuard, FeedbackStopsAndDisablesItsPatcherUntilDismissed)
{
    fakepatcher *p = patcher(true), *other = patcher(true);
    looper *x = feedback(p);
    looper *z = static_cast<looper *>(object_alloc(s_looper_class));
    made.insert(made.begin(), &z->ob);
    looper *y = static_cast<looper *>(object_alloc(s_looper_class));
    object_obex_store(y, gensym("#P"), &other->ob);
    made.insert(made.begin(), &y->ob); // a source goes before its destination
    y->out = intout(y);
    ASSERT_EQ(outlet_add(y->out, &z->ob), 0);

    outlet_int(x->out, 0);
    EXPECT_GT(x->received, 100);
    EXPECT_EQ(p->disabled, 1);
    EXPECT_EQ(p->bars, 0); // the bar waits for the main-thread queue
    EXPECT_EQ(outlet_overflow_count(), 1);
    expect_dead(x);

    drain();
    EXPECT_EQ(p->bars, 1);
    EXPECT_EQ(p->disabled, 1);
    expect_dead(x); // until dismissed
    EXPECT_EQ(outlet_int(y->out, 1), reinterpret_cast<void *>(1)); // another patcher still works
    EXPECT_EQ(z->received, 1);

    object_method(p->listener, gensym("errordismissed"));
    EXPECT_EQ(p->disabled, 0);
    EXPECT_EQ(outlet_overflow_count(), 0);

    expect_alive(x); // the same loop overflows again and the bar returns
    drain();
    EXPECT_EQ(p->bars, 2);
    EXPECT_EQ(p->shown_off_main, 0);
    object_method(p->listener, gensym("errordismissed"));
}

TEST_F(StackGuard, PatcherWithoutViewPostsFromTheQueueAndComesBack)
{
    fakepatcher *p = patcher(false);
    looper *x = feedback(p);
    const char *text = "stack overflow -- outlets are disabled until this message is cleared";
    {
        PostCapture cap;
        outlet_int(x->out, 0);
        EXPECT_EQ(cap.text().find(text), std::string::npos);
    }
    EXPECT_EQ(p->disabled, 1);
    expect_dead(x);

    PostCapture cap;
    drain();
    EXPECT_NE(cap.text().find(text), std::string::npos);
    EXPECT_EQ(p->disabled, 0);
    EXPECT_EQ(outlet_overflow_count(), 0);
    expect_alive(x);
    drain();
}

TEST_F(StackGuard, OverflowOutsideAnyPatcherJustEnds)
{
    looper *x = feedback(nullptr);
    EXPECT_EQ(outlet_int(x->out, 0), reinterpret_cast<void *>(1));
    EXPECT_GT(x->received, 100);
    EXPECT_EQ(outlet_overflow_count(), 0);
    expect_alive(x);
}

struct segment_run {
    looper *x;
    long received;
    t_ptr_size left;
};

void send_on_segment(void *arg)
{
    auto *r = static_cast<segment_run *>(arg);
    r->left = systhread_stackleft();
    const long before = r->x->received;
    outlet_int(r->x->out, 0);
    r->received = r->x->received - before;
}

// On a stack segment (systhread_callwithstack) the guard measures the segment: the loop runs down to its
// reserve and ends there, as on any stack; back on the thread's own stack it measures that one again.
TEST_F(StackGuard, TheGuardFollowsACallOntoAStackSegment)
{
    looper *x = feedback(nullptr);
    EXPECT_EQ(outlet_int(x->out, 0), reinterpret_cast<void *>(1)); // the guard record, made on the thread's stack
    const long onthread = x->received;
    segment_run r = {x, 0, 0};
    ASSERT_EQ(systhread_callwithstack(systhread_stackleft() + 1, send_on_segment, &r), 0);
    EXPECT_GT(r.left, static_cast<t_ptr_size>(1 << 20)) << "a segment with more room than was asked for";
    EXPECT_GT(r.received, 100);
    x->received = 0;
    expect_alive(x);
    EXPECT_GT(x->received, onthread / 2);
}

struct thread_run {
    looper *x;
    void *result;
};

void *send_on_thread(void *arg)
{
    thread_run *r = static_cast<thread_run *>(arg);
    r->result = outlet_int(r->x->out, 0);
    return nullptr;
}

TEST_F(StackGuard, OverflowOnAnotherThreadIsShownByTheMainThreadQueue)
{
    fakepatcher *p = patcher(true);
    looper *x = feedback(p);
    thread_run r = {x, nullptr};
    t_systhread t = 0;
    ASSERT_EQ(systhread_create(send_on_thread, &r, 0, 0, 0, &t), 0);
    systhread_join(t, nullptr);
    EXPECT_EQ(r.result, reinterpret_cast<void *>(1));
    EXPECT_GT(x->received, 100);
    EXPECT_EQ(p->disabled, 1);
    EXPECT_EQ(p->bars, 0);
    expect_dead(x);

    drain();
    EXPECT_EQ(p->bars, 1);
    EXPECT_EQ(p->shown_off_main, 0);
    expect_dead(x);
    object_method(p->listener, gensym("errordismissed"));
    EXPECT_EQ(p->disabled, 0);
    EXPECT_EQ(outlet_overflow_count(), 0);
    expect_alive(x);
    drain();
    object_method(p->listener, gensym("errordismissed"));
}

TEST_F(StackGuard, TwoThreadsOverflowingOnePatcherMakeOneBar)
{
    fakepatcher *p = patcher(true);
    looper *a = feedback(p), *b = feedback(p);
    thread_run ra = {a, nullptr}, rb = {b, nullptr};
    t_systhread ta = 0, tb = 0;
    ASSERT_EQ(systhread_create(send_on_thread, &ra, 0, 0, 0, &ta), 0);
    ASSERT_EQ(systhread_create(send_on_thread, &rb, 0, 0, 0, &tb), 0);
    systhread_join(ta, nullptr);
    systhread_join(tb, nullptr);
    EXPECT_EQ(p->disabled, 1);
    EXPECT_EQ(outlet_overflow_count(), 1); // the patcher; both threads have wound down
    drain();
    EXPECT_EQ(p->bars, 1);
    expect_dead(a);
    expect_dead(b);
    object_method(p->listener, gensym("errordismissed"));
    EXPECT_EQ(outlet_overflow_count(), 0);
    EXPECT_EQ(p->disabled, 0);
}

struct deep_run {
    looper *x;
    long received;
};

__attribute__((noinline)) void burn_then_send(deep_run *r, int frames)
{
    volatile char pad[4096];
    pad[0] = static_cast<char>(frames);
    if (frames > 0)
        burn_then_send(r, frames - 1);
    else
        outlet_int(r->x->out, 0);
    pad[1] = pad[0];
}

void *deep_thread(void *arg)
{
    deep_run *r = static_cast<deep_run *>(arg);
    burn_then_send(r, 150); // some 600 KiB down before the thread's first outlet call
    r->received = r->x->received;
    outlet_thread_destroy();
    return nullptr;
}

TEST_F(StackGuard, GuardUsesTheThreadsRealStackBounds)
{
    fakepatcher *p = patcher(true);
    looper *x = feedback(p);
    deep_run r = {x, 0};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 2 * 1024 * 1024);
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, deep_thread, &r), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_GT(r.received, 10);
    EXPECT_EQ(p->disabled, 1);
    drain();
    EXPECT_EQ(p->bars, 1);
    object_method(p->listener, gensym("errordismissed"));
}

} // namespace

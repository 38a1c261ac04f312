// Patches that change themselves while messages run through them. Recorders in a patcher connect and
// disconnect cords, move boxes (which re-orders the cords feeding them), re-"set" unnamed receives and free
// themselves and others from inside deliveries. A model of the rule replays the same random script: each
// delivery serves the connections present when it began, in that order, passing by those removed before
// their turn. The real patch and the model must log the same receptions; after every change the real
// connections must be those the model expects (their order is read from the patch, so the rule for sorting
// cords stays the patcher's business). Seeds are fixed; PLIX_DELIVERY_ROUNDS adds that many more.
#include <gtest/gtest.h>

#include "../routing_helper.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/channels.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

/* ---------------------------------------------------------------- the recorder box */

/* "dlvrec <id>": takes ints at its left inlet and at a second inlet, hands each to the current hook with its
** id, and has one outlet (typed int for odd ids, untyped for even ones, so both delivery paths run). The hook
** may free the recorder: nothing touches it once the hook is called. */
struct t_dlvrec {
    object ob;
    void *obex;
    t_outlet *out;
    long id;
};

plixclass *s_dlvrec;
std::function<void(long id, long inlet, t_atom_long v)> *g_hook;

void *dlvrec_new(symbol *, long ac, atom *av)
{
    auto *x = (t_dlvrec *)object_alloc(s_dlvrec);
    if (!x)
        return nullptr;
    x->id = ac > 0 ? (long)atom_getlong(av) : 0;
    intin(x, 1);
    x->out = (x->id & 1) ? intout(x) : outlet_new(x, nullptr);
    return x;
}

void dlvrec_received(t_dlvrec *x, long inlet, t_atom_long v)
{
    long id = x->id;
    if (g_hook)
        (*g_hook)(id, inlet, v);
}

void dlvrec_int(t_dlvrec *x, t_atom_long v)
{
    dlvrec_received(x, 0, v);
}

void dlvrec_in1(t_dlvrec *x, t_atom_long v)
{
    dlvrec_received(x, 1, v);
}

void dlvrec_setup()
{
    if (s_dlvrec)
        return;
    s_dlvrec = class_new("dlvrec", PLIX_METHOD(dlvrec_new), nullptr, (long)sizeof(t_dlvrec), nullptr, A_GIMME, 0);
    class_obexoffset_set(s_dlvrec, (long)offsetof(t_dlvrec, obex));
    class_addmethod(s_dlvrec, PLIX_METHOD(dlvrec_int), "int", A_LONG, 0);
    class_addmethod(s_dlvrec, PLIX_METHOD(dlvrec_in1), "in1", A_LONG, 0);
    class_register(gensym("box"), s_dlvrec);
}

object *make_line(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i)
{
    atom av[5];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)a);
    atom_setlong(av + 2, o);
    atom_setobj(av + 3, (object *)b);
    atom_setlong(av + 4, i);
    return (object *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
}

void send_int(object *o, t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    typedmess(o, gensym("int"), 1, &a);
}

void set_receive(object *r, const std::string &name)
{
    atom a;
    atom_setsym(&a, gensym(name.c_str()));
    typedmess(r, gensym("set"), 1, &a);
}

void move_box(t_jbox *b, double x, double y)
{
    jbox_setrect(b, gensym("patching_rect"), x, y, b->b_patching_rect.width, b->b_patching_rect.height);
}

struct HookScope {
    std::function<void(long, long, t_atom_long)> fn;
    explicit HookScope(std::function<void(long, long, t_atom_long)> f) : fn(std::move(f)) { g_hook = &fn; }
    ~HookScope() { g_hook = nullptr; }
};

/* ---------------------------------------------------------------- the two faults this began with */

// An unnamed receive told "set" from downstream of its own output while its channel delivers: it leaves the
// channel that is delivering (whose peer then has no connection left) and joins another, with no wait.
TEST(DeliveryChanges, AReceiveSetFromDownstreamOfItsOwnOutputWhileItsChannelDelivers)
{
    dlvrec_setup();
    std::string a = rt_fresh("dlv_a"), b = rt_fresh("dlv_b");
    RtPatch P = rt_build({"s " + a, "s " + b, "r", "dlvrec 2"}, {{2, 0, 3, 0}});
    ASSERT_TRUE(P.obj(0) && P.obj(1) && P.obj(2) && P.obj(3));
    set_receive(P.obj(2), a);
    std::vector<std::string> got;
    HookScope hook([&](long id, long, t_atom_long v) {
        got.push_back(std::to_string(id) + ":" + std::to_string(v));
        if (v == 1)
            set_receive(P.obj(2), b);
    });
    send_int(P.obj(0), 1);
    send_int(P.obj(0), 2); // no longer reaches it
    send_int(P.obj(1), 3);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "2:1");
    EXPECT_EQ(got[1], "2:3");
    P.free();
}

// A receiver moves a box while its source outlet delivers, which re-sorts that outlet's connections: every
// receiver still gets the message once, in the order the delivery began with; the next one takes the new order.
TEST(DeliveryChanges, MovingABoxDuringADeliveryKeepsTheOrderItBeganWith)
{
    dlvrec_setup();
    RtPatch P;
    P.p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(P.p, nullptr);
    P.boxes.push_back(rt_box(P.p, "dlvrec 0", 10, 10));
    for (long k = 1; k <= 4; k++) {
        P.boxes.push_back(rt_box(P.p, "dlvrec " + std::to_string(k), 500. - 100. * (double)k, 100));
        ASSERT_TRUE(rt_connect(P.p, P.boxes[0], 0, P.boxes[(size_t)k], 0));
    }
    std::string order;
    HookScope hook([&](long id, long, t_atom_long v) {
        order += std::to_string(id);
        if (v == 1 && id == 2)
            move_box(P.boxes[4], 600, 100); // the last receiver becomes the rightmost
    });
    outlet_int(((t_dlvrec *)P.obj(0))->out, 1);
    EXPECT_EQ(order, "1234");
    order.clear();
    outlet_int(((t_dlvrec *)P.obj(0))->out, 2);
    EXPECT_EQ(order, "4123");
    P.free();
}

/* ---------------------------------------------------------------- the random patches */

enum Kind { REC, RECV, SEND };

struct ModelBox {
    Kind kind;
    bool alive;
    bool fixed;    // never changed by the script (the threaded run's witnesses)
    t_jbox *box;   // real run only
    object *obj;   // real run only
    t_outlet *out; // real run only
    object *in1;   // real run only (recorders)
    long chan;     // receives: the channel index, -1 when detached
};

struct Cord {
    long src, dst, inlet;
    bool alive;
    object *line; // real run only
    bool fixed;
};

/* A connection as the model keeps it: a cord, or a receive joined to a channel (ref is the receive's box). */
struct Conn {
    bool link;
    long ref;
    bool alive;
};
using ConnKey = std::pair<bool, long>;

/* The connections of every outlet, in order, as read from the real patch after one change. */
using Facts = std::map<long, std::vector<ConnKey>>;

const long kChannels = 2;
const int kMaxDepth = 4;

/* Outlet keys: a box's own outlet is its index; a channel's outlets follow. */
long peer_key(long ch)
{
    return 100000 + ch;
}
long main_key(long ch)
{
    return 200000 + ch;
}

/* One run of a seed: real (a patch, its log and the facts read from it) or model (the same script over the
** model, checked against the facts of the real run). */
class World {
public:
    World(uint64_t seed, bool real, std::vector<Facts> *facts) : rng_(seed), real_(real), facts_(facts) {}

    void run(int steps)
    {
        setup();
        for (int s = 0; s < steps && failure.empty(); s++)
            step();
        teardown();
    }

    /* The script on the main thread while the patch's scheduler, on a thread of its own, sends `messages`
    ** messages through the channels. Witnesses (a receive fixed on each channel and a recorder fed only by it)
    ** must get every message of their channel once, from either thread. No model: the script's changes race
    ** with the scheduler's deliveries, as in use. */
    void run_threaded(int steps, int messages)
    {
        threaded_ = true;
        setup();
        std::vector<long> witness;
        for (long c = 0; c < kChannels && failure.empty(); c++) {
            add_box(RECV, -1);
            long r = (long)boxes_.size() - 1;
            boxes_[(size_t)r].fixed = true;
            do_set(r, c);
            add_box(REC, -1);
            long w = (long)boxes_.size() - 1;
            boxes_[(size_t)w].fixed = true;
            witness.push_back(w);
            cords_.push_back({r, w, 0, true, make_line(P_.p, boxes_[(size_t)r].box, 0, boxes_[(size_t)w].box, 0), true});
        }
        std::vector<object *> sends;
        for (const ModelBox &b : boxes_)
            if (b.kind == SEND)
                sends.push_back(b.obj);
        if (!failure.empty() || !sched_) {
            fail("no patch");
            teardown();
            return;
        }
        // Unchained, the scheduler's polls and the main thread's changes take the same region.
        scheduler_chaintoglobal(sched_, 0);
        struct Poll {
            World *w;
            std::vector<object *> *sends;
            std::atomic<long> sent{0};
            std::atomic<bool> started{false};
        } poll;
        poll.w = this;
        poll.sends = &sends;
        std::thread scheduler([&] {
            t_clock *c = clock_new_withscheduler(nullptr, PLIX_METHOD(+[](Poll *k) {
                                                     long ch = k->sent % kChannels;
                                                     t_atom_long v = 1000000 + k->sent++;
                                                     k->w->note_sent(ch, v);
                                                     send_int((*k->sends)[(size_t)ch], v);
                                                 }),
                                                 sched_);
            c->c_arg = &poll;
            double t = 0;
            scheduler_gettime(sched_, &t);
            poll.started = true;
            while (poll.sent < messages) {
                t += 1;
                clock_fset(c, t);
                scheduler_run(sched_, t);
            }
            clock_free(c);
        });
        while (!poll.started)
            std::this_thread::yield();
        // The script goes on until the scheduler is done, so that the two overlap throughout.
        for (int s = 0; (s < steps || poll.sent < messages) && failure.empty(); s++)
            step();
        scheduler.join();
        for (long c = 0; c < kChannels; c++) {
            std::map<std::string, int> got;
            const std::string prefix = std::to_string(witness[(size_t)c]) + ".0:";
            for (const std::string &e : log)
                if (e.compare(0, prefix.size(), prefix) == 0)
                    got[e.substr(prefix.size())]++;
            for (t_atom_long v : sent_on_[c]) {
                auto it = got.find(std::to_string(v));
                if (it == got.end() || it->second != 1) {
                    fail("the witness of channel " + std::to_string(c) + " got message " + std::to_string(v) + " " +
                         std::to_string(it == got.end() ? 0 : it->second) + " times");
                    break;
                }
                got.erase(it);
            }
            if (!got.empty())
                fail("the witness of channel " + std::to_string(c) + " got " + got.begin()->first +
                     ", never sent on its channel");
        }
        teardown();
    }

    void note_sent(long ch, t_atom_long v)
    {
        std::lock_guard<std::mutex> l(mutex_);
        sent_on_[ch].push_back(v);
    }

    std::vector<std::string> log;
    std::string failure;

private:
    /* ------------------------------------------------ set-up */

    void setup()
    {
        if (real_) {
            dlvrec_setup();
            P_.p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
            for (long c = 0; c < kChannels; c++)
                names_.push_back(rt_fresh("dlvprop"));
        }
        for (long c = 0; c < kChannels; c++) {
            outs_[peer_key(c)];
            outs_[main_key(c)];
        }
        for (long c = 0; c < kChannels; c++)
            add_box(SEND, c);
        for (int i = 0; i < 3; i++)
            add_box(RECV, -1);
        for (int i = 0; i < 6; i++)
            add_box(REC, -1);
        for (size_t b = 0; b < boxes_.size(); b++)
            if (boxes_[b].kind == RECV)
                do_set((long)b, (long)(draw(kChannels)));
        for (int i = 0; i < 16; i++)
            do_connect();
    }

    void teardown()
    {
        if (real_) {
            g_hook = nullptr;
            P_.free();
        }
    }

    void add_box(Kind k, long chan)
    {
        double x = (double)draw(400), y = (double)draw(400);
        ModelBox b{k, true, false, nullptr, nullptr, nullptr, nullptr, k == SEND ? chan : -1};
        if (real_) {
            std::string text = k == SEND ? "s " + names_[(size_t)chan] : k == RECV ? "r" : "dlvrec " + std::to_string(boxes_.size());
            b.box = rt_box(P_.p, text, x, y);
            b.obj = b.box ? b.box->b_firstin : nullptr;
            if (!b.obj) {
                fail("no object for \"" + text + "\"");
                return;
            }
            if (k == REC) {
                b.out = ((t_dlvrec *)b.obj)->out;
                b.in1 = (object *)inlet_nth(b.obj, 1);
            } else if (k == RECV) {
                b.out = outlet_nth(b.obj, 0);
                if (!sched_)
                    sched_ = scheduler_fromobject(b.obj);
            }
        }
        boxes_.push_back(b);
        if (k != SEND)
            outs_[(long)boxes_.size() - 1];
        changed();
    }

    /* ------------------------------------------------ random choices, the same in both runs */

    uint64_t draw(uint64_t n) { return n ? rng_() % n : 0; }

    template <typename Pred> long pick_box(Pred ok, bool fixed_too = false)
    {
        std::vector<long> c;
        for (size_t i = 0; i < boxes_.size(); i++)
            if (boxes_[i].alive && (fixed_too || !boxes_[i].fixed) && ok(boxes_[i]))
                c.push_back((long)i);
        return c.empty() ? -1 : c[draw(c.size())];
    }

    long pick_cord()
    {
        std::vector<long> c;
        for (size_t i = 0; i < cords_.size(); i++)
            if (cords_[i].alive && !cords_[i].fixed)
                c.push_back((long)i);
        return c.empty() ? -1 : c[draw(c.size())];
    }

    /* ------------------------------------------------ one top-level message */

    void step()
    {
        if (draw(3) == 0) {
            switch (draw(4)) {
            case 0: add_box(REC, -1); break;
            case 1: do_move(); break;
            default: do_connect(); break;
            }
        }
        long recs = 0, live = 0;
        for (const ModelBox &b : boxes_)
            recs += b.alive && b.kind == REC ? 1 : 0;
        if (recs < 5)
            add_box(REC, -1);
        for (const Cord &c : cords_)
            live += c.alive ? 1 : 0;
        for (; live < 12; live++)
            do_connect();
        if (draw(2) == 0) {
            send_channel((long)draw(kChannels));
        } else {
            long b = pick_box([](const ModelBox &x) { return x.kind != SEND; });
            if (b >= 0)
                send_outlet(b);
        }
    }

    /* ------------------------------------------------ sending */

    void send_outlet(long b)
    {
        t_atom_long v = ++counter_;
        depth_++;
        if (real_)
            outlet_int(boxes_[(size_t)b].out, v);
        else
            model_deliver(b, v);
        depth_--;
    }

    void send_channel(long ch)
    {
        t_atom_long v = ++counter_;
        if (threaded_)
            note_sent(ch, v);
        depth_++;
        if (real_) {
            long s = -1;
            for (size_t i = 0; i < boxes_.size(); i++)
                if (boxes_[i].kind == SEND && boxes_[i].chan == ch)
                    s = (long)i;
            send_int(boxes_[(size_t)s].obj, v);
        } else {
            // A send takes the outlets of every side of the channel as it begins.
            std::vector<std::shared_ptr<Conn>> a = outs_[main_key(ch)], b = outs_[peer_key(ch)];
            model_serve(a, v);
            model_serve(b, v);
        }
        depth_--;
    }

    void model_deliver(long key, t_atom_long v)
    {
        std::vector<std::shared_ptr<Conn>> frame = outs_[key];
        model_serve(frame, v);
    }

    void model_serve(const std::vector<std::shared_ptr<Conn>> &frame, t_atom_long v)
    {
        for (const std::shared_ptr<Conn> &c : frame) {
            if (!failure.empty())
                return;
            if (!c->alive)
                continue;
            if (c->link) {
                model_deliver(c->ref, v); // the receive's outlet, which begins its own delivery now
            } else {
                const Cord &k = cords_[(size_t)c->ref];
                received(k.dst, k.inlet, v);
            }
        }
    }

    /* ------------------------------------------------ a reception and what the receiver does */

public:
    void received(long b, long inlet, t_atom_long v)
    {
        size_t n;
        {
            std::lock_guard<std::mutex> l(mutex_);
            log.push_back(std::to_string(b) + "." + std::to_string(inlet) + ":" + std::to_string(v));
            n = log.size();
        }
        if (threaded_ && !systhread_ismainthread())
            return; // the scheduler's receivers only record: the patch is the main thread's to change
        if (!failure.empty())
            return;
        if (n > 200000) {
            fail("runaway log");
            return;
        }
        uint64_t r = draw(100);
        if (r < 25) {
            if (depth_ < kMaxDepth && boxes_[(size_t)b].alive)
                send_outlet(b);
        } else if (r < 40) {
            if (depth_ < kMaxDepth)
                send_channel((long)draw(kChannels));
        } else if (r < 52) {
            do_connect();
        } else if (r < 62) {
            do_disconnect();
        } else if (r < 74) {
            do_move();
        } else if (r < 84) {
            long rb = pick_box([](const ModelBox &x) { return x.kind == RECV; });
            long ch = (long)draw(kChannels + 1) - 1; // -1: detached
            if (rb >= 0)
                do_set(rb, ch);
        } else if (r < 89) {
            if (!boxes_[(size_t)b].fixed)
                do_free(b); // itself
        } else if (r < 93) {
            long other = pick_box([](const ModelBox &x) { return x.kind != SEND; });
            if (other >= 0)
                do_free(other);
        }
    }

private:
    /* ------------------------------------------------ changes */

    void do_connect()
    {
        long s = pick_box([](const ModelBox &x) { return x.kind != SEND; });
        long d = pick_box([](const ModelBox &x) { return x.kind == REC; });
        long inlet = (long)draw(2);
        if (s < 0 || d < 0)
            return;
        for (const Cord &c : cords_)
            if (c.alive && c.src == s && c.dst == d && c.inlet == inlet)
                return;
        Cord c{s, d, inlet, true, nullptr, false};
        if (real_) {
            c.line = make_line(P_.p, boxes_[(size_t)s].box, 0, boxes_[(size_t)d].box, inlet);
            if (!c.line) {
                fail("cord refused");
                return;
            }
        }
        cords_.push_back(c);
        outs_[s].insert(outs_[s].begin(), std::make_shared<Conn>(Conn{false, (long)cords_.size() - 1, true}));
        changed();
    }

    void drop(long key, bool link, long ref)
    {
        auto &v = outs_[key];
        for (auto it = v.begin(); it != v.end(); ++it)
            if ((*it)->link == link && (*it)->ref == ref) {
                (*it)->alive = false;
                v.erase(it);
                return;
            }
    }

    void do_disconnect()
    {
        long k = pick_cord();
        if (k < 0)
            return;
        Cord &c = cords_[(size_t)k];
        c.alive = false;
        if (real_)
            object_free(c.line);
        drop(c.src, false, k);
        changed();
    }

    void do_move()
    {
        long b = pick_box([](const ModelBox &) { return true; }, true);
        double x = (double)draw(400), y = (double)draw(400);
        if (b < 0)
            return;
        if (real_)
            move_box(boxes_[(size_t)b].box, x, y);
        changed();
    }

    void do_set(long rb, long ch)
    {
        ModelBox &r = boxes_[(size_t)rb];
        if (r.chan == ch)
            return; // the receive keeps its channel
        if (real_)
            set_receive(r.obj, ch >= 0 ? names_[(size_t)ch] : std::string());
        if (r.chan >= 0)
            drop(peer_key(r.chan), true, rb);
        r.chan = ch;
        if (ch >= 0) {
            auto &v = outs_[peer_key(ch)];
            v.insert(v.begin(), std::make_shared<Conn>(Conn{true, rb, true}));
        }
        changed();
    }

    void do_free(long b)
    {
        ModelBox &x = boxes_[(size_t)b];
        if (!x.alive)
            return;
        x.alive = false;
        for (size_t i = 0; i < cords_.size(); i++) {
            Cord &c = cords_[i];
            if (c.alive && (c.src == b || c.dst == b)) {
                c.alive = false;
                drop(c.src, false, (long)i);
            }
        }
        if (x.kind == RECV && x.chan >= 0)
            drop(peer_key(x.chan), true, b);
        for (const std::shared_ptr<Conn> &c : outs_[b])
            c->alive = false;
        outs_.erase(b);
        if (real_)
            object_free(x.box); // may be the recorder now running: nothing uses it after this
        changed();
    }

    /* ------------------------------------------------ facts: the real connections after each change */

    void changed()
    {
        if (!facts_)
            return;
        if (real_)
            facts_->push_back(read_facts());
        else
            adopt(fact_++);
    }

    long box_of_dest(object *d, long *inlet) const
    {
        for (size_t i = 0; i < boxes_.size(); i++) {
            const ModelBox &b = boxes_[i];
            if (!b.alive || b.kind != REC)
                continue;
            if (d == b.obj || d == b.in1) {
                *inlet = d == b.obj ? 0 : 1;
                return (long)i;
            }
        }
        return -1;
    }

    std::vector<ConnKey> read_outlet(t_outlet *o, long src) const
    {
        std::vector<ConnKey> keys;
        for (t_dll *e = o ? o->o_connections : nullptr; e; e = e->d_next) {
            long ref = -1;
            if (src >= 0) { // a box's outlet: cords
                long inlet = -1, d = box_of_dest(e->d_dest, &inlet);
                for (size_t k = 0; k < cords_.size() && d >= 0; k++)
                    if (cords_[k].alive && cords_[k].src == src && cords_[k].dst == d && cords_[k].inlet == inlet)
                        ref = (long)k;
                keys.push_back({false, ref});
            } else { // a channel's outlet: receives
                for (size_t i = 0; i < boxes_.size(); i++)
                    if (boxes_[i].alive && boxes_[i].kind == RECV && (object *)boxes_[i].out == e->d_dest)
                        ref = (long)i;
                keys.push_back({true, ref});
            }
        }
        return keys;
    }

    Facts read_facts() const
    {
        Facts f;
        for (size_t i = 0; i < boxes_.size(); i++)
            if (boxes_[i].alive && boxes_[i].kind != SEND)
                f[(long)i] = read_outlet(boxes_[i].out, (long)i);
        for (long c = 0; c < kChannels && !names_.empty(); c++) {
            auto *chan = (t_through *)gensym(names_[(size_t)c].c_str())->s_thing;
            t_through *peer = chan && sched_ ? through_findpeer(chan, sched_) : nullptr;
            f[peer_key(c)] = read_outlet(peer ? peer->t_ob.o_outlet : nullptr, -1);
            f[main_key(c)] = read_outlet(chan ? chan->t_ob.o_outlet : nullptr, -1);
        }
        return f;
    }

    static std::string keys_text(const std::vector<ConnKey> &v)
    {
        std::string s;
        for (const ConnKey &k : v)
            s += (k.first ? " r" : " c") + std::to_string(k.second);
        return s.empty() ? " (none)" : s;
    }

    /* Checks that the real connections are the model's and takes their order. */
    void adopt(size_t n)
    {
        if (n >= facts_->size()) {
            fail("the model made more changes than the patch");
            return;
        }
        const Facts &f = (*facts_)[n];
        for (const auto &entry : f)
            if (!outs_.count(entry.first) && !entry.second.empty()) {
                fail("after change " + std::to_string(n) + ", outlet " + std::to_string(entry.first) +
                     " holds" + keys_text(entry.second) + " where the model has none");
                return;
            }
        for (auto &entry : outs_) {
            auto found = f.find(entry.first);
            std::vector<ConnKey> real = found == f.end() ? std::vector<ConnKey>() : found->second;
            std::vector<ConnKey> mine;
            for (const auto &c : entry.second)
                mine.push_back({c->link, c->ref});
            std::vector<ConnKey> a = real, b = mine;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a != b) {
                fail("after change " + std::to_string(n) + ", outlet " + std::to_string(entry.first) +
                     " holds" + keys_text(real) + " where the model has" + keys_text(mine));
                return;
            }
            std::vector<std::shared_ptr<Conn>> ordered;
            for (const ConnKey &k : real)
                for (const auto &c : entry.second)
                    if (c->link == k.first && c->ref == k.second)
                        ordered.push_back(c);
            entry.second = ordered;
        }
    }

    void fail(const std::string &why)
    {
        if (failure.empty())
            failure = why + " (after " + std::to_string(log.size()) + " receptions)";
    }

    std::mt19937_64 rng_;
    bool real_;
    std::vector<Facts> *facts_;
    size_t fact_ = 0;
    RtPatch P_;
    std::vector<std::string> names_;
    t_scheduler *sched_ = nullptr;
    std::vector<ModelBox> boxes_;
    std::vector<Cord> cords_;
    std::map<long, std::vector<std::shared_ptr<Conn>>> outs_;
    t_atom_long counter_ = 0;
    int depth_ = 0;
    bool threaded_ = false;
    std::mutex mutex_; // the log and sent_on_, in the threaded run
    std::map<long, std::vector<t_atom_long>> sent_on_;
};

std::vector<uint64_t> seeds(uint64_t first, uint64_t fixed)
{
    std::vector<uint64_t> s;
    for (uint64_t i = 0; i < fixed; i++)
        s.push_back(first + i);
    if (const char *more = std::getenv("PLIX_DELIVERY_ROUNDS"))
        for (long i = 0, n = std::atol(more); i < n; i++)
            s.push_back(first + 1000 + (uint64_t)i);
    return s;
}

TEST(DeliveryProperty, RandomPatchesChangingThemselvesDeliverAsTheModelSays)
{
    for (uint64_t seed : seeds(7001, 20)) {
        std::vector<Facts> facts;
        World real(seed, true, &facts);
        {
            HookScope hook([&real](long id, long inlet, t_atom_long v) { real.received(id, inlet, v); });
            real.run(150);
        }
        ASSERT_EQ(real.failure, "") << "seed " << seed;
        World model(seed, false, &facts);
        model.run(150);
        size_t n = std::min(real.log.size(), model.log.size()), at = 0;
        while (at < n && real.log[at] == model.log[at])
            at++;
        // The first reception that differs says most; a change that differs follows from it or stands alone.
        ASSERT_TRUE(at == real.log.size() && at == model.log.size() && model.failure.empty())
            << "seed " << seed << ": reception " << at << " is "
            << (at < real.log.size() ? real.log[at] : "nothing") << " where the model has "
            << (at < model.log.size() ? model.log[at] : "nothing") << " (of " << real.log.size() << " and "
            << model.log.size() << "); " << (model.failure.empty() ? "the changes agree" : model.failure);
    }
}

// The same script on the main thread while the scheduler's thread sends through the same channels and
// receivers; run under the thread sanitizer as well (a tree configured with -DPLIX_TSAN=ON).
TEST(DeliveryProperty, ChangesOnTheMainThreadWhileTheSchedulerDelivers)
{
    for (uint64_t seed : seeds(9001, 4)) {
        World w(seed, true, nullptr);
        HookScope hook([&w](long id, long inlet, t_atom_long v) { w.received(id, inlet, v); });
        w.run_threaded(150, 300);
        ASSERT_EQ(w.failure, "") << "seed " << seed;
    }
}

} // namespace

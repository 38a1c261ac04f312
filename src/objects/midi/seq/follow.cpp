/*
** The score follower "follow": it compares played pitches with a score (the note-ons of a "seq" sequence) and
** sends the number of the note the performer has reached. It forgives up to N skipped notes (further ones only
** within W ms of score time), absorbs passed notes that arrive late, and, asked, notes an octave off. Played
** back, the score's pitches leave the right outlet. Recording, reading, writing and printing are "seq"'s.
** Invariants: the look-ahead N is never negative; the note number is -1 before following starts; a pending
** slot with pitch 0 is empty; a failed search leaves the position as it was.
*/
#include "objects/midi/seq/seq.h"
#include "objects/midi/seq/seq_private.h"
#include "objects/objects_private.h"

#include "kernel/memory/saturate.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstring>

namespace {

using namespace seq_private;

constexpr int k_slots = 16;
constexpr size_t k_max_score_name = 255;

// States of the byte parser in follow_in1. IN1_IDLE is 0 and ignores data bytes until a note-on
// status arrives.
enum { IN1_IDLE, IN1_STATUS, IN1_PITCH };

// A score note the search stepped over, kept so that the performer can still play it late without
// moving the position.
struct t_pending {
    t_atom_long time;   /* whole ms of score time */
    short pitch;        /* 0: empty */
};

typedef struct _follow {
    // Must stay the first member: follow_in1 casts a t_midiseq pointer back to t_follow, and the
    // midiseq_ methods registered in follow_setup are handed the object itself.
    t_midiseq f_seq;
    char f_following;
    t_outlet *f_noteout;
    t_outlet *f_pitchout;
    short f_lookahead;
    short f_window;
    // Number of the score note awaited next, counted from 0. Once the last of 3 notes is matched
    // it is 3.
    t_atom_long f_note;
    double f_expected;
    // Score time of the last matched note. Pending slots age against this, not against a clock.
    double f_lastmatched;
    t_pending f_pending[k_slots];
    char f_octave;
    char f_in1state;
    long f_in1pitch;
} t_follow;

plixclass *s_follow_class = nullptr;

t_midiseq *seq(t_follow *x)
{
    return &x->f_seq;
}

bool is_score_note(const t_midifile_event &e)
{
    // A note-on with velocity 0 is a note-off in MIDI, so it is no score note. The channel is
    // ignored.
    return e.size == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0;
}

bool matches(t_follow *x, long score, long played)
{
    // With f_octave set, a played 60 also matches a score 48 or 72, but not 36 or 84.
    return score == played || (x->f_octave && (score == played + 12 || score == played - 12));
}

void empty_pending(t_follow *x)
{
    for (t_pending &p : x->f_pending)
        p = t_pending{0, 0};
}

/* Moves to the next score note: its time becomes the expected time. */
void follow_fwd(t_follow *x)
{
    const long n = midiseq_numevents(seq(x));
    if (x->f_seq.s_index >= n) {
        object_post(&x->f_seq.s_ob, "still end of score");
        return;
    }
    // Counted once a call, however many other events the loop steps over. Past the last note the
    // number still goes up, s_index stops at n and f_expected keeps the last note's time.
    x->f_note++;
    t_midifile_event e;
    while (++x->f_seq.s_index < n) {
        if (midiseq_getevent(seq(x), x->f_seq.s_index, &e) == 0 && is_score_note(e)) {
            x->f_expected = e.time;
            return;
        }
    }
}

// Takes the sequence's output one byte at a time and sends a pitch when its velocity byte arrives.
// The bytes 144, 60, 100, 64, 100 send 60 and then 64, the second pair under running status.
void follow_in1(t_midiseq *s, long b)
{
    auto *x = (t_follow *)s;
    b &= 255;
    if (b >= 128) {
        x->f_in1state = (b & 0xF0) == 0x90 ? IN1_STATUS : IN1_IDLE;
    } else if (x->f_in1state == IN1_STATUS) {
        x->f_in1pitch = b;
        x->f_in1state = IN1_PITCH;
    } else if (x->f_in1state == IN1_PITCH) {
        x->f_in1state = IN1_STATUS;   // running status: the next pair is another note-on
        outlet_int(x->f_pitchout, x->f_in1pitch & 127);
    }
}

// Starts following at note k. From -1 the first follow_fwd reaches note 0 and k more reach note k,
// so "follow 3" awaits and sends 3. A k beyond the score stops at its end, with a post for each
// surplus step.
void follow_follow(t_follow *x, t_atom_long k)
{
    midiseq_stop(seq(x));
    empty_pending(x);
    x->f_seq.s_index = -1;
    x->f_following = 1;
    x->f_note = -1;
    x->f_expected = x->f_lastmatched = 0;
    follow_fwd(x);
    for (t_atom_long i = 0; i < k; i++)
        follow_fwd(x);
    outlet_int(x->f_noteout, x->f_note);
}

// Steps on as if the awaited note had been played, sending its pitch as well as the new number.
// Late notes from before the step are forgotten.
void follow_next(t_follow *x)
{
    empty_pending(x);
    if (!x->f_following) {
        object_error(&x->f_seq.s_ob, "next: need to turn on follow");
        return;
    }
    t_midifile_event e;
    if (midiseq_getevent(seq(x), x->f_seq.s_index, &e) != 0) {
        object_post(&x->f_seq.s_ob, "end of score");
    } else {
        if (!is_score_note(e))
            object_bug(&x->f_seq.s_ob, "follow_next");
        // Copied before anything is sent, since e.bytes points into the sequence and holds only
        // until that changes. Missing bytes become 0 rather than being read beyond the event.
        const unsigned char bytes[3] = {e.size > 0 ? e.bytes[0] : (unsigned char)0,
                                        e.size > 1 ? e.bytes[1] : (unsigned char)0,
                                        e.size > 2 ? e.bytes[2] : (unsigned char)0};
        for (unsigned char b : bytes)
            follow_in1(seq(x), b);
        follow_fwd(x);
    }
    x->f_lastmatched = 0;
    outlet_int(x->f_noteout, x->f_note);
}

// Tries a played pitch first against the pending slots, then against the score from the awaited
// note onward. A pitch absorbed by a slot sends nothing and leaves the position alone.
void follow_int(t_follow *x, t_atom_long p)
{
    // While recording, the pitch is stored as a note-on on the first channel with velocity 60, and
    // nothing is followed.
    if (x->f_seq.s_recording) {
        midiseq_int(seq(x), 144);
        midiseq_int(seq(x), p & 127);
        midiseq_int(seq(x), 60);
        return;
    }
    if (!x->f_following)
        return;
    assert(x->f_lookahead >= 0);
    for (t_pending &slot : x->f_pending) {
        if (!slot.pitch)
            continue;
        // With a window of 150 and the last match at 1000, a slot at 850 expires and one at 851
        // can still absorb a note. A window of 0 expires them all.
        if (x->f_lastmatched - (double)slot.time >= x->f_window) {
            slot = t_pending{0, 0};
            continue;
        }
        if (matches(x, slot.pitch, (long)p)) {
            slot = t_pending{0, 0};
            return;   // a passed note that came late
        }
    }
    // follow_fwd moves these three fields during the search, so they are saved here and put back
    // if nothing matches.
    const t_atom_long index = x->f_seq.s_index, note = x->f_note;
    const double expected = x->f_expected;
    t_pending ring[k_slots];
    long passed = 0;
    bool limited = false, found = false;
    double limit = 0;
    long counted = 0;
    const long n = midiseq_numevents(seq(x));
    while (x->f_seq.s_index < n) {
        t_midifile_event e;
        if (midiseq_getevent(seq(x), x->f_seq.s_index, &e) != 0)
            break;
        if (!is_score_note(e))
            object_bug(&x->f_seq.s_ob, "follow_check");
        // Tested before the match, so a note later than the limit is refused even when its pitch
        // fits.
        if (limited && x->f_expected > limit)
            break;
        if (e.size == 3 && matches(x, e.bytes[1], (long)p)) {
            found = true;
            break;
        }
        // With a look-ahead of 2, the third mismatch sets the limit. For score notes at 0, 500,
        // 1000, 1100 and 1200 ms and a window of 150, the limit is 1150: the note at 1100 is still
        // tried, the one at 1200 is not.
        if (!limited && ++counted > x->f_lookahead) {
            limited = true;
            limit = x->f_expected + x->f_window;
        }
        // Overwrites the oldest entry once sixteen are held. After 20 passed notes the ring holds
        // numbers 4 to 19 of this search, which the rebuilding loop reads from index 4 on.
        ring[passed % k_slots] = t_pending{plix_trunc_to_long(x->f_expected), e.size == 3 ? (short)e.bytes[1] : (short)0};
        passed++;
        follow_fwd(x);
    }
    if (!found) {
        x->f_seq.s_index = index;
        x->f_note = note;
        x->f_expected = expected;
        return;
    }
    // Taken before the follow_fwd below, which replaces f_expected with the time of the next
    // awaited note.
    x->f_lastmatched = x->f_expected;
    t_pending rebuilt[k_slots] = {};
    int held = 0;
    // The notes passed in this search, oldest first (the last sixteen when more were passed).
    for (long i = passed > k_slots ? passed - k_slots : 0; i < passed && held < k_slots; i++)
        if (ring[i % k_slots].pitch)
            rebuilt[held++] = ring[i % k_slots];
    // Older slots only fill the room left, so newly passed notes win when there are more than
    // sixteen.
    for (const t_pending &old : x->f_pending)
        if (old.pitch && held < k_slots)
            rebuilt[held++] = old;
    std::memcpy(x->f_pending, rebuilt, sizeof rebuilt);
    follow_fwd(x);
    // Skipped numbers are sent too: awaiting note 0 and matching note 2 sends 1, 2 and 3.
    for (t_atom_long k = note + 1; k <= x->f_note; k++)
        outlet_int(x->f_noteout, k);
}

void follow_float(t_follow *x, double f)
{
    follow_int(x, plix_trunc_to_long(f));
}

void follow_assist(t_follow *, void *, long kind, long n, char *text)
{
    if (kind == 1)
        objects_private::put(text, " MIDI Pitch Input, Many Other Messages");
    else
        objects_private::put(text, n == 0 ? " Number of Note In Score" : " MIDI Pitch Output");
}

short to_short(t_atom_long v)
{
    // Clamps instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
    return (short)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Arguments go by position: an optional "-o", the score file, the look-ahead, the window. A bad
// one is reported and its default kept, and the object is still made.
void *follow_new(symbol *, long ac, atom *av)
{
    // f_following, f_octave and f_in1state are not set below unless "-o" is given; they rely on
    // the allocation starting every field at zero.
    auto *x = (t_follow *)object_alloc(s_follow_class);
    if (!x)
        return nullptr;
    // Outlets are made from right to left, so f_noteout, made last, is the left one and is outlet
    // 0 in follow_assist.
    x->f_pitchout = outlet_new(x, "int");
    x->f_noteout = outlet_new(x, "int");
    x->f_seq.s_emit = follow_in1;
    if (midiseq_init(seq(x), midiseq_clk) != 0) {
        object_free(x);
        return nullptr;
    }
    x->f_lookahead = 2;
    x->f_window = 150;
    x->f_note = -1;
    empty_pending(x);
    long i = 0;
    if (i < ac && av[i].a_type == A_SYM && std::strcmp(av[i].a_w.w_sym->s_name, "-o") == 0) {
        x->f_octave = 1;
        i++;
    }
    if (i < ac) {
        if (av[i].a_type != A_SYM) {
            object_error(&x->f_seq.s_ob, "bad filename");
        } else {
            const char *name = av[i].a_w.w_sym->s_name;
            if (std::strlen(name) > k_max_score_name) {
                object_error(&x->f_seq.s_ob, "score file name longer than %ld characters refused",
                             (long)k_max_score_name);
            } else {
                x->f_seq.s_filename = av[i].a_w.w_sym;
                if (midiseq_locate(seq(x), name) != 0)
                    object_error(&x->f_seq.s_ob, "couldn't read %s", name);
            }
        }
        // The place is used up even by a bad name: a lone 3 is reported as a bad filename, not
        // taken as the look-ahead.
        i++;
    }
    if (i < ac) {
        if (av[i].a_type == A_LONG) {
            const short v = to_short(av[i].a_w.w_long);
            // Keeps the look-ahead from going negative, which follow_int asserts.
            x->f_lookahead = v < 0 ? 0 : v;
        } else {
            object_error(&x->f_seq.s_ob, "third arg needs an integer");
        }
        i++;
    }
    if (i < ac) {
        if (av[i].a_type == A_LONG)
            x->f_window = to_short(av[i].a_w.w_long);
        else
            object_error(&x->f_seq.s_ob, "fourth arg needs an integer");
    }
    return x;
}

void follow_free(t_follow *x)
{
    midiseq_release(seq(x));
}

} // namespace

PLIX_EXTERN_C_BEGIN

void follow_setup(void)
{
    // A repeated call does nothing. The pointer is set only after registration, so a call after a
    // failed class_new tries again.
    if (s_follow_class)
        return;
    jmidifile_initclass();
    plixclass *c = class_new("follow", PLIX_METHOD(follow_new), PLIX_METHOD(follow_free), (long)sizeof(t_follow),
                             nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(follow_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(follow_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(follow_follow), "follow", A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(follow_next), "next", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_start), "start", A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_stop), "stop", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_delay), "delay", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_record), "record", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_append), "append", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_read), "read", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_write), "write", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_dump), "dump", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_print), "print", 0);
    class_addmethod(c, PLIX_METHOD(follow_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    s_follow_class = c;
}

PLIX_EXTERN_C_END

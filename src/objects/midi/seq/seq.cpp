/*
** The sequencer "seq" (see seq.h): recording bytes into its "jmidifile", playing the events back by clock or by
** ticks, and the file handlers (MIDI files, text sequences, the raw dump) shared with "follow".
** Invariants: playback reads events only through "getevent", so the sequence may be replaced between two
** clock runs; a file name from a message is at most 511 characters (a longer one is refused, not cut); the
** text written is one message of whole integers per event.
*/
#include "objects/midi/seq/seq.h"
#include "objects/midi/seq/seq_private.h"
#include "objects/midi/seq/midifile_recorder.h"
#include "objects/objects_private.h"

#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/load/seams.h"
#include "files/search/search.h"
#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/toolfile.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace seq_private {

namespace {

constexpr double k_tick_ms = 20.83333333;            // sequence time one tick stands for
constexpr double k_tick_max = 1249.9999997999998;     // 60 ticks' worth, the longest interval counted
constexpr long k_max_name = 511;
const t_fourcc k_midi = PLIX_FOURCC('M', 'i', 'd', 'i');
const t_fourcc k_text = PLIX_FOURCC('T', 'E', 'X', 'T');

symbol *seq_sym(const char *s)
{
    return gensym(s);
}

/* The selectors of the calls made for every byte and event, found once. */
struct Selectors {
    symbol *addbyte = gensym("addbyte");
    symbol *addbytenow = gensym("addbytenow");
    symbol *completeat = gensym("completeat");
    symbol *recorder = gensym("recorder");
    symbol *getevent = gensym("getevent");
    symbol *getnumevents = gensym("getnumevents");
};

const Selectors &sel()
{
    static const Selectors s;
    return s;
}

typedef long (*t_doublemethod)(object *x, double d);

/* A sequence method that takes a double, called directly: -1 when the sequence lacks it. */
long call_double(t_midiseq *x, const char *name, double d)
{
    method m = object_getmethod(x->s_seq, seq_sym(name));
    if (!m || m == (method)method_false)
        return -1;
    return ((t_doublemethod)(void *)m)(x->s_seq, d);
}

/* midiseq_now, inline for the recording of every message. */
inline double seq_clock_now(t_midiseq *x)
{
    // The clock's scheduler: the one the object was made on, and where its playback runs.
    double now = 0;
    scheduler_gettime(x->s_clock ? x->s_clock->c_sched : scheduler_fromobject(x), &now);
    return now;
}

void seq_emit(t_midiseq *x, long b)
{
    if (x->s_emit)
        x->s_emit(x, b);
    else if (x->s_midiout)
        outlet_int(x->s_midiout, b);
}

bool name_fits(t_midiseq *x, const char *name)
{
    if (std::strlen(name) <= (size_t)k_max_name)
        return true;
    object_error(&x->s_ob, "file name longer than %ld characters refused", k_max_name);
    return false;
}

bool has_text_suffix(const char *name)
{
    const size_t n = std::strlen(name);
    for (const char *sfx : {".txt", ".text", ".TXT", ".TEXT"}) {
        const size_t k = std::strlen(sfx);
        if (n >= k && std::strcmp(name + n - k, sfx) == 0)
            return true;
    }
    return false;
}

void readmidi(t_midiseq *x, const char *name, short path)
{
    object *fresh = (object *)object_new_typed(csym_nobox, seq_sym("jmidifile"), 0, nullptr);
    if (!fresh || (t_ptr_int)object_method(fresh, seq_sym("read"), name, (t_ptr_int)path) != 0) {
        if (fresh)
            object_free(fresh);
        object_post(&x->s_ob, "%s: can't open", name);
        return;
    }
    // Playback fetches its event afresh at every step, so it goes on in the new sequence.
    object_method(x->s_seq, seq_sym("clear"));
    object_free(x->s_seq);
    x->s_seq = fresh;
}

void readascii(t_midiseq *x, const char *name, short path)
{
    t_binbuf *b = binbuf_new();
    if (!b || binbuf_read(b, name, path, 0) != 0) {
        if (b)
            object_free(b);
        object_error(&x->s_ob, "%s: read failed", name);
        return;
    }
    object_method(x->s_seq, seq_sym("clear"));
    object_post(&x->s_ob, "reading %s", name);
    // The lines may run in any order of time: they are put in order once at the end, not one by one.
    object_method(x->s_seq, seq_sym("holdorder"), (t_ptr_int)1);
    long ti = 0, di = 0;
    atom a;
    for (;;) {
        if (binbuf_getatom(b, &ti, &di, &a) != 0 || a.a_type != A_LONG)
            break;
        const double time = (double)a.a_w.w_long;
        bool more;
        while ((more = binbuf_getatom(b, &ti, &di, &a) == 0) && a.a_type == A_LONG)
            midiseq_addbyte(x, (long)(a.a_w.w_long & 255), time);
        if (!more || a.a_type != A_SEMI) {
            object_error(&x->s_ob, "bad MIDI file (truncated)");
            break;
        }
    }
    object_method(x->s_seq, seq_sym("holdorder"), (t_ptr_int)0);
    object_free(b);
}

void writeascii(t_midiseq *x, const char *name, short path)
{
    object_post(&x->s_ob, "writing: %s", name);
    t_binbuf *b = binbuf_new();
    if (!b)
        return;
    std::vector<atom> msg;
    const long n = midiseq_numevents(x);
    for (long i = 0; i < n; i++) {
        t_midifile_event e;
        if (midiseq_getevent(x, i, &e) != 0 || e.size < 1 || e.bytes[0] == 255)
            continue;
        // One message a call: the buffer ends each with its semicolon.
        msg.assign((size_t)e.size + 1, atom());
        atom_setlong(&msg[0], plix_trunc_to_long(e.time));
        for (t_atom_long k = 0; k < e.size; k++)
            atom_setlong(&msg[(size_t)k + 1], e.bytes[k]);
        binbuf_insert(b, nullptr, (long)msg.size(), msg.data());
    }
    if (binbuf_write(b, name, path, 0) != 0)
        object_post(&x->s_ob, "%s: can't create", name);
    object_free(b);
}

void writemidi(t_midiseq *x, const char *given, short path, long multitrack)
{
    std::string name = given;
    char suffix[FILEFORMAT_MAX_SUFFIX];
    fileformat_suffix(name.c_str(), suffix);
    if (std::strcmp(suffix, ".mid") != 0)
        name += ".mid";
    if ((t_ptr_int)object_method(x->s_seq, seq_sym("write"), name.c_str(), (t_ptr_int)path, (t_ptr_int)multitrack) != 0)
        object_post(&x->s_ob, "%s: can't create", name.c_str());
}

/* A full path given with folder 0 becomes its folder and file name, as the text readers and writers need. */
void split_name(const char *given, char *name, short *path)
{
    std::strcpy(name, given);
    *path = 0;
    short p = 0;
    char file[MAX_PATH_CHARS];
    if (path_frompotentialpathname(given, &p, file) == 0) {
        *path = p;
        std::strcpy(name, file);
    }
}

void doread(t_midiseq *x, symbol *, short ac, atom *av)
{
    if (ac > 0 && av && av[0].a_type == A_SYM) {
        const char *name = av[0].a_w.w_sym->s_name;
        if (name_fits(x, name) && midiseq_locate(x, name) != 0)
            object_error(&x->s_ob, "could not locate %s", name);
        return;
    }
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    const t_fourcc types[2] = {k_midi, k_text};
    if (g_files_documentseams.open_dialog(name, &path, &type, types, 2) != 0)
        return;
    if (type == k_midi)
        readmidi(x, name, path);
    else
        readascii(x, name, path);
}

void dowrite(t_midiseq *x, symbol *, short ac, atom *av)
{
    if (ac > 0 && av && av[0].a_type == A_SYM) {
        const char *given = av[0].a_w.w_sym->s_name;
        if (!name_fits(x, given))
            return;
        const long multitrack = ac > 1 && atom_getlong(av + 1) != 0;
        if (has_text_suffix(given)) {
            char name[MAX_PATH_CHARS];
            short path;
            split_name(given, name, &path);
            if (!name[0]) {   // the name is a folder's
                object_post(&x->s_ob, "%s: can't create", given);
                return;
            }
            writeascii(x, name, path);
        } else {
            writemidi(x, given, 0, multitrack);
        }
        return;
    }
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", x->s_filename ? x->s_filename->s_name : "Untitled.mid");
    short path = 0;
    t_fourcc type = k_midi;
    const t_fourcc types[2] = {k_midi, k_text};
    if (g_seq_seams.saveasdialog(name, &path, &type, types, 2) != 0)
        return;
    if (type == k_text)
        writeascii(x, name, path);
    else
        writemidi(x, name, path, 0);
}

} // namespace

double midiseq_now(t_midiseq *x)
{
    return seq_clock_now(x);
}

long midiseq_numevents(t_midiseq *x)
{
    return (long)(t_ptr_int)object_method(x->s_seq, sel().getnumevents);
}

long midiseq_getevent(t_midiseq *x, t_atom_long index, t_midifile_event *e)
{
    return (long)(t_ptr_int)object_method(x->s_seq, sel().getevent, index, e);
}

namespace {

__attribute__((noinline)) void look_up_byte_methods(t_midiseq *x)
{
    x->s_addbyte = object_method_direct_getmethod(x->s_seq, sel().addbyte);
    x->s_addbytenow = object_method_direct_getmethod(x->s_seq, sel().addbytenow);
    x->s_completeat = object_method_direct_getmethod(x->s_seq, sel().completeat);
    // A sequence that cannot store what its recorder completes gets every byte through "addbytenow".
    const method recorder = object_method_direct_getmethod(x->s_seq, sel().recorder);
    const bool open =
        x->s_completeat && x->s_completeat != PLIX_METHOD(nullfn) && recorder && recorder != PLIX_METHOD(nullfn);
    typedef mf_recorder *(*t_recorder)(object *seq);
    x->s_recorder = open ? ((t_recorder)(void *)recorder)(x->s_seq) : nullptr;
    x->s_addbyte_of = x->s_seq;
    assert(x->s_addbyte && x->s_addbytenow && x->s_completeat);
}

/* Called for every byte: the sequence's byte methods are found once for each sequence object (none of them
** is null once found). */
inline void find_byte_methods(t_midiseq *x)
{
    if (__builtin_expect(x->s_addbyte_of != x->s_seq, 0))
        look_up_byte_methods(x);
}

/* The time of a byte recorded now: ms since recording began, after what was there for "append". */
inline double record_time_of(t_midiseq *x)
{
    return seq_clock_now(x) - x->s_recstart + x->s_recoffset;
}

double record_time(void *arg)
{
    return record_time_of((t_midiseq *)arg);
}

/* The message the recorder found complete, stored at the time of its last byte: out of line, so that the bytes
** that complete nothing take a path that saves no registers. */
__attribute__((noinline)) void store_recorded(t_midiseq *x)
{
    typedef long (*t_completeat)(object *seq, double time);
    ((t_completeat)(void *)x->s_completeat)(x->s_seq, record_time_of(x));
}

/* A byte arriving now, while recording. The bytes of channel messages go into the sequence's recorder here,
** and the time is read here when one completes a message, which the sequence then stores: no call a byte,
** one a message. */
__attribute__((always_inline)) inline void record_byte(t_midiseq *x, long byte)
{
    find_byte_methods(x);
    if (mf_recorder *r = x->s_recorder) {
        switch (mf_recorder_quick(r, (unsigned char)(byte & 255))) {
        case MF_QUICK_TAKEN:
            return;
        case MF_QUICK_COMPLETE:
            store_recorded(x);
            return;
        case MF_QUICK_NO:
            break;
        }
    }
    typedef long (*t_addbytenow)(object *seq, long byte, double (*now)(void *), void *arg);
    ((t_addbytenow)(void *)x->s_addbytenow)(x->s_seq, byte & 255, record_time, x);
}

} // namespace

void midiseq_addbyte(t_midiseq *x, long byte, double time)
{
    t_midifile_byte b;
    b.time = time;
    b.byte = (unsigned char)(byte & 255);
    find_byte_methods(x);
    typedef long (*t_addbyte)(object *seq, t_midifile_byte *b);
    ((t_addbyte)(void *)x->s_addbyte)(x->s_seq, &b);
}

void midiseq_addbytenow(t_midiseq *x, long byte)
{
    record_byte(x, byte);
}

long midiseq_init(t_midiseq *x, void (*clk)(t_midiseq *))
{
    x->s_clock = clock_new(x, PLIX_METHOD(clk));
    x->s_seq = (object *)object_new_typed(csym_nobox, seq_sym("jmidifile"), 0, nullptr);
    x->s_playing = x->s_recording = x->s_insysex = 0;
    x->s_playmode = 0.0;
    x->s_speed = 1.0;
    return x->s_clock && x->s_seq ? 0 : -1;
}

void midiseq_release(t_midiseq *x)
{
    if (x->s_seq) {
        object_method(x->s_seq, seq_sym("clear"));
        object_free(x->s_seq);
        x->s_seq = nullptr;
    }
    if (x->s_clock)
        clock_free(x->s_clock);
    x->s_clock = nullptr;
}

void midiseq_int(t_midiseq *x, t_atom_long n)
{
    if (!x->s_recording)
        return;
    const long b = (long)(n & 255);
    if (b >= 240) {   // the system bytes, apart from the data and channel bytes that make up most of a stream
        if (b == 254)   // active sensing
            return;
        if (b == 240)
            x->s_insysex = 1;
        else if (b == 247 && x->s_insysex)
            x->s_insysex = 0;
    }
    // The clock is read only when the byte completes a message: a message's time is its last byte's.
    record_byte(x, b);
}

void midiseq_stop(t_midiseq *x)
{
    if (x->s_insysex) {
        object_post(&x->s_ob, "incomplete sysex");
        if (x->s_recording)
            midiseq_int(x, 247);
        else
            seq_emit(x, 247);
        x->s_insysex = 0;
    }
    x->s_playing = 0;
    x->s_recording = 0;
    clock_unset(x->s_clock);
}

void midiseq_start(t_midiseq *x, t_atom_long s)
{
    midiseq_stop(x);
    x->s_playmode = s < 0 ? -1.0 : 0.0;
    x->s_speed = s <= 0 ? 1.0 : 1024.0 / (double)s;
    t_midifile_event first;
    if (midiseq_numevents(x) > 0 && midiseq_getevent(x, 0, &first) == 0) {
        x->s_playing = 1;
        x->s_index = 0;
        x->s_position = first.time;
        x->s_tickcount = 0;
        if (x->s_playmode == 0.0)
            clock_fdelay(x->s_clock, first.time * x->s_speed);
    }
    x->s_insysex = 0;
}

void midiseq_bang(t_midiseq *x)
{
    midiseq_start(x, 1024);
}

void midiseq_clk(t_midiseq *x)
{
    assert(x->s_playmode == 0.0 || x->s_playmode == -1.0);
    assert(x->s_speed > 0);
    assert(x->s_seq);
    if (!x->s_playing)
        return;
    t_midifile_event e;
    if (midiseq_getevent(x, x->s_index, &e) != 0 || x->s_position < e.time)
        return;
    const double time = e.time;
    if (e.size >= 1 && e.bytes[0] != 255) {
        // Copied first: what the outlet's receivers do may change the sequence.
        std::vector<unsigned char> bytes(e.bytes, e.bytes + e.size);
        for (unsigned char b : bytes) {
            if (b == 240)
                x->s_insysex = 1;
            else if (b == 247)
                x->s_insysex = 0;
            seq_emit(x, b);
        }
        if (!x->s_playing)
            return;
    }
    t_midifile_event next;
    if (midiseq_getevent(x, x->s_index + 1, &next) != 0) {
        x->s_playing = 0;
        if (x->s_doneout)
            outlet_bang(x->s_doneout);
        return;
    }
    x->s_index++;
    if (x->s_playmode == 0.0) {
        x->s_position = next.time;
        clock_fdelay(x->s_clock, (next.time - time) * x->s_speed);
    } else if (next.time <= x->s_position) {
        clock_fdelay(x->s_clock, (next.time - time) * x->s_speed);
    }
}

void midiseq_tick(t_midiseq *x)
{
    const double now = midiseq_now(x);
    double interval = now - x->s_lasttick;
    x->s_lasttick = now;
    if (!x->s_playing || x->s_playmode != -1.0)
        return;
    if (x->s_tickcount++ == 0) {
        // The first tick sounds what lies at the start position; the sequence moves on from the second.
        midiseq_clk(x);
        return;
    }
    interval = interval < 2 ? 2 : interval > k_tick_max ? k_tick_max : interval;
    x->s_speed = interval / k_tick_ms;
    x->s_position += k_tick_ms;
    midiseq_clk(x);
}

void midiseq_record(t_midiseq *x)
{
    object_method(x->s_seq, seq_sym("clear"));
    x->s_playing = 0;
    clock_unset(x->s_clock);
    x->s_recording = 1;
    x->s_recstart = midiseq_now(x);
    x->s_insysex = 0;
    x->s_recoffset = 0;
}

void midiseq_append(t_midiseq *x)
{
    midiseq_stop(x);
    const long n = midiseq_numevents(x);
    t_midifile_event last;
    x->s_recoffset = n > 0 && midiseq_getevent(x, n - 1, &last) == 0 ? last.time : 0;
    x->s_recording = 1;
    x->s_recstart = midiseq_now(x);
    x->s_insysex = 0;
}

void midiseq_clear(t_midiseq *x)
{
    object_method(x->s_seq, seq_sym("clear"));
}

void midiseq_delay(t_midiseq *x, t_atom_long ms)
{
    if (midiseq_numevents(x) == 0) {
        object_warn(&x->s_ob, "empty");
        return;
    }
    if (call_double(x, "setinitialdelay", (double)ms) != 0)
        object_warn(&x->s_ob, "cannot set delay before time 0");
}

void midiseq_addeventdelay(t_midiseq *x, double ms)
{
    if (ms == 0)
        return;
    if (midiseq_numevents(x) == 0) {
        object_warn(&x->s_ob, "empty");
        return;
    }
    if (call_double(x, "delayevents", ms) != 0)
        object_warn(&x->s_ob, "first event delayed before time 0");
}

void midiseq_hook(t_midiseq *x, double factor)
{
    call_double(x, "scaleevents", factor);
    x->s_position *= factor;
}

void midiseq_print(t_midiseq *x)
{
    const long n = midiseq_numevents(x);
    if (n == 0) {
        object_post(&x->s_ob, "no sequence");
        return;
    }
    object_post(&x->s_ob, "midiseq:");
    bool open = false;   // a printed sysex still waits for its end
    for (long i = 0; i < n && i < 16; i++) {
        t_midifile_event e;
        if (midiseq_getevent(x, i, &e) != 0)
            continue;
        const long t = (long)plix_trunc_to_long(e.time);
        const unsigned char *b = e.bytes;
        if (e.size < 1) {
            object_post(&x->s_ob, "(%ld)-> empty", t);
        } else if (b[0] == 255) {
            object_post(&x->s_ob, "(%ld) -> meta event", t);
        } else if (b[0] == 240 || (b[0] == 247 && open)) {
            if (b[0] == 240)
                object_post(&x->s_ob, "(%ld) -> sysex start", t);
            std::string line;
            bool ended = false;
            t_atom_long k = 1, shown = 0;
            for (; k < e.size && shown < 16; k++, shown++) {
                line += std::to_string((int)b[k]) + " ";
                if (b[k] == 247) {
                    ended = true;
                    k++;
                    break;
                }
            }
            if (!ended && k < e.size) {
                line += "... ";
                for (; k < e.size; k++)
                    if (b[k] == 247) {
                        ended = true;
                        line += "247";
                        break;
                    }
            }
            object_post(&x->s_ob, " -> %s", line.c_str());
            open = !ended;
        } else if (b[0] == 247) {
            object_post(&x->s_ob, "(%ld) -> erroneous sysex end marker", t);
        } else if (e.size == 3) {
            object_post(&x->s_ob, "(%ld) %d %d %d", t, b[0], b[1], b[2]);
        } else if (e.size == 2) {
            object_post(&x->s_ob, "(%ld) %d %d", t, b[0], b[1]);
        } else {
            object_post(&x->s_ob, "(%ld) -> unknown event %02x", t, b[0]);
        }
    }
    if (n > 16)
        object_post(&x->s_ob, "...");
}

long midiseq_locate(t_midiseq *x, const char *given)
{
    char name[MAX_PATH_CHARS];
    if (std::strlen(given) > (size_t)k_max_name)
        return -1;
    std::strcpy(name, given);
    short path = 0;
    t_fourcc type = 0;
    const t_fourcc types[2] = {k_midi, k_text};
    if (locatefile_extended(name, &path, &type, types, 2) != 0)
        return -1;
    if (type == k_text)
        readascii(x, name, path);
    else if (type == k_midi)
        readmidi(x, name, path);
    else
        return -1;
    return 0;
}

void midiseq_read(t_midiseq *x, symbol *s, long ac, atom *av)
{
    defer(x, PLIX_METHOD(doread), s, (short)(ac > 32767 ? 32767 : ac), av);
}

void midiseq_write(t_midiseq *x, symbol *s, long ac, atom *av)
{
    defer(x, PLIX_METHOD(dowrite), s, (short)(ac > 32767 ? 32767 : ac), av);
}

void midiseq_dump(t_midiseq *x)
{
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", x->s_filename ? x->s_filename->s_name : "");
    short path = 0;
    t_fourcc type = 0;
    const t_fourcc types[1] = {k_midi};
    if (g_files_documentseams.open_dialog(name, &path, &type, types, 1) != 0)
        return;
    t_toolfile *tf = toolfile_new(name, path, 0);   // type 0: read; a type would create the file afresh
    if (!tf) {
        object_post(&x->s_ob, "%s: can't open", name);
        return;
    }
    std::string text;
    text.reserve(4096);
    long count = 0;
    for (int c; (c = toolfile_getc(tf)) >= 0;) {
        text += std::to_string(c) + " ";
        if (++count % 8 == 0)
            text += "\n";
    }
    object_free(tf);   // closes the file
    object *ed = g_seq_seams.jed_new(nullptr, 0);
    if (ed)
        object_method(ed, seq_sym("inserttext"), text.c_str(), seq_sym("utf-8"));
}

} // namespace seq_private

namespace {

using namespace seq_private;

plixclass *s_midiseq_class = nullptr;

void midiseq_float(t_midiseq *x, double f)
{
    midiseq_int(x, plix_trunc_to_long(f));
}

void midiseq_assist(t_midiseq *, void *, long kind, long n, char *text)
{
    if (kind == 1)
        objects_private::put(text, " MIDI Data In, Many Other Messages");
    else
        objects_private::put(text, n == 0 ? " MIDI Data Out When Playing" : " bang When Sequence Done");
}

void *midiseq_new(symbol *, long ac, atom *av)
{
    auto *x = (t_midiseq *)object_alloc(s_midiseq_class);
    if (!x)
        return nullptr;
    x->s_doneout = outlet_new(x, "bang");
    x->s_midiout = outlet_new(x, "int");
    if (midiseq_init(x, midiseq_clk) != 0) {
        object_free(x);
        return nullptr;
    }
    if (ac > 0 && av && av[0].a_type == A_SYM) {
        x->s_filename = av[0].a_w.w_sym;
        if (midiseq_locate(x, x->s_filename->s_name) != 0)
            object_error(&x->s_ob, "could not locate %s", x->s_filename->s_name);
    }
    return x;
}

void midiseq_free(t_midiseq *x)
{
    midiseq_release(x);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void midiseq_setup(void)
{
    if (s_midiseq_class)
        return;
    jmidifile_initclass();
    plixclass *c = class_new("seq", PLIX_METHOD(midiseq_new), PLIX_METHOD(midiseq_free), (long)sizeof(t_midiseq),
                             nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(midiseq_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_start), "start", A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_stop), "stop", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_tick), "tick", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_record), "record", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_append), "append", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_clear), "clear", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_delay), "delay", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_addeventdelay), "addeventdelay", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_hook), "hook", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_print), "print", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_read), "read", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_write), "write", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(midiseq_dump), "dump", 0);
    class_addmethod(c, PLIX_METHOD(midiseq_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    s_midiseq_class = c;
}

PLIX_EXTERN_C_END

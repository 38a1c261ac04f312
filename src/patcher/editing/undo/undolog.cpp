/*
** The undo stacks as dictionaries, and the crash-recovery log built from them: the commands that lie between
** the state saved on disk and the current one, kept in a file of the editor-logs folder
** ($XDG_DATA_HOME/Norvane/Plix/editor-logs) so that they can be replayed after the process died.
**
** The file is a header line and records, each "<length> <checksum>\n", <length> bytes of JSON, "\n". The
** first record ("op" "snapshot") holds the "undo" entry of the commands to write; it is written to a
** temporary file, flushed to the disk and renamed over the log. Every later record is one stacking, undo or
** redo ("op" "push", "undo" or "redo") with its command, appended with a single write. A process killed at
** any moment leaves either a whole record or a cut one at the end; the reader stops at the first record cut
** short or failing its checksum, so what is replayed is every whole edit before it.
**
** Invariants: the log's writing state exists only while the controller records a log file (c_logpath != 0)
** or is about to make one; a log is appended to only when its first record stands for the saved serial
** number the patcher has now, and a record is appended only for a change noted while the file existed (any
** other change, a save, or a read-back makes the next write a fresh snapshot). Main thread only.
*/
#include "patcher/patcher_editing.h"

#include "app/prefs/prefs.h"
#include "app/workspace/workspace.h"
#include "files/files.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/class.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "platform/platform_files.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

struct _undolog {
    int fd = -1;                  /* the log open for appending, or -1 */
    bool snapshot = true;         /* the next write starts the file afresh */
    t_atom_long saved = 0;        /* the saved serial number the first record stands for */
    std::string pending;          /* records noted since the last write, in order */
};

namespace {

const char k_header[] = "plix-undo-log 1\n";
const long k_maxrecord = 64L * 1024 * 1024;   /* a longer record is refused as damaged */

uint32_t crc32(const char *p, size_t n)
{
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        made = true;
    }
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++)
        c = table[(c ^ (unsigned char)p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void frame(std::string &out, const char *body, size_t n)
{
    char head[48];
    std::snprintf(head, sizeof head, "%zu %08x\n", n, (unsigned)crc32(body, n));
    out += head;
    out.append(body, n);
    out += '\n';
}

t_jpatchercontroller *undolog_controller_of(t_undomanager *x)
{
    object *o = x ? x->m_owner : nullptr;
    if (!o || object_classname(o) != gensym("jpatchercontroller"))
        return nullptr;
    return reinterpret_cast<t_jpatchercontroller *>(o);
}

t_atom_long saved_serial(t_undomanager *x)
{
    t_jpatchercontroller *c = undolog_controller_of(x);
    return c && c->c_patcher ? c->c_patcher->p_savedserial : 0;
}

bool recovery_off()
{
    return g_plixapp_disablecrashrecovery != 0;
}

_undolog *logstate(t_undomanager *x)
{
    if (!x->m_log)
        x->m_log = new _undolog;
    return x->m_log;
}

void closelog(_undolog *l)
{
    if (l && l->fd >= 0) {
        ::close(l->fd);
        l->fd = -1;
    }
}

std::string fullname(short path, const char *name)
{
    // The folder's name with the file's appended: the file need not exist yet.
    char out[MAX_PATH_CHARS];
    if (!path || path_toabsolutesystempath(path, "", out) != 0)
        return std::string();
    std::string full = out;
    if (name && *name) {
        if (full.empty() || full.back() != '/')
            full += '/';
        full += name;
    }
    return full;
}

bool write_all(int fd, const char *p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= (size_t)w;
    }
    return true;
}

/* Serialised JSON of a dictionary, empty when it cannot be turned into text. */
std::string json_of(t_dictionary *d)
{
    t_handle h = nullptr;
    std::string out;
    if (jsonblob_write((object *)d, &h) == 0 && h && *h)
        out = *h;
    if (h)
        sysmem_freehandle(h);
    return out;
}

std::string op_record(char op, t_undoable_command *cmd)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return std::string();
    dictionary_appendsym(d, gensym("op"), gensym(op == 'p' ? "push" : op == 'u' ? "undo" : "redo"));
    t_dictionary *cd = dictionary_new();
    if (cd) {
        undoable_command_appendtodictionary(cmd, cd);
        dictionary_appenddictionary(d, gensym("command"), (object *)cd);
    }
    std::string body = json_of(d);
    object_free(d);
    std::string out;
    if (!body.empty())
        frame(out, body.data(), body.size());
    return out;
}

/* Writes the header and the first record to a temporary file, flushes it and renames it over the log; the
   log is then open for appending. false leaves the old file as it was. */
bool write_snapshot(t_jpatchercontroller *c, _undolog *l, t_dictionary *undo)
{
    std::string body;
    {
        t_dictionary *d = dictionary_new();
        if (!d)
            return false;
        dictionary_appendsym(d, gensym("op"), gensym("snapshot"));
        object *u = nullptr;
        if (dictionary_getdictionary(undo, gensym("undo"), &u) == 0 && u)
            dictionary_appenddictionary(d, gensym("undo"), (object *)dictionary_clone((t_dictionary *)u));
        body = json_of(d);
        object_free(d);
    }
    if (body.empty())
        return false;
    std::string bytes = k_header;
    frame(bytes, body.data(), body.size());
    std::string target = fullname(c->c_logpath, c->c_logname);
    if (target.empty())
        return false;
    std::string temp = target + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    closelog(l);
    l->fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    return l->fd >= 0;
}

/* ---- Reading */

struct Reader {
    const char *p;
    const char *end;
};

bool read_number(Reader &r, int base, uint64_t limit, uint64_t *out)
{
    uint64_t v = 0;
    const char *start = r.p;
    while (r.p < r.end) {
        int d;
        char ch = *r.p;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else
            break;
        if (v > (limit - (uint64_t)d) / (uint64_t)base)
            return false;
        v = v * (uint64_t)base + (uint64_t)d;
        r.p++;
    }
    *out = v;
    return r.p > start;
}

/* The next whole record's body, or false at the end or at a damaged record. */
bool next_record(Reader &r, std::string *body)
{
    uint64_t len = 0, sum = 0;
    if (!read_number(r, 10, (uint64_t)k_maxrecord, &len) || r.p >= r.end || *r.p++ != ' ')
        return false;
    if (!read_number(r, 16, 0xFFFFFFFFu, &sum) || r.p >= r.end || *r.p++ != '\n')
        return false;
    if ((uint64_t)(r.end - r.p) < len + 1)
        return false;
    const char *b = r.p;
    if (b[len] != '\n' || crc32(b, (size_t)len) != (uint32_t)sum)
        return false;
    r.p += len + 1;
    body->assign(b, (size_t)len);
    return true;
}

t_atom_long serial_of(t_dictionary *cmd)
{
    t_atom_long n = 0;
    dictionary_getlong(cmd, gensym("serialnumber"), &n);
    return n;
}

using Stack = std::deque<t_dictionary *>;   /* top first; owned */

void clear(Stack &s)
{
    for (t_dictionary *d : s)
        object_free(d);
    s.clear();
}

void load_stack(t_dictionary *undo, const char *key, Stack &s)
{
    object *arr = nullptr;
    if (dictionary_getatomarray(undo, gensym(key), &arr) != 0 || !arr)
        return;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &ac, &av);
    for (long i = 0; i < ac; i++) {
        object *o = atom_gettype(av + i) == A_OBJ ? (object *)atom_getobj(av + i) : nullptr;
        if (o && object_classname(o) == gensym("dictionary"))
            if (t_dictionary *copy = dictionary_clone((t_dictionary *)o))
                s.push_back(copy);
    }
}

void store_stack(t_dictionary *undo, const char *key, Stack &s)
{
    if (s.empty())
        return;
    std::vector<atom> atoms(s.size());
    for (size_t i = 0; i < s.size(); i++)
        atom_setobj(&atoms[i], (object *)s[i]);
    t_atomarray *a = atomarray_new((long)atoms.size(), atoms.data());
    if (!a) {
        clear(s);
        return;
    }
    atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
    s.clear();   // the array owns them now
    dictionary_appendatomarray(undo, gensym(key), (object *)a);
}

/* Moves the command from one stack's top to the other's, or puts the record's own copy there when the top is
   another command (its state came before the first record). */
void move_top(Stack &from, Stack &to, t_dictionary *cmd)
{
    if (!from.empty() && serial_of(from.front()) == serial_of(cmd)) {
        to.push_front(from.front());
        from.pop_front();
        object_free(cmd);
        return;
    }
    to.push_front(cmd);
}

// Stacks taken from the manager are written top first, keeping only the commands with lo < n <= hi.
void append_stack(t_dictionary *undo, const char *key, t_linklist *stack, t_atom_long lo, t_atom_long hi, bool whole)
{
    std::vector<atom> atoms;
    for (t_llelem *e = stack ? stack->l_head : nullptr; e; e = e->next) {
        auto *cmd = static_cast<t_undoable_command *>(e->thing);
        if (!whole && !(lo < cmd->c_serialnumber && cmd->c_serialnumber <= hi))
            continue;
        t_dictionary *cd = dictionary_new();
        if (!cd)
            continue;
        undoable_command_appendtodictionary(cmd, cd);
        atom a;
        atom_setobj(&a, (object *)cd);
        atoms.push_back(a);
    }
    if (atoms.empty())
        return;
    t_atomarray *arr = atomarray_new((long)atoms.size(), atoms.data());
    if (!arr) {
        for (atom &a : atoms)
            object_free(atom_getobj(&a));
        return;
    }
    atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(undo, gensym(key), (object *)arr);
}

void invocations_todictionary(t_linklist *list, t_dictionary *d, const char *key)
{
    std::vector<atom> atoms;
    for (t_llelem *e = list ? list->l_head : nullptr; e; e = e->next) {
        auto *inv = static_cast<t_invocation *>(e->thing);
        t_dictionary *id = dictionary_new();
        if (!id)
            continue;
        dictionary_appendsym(id, gensym("message"), inv->i_selector ? inv->i_selector : gensym(""));
        long count = 0;
        atom *copy = nullptr;
        if (inv->i_argc > 0 && cloneatoms((long)inv->i_argc, inv->i_argv, &count, &copy) == 0) {
            // An object that could not be cloned stays shared: it is written, never owned here.
            std::vector<bool> shared((size_t)count);
            for (long i = 0; i < count; i++)
                shared[(size_t)i] = atom_gettype(copy + i) == A_OBJ && atom_getobj(copy + i) == atom_getobj(inv->i_argv + i);
            for (long i = 0; i < count; i++)
                if (shared[(size_t)i])
                    atom_setsym(copy + i, gensym(""));
            t_atomarray *args = atomarray_new(count, copy);
            if (args) {
                atomarray_flags(args, ATOMARRAY_FLAG_FREECHILDREN);
                dictionary_appendatomarray(id, gensym("arguments"), (object *)args);
            } else {
                for (long i = 0; i < count; i++)
                    if (atom_gettype(copy + i) == A_OBJ && atom_getobj(copy + i))
                        object_free(atom_getobj(copy + i));
            }
            sysmem_freeptr(copy);
        } else {
            t_atomarray *args = atomarray_new(0, nullptr);
            if (args)
                dictionary_appendatomarray(id, gensym("arguments"), (object *)args);
        }
        atom a;
        atom_setobj(&a, (object *)id);
        atoms.push_back(a);
    }
    t_atomarray *arr = atomarray_new((long)atoms.size(), atoms.empty() ? nullptr : atoms.data());
    if (!arr) {
        for (atom &a : atoms)
            object_free(atom_getobj(&a));
        return;
    }
    atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(d, gensym(key), (object *)arr);
}

void invocations_fromdictionary(t_dictionary *d, const char *key, t_undoable_command *cmd, bool isdo,
                                object *target)
{
    object *arr = nullptr;
    if (dictionary_getatomarray(d, gensym(key), &arr) != 0 || !arr)
        return;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &ac, &av);
    for (long i = 0; i < ac; i++) {
        object *o = atom_gettype(av + i) == A_OBJ ? (object *)atom_getobj(av + i) : nullptr;
        if (!o || object_classname(o) != gensym("dictionary"))
            continue;
        auto *id = (t_dictionary *)o;
        atom msg;
        if (dictionary_getatom(id, gensym("message"), &msg) != 0 || atom_gettype(&msg) != A_SYM)
            continue;
        long argc = 0;
        atom *argv = nullptr;
        object *args = nullptr;
        if (dictionary_getatomarray(id, gensym("arguments"), &args) == 0 && args)
            atomarray_getatoms((t_atomarray *)args, &argc, &argv);
        // Texts come back from JSON as string objects; the handlers take symbols (a text typed into a box as
        // either). A view of the array's atoms: the clone below owns copies, the array keeps its own.
        std::vector<atom> texts(argv, argv + argc);
        for (atom &a : texts)
            if (atom_gettype(&a) == A_OBJ && object_classname(atom_getobj(&a)) == gensym("string"))
                atom_setsym(&a, gensym(string_getptr((t_string *)atom_getobj(&a))));
        t_invocation *view = invocation_new(target, atom_getsym(&msg), argc, texts.empty() ? nullptr : texts.data());
        if (!view)
            continue;
        t_invocation *inv = invocation_clone(view);
        view->i_argc = 0;   // the objects are the array's
        object_free(view);
        if (!inv)
            continue;
        // In the order written: adding an undo invocation would put it first, reversing the list.
        linklist_append(isdo ? cmd->c_do : cmd->c_undo, inv);
    }
}

void free_stack_list(t_linklist *l)
{
    linklist_clear(l);
}

/* Serial numbers read from outside: positive and far from the end of the range, so that the replay's "one
   more" never overflows. The undo stack's numbers fall from the top down, the redo stack's rise: a command
   out of that order is skipped, so that the stacks read back keep the manager's order. */
const t_atom_long k_maxserial = (t_atom_long)1 << 53;

void commands_fromarray(t_dictionary *undo, const char *key, t_linklist *stack, object *target, bool falling)
{
    object *arr = nullptr;
    if (dictionary_getatomarray(undo, gensym(key), &arr) != 0 || !arr)
        return;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &ac, &av);
    for (long i = 0; i < ac; i++) {
        object *o = atom_gettype(av + i) == A_OBJ ? (object *)atom_getobj(av + i) : nullptr;
        if (!o || object_classname(o) != gensym("dictionary"))
            continue;
        t_atom_long n = serial_of((t_dictionary *)o);
        t_undoable_command *last = stack->l_tail ? static_cast<t_undoable_command *>(stack->l_tail->thing) : nullptr;
        if (n <= 0 || n > k_maxserial || (last && (falling ? n >= last->c_serialnumber : n <= last->c_serialnumber)))
            continue;
        if (t_undoable_command *cmd = undoable_command_new_fromdictionary((t_dictionary *)o, target))
            linklist_append(stack, cmd);
    }
}

t_undoable_command *stacktop(t_linklist *l)
{
    return l && l->l_head ? static_cast<t_undoable_command *>(l->l_head->thing) : nullptr;
}

long notice_fun(t_jpatcher *p, void *)
{
    auto *c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
    if (!c || undomanager_topserialnumber(c->c_undomanager) == p->p_savedserial)
        return 0;
    t_plixworkspace *ws = plixworkspace_getglobal();
    char flag = 0;
    if (!plixworkspace_inside_restore(ws, &flag) || !flag)
        return 0;
    // The patcher's window comes forward (made when it has none), so that the notice is seen.
    if (!jpatcher_hasvisibleview(p))
        object_method(p, gensym("vis"));
    jpatcher_error_obtrusive(p, nullptr, "Unsaved changes were restored! Revert or undo to rollback.", nullptr,
                             nullptr, gensym("unsaved_noshow"));
    return 0;
}

struct FolderCache {
    std::string folder;
    short path = 0;
};

} // namespace

extern "C" {

/* ---- Dictionary form */

void undoable_command_appendtodictionary(t_undoable_command *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    dictionary_appendstring(d, gensym("name"), x->c_name ? x->c_name : "");
    dictionary_appendlong(d, gensym("serialnumber"), x->c_serialnumber);
    invocations_todictionary(x->c_do, d, "do_invocations");
    invocations_todictionary(x->c_undo, d, "undo_invocations");
}

t_undoable_command *undoable_command_new_fromdictionary(t_dictionary *d, object *target)
{
    if (!d)
        return nullptr;
    const char *name = "";
    atom a;
    if (dictionary_getatom(d, gensym("name"), &a) == 0) {
        if (atom_gettype(&a) == A_SYM)
            name = atom_getsym(&a)->s_name;
        else
            dictionary_getstring(d, gensym("name"), &name);
    }
    t_undoable_command *cmd = undoable_command_new(name ? name : "");
    if (!cmd)
        return nullptr;
    t_atom_long n = 0;
    dictionary_getlong(d, gensym("serialnumber"), &n);
    cmd->c_serialnumber = n;
    invocations_fromdictionary(d, "do_invocations", cmd, true, target);
    invocations_fromdictionary(d, "undo_invocations", cmd, false, target);
    return cmd;
}

t_plixerr undomanager_appendtodictionary(t_undomanager *x, t_dictionary *d, long whole)
{
    if (!x || !d)
        return PLIX_ERR_GENERIC;
    t_atom_long s = saved_serial(x), t = undomanager_topserialnumber(x);
    t_atom_long lo = s < t ? s : t, hi = s < t ? t : s;
    t_dictionary *undo = dictionary_new();
    if (!undo)
        return PLIX_ERR_GENERIC;
    dictionary_appendlong(undo, gensym("savedserialnumber"), x->m_baseserial);
    append_stack(undo, "undostack", x->m_undostack, lo, hi, whole != 0);
    append_stack(undo, "redostack", x->m_redostack, lo, hi, whole != 0);
    if (!dictionary_hasentry(undo, gensym("undostack")) && !dictionary_hasentry(undo, gensym("redostack"))) {
        object_free(undo);
        return PLIX_ERR_GENERIC;
    }
    dictionary_appenddictionary(d, gensym("undo"), (object *)undo);
    return PLIX_ERR_NONE;
}

t_plixerr undomanager_fromdictionary(t_undomanager *x, t_dictionary *d)
{
    object *u = nullptr;
    if (!x || !d || dictionary_getdictionary(d, gensym("undo"), &u) != 0 || !u)
        return PLIX_ERR_GENERIC;
    auto *undo = (t_dictionary *)u;
    t_atom_long base = 0;
    dictionary_getlong(undo, gensym("savedserialnumber"), &base);
    if (base < 0 || base > k_maxserial)
        base = 0;
    x->m_baseserial = x->m_lastserial = base;
    free_stack_list(x->m_undostack);
    free_stack_list(x->m_redostack);
    commands_fromarray(undo, "undostack", x->m_undostack, x->m_owner, true);
    commands_fromarray(undo, "redostack", x->m_redostack, x->m_owner, false);
    // Every redo number lies above the undo stack's top, as the manager keeps them: a command read otherwise
    // is dropped (the redo stack's numbers rise from its top, so those are its first ones).
    if (t_undoable_command *ut = stacktop(x->m_undostack))
        while (t_undoable_command *r = stacktop(x->m_redostack)) {
            if (r->c_serialnumber > ut->c_serialnumber)
                break;
            linklist_deleteindex(x->m_redostack, 0);
        }
    // The next number given out must lie above every number read, or two commands would share one.
    if (t_undoable_command *c = stacktop(x->m_undostack))
        if (c->c_serialnumber > x->m_lastserial)
            x->m_lastserial = c->c_serialnumber;
    if (x->m_redostack->l_tail) {
        auto *c = static_cast<t_undoable_command *>(x->m_redostack->l_tail->thing);
        if (c->c_serialnumber > x->m_lastserial)
            x->m_lastserial = c->c_serialnumber;
    }
    return PLIX_ERR_NONE;
}

t_plixerr undomanager_restorefromdictionary(t_undomanager *x, t_dictionary *d, t_atom_long saved)
{
    if (!x || undomanager_fromdictionary(x, d) != 0)
        return PLIX_ERR_GENERIC;
    long moved = 0;
    while (t_undoable_command *c = stacktop(x->m_redostack)) {
        if (c->c_serialnumber >= x->m_lastserial)
            x->m_lastserial = c->c_serialnumber + 1;
        if (c->c_serialnumber > saved)
            break;
        linklist_chuckindex(x->m_redostack, 0);
        linklist_insertindex(x->m_undostack, c, 0);
        moved++;
    }
    for (long i = 0; i < moved; i++)
        undomanager_undo(x);
    moved = 0;
    while (t_undoable_command *c = stacktop(x->m_undostack)) {
        if (c->c_serialnumber >= x->m_lastserial)
            x->m_lastserial = c->c_serialnumber + 1;
        if (c->c_serialnumber <= saved)
            break;
        linklist_chuckindex(x->m_undostack, 0);
        linklist_insertindex(x->m_redostack, c, 0);
        moved++;
    }
    for (long i = 0; i < moved; i++)
        undomanager_redo(x);
    if (x->m_baseserial == 0 && saved > 0)
        x->m_baseserial = saved;
    return PLIX_ERR_NONE;
}

t_dictionary *undolog_read(const char *bytes, long size)
{
    const size_t hl = sizeof k_header - 1;
    if (!bytes || size < (long)hl || std::memcmp(bytes, k_header, hl) != 0)
        return nullptr;
    Reader r{bytes + hl, bytes + size};
    std::string body;
    Stack undo, redo;
    t_atom_long base = 0;
    bool first = true;
    while (next_record(r, &body)) {
        t_dictionary *rec = dictionary_fromjson(body.c_str());
        if (!rec)
            break;
        symbol *op = nullptr;
        dictionary_getsym(rec, gensym("op"), &op);
        bool ok = true;
        if (first) {
            object *u = nullptr;
            ok = op == gensym("snapshot") && dictionary_getdictionary(rec, gensym("undo"), &u) == 0 && u;
            if (ok) {
                dictionary_getlong((t_dictionary *)u, gensym("savedserialnumber"), &base);
                load_stack((t_dictionary *)u, "undostack", undo);
                load_stack((t_dictionary *)u, "redostack", redo);
            }
        } else {
            object *c = nullptr;
            ok = dictionary_getdictionary(rec, gensym("command"), &c) == 0 && c &&
                 object_classname(c) == gensym("dictionary");
            t_dictionary *cmd = ok ? dictionary_clone((t_dictionary *)c) : nullptr;
            ok = ok && cmd;
            if (ok && op == gensym("push")) {
                clear(redo);
                undo.push_front(cmd);
            } else if (ok && op == gensym("undo")) {
                move_top(undo, redo, cmd);
            } else if (ok && op == gensym("redo")) {
                move_top(redo, undo, cmd);
            } else {
                if (cmd)
                    object_free(cmd);
                ok = false;
            }
        }
        object_free(rec);
        if (!ok)
            break;
        first = false;
    }
    if (first) {
        clear(undo);
        clear(redo);
        return nullptr;
    }
    t_dictionary *out = dictionary_new();
    t_dictionary *u = dictionary_new();
    if (!out || !u) {
        if (out)
            object_free(out);
        if (u)
            object_free(u);
        clear(undo);
        clear(redo);
        return nullptr;
    }
    dictionary_appendlong(u, gensym("savedserialnumber"), base);
    store_stack(u, "undostack", undo);
    store_stack(u, "redostack", redo);
    dictionary_appenddictionary(out, gensym("undo"), (object *)u);
    return out;
}

/* ---- The log's life */

void undomanager_lognote(t_undomanager *x, char op, t_undoable_command *cmd)
{
    if (!x)
        return;
    t_jpatchercontroller *c = undolog_controller_of(x);
    if (!c || !c->c_logpath || recovery_off())
        return;
    _undolog *l = logstate(x);
    if (l->snapshot || x->m_loading) {
        l->snapshot = true;
        return;
    }
    assert(c->c_logpath && "records are noted only while the log file exists");
    std::string rec = op_record(op, cmd);
    if (rec.empty())
        l->snapshot = true;
    else
        l->pending += rec;
}

void undomanager_logrelease(t_undomanager *x)
{
    if (x && x->m_log) {
        closelog(x->m_log);
        delete x->m_log;
        x->m_log = nullptr;
    }
}

void undomanager_updatelogfile(t_undomanager *x)
{
    if (x && x->m_logqelem)
        qelem_set(x->m_logqelem);
}

void undomanager_doupdatelogfile(t_undomanager *x)
{
    t_jpatchercontroller *c = undolog_controller_of(x);
    if (!c || recovery_off())
        return;
    _undolog *l = logstate(x);
    t_atom_long saved = saved_serial(x);
    if (undomanager_topserialnumber(x) == saved) {
        jpatchercontroller_deletelogfile(c, 1);
        return;
    }
    if (!c->c_logpath) {
        jpatchercontroller_createlogfile(c);
        if (!c->c_logpath)
            return;
        l->snapshot = true;
    }
    if (l->saved != saved || l->fd < 0)
        l->snapshot = true;
    if (!l->snapshot) {
        assert(l->fd >= 0 && l->saved == saved && "a log is appended to only for the saved state it stands for");
        if (!l->pending.empty() && !write_all(l->fd, l->pending.data(), l->pending.size()))
            l->snapshot = true;   // a part may have gone out: the next write starts afresh
        else {
            l->pending.clear();
            return;
        }
    }
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    if (undomanager_appendtodictionary(x, d, 0) == 0 && write_snapshot(c, l, d)) {
        l->snapshot = false;
        l->saved = saved;
        l->pending.clear();
    }
    object_free(d);
}

void undomanager_loadfromlogfile(t_undomanager *x)
{
    t_jpatchercontroller *c = undolog_controller_of(x);
    if (!x || recovery_off())
        return;
    x->m_loading = 1;
    t_atom_long saved = saved_serial(x);
    if (c && c->c_logpath && !undomanager_canundo(x) && !undomanager_canredo(x)) {
        std::string name = fullname(c->c_logpath, c->c_logname);
        FILE *f = name.empty() ? nullptr : std::fopen(name.c_str(), "rb");
        if (f) {
            std::string bytes;
            char buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                bytes.append(buf, n);
            std::fclose(f);
            if (t_dictionary *d = undolog_read(bytes.data(), (long)bytes.size())) {
                undomanager_restorefromdictionary(x, d, saved);
                object_free(d);
            }
        }
    }
    if (x->m_baseserial == 0 && saved > 0)
        x->m_baseserial = saved;
    x->m_loading = 0;
    logstate(x)->snapshot = true;   // the file is rewritten from the stacks as they now are
    logstate(x)->pending.clear();
}

short jpatchercontroller_geteditorlogspath(void)
{
    static FolderCache cache;
    std::string data = platform_files_datahome();
    if (data.empty())
        return 0;
    std::string folder = data + "/Norvane/Plix/editor-logs";
    if (cache.path && cache.folder == folder)
        return cache.path;
    std::string part;
    for (const char *step : {"/Norvane", "/Plix", "/editor-logs"}) {
        part = part.empty() ? data + step : part + step;
        platform_files_makefolder(part.c_str(), 0700);
    }
    short path = 0;
    char file[MAX_PATH_CHARS] = "";
    if (path_frompathname(folder.c_str(), &path, file) != 0 || file[0])
        return 0;
    cache.folder = folder;
    cache.path = path;
    return path;
}

t_plixerr jpatchercontroller_createlogfile(t_jpatchercontroller *c)
{
    if (!c || c->c_logpath)
        return PLIX_ERR_GENERIC;
    short folder = jpatchercontroller_geteditorlogspath();
    if (!folder)
        return PLIX_ERR_GENERIC;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "stack-%d-%.2d-%.2d_%.2d-%.2d-%.2d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    char name[512];
    std::snprintf(name, sizeof name, "%s.log", stamp);
    for (int k = 1; path_exists(folder, name); k++)
        std::snprintf(name, sizeof name, "%s[%d].log", stamp, k);
    std::string full = fullname(folder, name);
    if (full.empty())
        return PLIX_ERR_GENERIC;
    int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return PLIX_ERR_GENERIC;
    ::close(fd);
    c->c_logpath = folder;
    std::snprintf(c->c_logname, sizeof c->c_logname, "%s", name);
    if (c->c_patcher)
        object_method(c->c_patcher, psym_notifyplixworkspacechange);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_deletelogfile(t_jpatchercontroller *c, long notify)
{
    if (!c || !c->c_logpath)
        return PLIX_ERR_GENERIC;
    if (c->c_undomanager && c->c_undomanager->m_log) {
        closelog(c->c_undomanager->m_log);
        c->c_undomanager->m_log->snapshot = true;
        c->c_undomanager->m_log->pending.clear();
    }
    path_deletefile(c->c_logname, c->c_logpath);
    c->c_logpath = 0;
    c->c_logname[0] = 0;
    if (notify && c->c_patcher)
        object_method(c->c_patcher, psym_notifyplixworkspacechange);
    return PLIX_ERR_NONE;
}

void jpatchercontroller_getlogfilepath(t_jpatchercontroller *c, short *path, char *name)
{
    if (path)
        *path = c ? c->c_logpath : 0;
    if (name)
        std::snprintf(name, 512, "%s", c ? c->c_logname : "");
}

void jpatchercontroller_setlogfilename(t_jpatchercontroller *c, const char *name)
{
    if (!c || !name || !*name || std::strchr(name, '/'))
        return;
    short folder = jpatchercontroller_geteditorlogspath();
    if (!folder || !path_exists(folder, name))
        return;
    if (c->c_undomanager && c->c_undomanager->m_log)
        closelog(c->c_undomanager->m_log);
    c->c_logpath = folder;
    std::snprintf(c->c_logname, sizeof c->c_logname, "%s", name);
}

void jpatchercontroller_restorependingchanges(t_jpatchercontroller *c)
{
    if (c)
        undomanager_loadfromlogfile(c->c_undomanager);
}

void jpatchercontroller_restoreundofromdictionary(t_jpatchercontroller *c, t_dictionary *d)
{
    if (c && c->c_undomanager && d)
        undomanager_fromdictionary(c->c_undomanager, d);
}

void jpatchercontroller_notifyloadfinished(t_jpatchercontroller *c)
{
    if (c && c->c_patcher)
        jpatcher_traverse(c->c_patcher, notice_fun, nullptr, nullptr);
}

} // extern "C"

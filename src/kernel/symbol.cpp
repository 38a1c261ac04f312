/*
** The symbol table: a fixed open-addressed table of static symbols, then 32,749 singly linked chains of
** run-time records. Invariants: records, names and blocks are never freed or moved; a record is complete
** before it becomes a chain head (release store), so lookups walk the chains without the lock; only the
** creating path takes the mutex. Stored names are at most SYMTAB_MAXNAME characters and every lookup
** compares (and hashes) its text cut to that length, so a long text always finds the symbol it made.
*/
#include "kernel/symbol.h"
#include "kernel/atom.h"
#include "kernel/commonsyms.h"
#include "kernel/post.h"
#include "kernel/sysmem.h"
#include "kernel/systhread.h"
#include "platform/platform_log.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// A run-time symbol: the public two words, then the private chain link.
struct symrec {
    symbol sym;
    symrec *next;
};
static_assert(sizeof(symrec) == 24, "run-time symbols are three words");
static_assert(offsetof(symrec, sym) == 0, "a record's address is its symbol's address");

// A static-table slot keeps its symbol's hash so that a probe rarely follows the pointer to the name.
struct staticslot {
    uint64_t hash;
    symbol *sym;
};

staticslot *s_static;              // SYMTAB_STATIC_SLOTS slots, written only while building
// One bit per hash value modulo 4096, set for the hashes of static names: most run-time names skip the
// static probe without touching the 31 KB table.
constexpr uint64_t kStaticFilterBits = 4096;
uint64_t s_static_filter[kStaticFilterBits / 64];
symrec **s_heads;                  // SYMTAB_CHAINHEADS heads, read with acquire loads
symrec *s_symblock;                // current symbol block and records used in it
long s_symused;
char *s_strblock;                  // current string block and bytes used in it
size_t s_strused;
t_systhread_mutex s_mutex;
std::atomic<bool> s_built{false};

std::atomic<int> s_context{0};     // the three digits of the working text, as a number
std::atomic<int32_t> s_inuse{0};

inline uint64_t sbyte(char ch)
{
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(ch)));
}

// The hash over at most 16 characters starting at p: h = 1, then h = (h + c) * c per character (64-bit
// wrap-around). Four steps fold into h * P + Q with P and Q independent of h, so the multiplications of a
// block overlap instead of waiting on each other; the result is the same.
inline uint64_t hash16(const char *p)
{
    uint64_t h = 1;
    int i = 0;
    for (; i < 16 && p[i] && p[i + 1] && p[i + 2] && p[i + 3]; i += 4) {
        uint64_t c1 = sbyte(p[i]), c2 = sbyte(p[i + 1]), c3 = sbyte(p[i + 2]), c4 = sbyte(p[i + 3]);
        // Four steps from h give h * (c1 c2 c3 c4) plus the same four steps from 0.
        uint64_t prod = (c1 * c2) * (c3 * c4);
        uint64_t sum = (((c1 * c1 + c2) * c2 + c3) * c3 + c4) * c4;
        h = h * prod + sum;
    }
    for (; i < 16 && p[i]; i++) {
        uint64_t c = sbyte(p[i]);
        h = (h + c) * c;
    }
    return h;
}

inline bool is_objname(const char *s)
{
    return s[0] == 'o' && s[1] == 'b' && s[2] == 'j' && s[3] == ':';
}

// The hash of the name as the table stores it (cut to SYMTAB_MAXNAME): only "obj:" names need the length.
inline uint64_t name_hash(const char *s)
{
    if (is_objname(s)) {
        size_t n = strnlen(s, SYMTAB_MAXNAME);
        if (n > 16)
            return hash16(s + n - 16);
    }
    return hash16(s);
}

// Equal as stored: a text longer than SYMTAB_MAXNAME matches the name made from its first SYMTAB_MAXNAME.
// Inline: names are short, and a library call costs more than the comparison.
inline bool name_equal_bytes(const char *stored, const char *s, size_t from = 0)
{
    for (size_t i = from; i < SYMTAB_MAXNAME; i++) {
        if (stored[i] != s[i])
            return false;
        if (!stored[i])
            return true;
    }
    return true;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SYMTAB_BYTEWISE_COMPARE 1
#endif

// For names stored in the table's own string blocks only (see SYMTAB_NAMESLACK).
inline bool name_equal(const char *stored, const char *s)
{
#ifdef SYMTAB_BYTEWISE_COMPARE
    return name_equal_bytes(stored, s);
#else
    // Eight bytes at a time while the caller's eight bytes lie in one page (so the read cannot fault);
    // bytes after the stored terminator are masked off. Stored names sit in our own blocks, which keep
    // SYMTAB_NAMESLACK readable bytes after the last name.
    constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    for (size_t i = 0; i < SYMTAB_MAXNAME + 1; i += 8) {
        if ((reinterpret_cast<uintptr_t>(s + i) & 4095) > 4096 - 8)
            return name_equal_bytes(stored, s, i);
        uint64_t a, b;
        std::memcpy(&a, stored + i, 8);
        std::memcpy(&b, s + i, 8);
        uint64_t zero = (a - ones) & ~a & highs; // lowest set bit marks the stored terminator
        if (!zero) {
            if (a != b)
                return false;
            continue;
        }
        unsigned k = static_cast<unsigned>(__builtin_ctzll(zero)) / 8; // terminator's byte index
        uint64_t before = k ? (~0ULL >> (64 - 8 * k)) : 0;
        if ((a ^ b) & before)
            return false;
        // The text ends here too, or it is longer than a cut name and equal up to the cut.
        return static_cast<char>(b >> (8 * k)) == 0 || i + k == SYMTAB_MAXNAME;
    }
    return true;
#endif
}

symbol *find(const char *s, uint64_t h, long *chain)
{
    long c = static_cast<long>(h % SYMTAB_CHAINS);
    if (s_heads)
        __builtin_prefetch(&s_heads[c]);
    uint64_t bit = h % kStaticFilterBits;
    if (s_static && (s_static_filter[bit / 64] >> (bit % 64) & 1)) {
        for (uint64_t i = h % SYMTAB_STATIC_SLOTS;; i = (i + 1) % SYMTAB_STATIC_SLOTS) {
            const staticslot &slot = s_static[i];
            if (!slot.sym)
                break;
            if (slot.hash == h && name_equal_bytes(slot.sym->s_name, s))
                return slot.sym;
        }
    }
    if (s_heads) {
        for (symrec *r = __atomic_load_n(&s_heads[c], __ATOMIC_ACQUIRE); r; r = r->next)
            if (name_equal(r->sym.s_name, s))
                return &r->sym;
    }
    if (chain)
        *chain = c;
    return nullptr;
}

// A string block with slack after it, so that comparing eight bytes at a time never reads past it.
constexpr size_t SYMTAB_NAMESLACK = 8;
char *new_stringblock()
{
    return sysmem_newptrclear(SYMTAB_STRINGBLOCK + SYMTAB_NAMESLACK);
}

// Allocates the blocks and fills the static table. Runs once, before any symbol is looked up.
void build_table()
{
    s_strblock = new_stringblock();
    if (!s_strblock)
        hate("no space for symtab");
    s_symblock = reinterpret_cast<symrec *>(sysmem_newptrclear(SYMTAB_SYMBLOCK * sizeof(symrec)));
    if (!s_symblock)
        hate("no space for symtab 2");
    s_heads = reinterpret_cast<symrec **>(sysmem_newptrclear(SYMTAB_CHAINHEADS * sizeof(symrec *)));
    if (!s_heads)
        hate("no space for symtab 3");
    s_strused = 0;
    s_symused = 0;
    systhread_mutex_new(&s_mutex, SYSTHREAD_MUTEX_NORMAL);

    symbols_init();

    auto *table = reinterpret_cast<staticslot *>(sysmem_newptrclear(SYMTAB_STATIC_SLOTS * sizeof(staticslot)));
    if (table) {
        for (symbol &x : symtab_static_symbols) {
            uint64_t h = rawhash(x.s_name);
            uint64_t i = h % SYMTAB_STATIC_SLOTS;
            while (table[i].sym)
                i = (i + 1) % SYMTAB_STATIC_SLOTS;
            table[i] = {h, &x};
            s_static_filter[h % kStaticFilterBits / 64] |= uint64_t(1) << (h % kStaticFilterBits % 64);
        }
    }
    s_static = table;
}

void ensure_built()
{
    if (s_built.load(std::memory_order_acquire))
        return;
    static std::once_flag once;
    std::call_once(once, [] {
        build_table();
        s_built.store(true, std::memory_order_release);
    });
}

// Makes the record for a name known to be absent from chain c. Called with the mutex held.
symbol *make_symbol(const char *s, long c)
{
    if (!s_symblock || s_symused >= SYMTAB_SYMBLOCK) {
        auto *block = reinterpret_cast<symrec *>(sysmem_newptrclear(SYMTAB_SYMBLOCK * sizeof(symrec)));
        if (!block) {
            hate("no space for new symbol");
            return nullptr;
        }
        s_symblock = block;
        s_symused = 0;
    }
    size_t len = strnlen(s, SYMTAB_MAXNAME);
    if (!s_strblock || SYMTAB_STRINGBLOCK - s_strused < len + 1) {
        char *block = new_stringblock();
        if (!block) {
            hate("no space for new string");
            return nullptr;
        }
        s_strblock = block;
        s_strused = 0;
    }
    char *name = s_strblock + s_strused;
    std::memcpy(name, s, len);
    name[len] = 0;
    s_strused += len + 1;

    symrec *r = &s_symblock[s_symused++];
    r->sym.s_name = name;
    r->sym.s_thing = nullptr;
    r->next = __atomic_load_n(&s_heads[c], __ATOMIC_RELAXED);
    // Publish last: a reader that sees the new head sees a complete record.
    __atomic_store_n(&s_heads[c], r, __ATOMIC_RELEASE);
    return &r->sym;
}

// Interns a name that has had its substitution.
symbol *intern(const char *s)
{
    uint64_t h = name_hash(s);
    if (symbol *x = find(s, h, nullptr))
        return x;

    systhread_mutex_lock(s_mutex);
    long c = 0;
    symbol *x = find(s, h, &c);
    if (!x)
        x = make_symbol(s, c);
    systhread_mutex_unlock(s_mutex);
    return x;
}

symbol *gensym_substituted(const char *s)
{
    // The name is at most the working text: three digits and 32,764 characters.
    size_t rest = strnlen(s + 3, SYMTAB_STRINGBLOCK - 4);
    std::string name;
    name.reserve(3 + rest);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", s_context.load(std::memory_order_relaxed));
    name.append(digits, 3);
    name.append(s + 3, rest);
    return intern(name.c_str());
}

} // namespace

extern "C" {

void mess_init(void)
{
    ensure_built();
    common_symbols_init();
}

t_ptr_size rawhash(const char *s)
{
    if (!s)
        return 1;
    if (is_objname(s)) {
        size_t n = std::strlen(s);
        if (n > 16)
            return hash16(s + n - 16);
    }
    return hash16(s);
}

symbol *lookupsym(const char *s, long *chain)
{
    if (!s)
        s = "";
    ensure_built();
    return find(s, name_hash(s), chain);
}

symbol *gensym(const char *s)
{
    if (!s)
        s = "";
    ensure_built();

    // "---name" under substitution becomes "NNNname"; a fourth dash turns it off.
    if (s[0] == '-' && s[1] == '-' && s[2] == '-' && s[3] != '-' && s_inuse.load(std::memory_order_relaxed))
        return gensym_substituted(s);
    return intern(s);
}

t_atom_long symtab_total(void)
{
    ensure_built();
    t_atom_long count = SYMTAB_STATIC_COUNT;
    // Posted before taking the lock: posting may intern names.
    post("%lld static symbols", static_cast<long long>(count));
    systhread_mutex_lock(s_mutex);
    for (long i = 0; i < SYMTAB_CHAINHEADS; i++)
        for (symrec *r = s_heads[i]; r; r = r->next)
            count++;
    systhread_mutex_unlock(s_mutex);
    return count;
}

void utils_setcontext(void *, t_atom_long n)
{
    // Only the last three decimal digits are kept; a negative number counts by its magnitude.
    unsigned long long m = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    s_context.store(static_cast<int>(m % 1000), std::memory_order_relaxed);
}

short utils_usecontext(short flag)
{
    int32_t old = s_inuse.exchange(flag != 0 ? 1 : 0, std::memory_order_relaxed);
    return static_cast<short>(old);
}

long utils_getcontextnumber(void)
{
    return s_context.load(std::memory_order_relaxed);
}

int32_t utils_contextinuse(void)
{
    return s_inuse.load(std::memory_order_relaxed);
}

symbol *getdollsym(symbol *s, t_atom_long argc, atom *argv)
{
    if (!s || argc <= 0 || !argv)
        return nullptr;
    const char *name = s->s_name;
    if (name[0] < '0')
        return nullptr;
    // One digit only: "12x" is argument 1 followed by "2x". Argument d must exist (d < argc).
    t_atom_long d = name[0] - '0';
    if (d >= argc)
        return nullptr;
    char joined[SYMTAB_MAXDOLLSYM + 1];
    std::snprintf(joined, sizeof joined, "%s%s", atom_string(&argv[d]), name + 1);
    return gensym(joined);
}

void helpstring(void)
{
}

} // extern "C"

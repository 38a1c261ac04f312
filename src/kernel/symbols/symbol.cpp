/*
** The symbol table: a fixed open-addressed table of static symbols, then 32,749 singly linked chains of
** run-time records. Invariants: records, names and blocks are never freed or moved; a record is complete
** before it becomes a chain head (release store), so lookups walk the chains without the lock; only the
** creating path takes the mutex. Every string block keeps 16 readable bytes after its end, so a stored
** name can be read a word at a time. Stored names are at most SYMTAB_MAXNAME characters and every lookup
** compares (and hashes) its text cut to that length, so a long text always finds the symbol it made.
*/
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/services/post.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"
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
// Two bits per static name, picked by the high bits of its hash times an odd constant (the hash's low
// bits are poor: an even character leaves zero bits behind). A run-time name probes the 31 KB static
// table only when both its bits are set, about one time in 65; the filter itself stays in sixteen lines.
constexpr unsigned kStaticFilterLog = 13;
uint64_t s_static_filter[(1u << kStaticFilterLog) / 64];
symrec **s_heads;                  // SYMTAB_CHAINHEADS heads, read with acquire loads
symrec *s_symblock;                // current symbol block and records used in it
long s_symused;
char *s_strblock;                  // current string block and bytes used in it
size_t s_strused;
t_systhread_mutex s_mutex;
std::atomic<bool> s_built{false};

std::atomic<int> s_context{0};     // the three digits of the working text, as a number
std::atomic<int32_t> s_inuse{0};

inline uint64_t filter_mix(uint64_t h)
{
    return h * 0x9E3779B97F4A7C15ULL;
}

inline bool filter_has(uint64_t m, unsigned shift)
{
    uint64_t bit = (m >> shift) & ((1u << kStaticFilterLog) - 1);
    return s_static_filter[bit / 64] >> (bit % 64) & 1;
}

inline void filter_set(uint64_t m, unsigned shift)
{
    uint64_t bit = (m >> shift) & ((1u << kStaticFilterLog) - 1);
    s_static_filter[bit / 64] |= uint64_t(1) << (bit % 64);
}

inline bool maybe_static(uint64_t h)
{
    uint64_t m = filter_mix(h);
    return filter_has(m, 64 - kStaticFilterLog) && filter_has(m, 64 - 2 * kStaticFilterLog);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SYMTAB_BYTEWISE 1 // word reads past a terminator are outside the sanitizers' model
#endif
#if defined(__has_feature) // clang names its sanitizers only here
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(hwaddress_sanitizer)
#define SYMTAB_BYTEWISE 1
#endif
#endif
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#define SYMTAB_BYTEWISE 1 // the word masks below take the first byte as the lowest
#endif

#ifndef SYMTAB_BYTEWISE
constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;

// The lowest set bit marks the word's first zero byte (bits above it may be false).
inline uint64_t zero_bytes(uint64_t w)
{
    return (w - kOnes) & ~w & kHighs;
}

// The low k bytes of a word, 1 <= k <= 8.
inline uint64_t low_bytes(unsigned k)
{
    return ~0ULL >> (64 - 8 * k);
}
#endif

// A text's first 16 bytes as two little-endian words, zero from the terminator on, and how many of them
// are characters (16 when the text is longer). Read once per lookup: the length picks the hash steps
// and the words settle most name comparisons without a loop.
struct head16 {
    uint64_t w[2];
    unsigned n;
};

inline head16 read_head(const char *p)
{
    head16 r{{0, 0}, 0};
#ifndef SYMTAB_BYTEWISE
    // Both words at once unless they would reach into the next page, which may be unmapped.
    if ((reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16) {
        std::memcpy(&r.w[0], p, 8);
        std::memcpy(&r.w[1], p + 8, 8);
        if (uint64_t z = zero_bytes(r.w[0])) {
            r.n = static_cast<unsigned>(__builtin_ctzll(z)) / 8;
            r.w[0] &= r.n ? low_bytes(r.n) : 0;
            r.w[1] = 0;
        } else if (uint64_t z1 = zero_bytes(r.w[1])) {
            unsigned k = static_cast<unsigned>(__builtin_ctzll(z1)) / 8;
            r.w[1] &= k ? low_bytes(k) : 0;
            r.n = 8 + k;
        } else {
            r.n = 16;
        }
        return r;
    }
#endif
    for (; r.n < 16 && p[r.n]; r.n++)
        r.w[r.n / 8] |= uint64_t(static_cast<unsigned char>(p[r.n])) << (8 * (r.n % 8));
    return r;
}

inline uint64_t widen(char ch)
{
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(ch)));
}

// One hash step: h = (h + c) * c, c the character as a signed byte widened to 64 bits (wrap-around).
inline uint64_t hash_step(uint64_t h, char ch)
{
    uint64_t c = widen(ch);
    return (h + c) * c;
}

// Four hash steps from h: h * A + B, where A (the product of the four characters) and B (the four steps
// from 0) do not depend on h, so they are worked out while earlier characters are still being hashed.
inline uint64_t hash_block(uint64_t h, const char *p)
{
    uint64_t c1 = widen(p[0]), c2 = widen(p[1]), c3 = widen(p[2]), c4 = widen(p[3]);
    uint64_t A = (c1 * c2) * (c3 * c4);
    uint64_t B = (((c1 * c1 + c2) * c2 + c3) * c3 + c4) * c4;
    // Keeps the compiler from folding A and B back into one serial chain of steps.
    __asm__("" : "+r"(A), "+r"(B));
    return h * A + B;
}

// The hash of the n (at most 16) characters ending at e. The count is known, so no step tests for the
// terminator: the odd first characters step one at a time, the rest go in blocks of four.
inline uint64_t hash_counted(const char *e, unsigned n)
{
    const char *p = e - n;
    uint64_t h = 1;
    switch (n & 3) {
    case 3: h = hash_step(h, *p++); [[fallthrough]];
    case 2: h = hash_step(h, *p++); [[fallthrough]];
    case 1: h = hash_step(h, *p++); [[fallthrough]];
    default: break;
    }
    for (unsigned k = n >> 2; k; k--, p += 4)
        h = hash_block(h, p);
    return h;
}

inline bool is_objname(const char *s)
{
    return s[0] == 'o' && s[1] == 'b' && s[2] == 'j' && s[3] == ':';
}

// "obj:" texts longer than 16 characters hash their last 16; every other text its first (at most) 16.
// The length is needed only for those, and is taken as the table stores the name (cut to SYMTAB_MAXNAME).
inline uint64_t name_hash(const char *s, const head16 &t)
{
    constexpr uint64_t obj = uint64_t('o') | uint64_t('b') << 8 | uint64_t('j') << 16 | uint64_t(':') << 24;
    if (t.n == 16 && (t.w[0] & 0xffffffffULL) == obj) {
        size_t len = strnlen(s, SYMTAB_MAXNAME);
        return hash_counted(s + len, 16);
    }
    return hash_counted(s + t.n, t.n);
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

#ifndef SYMTAB_BYTEWISE
// Bytes from `from` on, eight at a time while the caller's eight bytes lie in one page (so the read cannot
// fault); bytes after the stored terminator are masked off. For names stored in the table's own string
// blocks only, which keep SYMTAB_NAMESLACK readable bytes after the last name.
inline bool name_equal_words(const char *stored, const char *s, size_t from)
{
    for (size_t i = from; i < SYMTAB_MAXNAME + 1; i += 8) {
        if ((reinterpret_cast<uintptr_t>(s + i) & 4095) > 4096 - 8)
            return name_equal_bytes(stored, s, i);
        uint64_t a, b;
        std::memcpy(&a, stored + i, 8);
        std::memcpy(&b, s + i, 8);
        uint64_t zero = zero_bytes(a); // lowest set bit marks the stored terminator
        if (!zero) {
            if (a != b)
                return false;
            continue;
        }
        unsigned k = static_cast<unsigned>(__builtin_ctzll(zero)) / 8; // terminator's byte index
        uint64_t before = k ? low_bytes(k) : 0;
        if ((a ^ b) & before)
            return false;
        // The text ends here too, or it is longer than a cut name and equal up to the cut.
        return static_cast<char>(b >> (8 * k)) == 0 || i + k == SYMTAB_MAXNAME;
    }
    return true;
}
#endif

// A stored run-time name against a text whose head is t. The head words hold the text's first 16 bytes
// with zeros after its end, so a name of up to 15 characters is settled by two word compares (the stored
// terminator included); longer names go on from byte 16.
inline bool name_equal(const char *stored, const char *s, const head16 &t)
{
#ifdef SYMTAB_BYTEWISE
    (void)t;
    return name_equal_bytes(stored, s);
#else
    uint64_t a0, a1;
    std::memcpy(&a0, stored, 8);
    if (t.n < 8)
        return (a0 & low_bytes(t.n + 1)) == t.w[0];
    std::memcpy(&a1, stored + 8, 8);
    if (a0 != t.w[0])
        return false;
    if (t.n < 16)
        return (a1 & low_bytes(t.n - 7)) == t.w[1];
    return a1 == t.w[1] && name_equal_words(stored, s, 16);
#endif
}

// The static symbol named s, or null. Out of line: the filter sends few lookups here.
__attribute__((noinline)) symbol *find_static(const char *s, uint64_t h)
{
    for (uint64_t i = h % SYMTAB_STATIC_SLOTS;; i = (i + 1) % SYMTAB_STATIC_SLOTS) {
        const staticslot &slot = s_static[i];
        if (!slot.sym)
            return nullptr;
        if (slot.hash == h && name_equal_bytes(slot.sym->s_name, s))
            return slot.sym;
    }
}

// The lookup: the static table, then the chain. Inline, so the common hit costs no call.
__attribute__((always_inline)) inline symbol *symbol_find(const char *s, const head16 &t, uint64_t h, long *chain)
{
    long c = static_cast<long>(h % SYMTAB_CHAINS);
    symrec **heads = s_heads;
    if (heads)
        __builtin_prefetch(&heads[c]);
    if (s_static && maybe_static(h)) {
        if (symbol *x = find_static(s, h))
            return x;
    }
    if (heads) {
        for (symrec *r = __atomic_load_n(&heads[c], __ATOMIC_ACQUIRE); r; r = r->next)
            if (name_equal(r->sym.s_name, s, t))
                return &r->sym;
    }
    if (chain)
        *chain = c;
    return nullptr;
}

// A string block with slack after it, so that comparing eight bytes at a time never reads past it.
constexpr size_t SYMTAB_NAMESLACK = 16;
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
            filter_set(filter_mix(h), 64 - kStaticFilterLog);
            filter_set(filter_mix(h), 64 - 2 * kStaticFilterLog);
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

// Makes the symbol after a lookup without the lock missed: looks again under the mutex, since another
// thread may have made it meanwhile.
__attribute__((noinline)) symbol *intern_locked(const char *s, const head16 &t, uint64_t h)
{
    systhread_mutex_lock(s_mutex);
    long c = 0;
    symbol *x = symbol_find(s, t, h, &c);
    if (!x)
        x = make_symbol(s, c);
    systhread_mutex_unlock(s_mutex);
    return x;
}

// Interns a name that has had its substitution.
inline symbol *intern(const char *s)
{
    head16 t = read_head(s);
    uint64_t h = name_hash(s, t);
    if (symbol *x = symbol_find(s, t, h, nullptr))
        return x;
    return intern_locked(s, t, h);
}

// Out of line: its string would give every gensym a stack frame.
__attribute__((noinline)) symbol *gensym_substituted(const char *s)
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
    kernel_symbols_init();
    plix_symbols_init();
}

t_ptr_size rawhash(const char *s)
{
    if (!s)
        return 1;
    head16 t = read_head(s);
    if (t.n == 16 && is_objname(s)) {
        size_t n = std::strlen(s);
        return hash_counted(s + n, 16);
    }
    return hash_counted(s + t.n, t.n);
}

symbol *lookupsym(const char *s, long *chain)
{
    if (!s)
        s = "";
    ensure_built();
    head16 t = read_head(s);
    return symbol_find(s, t, name_hash(s, t), chain);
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

#undef SYMTAB_BYTEWISE

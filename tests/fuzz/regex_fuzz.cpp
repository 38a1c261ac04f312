// Regular expressions over any bytes: the input is a pattern, a substitution and a subject, split at the
// first two zero bytes. What one object answers the interpreter must answer too (with and without the JIT),
// and replacing every match by nothing must give what the library's own global substitution gives.
#include "fuzz_support.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "data/regex/plixpcre.h"
#include "data/regex/regex_private.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string render(t_atomarray *arr)
{
    std::string s;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(arr, &ac, &av);
    for (long i = 0; i < ac; i++) {
        char buf[64];
        switch (av[i].a_type) {
        case A_LONG:
            std::snprintf(buf, sizeof buf, " L%lld", (long long)av[i].a_w.w_long);
            s += buf;
            break;
        case A_FLOAT:
            std::snprintf(buf, sizeof buf, " F%.17g", (double)av[i].a_w.w_float);
            s += buf;
            break;
        case A_SYM:
            FUZZ_CHECK(av[i].a_w.w_sym);
            s += " S" + std::string(av[i].a_w.w_sym->s_name);
            break;
        case A_OBJ:
            FUZZ_CHECK(i > 0 && av[i - 1].a_type != A_OBJ);  // groups follow their match's text
            s += " [" + render((t_atomarray *)av[i].a_w.w_obj) + "]";
            break;
        default:
            FUZZ_CHECK(!"an atom of another kind");
        }
    }
    return s;
}

struct answer {
    long rc;
    std::string results;
    std::string subst;
    bool has_subst;
};

answer run(const std::string &pattern, const char *subst, const std::string &text, bool jit, t_plixpcre **keep)
{
    plixpcre_usejit(jit ? 1 : 0);
    t_plixpcre *x = plixpcre_new(pattern.c_str(), subst);
    FUZZ_CHECK(x);
    answer a{};
    t_atomarray *res = nullptr;
    t_string *sub = nullptr;
    a.rc = plixpcre_execute(x, text.c_str(), &res, &sub);
    FUZZ_CHECK((a.rc == 0) == (res != nullptr));
    if (res) {
        FUZZ_CHECK(atomarray_getsize(res) > 0);
        a.results = render(res);
        object_free(res);
    }
    a.has_subst = sub != nullptr;
    if (sub) {
        FUZZ_CHECK(a.rc == 0);
        a.subst = string_getptr(sub) ? string_getptr(sub) : "";
        object_free(sub);
    }
    if (keep)
        *keep = x;
    else
        object_free(x);
    return a;
}

// Whether the library's JIT and its interpreter give the same answer at every start the object's walk can
// use. Where they do not, the difference is the library's own (a capture left set by a failed alternative,
// for one), and the object can only pass on what the JIT reports.
bool library_agrees(pcre2_code *code, const std::string &text)
{
    pcre2_match_data *a = pcre2_match_data_create_from_pattern(code, nullptr);
    pcre2_match_data *b = pcre2_match_data_create_from_pattern(code, nullptr);
    FUZZ_CHECK(a && b);
    bool same = true;
    const uint32_t walks[] = {0, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED};
    for (size_t from = 0; same && from <= text.size(); from++) {
        for (uint32_t opts : walks) {
            const auto *s = reinterpret_cast<PCRE2_SPTR>(text.data());
            const int ra = pcre2_match(code, s, text.size(), from, opts, a, nullptr);
            const int rb = pcre2_match(code, s, text.size(), from, opts | PCRE2_NO_JIT, b, nullptr);
            if (ra == PCRE2_ERROR_JIT_STACKLIMIT)
                continue;  // the object retries these through the interpreter
            if (ra != rb) {
                same = false;
                break;
            }
            const uint32_t pairs = ra > 0 ? static_cast<uint32_t>(ra) : ra == 0 ? pcre2_get_ovector_count(a) : 0;
            const PCRE2_SIZE *oa = pcre2_get_ovector_pointer(a);
            const PCRE2_SIZE *ob = pcre2_get_ovector_pointer(b);
            for (uint32_t i = 0; i < 2 * pairs; i++)
                if (oa[i] != ob[i]) {
                    same = false;
                    break;
                }
        }
    }
    pcre2_match_data_free(a);
    pcre2_match_data_free(b);
    return same;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    plixpcre_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string in(reinterpret_cast<const char *>(data), size);
    const size_t a = in.find('\0');
    const size_t b = a == std::string::npos ? std::string::npos : in.find('\0', a + 1);
    const std::string pattern = in.substr(0, a);
    const std::string subst = a == std::string::npos ? std::string() : in.substr(a + 1, b - a - 1);
    const std::string text = b == std::string::npos ? std::string() : in.substr(b + 1);
    const std::string subject = text.c_str();  // the object reads up to the first zero byte

    t_plixpcre *x = nullptr;
    answer jit = run(pattern, subst.c_str(), subject, true, &x);
    answer interp = run(pattern, subst.c_str(), subject, false, nullptr);
    fuzz_drain_posts();
    // The JIT may run out of its stack or match limits differently: compare only clean answers, and only
    // where the library's JIT and interpreter agree with each other.
    if (jit.rc >= -1 && interp.rc >= -1 && (!x->p_code || library_agrees(static_cast<pcre2_code *>(x->p_code), subject))) {
        FUZZ_CHECK(jit.rc == interp.rc);
        FUZZ_CHECK(jit.results == interp.results);
        FUZZ_CHECK(jit.has_subst == interp.has_subst);
        FUZZ_CHECK(jit.subst == interp.subst);
    }

    // Every match replaced by nothing against the library's global substitution.
    if (x->p_code) {
        plixpcre_set_substitution_string(x, "%0");
        t_atomarray *res = nullptr;
        t_string *sub = nullptr;
        long rc = plixpcre_execute(x, subject.c_str(), &res, &sub);
        std::vector<PCRE2_UCHAR> out(subject.size() + 1);
        PCRE2_SIZE outlen = out.size();
        int n = pcre2_substitute(static_cast<pcre2_code *>(x->p_code),
                                 reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                                 PCRE2_SUBSTITUTE_GLOBAL, nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(""), 0,
                                 out.data(), &outlen);
        if (n >= 0 && (rc == 0 || rc == PCRE2_ERROR_NOMATCH)) {
            // Without a reported match (an empty one at the end at most) the text stays as it is.
            FUZZ_CHECK((rc == 0) == (sub != nullptr));
            std::string ours = sub ? std::string(string_getptr(sub)) : subject;
            FUZZ_CHECK(ours == std::string(reinterpret_cast<char *>(out.data()), outlen));
        }
        if (res)
            object_free(res);
        if (sub)
            object_free(sub);
    }
    object_free(x);
    fuzz_drain_posts();
    return 0;
}

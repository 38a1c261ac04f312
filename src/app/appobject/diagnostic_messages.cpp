/*
** The application object's diagnostic and support messages: the support-information text copied for a
** report, listings of symbols, counters, formats and loaded plug-in classes, the report of plug-in bundles
** that did not ship with the application, the memory benchmark, the page-aligned memory switch and test
** messages for dialogs and float arguments. None of them changes a document or writes a file.
** Invariants: the support-information dictionary is made once and lives for the process, bound as the thing
** of "#plix:supportinfo"; at most one benchmark clock is pending at a time; the folder walk of the non-factory
** report never enters a folder it has already walked.
*/
#include "app/appobject/appobject.h"

#include "app/appflags.h"
#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "files/collectives/bundleprops.h"
#include "files/collectives/collectives.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/packages/packages.h"
#include "files/search/search.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/memoryheap.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/threads/systhread.h"

#include <sys/utsname.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

extern "C" {
char g_plix_notypeinfo = 0;
char g_plix_mempagealign = 0;
t_hashtab *g_plix_mempagealign_hashtab = nullptr;
}

namespace {

t_dictionary *s_supportinfo = nullptr;
t_clock *s_membench_clock = nullptr;

symbol *key(const char *name) { return gensym(name); }

/* ---- The memory benchmark ---- */

constexpr long kBenchIterations = 10240;

struct benchrecord {
    uint64_t size;
    double alloctime;
    double freetime;
};
static_assert(sizeof(benchrecord) == 24, "three 64-bit values a record");

const char *thread_name(void)
{
    if (systhread_ismainthread())
        return "main";
    if (systhread_istimerthread())
        return "timer";
    return "unknown";
}

void bench_phase(benchrecord *records, long phase, const char *thread, const char *poll)
{
    static const char *const kEntering[] = {
        "entering getbytes iteration in %s thread%s\n", "entering 1. > getbytes iteration in %s thread%s\n",
        "entering 2. > getbytes iteration in %s thread%s\n", "entering 3. > getbytes iteration in %s thread%s\n"};
    std::memset(records, 0, sizeof(benchrecord) * kBenchIterations);
    cpost(kEntering[phase], thread, poll);
    for (long i = 0; i < kBenchIterations; i++) {
        const uint64_t r = (uint64_t)(uint32_t)random();
        uint64_t size = 0;
        switch (phase) {
        case 0: size = r % 32751; break;
        case 1: size = r % 32751 + 32752; break;
        case 2: size = r % 1048576 + 1048576; break;
        default: size = r % 1048576 + 20971521; break;
        }
        const double t0 = systimer_gettime();
        char *p = sysmem_newptr((t_ptr_size)size);
        const double t1 = systimer_gettime();
        sysmem_freeptr(p);
        const double t2 = systimer_gettime();
        records[i] = {size, t1 - t0, t2 - t1};
    }
    double maxalloc = 0, maxfree = 0, sumalloc = 0, sumfree = 0, sumsize = 0;
    uint64_t maxallocsize = 0, maxfreesize = 0;
    for (long i = 0; i < kBenchIterations; i++) {
        const benchrecord &b = records[i];
        if (b.alloctime >= maxalloc) {
            maxalloc = b.alloctime;
            maxallocsize = b.size;
        }
        if (b.freetime >= maxfree) {
            maxfree = b.freetime;
            maxfreesize = b.size;
        }
        sumalloc += b.alloctime;
        sumfree += b.freetime;
        sumsize += (double)b.size;
    }
    const double n = (double)kBenchIterations;
    if (phase == 0)
        cpost("in %s thread%s; %s; size < SYSMEM_ZOD_GETBYTES\n \t\t  zod alloc time: %.3f ms for %ld bytes; avg "
              "alloc time: %.3f ms (%lu bytes)\n \t\t  zod delloc time: %.3f ms for %ld bytes; avg dealloc time: "
              "%.3f ms\n",
              thread, poll, "SYSMEM_ONLY_MALLOC_POOL enabled", maxalloc, (long)maxallocsize, sumalloc / n,
              (unsigned long)(sumsize / n), maxfree, (long)maxfreesize, sumfree / n);
    else
        cpost("in %s thread%s; %s; size > SYSMEM_ZOD_GETBYTES\n \t\t  zod alloc time: %.3f ms for %ld bytes; avg "
              "alloc time: %.3f ms (%.4f MB)\n \t\t  zod delloc time: %.3f ms for %ld bytes; avg dealloc time: "
              "%.3f ms\n",
              thread, poll, "SYSMEM_ONLY_MALLOC_POOL enabled", maxalloc, (long)maxallocsize, sumalloc / n,
              sumsize / n / 1048576.0, maxfree, (long)maxfreesize, sumfree / n);
}

void bench_run(void)
{
    const char *thread = thread_name();
    const char *poll = systhread_ismainthread() && sched_isinpoll() ? " (isinpoll)" : "";
    benchrecord *records =
        reinterpret_cast<benchrecord *>(sysmem_newptrclear((t_ptr_size)(sizeof(benchrecord) * kBenchIterations)));
    if (!records) {
        cpost("membench: no memory for the record table\n");
        return;
    }
    for (long phase = 0; phase < 4; phase++)
        bench_phase(records, phase, thread, poll);
    sysmem_freeptr(records);
}

void bench_clocktask(void *)
{
    bench_run();
    t_clock *c = s_membench_clock;
    s_membench_clock = nullptr;
    if (c)
        clock_free(c);
}

/* ---- The non-factory report ---- */

void report_folder(short path, std::set<short> &walked)
{
    if (!walked.insert(path).second)
        return;
    t_pathfolder *f = path_openfolder(path);
    if (!f)
        return;
    const t_fourcc kFold = PLIX_FOURCC('f', 'o', 'l', 'd'), kBundle = PLIX_FOURCC('i', 'L', 'a', 'X');
    t_fourcc type = 0;
    char name[MAX_FILENAME_CHARS];
    while (path_foldernextfile(f, &type, name, 0) == 1) {
        if (type == kFold) {
            short sub = 0;
            if (nameinpath(name, &sub) == 0)
                report_folder(sub, walked);
        } else if (type == kBundle) {
            symbol *p = classfilename_getproperty(name, gensym("nrvfactoryexternal"));
            if (p != gensym("yes"))
                post("%s: non-factory external\n", name);
        }
    }
    path_closefolder(f);
}

} // namespace

extern "C" {

void plix_initsupportinfo(void)
{
    if (s_supportinfo)
        return;
    s_supportinfo = dictionary_new();
    if (!s_supportinfo)
        return;
    char version[256];
    g_appobject_seams.about_getversion(version, sizeof version);
    dictionary_appendstring(s_supportinfo, key("version"), version);
    struct utsname u;
    const bool named = uname(&u) == 0;
    dictionary_appendstring(s_supportinfo, key("platform"), "linux");
#if defined(__x86_64__)
    dictionary_appendstring(s_supportinfo, key("arch"), "x64");
#elif defined(__aarch64__)
    dictionary_appendstring(s_supportinfo, key("arch"), "arm64");
#else
    dictionary_appendstring(s_supportinfo, key("arch"), named ? u.machine : "");
#endif
    char os[600];
    std::snprintf(os, sizeof os, "Linux %s %s", named ? u.release : "", named ? u.machine : "");
    dictionary_appendstring(s_supportinfo, key("osversion"), os);
    gensym("#plix:supportinfo")->s_thing = reinterpret_cast<object *>(s_supportinfo);
}

void plix_copysupportinfotoclipboard(t_plix *x)
{
    t_dictionary *d = s_supportinfo;
    if (!d || !x)
        return;
    object *clip = static_cast<object *>(object_new(csym_nobox, gensym("clipboard")));
    if (!clip)
        return;
    // The version text comes from the interface, which starts after the class set-up: it is read again here
    // (appending a key that exists replaces its value in place).
    char version[256];
    g_appobject_seams.about_getversion(version, sizeof version);
    if (version[0])
        dictionary_appendstring(d, key("version"), version);
    dictionary_appendlong(d, key("eventinterval"), x->eventinterval);
    dictionary_appendfloat(d, key("schedinterval"), (double)preferences_getfloat("setinterval"));
    dictionary_appendstring(d, key("overdrive"), g_plix_wantpreempt ? "on" : "off");
    dictionary_appendlong(d, key("pollthrottle"), preferences_getlong("setpollthrottle"));
    dictionary_appendlong(d, key("queuethrottle"), preferences_getlong("setqueuethrottle"));
    dictionary_appendlong(d, key("sysqelemthrottle"), preferences_getlong("setsysqelemthrottle"));
    dictionary_appendfloat(d, key("refreshrate"), (double)preferences_getfloat("refreshrate"));
    dictionary_appendfloat(d, key("schedslop"), (double)preferences_getfloat("setslop"));
    dictionary_appendlong(d, key("eventprobing"), preferences_getlong("eventprobing"));
    dictionary_appendstring(d, key("mixerparallel"), x->mixerparallel ? "on" : "off");
    dictionary_appendlong(d, key("mixercrossfade"), x->mixergbitmode);
    dictionary_appendfloat(d, key("mixerlatency"), x->mixerlatency);
    dictionary_appendfloat(d, key("mixerramptime"), x->mixerramptime);
    symbol *video = preferences_getsym("videoengine"), *gl = preferences_getsym("glengine");
    dictionary_appendsym(d, key("videoengine"), video ? video : csym_emptyname);
    dictionary_appendsym(d, key("glengine"), gl ? gl : csym_emptyname);
    t_dictionary *packages = packages_cloneinfo(1);
    if (packages)
        dictionary_appenddictionary(d, key("packages"), reinterpret_cast<object *>(packages));
    t_jsonwriter *w = jsonwriter_new();
    t_handle text = nullptr;
    if (w && jsonwriter_writedictionary(w, d) == PLIX_ERR_NONE && jsonwriter_getoutput(w, &text) == PLIX_ERR_NONE &&
        text && *text)
        g_appobject_seams.clipboard_puttext(*text, (long)std::strlen(*text));
    if (w)
        object_free(w);
    object_free(clip);
}

void plix_counter(t_plix *) { utils_report(); }

void plix_reset(t_plix *) { utils_resetcount(); }

void plix_size(t_plix *)
{
    const t_atom_long total = symtab_total();
    post("%lld symbols in memory", (long long)total);
}

void plix_externs(t_plix *)
{
    post("%s", str_tr("Installed external objects"));
    long count = 0;
    symbol **names = nullptr;
    if (class_namespace_getclassnames(csym_box, &count, &names) != PLIX_ERR_NONE || !names)
        return;
    const char *fromcoll = str_tr("installed from a collective");
    for (long i = 0; i < count; i++) {
        plixclass *c = names[i] ? class_findbyname(csym_box, names[i]) : nullptr;
        const short path = c ? class_getpath(c) : 0;
        if (!path)
            continue;
        std::string line;
        if (path < 0) {
            char folder[MAX_PATH_CHARS];
            if (path_topathname(path, "", folder) != 0)
                continue;
            line = folder;
            if (line.empty() || line.back() != '/')
                line += '/';
            line += names[i]->s_name;
        } else {
            line = std::string(names[i]->s_name) + " (" + fromcoll + ")";
        }
        if (line.size() > 2047)
            line.resize(2047);
        post(" %s", line.c_str());
    }
    sysmem_freeptr(names);
}

void plix_formats(t_plix *) { fileformat_printlist(); }

void plix_dumpxpcolls(t_plix *, t_atom_long n) { xpcoll_setdebug((long)n); }

void plix_goto(t_plix *, t_atom_long month, t_atom_long day, t_atom_long year)
{
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1904 || year > 9999) {
        error("goto: no date %lld/%lld/%lld: month 1 to 12, day 1 to 31, year 1904 to 9999", (long long)month,
              (long long)day, (long long)year);
        return;
    }
    t_datetime d = {};
    d.datetime_year = (uint32_t)year;
    d.datetime_month = (uint32_t)month;
    d.datetime_day = (uint32_t)day;
    post("%llx", (unsigned long long)systime_datetoseconds(&d));
}

void plix_printsymvalue(t_plix *, symbol *s)
{
    if (!s)
        return;
    post("%s value %lx (%ld)", s->s_name, (unsigned long)(uintptr_t)s->s_thing, (long)(intptr_t)s->s_thing);
}

void plix_notypeinfo(t_plix *, t_atom_long n) { g_plix_notypeinfo = n ? 1 : 0; }

void plix_printproperty(t_plix *, symbol *cls, symbol *prop)
{
    if (!cls || !prop)
        return;
    plixclass *c = class_findbyname(csym_box, cls);
    if (!c)
        return;
    symbol *value = class_getproperty(c, prop);
    if (value)
        post("property %s of %s is %s", prop->s_name, cls->s_name, value->s_name);
}

void plix_test2floats(t_plix *, double f1, double f2) { post("f1=%f, f2=%f", f1, f2); }

void plix_test3floats(t_plix *, double f1, double f2, double f3) { post("f1=%f, f2=%f, f3=%f", f1, f2, f3); }

void plix_test4floats(t_plix *, double f1, double f2, double f3, double f4)
{
    post("f1=%f, f2=%f, f3=%f, f4=%f", f1, f2, f3, f4);
}

void plix_test5floats(t_plix *, double f1, double f2, double f3, double f4, double f5)
{
    post("f1=%f, f2=%f, f3=%f, f4=%f, f5=%f", f1, f2, f3, f4, f5);
}

void plix_testdialog(t_plix *, symbol *prompt, symbol *text)
{
    char *answer = nullptr;
    const long result = g_appobject_seams.dialog_showtext(prompt ? prompt->s_name : "", text ? text->s_name : "",
                                                          &answer);
    post("result is %d", (int)result);
    if (answer) {
        post("and text is %s", answer);
        sysmem_freeptr(answer);
    }
}

void plix_mempagealign(t_plix *, t_atom_long n)
{
    g_plix_mempagealign = n ? 1 : 0;
    if (!g_plix_mempagealign_hashtab)
        g_plix_mempagealign_hashtab = hashtab_new(1023);
}

// The self-test fills its whole 74-byte block and reads it back, staying inside the block.
void plix_mempagetest(t_plix *)
{
    const t_ptr_size kSize = 74;
    unsigned char *p = reinterpret_cast<unsigned char *>(sysmem_newptr(kSize));
    if (!p) {
        error("mempagetest: a block of %ld bytes could not be allocated", (long)kSize);
        return;
    }
    for (t_ptr_size i = 0; i < kSize; i++)
        p[i] = (unsigned char)(i * 7 + 1);
    for (t_ptr_size i = 0; i < kSize; i++)
        if (p[i] != (unsigned char)(i * 7 + 1)) {
            error("mempagetest: byte %ld of the block did not hold what was written", (long)i);
            break;
        }
    sysmem_freeptr(p);
}

void plix_membench(t_plix *x)
{
    srandom(0);
    (void)random();
    cpost(g_plix_wantpreempt ? "membench: overdrive is on\n" : "membench: overdrive is off\n");
    if (!s_membench_clock) {
        s_membench_clock = clock_new(x, PLIX_METHOD(bench_clocktask));
        if (s_membench_clock)
            clock_delay(s_membench_clock, 0);
    }
    bench_run();
}

void plix_reportnonfactoryexternals(t_plix *)
{
    const short folder = path_getsupportpath();
    if (!folder)
        return;
    std::set<short> walked;
    report_folder(folder, walked);
}

// Without an audio engine (no "dsp" object, no class that loads one) the message is not available.
void plix_dspstatus(t_plix *x, symbol *, long, atom *)
{
    symbol *dsp = gensym("dsp");
    if (dsp->s_thing) {
        object_method_typed(dsp->s_thing, gensym("status"), 0, nullptr, nullptr);
        return;
    }
    object *loader = class_findbyname(csym_box, gensym("cycle~"))
                         ? static_cast<object *>(object_new_typed(csym_box, gensym("cycle~"), 0, nullptr))
                         : nullptr;
    if (!loader) {
        object_notavailable(x, "dspstatus");
        return;
    }
    if (dsp->s_thing)
        object_method_typed(dsp->s_thing, gensym("status"), 0, nullptr, nullptr);
    object_free(loader);
}

} // extern "C"

// The seam records: the generated code is what scripts/data/seams.tsv gives, every provider linked into the
// tests has filled its slots by the end of the whole system's start, and the start-up check names a slot
// its provider left at the default (or a "not built yet" slot something filled) and stops the process.
#include <gtest/gtest.h>

#include "repo_scripts.h"

#include "kernel/ports/outlet.h"
#include "kernel/seams.h"
#include "plix_startup.h"
#include "seams_check.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Report {
    std::string record, slot, provider, why;
};

void collect(void *context, const char *record, const char *slot, const char *provider, long, const char *why)
{
    static_cast<std::vector<Report> *>(context)->push_back({record, slot, provider, why});
}

std::vector<Report> unfilled()
{
    std::vector<Report> out;
    long n = seams_unfilled(collect, &out);
    EXPECT_EQ(n, long(out.size()));
    return out;
}

// What the check says now and did not say before: other tests of this process may have left fakes in slots.
std::vector<Report> news(const std::vector<Report> &before)
{
    std::vector<Report> out;
    for (const Report &r : unfilled()) {
        bool seen = false;
        for (const Report &b : before)
            seen = seen || (b.record == r.record && b.slot == r.slot);
        if (!seen)
            out.push_back(r);
    }
    return out;
}

} // namespace

TEST(SeamTable, GeneratedCodeMatchesTheTable)
{
    EXPECT_TRUE(generated_code_matches("gen_seams.py"));
}

TEST(SeamTable, EveryLinkedProviderHasFilledItsSlots)
{
    for (const Report &r : unfilled())
        ADD_FAILURE() << r.record << "." << r.slot << " " << r.why << " (" << r.provider << ")";
}

// A provider that forgets one fill: the check names the record, the slot and the provider, and nothing else.
TEST(SeamTable, CheckNamesASlotLeftAtItsDefault)
{
    struct Case {
        const char *record, *slot, *provider;
        void (*forget)();
        void (*restore)();
    };
    static ports_seams ports;
    static kernel_fileseams files;
    static kernel_consoleseams console;
    const Case cases[] = {
        {"ports_seams", "jpatcher_get_toppatcher", "patcher",
         [] {
             ports = g_ports_seams;
             g_ports_seams.jpatcher_get_toppatcher = g_ports_seams_defaults.jpatcher_get_toppatcher;
         },
         [] { g_ports_seams = ports; }},
        {"kernel_fileseams", "opensysfile", "files",
         [] {
             files = g_kernel_fileseams;
             g_kernel_fileseams.opensysfile = g_kernel_fileseams_defaults.opensysfile;
         },
         [] { g_kernel_fileseams = files; }},
        {"kernel_consoleseams", "dictionary_stringify", "console",
         [] {
             console = g_kernel_consoleseams;
             g_kernel_consoleseams.dictionary_stringify = g_kernel_consoleseams_defaults.dictionary_stringify;
         },
         [] { g_kernel_consoleseams = console; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.record) + "." + c.slot);
        std::vector<Report> before = unfilled();
        c.forget();
        std::vector<Report> got = news(before);
        c.restore();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].record, c.record);
        EXPECT_EQ(got[0].slot, c.slot);
        EXPECT_EQ(got[0].provider, c.provider);
        EXPECT_EQ(got[0].why, "left at its default by its provider");
    }
}

// Something fills a slot the table says waits for a subsystem not built: the table no longer tells the truth.
TEST(SeamTable, CheckNamesAFilledSlotMarkedNotBuilt)
{
    ports_seams saved = g_ports_seams;
    std::vector<Report> before = unfilled();
    g_ports_seams.msg_stack_current = []() -> void * { return nullptr; };
    std::vector<Report> got = news(before);
    g_ports_seams = saved;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].slot, "msg_stack_current");
    EXPECT_EQ(got[0].why, "filled though marked");
    EXPECT_EQ(got[0].provider, "not built yet: subsystem 15");
}

TEST(SeamTableDeathTest, StartUpCheckStopsNamingTheSlot)
{
    EXPECT_DEATH(
        {
            g_ports_seams.jpatcher_outletsdisabled = g_ports_seams_defaults.jpatcher_outletsdisabled;
            plix_check_seams();
        },
        "plix: seam ports_seams.jpatcher_outletsdisabled left at its default by its provider \\(patcher\\)");
}

// A slot never holds null: a record starts holding its defaults before any code has run.
TEST(SeamTable, DefaultsAnswerNothing)
{
    EXPECT_EQ(g_ports_seams_defaults.jpatcher_get_toppatcher(reinterpret_cast<object *>(&g_ports_seams)),
              reinterpret_cast<object *>(&g_ports_seams));
    EXPECT_EQ(g_ports_seams_defaults.jpatcher_outletsdisabled(nullptr), nullptr);
    EXPECT_EQ(g_kernel_fileseams_defaults.deletefile("x", 1), -1);
}

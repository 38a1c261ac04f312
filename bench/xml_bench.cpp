// XML reading and writing of a 5 MB generated document (history-like entries: attributes, text over several
// lines, comments, CDATA) through the node tree, beside a bare expat parse of the same bytes with empty
// handlers: the ratio is what building and writing the tree costs over tokenising alone.
#include <benchmark/benchmark.h>

#include <expat.h>
#include <malloc.h>

#include <string>

#include "data/xml/xml.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "plix_startup.h"

namespace {

const std::string &document()
{
    static const std::string doc = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<history version=\"2\">\n";
        for (int i = 0; s.size() < 5u * 1024 * 1024; i++) {
            std::string n = std::to_string(i);
            s += "  <entry id=\"" + n + "\" url=\"http://example.org/page/" + n + "?q=a&amp;b=" + n +
                 "\" title=\"Page &quot;" + n + "&quot;\" visits=\"" + std::to_string(i % 17) + "\">\n";
            s += "    <note>first line of entry " + n + " &lt;tag&gt;\n    second line with more words</note>\n";
            if (i % 5 == 0)
                s += "    <!-- checked " + n + " -->\n";
            if (i % 7 == 0)
                s += "    <data><![CDATA[raw <" + n + "> & bytes]]></data>\n";
            s += "    <empty/>\n  </entry>\n";
        }
        s += "</history>\n";
        return s;
    }();
    return doc;
}

void XMLCALL on_start(void *, const XML_Char *, const XML_Char **) {}
void XMLCALL on_end(void *, const XML_Char *) {}
void XMLCALL on_chars(void *, const XML_Char *, int) {}
void XMLCALL on_comment(void *, const XML_Char *) {}
void XMLCALL on_cdata(void *) {}

void BM_ExpatBareParse(benchmark::State &state)
{
    const std::string &doc = document();
    for (auto _ : state) {
        XML_Parser p = XML_ParserCreate(nullptr);
        XML_SetElementHandler(p, on_start, on_end);
        XML_SetCharacterDataHandler(p, on_chars);
        XML_SetCommentHandler(p, on_comment);
        XML_SetCdataSectionHandler(p, on_cdata, on_cdata);
        if (XML_Parse(p, doc.data(), (int)doc.size(), 1) != XML_STATUS_OK)
            state.SkipWithError("expat refused the document");
        XML_ParserFree(p);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}
BENCHMARK(BM_ExpatBareParse)->Unit(benchmark::kMillisecond);

void BM_XmlTreeParse(benchmark::State &state)
{
    const std::string &doc = document();
    for (auto _ : state) {
        t_xmltree_document *d = xmltree_document_new(nullptr, 0, nullptr);
        if (xmltree_document_read_frombuffer(d, doc.data(), (long)doc.size()) != 0)
            state.SkipWithError("the tree refused the document");
        object_free(d);   // freeing the tree is part of what a read costs
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}
BENCHMARK(BM_XmlTreeParse)->Unit(benchmark::kMillisecond);

void BM_XmlTreeWrite(benchmark::State &state)
{
    const std::string &doc = document();
    t_xmltree_document *d = xmltree_document_new(nullptr, 0, nullptr);
    xmltree_document_read_frombuffer(d, doc.data(), (long)doc.size());
    for (auto _ : state) {
        long len = 0;
        char *text = xmltree_document_totext(d, &len);
        benchmark::DoNotOptimize(text);
        sysmem_freeptr(text);
    }
    object_free(d);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}
BENCHMARK(BM_XmlTreeWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    /* freed memory stays with the process, so both sides pay the same for first touches of pages */
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

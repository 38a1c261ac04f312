// XML files over any bytes. What parses is written back and must parse again into a tree that writes the
// same text (the writer's layout is a fixed point); what does not parse keeps the part read before the error,
// a whole tree that is written and printed safely. The plain-text collection and the console print walk every tree, and freeing it
// never recurses.
#include "fuzz_support.h"

#include "data/xml/xml.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool write_text(t_xmltree_document *d, std::string &out)
{
    long len = 0;
    char *t = xmltree_document_totext(d, &len);
    if (!t)
        return false;
    out.assign(t, (size_t)len);
    sysmem_freeptr(t);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    t_xmltree_document *d = xmltree_document_new(nullptr, 0, nullptr);
    FUZZ_CHECK(d);
    if (xmltree_document_read_frombuffer(d, (const char *)data, (long)size) != 0) {
        FUZZ_CHECK(!d->parsecursor && d->parsedepth == 0);
        std::string partial;
        write_text(d, partial);   // a declared encoding may refuse some text; writing must still be safe
        xmltree_document_print(d);
        object_free(d);
        fuzz_drain_posts();
        return 0;
    }
    std::string first;
    FUZZ_CHECK(write_text(d, first));

    t_linklist *texts = xmltree_document_getelementsbytagname(d, gensym("text"));
    char buf[256];
    t_xml_textslurp_state st = {buf, sizeof buf, 0};
    buf[0] = 0;
    if (texts) {
        linklist_funall(texts, PLIX_METHOD(xml_textslurp), &st);
        linklist_chuck(texts);
    }
    FUZZ_CHECK(st.used >= 0 && st.used < (long)sizeof buf && buf[st.used] == 0);
    xmltree_document_print(d);

    t_xmltree_document *back = xmltree_document_new(nullptr, 0, nullptr);
    FUZZ_CHECK(back);
    FUZZ_CHECK(xmltree_document_read_frombuffer(back, first.data(), (long)first.size()) == 0);
    std::string second;
    FUZZ_CHECK(write_text(back, second));
    FUZZ_CHECK(second == first);
    object_free(back);
    object_free(d);
    fuzz_drain_posts();
    return 0;
}

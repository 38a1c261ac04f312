/*
 * Loads a small patcher from JSON text, saves it back through a dictionary and prints the result
 * to be read by eye; the one check is that the load gives a patcher.
 */
#include <gtest/gtest.h>
#include "patcher/patcher.h"
#include "data/dictionary.h"
#include "data/jsonwriter.h"
#include "files/load/load.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include <string>
static std::string save(t_jpatcher *p) {
    t_dictionary *top = dictionary_new();
    jpatcher_appendtodictionary(p, top);
    t_handle h = nullptr;
    jsonblob_write((object *)top, &h);
    // The text is copied, up to its first zero byte, before the handle is freed; a null handle
    // gives an empty string.
    std::string s = h ? std::string(*h) : "";
    if (h) sysmem_freehandle(h);
    object_free(top);
    return s;
}
TEST(Scratch, Show) {
    // The id obj-1 occurs twice, on the subpatcher's box and on a box inside it.
    const char *text = R"({"patcher":{"fileversion":1,"rect":[10,20,300,400],"boxes":[{"box":{"plixclass":"newobj","id":"obj-3","text":"foo 1 2","patching_rect":[10,10,50,20]}},{"box":{"plixclass":"newobj","id":"obj-1","text":"p sub","patching_rect":[100,10,50,20],"patcher":{"fileversion":1,"rect":[0,0,200,200],"boxes":[{"box":{"plixclass":"newobj","id":"obj-1","text":"bar","patching_rect":[5,5,40,20]}}],"lines":[]}}},{"box":{"plixclass":"whatnot","id":"obj-7","patching_rect":[1,2,3,4],"zz":5}}],"lines":[{"patchline":{"source":["obj-3",0],"destination":["obj-7",1],"midpoints":[10,20,30,40]}}]}})";
    t_jpatcher *p = (t_jpatcher *)jpatcher_load_frombuffer("x.plixpat", 0, text, (long)strlen(text), 0, nullptr);
    ASSERT_NE(p, nullptr);
    printf("%s\n", save(p).c_str());
    object_free(p);
}

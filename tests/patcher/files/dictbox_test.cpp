// A dict box whose contents are embedded in its patcher: loading the file gives the dictionary its saved
// contents before any message reaches the box, and saving writes them back under "data".
#include <gtest/gtest.h>

#include <string>

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/containers/atomarray.h"
#include "kernel/symbols/atom.h"
#include "files_helper.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"

namespace dictbox_test {

namespace {

// Loads this patcher text, finds the dictionary registered as embedtest and checks that its tempo
// is 120 before anything is sent to the box. It then sets tempo to 96 through that dictionary and
// saves the patcher to a dictionary tree. Finding 96 in the saved box entry shows that saving
// takes the live contents, since the loaded text says 120.
const char *const k_file = R"({
	"patcher" : 	{
		"rect" : [ 100.0, 100.0, 400.0, 300.0 ],
		"boxes" : [ 			{
				"box" : 				{
					"data" : 					{
						"tempo" : 120,
						"name" : "groove"
					}
,
					"id" : "obj-1",
					"plixclass" : "newobj",
					"numinlets" : 2,
					"numoutlets" : 4,
					"patching_rect" : [ 20.0, 20.0, 120.0, 22.0 ],
					"text" : "dict embedtest @embed 1"
				}

			}
 ],
		"lines" : [  ]
	}

}
)";

long entry_long(t_dictionary *d, const char *key)
{
    // Starts at a value neither expectation uses, so a lookup that writes nothing fails the
    // comparison instead of reading an uninitialised number.
    t_atom_long v = -1;
    dictionary_getlong(d, gensym(key), &v);
    return (long)v;
}

TEST(DictBox, EmbeddedContentsComeBackWithThePatcher)
{
    t_jpatcher *p = files_loadtext(k_file, "dictbox.plixpat");
    ASSERT_NE(p, nullptr);
    t_dictionary *d = dictobj_findregistered_retain(gensym("embedtest"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(entry_long(d, "tempo"), 120);
    dictionary_appendlong(d, gensym("tempo"), 96);
    // Pairs with the retaining lookup above; d is not used after this.
    dictobj_release(d);

    t_dictionary *top = files_savedict(p);
    ASSERT_NE(top, nullptr);
    t_dictionary *pd = files_patcherdict(top);
    object *boxes = nullptr;
    ASSERT_EQ(dictionary_getatomarray(pd, gensym("boxes"), &boxes), 0);
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)boxes, &ac, &av);
    ASSERT_EQ(ac, 1);
    object *wrapper = nullptr, *box = nullptr, *data = nullptr;
    // Each boxes entry wraps its box under a "box" key, so wrapper receives the inner dictionary,
    // the one holding "data".
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)atom_getobj(av), gensym("box"), &wrapper), 0);
    box = wrapper;
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)box, gensym("data"), &data), 0);
    EXPECT_EQ(entry_long((t_dictionary *)data, "tempo"), 96);
    // boxes, wrapper and data were reached through top and are not freed separately.
    object_free(top);
    object_free(p);
}

} // namespace

} // namespace dictbox_test

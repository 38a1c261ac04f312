// The box's "message" passes a message on to the object behind its first inlet; a first atom that names no
// message is refused aloud and sends nothing.
#include <gtest/gtest.h>

#include <string>

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "postcapture.h"

namespace jbox_messages_test {

TEST(JboxMessage, TheRestOfTheMessageReachesTheFirstInletObjectAndANumberFirstIsRefused)
{
    t_jpatcher *p = files_loadtext(R"({"patcher": {"boxes": [
        {"box": {"plixclass": "message", "id": "m", "text": "hello", "patching_rect": [10, 10, 60, 22]}}]}})");
    ASSERT_NE(p, nullptr);
    t_jbox *m = jpatcher_getboxfromid(p, gensym("m"));
    ASSERT_NE(m, nullptr);
    atom av[2];
    atom_setlong(av, 5);
    atom_setsym(av + 1, gensym("bye"));
    {
        PostCapture posts;
        atom rv;
        object_method_typed(m, gensym("message"), 2, av, &rv);
        const std::string said = posts.text();
        EXPECT_NE(said.find("message: the first atom names the message"), std::string::npos) << said;
        EXPECT_EQ(said.find("understand"), std::string::npos) << "nothing was sent: " << said;
    }
    atom_setsym(av, gensym("set"));
    PostCapture posts;
    EXPECT_EQ(jbox_message(m, gensym("message"), 2, av), 0);
    const std::string said = posts.text();
    EXPECT_EQ(said.find("message:"), std::string::npos) << said;
    object_free(p);
}

} // namespace jbox_messages_test

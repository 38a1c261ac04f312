// "script" sent to a patcher from a thread other than the main one (as a timer's scheduler sends it) while the
// main thread edits the same patcher and paints its canvas view: every scripted box and cord is made, the cords
// after both their boxes, and the canvas paints the scripted boxes where the script put them. The
// thread-sanitized tree runs it too.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace patcher_script_threads_tests {
namespace {

void script(t_jpatcher *p, const std::vector<std::string> &words)
{
    std::vector<atom> av(words.size());
    for (size_t i = 0; i < words.size(); i++) {
        const std::string &w = words[i];
        if (!w.empty() && (std::isdigit((unsigned char)w[0]) || w[0] == '-'))
            atom_setlong(&av[i], std::stol(w));
        else
            atom_setsym(&av[i], gensym(w.c_str()));
    }
    typedmess((object *)p, gensym("script"), (short)av.size(), av.data());
}

/* Where the script puts pair i: box "a<i>" at the point, "b<i>" below it. */
struct Place {
    int x, y;
};
Place place_of(int i)
{
    return {20 + (i % 8) * 60, 20 + (i / 8) * 70};
}

class PatcherScriptThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr) << "the test patcher could not be made";
        view = std::make_unique<PatcherCanvasView>(patcher);
        view->getCanvas().setSize(560, 480);
    }
    void TearDown() override
    {
        view.reset();
        if (patcher)
            object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFade;
    }
    PatcherComponent &canvas() const { return view->getCanvas(); }
    juce::Image picture() const { return canvas().createComponentSnapshot(canvas().getLocalBounds(), true, 1.0f); }
    /* Pixels of the canvas rectangle that something opaque was painted on: the background is transparent and
       the editing grid's dots are faint. */
    int drawnIn(const juce::Image &shot, double x, double y, double w, double h) const
    {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        canvas().canvasToComponentPosition(x, y, &canvas(), x0, y0);
        canvas().canvasToComponentPosition(x + w, y + h, &canvas(), x1, y1);
        int n = 0;
        for (int yy = std::max(0, y0); yy < std::min(shot.getHeight(), y1); yy++)
            for (int xx = std::max(0, x0); xx < std::min(shot.getWidth(), x1); xx++)
                n += shot.getPixelAt(xx, yy).getAlpha() > 128 ? 1 : 0;
        return n;
    }
    t_jbox *named(const std::string &name) const { return jpatcher_getnamedbox(patcher, gensym(name.c_str())); }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    int savedFade = 0;
};
juce::ScopedJuceInitialiser_GUI *PatcherScriptThreads::gui_ = nullptr;

} // namespace

TEST_F(PatcherScriptThreads, ScriptsFromAnotherThreadWhileTheMainThreadEditsAndPaints)
{
    const int rounds = 40;
    // The main thread's own boxes; the first one also registers the class the script makes.
    std::vector<t_uitestbox *> mine{uitestbox_new(patcher, 500, 420, 20, 20, 1, 1)};
    ASSERT_NE(mine[0], nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> paints{0};
    std::thread other([&] {
        for (int i = 0; i < rounds; i++) {
            // Each round waits for a paint of the main thread, so that scripts keep arriving while it works.
            const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (paints.load() < i && std::chrono::steady_clock::now() < patience)
                std::this_thread::yield();
            const std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
            const Place at = place_of(i);
            script(patcher, {"newobject", "uitestbox", "@patching_rect", std::to_string(at.x), std::to_string(at.y),
                             "30", "20", "@test_outlets", "1", "@varname", a});
            script(patcher, {"newobject", "uitestbox", "@patching_rect", std::to_string(at.x),
                             std::to_string(at.y + 35), "30", "20", "@varname", b});
            script(patcher, {"connect", a, "0", b, "0"});
            script(patcher, {"move", b, std::to_string(at.x), std::to_string(at.y + 40)});
        }
        done = true;
    });
    // The main thread meanwhile makes and deletes boxes of its own in the same patcher, serves what the other
    // thread queued and paints the canvas.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!done && std::chrono::steady_clock::now() < limit) {
        if (mine.size() < 12) {
            mine.push_back(uitestbox_new(patcher, 500, 420, 20, 20, 1, 1));
        } else {
            jpatcher_deleteobj(patcher, &mine.back()->b);
            mine.pop_back();
        }
        for (int k = 0; k < 10; k++)
            sched_dequeue();
        (void)picture();
        paints++;
    }
    other.join();
    ASSERT_TRUE(done.load()) << "the other thread did not finish in time";
    EXPECT_GE(paints.load(), rounds - 1) << "the scripts arrived while the main thread painted";
    for (int k = 0; k < 200; k++)
        sched_dequeue();

    // The scripted boxes paint themselves in one opaque colour from here on.
    for (int i = 0; i < rounds; i++)
        for (const char *prefix : {"a", "b"})
            if (t_jbox *box = named(prefix + std::to_string(i)))
                ((t_uitestbox *)box)->paintcolour = t_jrgba{0.2, 0.4, 0.8, 1.0};
    const juce::Image shot = picture();
    ASSERT_TRUE(shot.isValid());
    long made = 0, drawn = 0;
    for (int i = 0; i < rounds; i++) {
        t_jbox *a = named("a" + std::to_string(i)), *b = named("b" + std::to_string(i));
        if (!a || !b || !jpatcher_findpatchline(patcher, a, 0, b, 0))
            continue;
        made++;
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        const Place at = place_of(i);
        EXPECT_EQ(r.x, at.x) << "b" << i;
        EXPECT_EQ(r.y, at.y + 40) << "b" << i << " moved after it was made";
        if (drawnIn(shot, r.x, r.y, r.width, r.height) > 20)
            drawn++;
    }
    EXPECT_EQ(made, rounds) << "every pair made and connected";
    EXPECT_EQ(drawn, rounds) << "every scripted box painted where the script put it";
    // A place no box reaches stays empty: the picture is not painted all over.
    EXPECT_EQ(drawnIn(shot, 20, 380, 400, 20), 0);
}

} // namespace patcher_script_threads_tests

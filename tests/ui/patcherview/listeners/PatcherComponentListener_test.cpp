// Canvas listeners: every event reaches every listener, the last made first; a change of hovered target is
// one exit of the old kind then one enter of the new, and the same target, kind and index raise nothing;
// listeners read the target their event is about; a listener that overrides nothing takes every event.
#include <gtest/gtest.h>

#include "ui/patcherview/listeners/PatcherComponentListenerList.h"

#include <memory>
#include <string>
#include <vector>

namespace PatcherComponentListener_tests {
namespace {

using L = PatcherComponentListener;

// Logs "<listener>:<event>" into a shared log, with the hover target the list holds at the time.
struct Recorder : L {
    Recorder(std::string n, std::vector<std::string> &l, PatcherComponentListenerList *&lst)
        : name(std::move(n)), log(l), list(lst)
    {
    }
    void note(const char *event) { log.push_back(name + ":" + event); targets.push_back(list->getHoverTarget()); }
    void mouseEnterOutletArea(PatcherComponent *) override { note("enterOutlet"); }
    void mouseExitOutletArea(PatcherComponent *) override { note("exitOutlet"); }
    void mouseEnterInletArea(PatcherComponent *) override { note("enterInlet"); }
    void mouseExitInletArea(PatcherComponent *) override { note("exitInlet"); }
    void mouseConnectBegin(PatcherComponent *) override { note("connectBegin"); }
    void mouseEnterBox(PatcherComponent *) override { note("enterBox"); }
    void mouseExitBox(PatcherComponent *) override { note("exitBox"); }
    void mouseEnterLine(PatcherComponent *) override { note("enterLine"); }
    void mouseExitLine(PatcherComponent *) override { note("exitLine"); }
    void mouseEnterLineLocked(PatcherComponent *) override { note("enterLineLocked"); }
    void mouseExitLineLocked(PatcherComponent *) override { note("exitLineLocked"); }
    void moveBoxBegin(PatcherComponent *, bool drag) override { note(drag ? "moveBegin(drag)" : "moveBegin(keys)"); }
    std::string name;
    std::vector<std::string> &log;
    PatcherComponentListenerList *&list;
    std::vector<juce::Component *> targets;
};

struct Fixture {
    Fixture()
    {
        listPtr = &list;
        for (const char *n : {"assist", "sizing", "probe"}) {
            auto r = std::make_unique<Recorder>(n, log, listPtr);
            recorders.push_back(r.get());
            list.add(std::move(r));
        }
    }
    std::vector<std::string> log;
    PatcherComponentListenerList list{nullptr};
    PatcherComponentListenerList *listPtr = nullptr;
    std::vector<Recorder *> recorders;
};

std::vector<std::string> all(const char *event) { return {std::string("probe:") + event, std::string("sizing:") + event, std::string("assist:") + event}; }

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PatcherListeners, EventsReachEveryListenerLastMadeFirst)
{
    Fixture f;
    f.list.call([](L &l, PatcherComponent *c) { l.moveBoxBegin(c, true); });
    f.list.call([](L &l, PatcherComponent *c) { l.moveBoxBegin(c, false); });
    EXPECT_EQ(f.log, concat(all("moveBegin(drag)"), all("moveBegin(keys)")));
}

TEST(PatcherListeners, HoverChangesArePairsAndRepeatsRaiseNothing)
{
    juce::Component boxA, boxB, cord;
    struct Step {
        juce::Component *target;
        int kind, index;
        std::vector<std::string> events;  // as the last listener sees them (each goes to all three)
    } steps[] = {
        {&boxA, L::hoverInlet, 1, {"enterInlet"}},
        {&boxA, L::hoverInlet, 1, {}},                              // the same inlet again
        {&boxB, L::hoverOutlet, 0, {"exitInlet", "enterOutlet"}},   // straight onto another box's outlet
        {&boxB, L::hoverOutlet, 1, {"exitOutlet", "enterOutlet"}},  // the next outlet of the same box
        {&boxB, L::hoverBox, 7, {"exitOutlet", "enterBox"}},
        {&boxB, L::hoverBox, 3, {}},                                // a box body has no index
        {&cord, L::hoverLine, 2, {"exitBox", "enterLine"}},
        {&cord, L::hoverLine, 3, {"exitLine", "enterLine"}},        // another segment of the cord
        {&cord, L::hoverLineLocked, 3, {"exitLine", "enterLineLocked"}},
        {&cord, 4, 0, {"exitLineLocked"}},                          // no such kind: nothing hovered
        {nullptr, L::hoverNone, 0, {}},
    };
    Fixture f;
    for (const auto &s : steps) {
        SCOPED_TRACE(testing::Message() << s.kind << " " << s.index);
        f.log.clear();
        EXPECT_EQ(f.list.setHover(s.target, s.kind, s.index), !s.events.empty());
        std::vector<std::string> expected;
        for (const auto &e : s.events)
            expected = concat(expected, all(e.c_str()));
        EXPECT_EQ(f.log, expected);
    }
}

TEST(PatcherListeners, ExitSeesTheOldTargetAndEnterTheNew)
{
    Fixture f;
    juce::Component a, b;
    f.list.setHover(&a, L::hoverInlet, 0);
    auto &r = *f.recorders[0];
    r.targets.clear();
    f.list.setHover(&b, L::hoverOutlet, 0);
    ASSERT_EQ(r.targets.size(), 2u);
    EXPECT_EQ(r.targets[0], &a);
    EXPECT_EQ(r.targets[1], &b);
    EXPECT_EQ(f.list.getHoverTarget(), &b);
    EXPECT_EQ(f.list.getHoverKind(), L::hoverOutlet);
}

TEST(PatcherListeners, ATargetDeletedWhileHoveredStillGetsItsExit)
{
    Fixture f;
    auto box = std::make_unique<juce::Component>();
    f.list.setHover(box.get(), L::hoverBox, 0);
    box.reset();
    EXPECT_EQ(f.list.getHoverTarget(), nullptr);
    f.log.clear();
    EXPECT_TRUE(f.list.setHover(nullptr, L::hoverNone, 0));
    EXPECT_EQ(f.log, all("exitBox"));
}

TEST(PatcherListeners, AListenerOverridingNothingTakesEveryEvent)
{
    // A plain listener between two recorders: it takes all thirty events and the recorders still hear theirs.
    std::vector<std::string> log;
    PatcherComponentListenerList list(nullptr);
    PatcherComponentListenerList *listPtr = &list;
    list.add(std::make_unique<Recorder>("first", log, listPtr));
    list.add(std::make_unique<L>());
    list.add(std::make_unique<Recorder>("last", log, listPtr));
    juce::Component line;
    list.call([&](L &l, PatcherComponent *c) {
        l.mouseEnterOutletArea(c), l.mouseExitOutletArea(c), l.mouseEnterInletArea(c), l.mouseExitInletArea(c);
        l.mouseConnectBegin(c), l.mouseConnectEnd(c), l.mouseEnterBox(c), l.mouseExitBox(c);
        l.mouseMoveOverBox(c), l.mouseDownOverBox(c), l.mouseDragOnBox(c), l.mouseUpOverBox(c);
        l.mouseEnterLine(c), l.mouseMoveOverLine(c), l.mouseDownOverLine(c), l.mouseUpOverLine(c);
        l.mouseExitLine(c), l.mouseEnterLineLocked(c), l.mouseExitLineLocked(c);
        l.moveBoxBegin(c, true), l.movedBox(c), l.moveBoxEnd(c), l.sizeBoxBegin(c, false), l.sizedBox(c);
        l.sizeBoxEnd(c), l.freeingLine(c, &line), l.sizeOpenRectBegin(c), l.sizedOpenRect(c);
        l.sizeOpenRectEnd(c), l.lineWatchpointGotMessage(c, &line);
    });
    EXPECT_EQ(log.size(), 2u * 12u);  // the recorders override twelve of the thirty
    log.clear();
    EXPECT_TRUE(list.setHover(&line, L::hoverLine, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"last:enterLine", "first:enterLine"}));
    EXPECT_EQ(list.size(), 3);
}

} // namespace
} // namespace PatcherComponentListener_tests

// A window's menu bar tells its model, with real clicks under openbox, which item the user highlights,
// when a menu closes, and that a chosen item is on its way and then handed over; each notice inside a
// command event.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/services/menus/menusession_helper.h"

#include <memory>
#include <string>
#include <vector>

namespace menu_bar_notices_tests {
namespace {

namespace gh = plix_gui_harness;
using Kind = juce::EventContextListener::EventContextType;

// Notes the kind of the innermost interface event open, so that a notice can say inside what it came.
struct EventKinds : juce::EventContextListener {
    EventKinds() { juce::MessageManager::getInstance()->addEventContextListener(this); }
    ~EventKinds() override { juce::MessageManager::getInstance()->removeEventContextListener(this); }
    void eventContextBegin(Kind kind, void *, int) override { open.push_back(kind); }
    void eventContextEnd(int) override
    {
        if (!open.empty())
            open.pop_back();
    }
    std::vector<Kind> open;
};

struct Model : juce::MenuBarModel {
    explicit Model(EventKinds &kinds) : kinds(kinds) {}
    juce::StringArray getMenuBarNames() override { return {"File", "Edit"}; }
    juce::PopupMenu getMenuForIndex(int index, const juce::String &) override
    {
        juce::PopupMenu m;
        if (index == 0) {
            m.addItem(1, "New");
            m.addItem(2, "Open");
        } else {
            m.addItem(11, "Copy");
        }
        return m;
    }
    void menuItemSelected(int id, int) override { note("selected " + std::to_string(id)); }
    void menuItemHighlighted(int id) override { note("highlighted " + std::to_string(id)); }
    void menuClosed() override { note("closed"); }
    void menuItemChosenAsynchronously(bool pending) override { note(pending ? "pending" : "handed over"); }
    void note(const std::string &what)
    {
        // Every notice comes inside a command event.
        const bool inCommand = !kinds.open.empty() && kinds.open.back() == juce::EventContextListener::commandEvent;
        log.push_back(what + (inCommand ? "" : " (outside a command event)"));
    }
    EventKinds &kinds;
    std::vector<std::string> log;
};

struct Window : juce::Component {
    explicit Window(Model &model) : bar(&model)
    {
        setWantsKeyboardFocus(true);
        addAndMakeVisible(bar);
        bar.setBounds(0, 0, 300, 24);
        setBounds(150, 150, 300, 150);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    }
    juce::MenuBarComponent bar;
};

class GuiMenuBarNotices : public MenuSessionTest {};

TEST_F(GuiMenuBarNotices, HighlightCloseAndChoiceReachTheModelInsideCommandEvents)
{
    EventKinds kinds;
    Model model(kinds);
    Window window(model);
    ASSERT_TRUE(gh::showAndWait(window));

    gh::click(window.bar.localPointToGlobal(juce::Point<int>(15, 12))); // "File"
    juce::Component *open = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (open = menuItem("Open")) != nullptr; }));
    gh::moveTo(gh::centreOf(*open));
    ASSERT_TRUE(gh::waitFor([&] {
        return !model.log.empty() && model.log.back() == "highlighted 2";
    })) << "the pointer over Open";
    model.log.clear();

    // Chosen with Return (a click within the library's first quarter second of a menu is ignored).
    gh::pressKey("Return");
    ASSERT_TRUE(gh::waitFor([&] { return model.log.size() >= 4; }));
    EXPECT_EQ(model.log, (std::vector<std::string>{"closed", "pending", "selected 2", "handed over"}));

    // A menu dismissed without a choice closes, with nothing pending.
    model.log.clear();
    gh::click(window.bar.localPointToGlobal(juce::Point<int>(15, 12)));
    ASSERT_TRUE(gh::waitFor([&] { return menuItem("Open") != nullptr; }));
    gh::pressKey("Escape");
    ASSERT_TRUE(gh::waitFor([&] { return !model.log.empty() && model.log.back() == "closed"; }));
    for (const auto &entry : model.log)
        EXPECT_TRUE(entry == "closed" || entry.rfind("highlighted", 0) == 0) << entry;
}

} // namespace
} // namespace menu_bar_notices_tests

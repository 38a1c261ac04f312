// The patcher view's listener: GUI notices become kernel event contexts of the interface kind, with the
// variant of the notice type, no source object and the notice's data as the context's data, nested as the
// notices nest.
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "kernel/services/eventcontext.h"
#include "ui/patcherview/patcherview_eventcontext.h"

namespace patcherview_eventcontext_tests {
namespace {

using Type = juce::EventContextListener::EventContextType;

// Installs the listener before each test and removes it afterwards, so no test depends on one left
// behind by another.
class PatcherviewEventContext : public ::testing::Test {
protected:
    void SetUp() override { patcherview_eventcontext_install(); }
    void TearDown() override { patcherview_eventcontext_uninstall(); }
};

TEST_F(PatcherviewEventContext, NoticesBecomeInterfaceContexts)
{
    struct Case {
        Type type;
        int64_t variant;
    };
    // Asynchronous and timer notices have no variant of their own and share the NONE value.
    const Case cases[] = {
        {Type::mouseEvent, EVENTCONTEXT_VARIANT_MOUSE},       {Type::keyboardEvent, EVENTCONTEXT_VARIANT_KEYBOARD},
        {Type::commandEvent, EVENTCONTEXT_VARIANT_COMMAND},   {Type::paintEvent, EVENTCONTEXT_VARIANT_PAINT},
        {Type::windowEvent, EVENTCONTEXT_VARIANT_WINDOW},     {Type::asyncEvent, EVENTCONTEXT_VARIANT_NONE},
        {Type::timerEvent, EVENTCONTEXT_VARIANT_NONE},
    };
    auto *mm = juce::MessageManager::getInstance();
    // Only its address matters: it goes in as the notice's data and must come back as an integer
    // in e_data, while e_object stays null.
    object fake{};
    for (const auto &c : cases) {
        SCOPED_TRACE((int)c.type);
        // Each case has to start with no current context, otherwise the checks after the notice
        // could be looking at an older one.
        ASSERT_EQ(eventcontext_get(), nullptr);
        mm->notifyBeginEventContext(c.type, &fake);
        t_eventcontext *e = eventcontext_get();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->e_kind, EVENTCONTEXT_KIND_UI);
        EXPECT_EQ(e->e_variant, c.variant);
        EXPECT_EQ(e->e_data, reinterpret_cast<t_ptr_int>(&fake));
        EXPECT_EQ(e->e_object, nullptr) << "a window's context value is no source object";
        mm->notifyEndEventContext();
        EXPECT_EQ(eventcontext_get(), nullptr);
    }
}

TEST_F(PatcherviewEventContext, NestedNoticesNestContexts)
{
    t_eventcontext *outer = nullptr;
    {
        juce::MessageManager::ScopedEventContext a(Type::asyncEvent);
        outer = eventcontext_get();
        ASSERT_NE(outer, nullptr);
        {
            juce::MessageManager::ScopedEventContext b(Type::mouseEvent);
            t_eventcontext *inner = eventcontext_get();
            ASSERT_NE(inner, nullptr);
            // The inner context links back to the outer one, which is how the outer can become
            // current again when the inner scope closes.
            EXPECT_EQ(inner->e_previous, outer);
            EXPECT_EQ(inner->e_variant, EVENTCONTEXT_VARIANT_MOUSE);
            EXPECT_EQ(inner->e_object, nullptr);
        }
        EXPECT_EQ(eventcontext_get(), outer);
    }
    EXPECT_EQ(eventcontext_get(), nullptr);
}

TEST_F(PatcherviewEventContext, InstallingTwiceKeepsOneListener)
{
    // The fixture has already installed the listener, so this is the second call.
    patcherview_eventcontext_install();
    {
        juce::MessageManager::ScopedEventContext a(Type::windowEvent);
        t_eventcontext *e = eventcontext_get();
        ASSERT_NE(e, nullptr);
        // With two listeners a single notice would begin two contexts, and the current one would
        // have the other as its previous instead of null.
        EXPECT_EQ(e->e_previous, nullptr);
    }
    EXPECT_EQ(eventcontext_get(), nullptr);
}

// Uses no fixture, because the listener must be installed in the middle of an open event.
TEST(PatcherviewEventContextInstall, AnEventBegunBeforeTheListenerEndsWithoutEndingAnotherContext)
{
    // The kernel's own context, and a GUI event begun inside it before the listener is there.
    t_eventcontext *own = eventcontext_begin(EVENTCONTEXT_KIND_STARTUP, EVENTCONTEXT_VARIANT_NONE, 0, nullptr);
    ASSERT_NE(own, nullptr);
    {
        // No listener hears this event begin, so it gets no kernel context, but its end comes at
        // the closing brace, when the listener is in place. That unmatched end has to be ignored;
        // otherwise it would end the startup context.
        juce::MessageManager::ScopedEventContext before(Type::windowEvent);
        patcherview_eventcontext_install();
        {
            juce::MessageManager::ScopedEventContext inner(Type::mouseEvent);
            ASSERT_NE(eventcontext_get(), own);
            // The mouse event sits directly on the startup context, which shows that installing
            // made no context for the window event already open.
            EXPECT_EQ(eventcontext_get()->e_previous, own);
        }
        EXPECT_EQ(eventcontext_get(), own);
    }
    EXPECT_EQ(eventcontext_get(), own) << "the event's end left the kernel's context current";
    patcherview_eventcontext_uninstall();
    // The test began this context itself, so it must also end it, or it would still be current for
    // later tests.
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
}

} // namespace
} // namespace patcherview_eventcontext_tests

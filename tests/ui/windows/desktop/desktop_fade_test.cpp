// The fade of desktop UI windows over a clock the test drives: rising and falling opacity at the timer's
// period, fades that start part way, the end of each fade (last frame painted at its final opacity, the
// window hidden, the timer stopped), and showing or hiding at once while a fade runs.
#include <gtest/gtest.h>

#include "ui/windows/desktop/DesktopFade.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace desktop_fade_tests {
namespace {

/* Ticks at the timer's period from start until the fade stops; the opacities seen and the last step. */
struct FadeRun {
    std::vector<float> opacities;
    std::vector<uint32_t> times;
    DesktopFadeStep last;
};

FadeRun tickUntilStopped(DesktopFade &fade, uint32_t start)
{
    FadeRun run;
    for (uint32_t t = start + DesktopFade::tickMs; run.times.size() < 1000; t += DesktopFade::tickMs) {
        run.last = fade.tick(t);
        run.opacities.push_back(fade.getOpacity());
        run.times.push_back(t);
        if (run.last.stopTimer)
            break;
    }
    return run;
}

TEST(DesktopFade, FadeInFromHiddenRisesAtAboutThirtyHertzAndEndsOpaque)
{
    juce::ScopedJuceInitialiser_GUI gui;
    DesktopFade fade;
    fade.setTimes(300, 0);
    const auto shown = fade.show(false, 1000);
    EXPECT_TRUE(shown.show && shown.startTimer);
    EXPECT_EQ(fade.getOpacity(), 0.0f);

    const FadeRun run = tickUntilStopped(fade, 1000);
    ASSERT_EQ(run.times.size(), 10u); // 33 ms ticks: the 10th, at 330 ms, is the first past 300 ms
    for (size_t i = 1; i < run.opacities.size(); ++i)
        EXPECT_GT(run.opacities[i], run.opacities[i - 1]);
    EXPECT_NEAR(run.opacities[0], 33.0f / 300.0f, 1e-4);
    EXPECT_EQ(run.opacities.back(), 1.0f);
    // The last frame is drawn fully opaque, not left at the last fading one.
    EXPECT_TRUE(run.last.repaint);
    EXPECT_FALSE(fade.isFading());

    // Shown again while fully opaque: nothing at all.
    const auto again = fade.show(true, 2000);
    EXPECT_FALSE(again.show || again.hide || again.repaint || again.startTimer || again.stopTimer);
}

TEST(DesktopFade, FadeInFromHalfFadedOutTakesHalfTheTime)
{
    juce::ScopedJuceInitialiser_GUI gui;
    DesktopFade fade;
    fade.setTimes(300, 200);
    fade.show(false, 0);
    tickUntilStopped(fade, 0);
    fade.hide(5000);
    fade.tick(5100);
    ASSERT_FLOAT_EQ(fade.getOpacity(), 0.5f);

    const auto step = fade.show(true, 5100);
    EXPECT_TRUE(step.startTimer && step.repaint);
    EXPECT_FALSE(step.show);
    fade.tick(5100 + 149);
    EXPECT_LT(fade.getOpacity(), 1.0f);
    EXPECT_GT(fade.getOpacity(), 0.99f);
    const auto end = fade.tick(5100 + 150);
    EXPECT_EQ(fade.getOpacity(), 1.0f);
    EXPECT_TRUE(end.stopTimer);
}

TEST(DesktopFade, HidingAtOnceOrAfterTheFadeOut)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Row {
        long fadeOut;
        uint32_t hiddenAt; // ms after the hide
    };
    for (const Row r : {Row{0, 0}, Row{200, 200}, Row{1, 1}}) {
        DesktopFade fade;
        fade.setTimes(0, r.fadeOut);
        fade.show(false, 100);
        const auto step = fade.hide(100);
        if (r.fadeOut == 0) {
            EXPECT_TRUE(step.hide);
            EXPECT_FALSE(step.startTimer);
            continue;
        }
        EXPECT_FALSE(step.hide);
        EXPECT_TRUE(step.startTimer);
        if (r.hiddenAt > 1) {
            const auto before = fade.tick(100 + r.hiddenAt - 1);
            EXPECT_FALSE(before.hide || before.stopTimer) << r.fadeOut;
            EXPECT_GT(fade.getOpacity(), 0.0f);
        }
        const auto at = fade.tick(100 + r.hiddenAt);
        EXPECT_TRUE(at.hide && at.stopTimer) << r.fadeOut;
        EXPECT_EQ(fade.getOpacity(), 0.0f);
        EXPECT_FALSE(fade.isFading());
    }
}

TEST(DesktopFade, ShowingOrHidingAtOnceEndsTheRunningFade)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // A fade-out running when the window is shown at once would hide it again on a later tick.
    DesktopFade fade;
    fade.setTimes(0, 200);
    fade.show(false, 0);
    fade.hide(0);
    fade.tick(100);
    const auto shown = fade.show(true, 100);
    EXPECT_TRUE(shown.show && shown.stopTimer && shown.repaint);
    EXPECT_EQ(fade.getOpacity(), 1.0f);
    EXPECT_FALSE(fade.tick(300).hide);

    // A fade-out that has not dimmed the window yet is called off by showing it with a fade-in.
    fade.setTimes(300, 200);
    fade.hide(1000);
    const auto kept = fade.show(true, 1000);
    EXPECT_TRUE(kept.stopTimer);
    EXPECT_FALSE(kept.show || kept.startTimer);
    EXPECT_FALSE(fade.tick(1500).hide);
    EXPECT_EQ(fade.getOpacity(), 1.0f);

    // Hidden at once while fading in.
    fade.setTimes(300, 0);
    fade.hide(2000);
    fade.show(false, 3000);
    fade.tick(3100);
    const auto hidden = fade.hide(3100);
    EXPECT_TRUE(hidden.hide && hidden.stopTimer);
}

TEST(DesktopFade, NegativeTimesAreNoFadeAndTheCounterMayWrap)
{
    juce::ScopedJuceInitialiser_GUI gui;
    DesktopFade fade;
    fade.setTimes(-5, -1);
    EXPECT_EQ(fade.getFadeInMs(), 0);
    EXPECT_EQ(fade.getFadeOutMs(), 0);
    EXPECT_TRUE(fade.hide(0).hide);

    fade.setTimes(300, 0);
    const uint32_t nearWrap = 0xffffffffu - 100;
    fade.show(false, nearWrap);
    fade.tick(nearWrap + 150); // past the wrap
    EXPECT_NEAR(fade.getOpacity(), 0.5f, 1e-4);
    fade.tick(nearWrap + 300);
    EXPECT_EQ(fade.getOpacity(), 1.0f);
}

} // namespace
} // namespace desktop_fade_tests

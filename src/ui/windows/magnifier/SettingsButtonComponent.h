/*
** The magnifier's settings button: a small downward triangle in the corner of the lens that tells its
** listener when it is pressed. Invariant: the listener outlives the button (the lens owns both). Main thread.
*/
#ifndef PLIX_UI_WINDOWS_MAGNIFIER_SETTINGSBUTTONCOMPONENT_H
#define PLIX_UI_WINDOWS_MAGNIFIER_SETTINGSBUTTONCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

class SettingsButtonComponentListener {
public:
    virtual ~SettingsButtonComponentListener() = default;
    virtual void settingsButtonClicked() = 0;
};

class SettingsButtonComponent : public juce::Component {
public:
    explicit SettingsButtonComponent(SettingsButtonComponentListener &l);

    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

private:
    SettingsButtonComponentListener &listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsButtonComponent)
};

#endif

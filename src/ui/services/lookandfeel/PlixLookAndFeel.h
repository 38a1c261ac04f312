/*
** The application's look-and-feel: text buttons drawn as outlines, bars and toolbars in the theme's tab
** colours, a one-pixel caret, silent alerts, the system font for menus and tips. Colours are looked up in
** the current colour theme at each paint, so a theme change shows at the next repaint; a name the theme
** lacks draws in transparent black. Base of the canvas's and popup menus' look-and-feels. Main thread only.
*/
#ifndef PLIX_UI_SERVICES_LOOKANDFEEL_PLIXLOOKANDFEEL_H
#define PLIX_UI_SERVICES_LOOKANDFEEL_PLIXLOOKANDFEEL_H

#include <juce_gui_basics/juce_gui_basics.h>

class PlixLookAndFeel : public juce::LookAndFeel_V1 {
public:
    /* The fill of popup menu panels. */
    enum ColourIds { menuPanelColourId = 0x2740001 };

    PlixLookAndFeel();
    ~PlixLookAndFeel() override;

    /* The named interface colour of the current theme; transparent black when the theme has no such name. */
    static juce::Colour interfaceColour(const char *name);
    /* Gives the look-and-feel the named interface colour for colourId when the theme has the name; a name
       the theme lacks leaves the colour the look-and-feel has (never transparent text or ground). */
    static void setInterfaceColour(juce::LookAndFeel &lf, int colourId, const char *name);
    /* The system font at that height, bold or plain. */
    static juce::Font systemFont(float height, bool bold);

    /* Popup menu layout, set per menu by menus with their own look-and-feel. */
    double getLineHeightFactor() const noexcept { return lineHeightFactor; }
    void setLineHeightFactor(double f) noexcept { lineHeightFactor = f; }
    int getHorizontalInset() const noexcept { return horizontalInset; }  // 0: the item height
    void setHorizontalInset(int i) noexcept { horizontalInset = i; }
    int getStyleNumber() const noexcept { return styleNumber; }  // 2: the flat style
    void setStyleNumber(int s) noexcept { styleNumber = s; }

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font &font) override;
    void playAlertSound() override;
    juce::Font getPopupMenuFont() override;
    juce::Font getTooltipFont();

    /* Popup menus (PlixLookAndFeelPopup.cpp): style 1 a rounded panel with a shadow, style 2 a flat outlined
       panel without shadow or ticks. */
    int getPopupMenuBorderSize() override;
    int getMenuWindowFlags() override;
    void drawPopupMenuBackground(juce::Graphics &g, int width, int height) override;
    void getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator, int standardMenuItemHeight,
                                   int &idealWidth, int &idealHeight) override;
    void drawPopupMenuItem(juce::Graphics &g, const juce::Rectangle<int> &area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String &text,
                           const juce::String &shortcutKeyText, const juce::Drawable *icon,
                           const juce::Colour *textColour) override;

    void drawButtonBackground(juce::Graphics &g, juce::Button &button, const juce::Colour &backgroundColour,
                              bool isMouseOver, bool isButtonDown) override;
    void drawButtonText(juce::Graphics &g, juce::TextButton &button, bool isMouseOver, bool isButtonDown) override;
    juce::Label *createSliderTextBox(juce::Slider &slider) override;
    void drawResizableWindowBorder(juce::Graphics &g, int w, int h, const juce::BorderSize<int> &border,
                                   juce::ResizableWindow &window) override;
    juce::CaretComponent *createCaretComponent(juce::Component *keyFocusOwner) override;
    /* No cursor at all while the application hides it ("hidecursor"), whatever the pointer passes over. */
    juce::MouseCursor getMouseCursorFor(juce::Component &c) override;

    void paintToolbarBackground(juce::Graphics &g, int width, int height, juce::Toolbar &toolbar) override;
    juce::Button *createToolbarMissingItemsButton(juce::Toolbar &toolbar) override;
    void paintToolbarButtonBackground(juce::Graphics &g, int width, int height, bool isMouseOver, bool isMouseDown,
                                      juce::ToolbarItemComponent &item) override;

    /* The background of toolbars, the find bar and the tab bar; the two flags do not change the drawing. */
    void paintBarBackground(juce::Graphics &g, int width, int height, bool flag1, bool flag2);

    /* Tabs, scroll bars, table headers and sectioned list rows (PlixLookAndFeelLists.cpp). */
    int getTabButtonSpaceAroundImage() override;
    int getTabButtonOverlap(int tabDepth) override;
    int getTabButtonBestWidth(juce::TabBarButton &button, int tabDepth) override;
    void drawTabButton(juce::TabBarButton &button, juce::Graphics &g, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText(juce::TabBarButton &button, juce::Graphics &g, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton(juce::TabbedButtonBar &bar, juce::Graphics &g, int w, int h) override;
    void createTabButtonShape(juce::TabBarButton &button, juce::Path &path, bool isMouseOver, bool isMouseDown) override;
    void fillTabButtonShape(juce::TabBarButton &button, juce::Graphics &g, const juce::Path &path, bool isMouseOver,
                            bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar &bar) override;
    void drawScrollbarButton(juce::Graphics &g, juce::ScrollBar &bar, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isMouseOver, bool isButtonDown) override;
    juce::ImageEffectFilter *getScrollbarEffect() override;
    void drawScrollbar(juce::Graphics &g, juce::ScrollBar &bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    void drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header) override;
    static juce::Colour headerColour(juce::TableHeaderComponent &header, int colourId, const char *name,
                                     juce::Colour fallback);
    void drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &header, const juce::String &columnName,
                               int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                               int columnFlags) override;
    /* A row of a sectioned list, over the colour the caller set; the two state flags do not change it. */
    void paintRowItem(juce::Graphics &g, int width, int height, bool rowFlag1, bool rowFlag2, const juce::Font &font,
                      const juce::Image &icon, const juce::Image *icon2, const juce::String &text,
                      const juce::String &secondaryText, bool dash);
    void paintSectionHeader(juce::Graphics &g, int width, int height, bool selected, const juce::String &title,
                            bool hasTriangle, bool open, const juce::Font &font, const juce::String &extraText,
                            bool bottomLine);
    void fillHeaderBackground(juce::Graphics &g, int width, int height, bool selected, bool bottomLine);
    /* x and spare do not change the drawing. */
    void drawDisclosureTriangle(juce::Graphics &g, juce::Colour colour, int x, int height, bool open, bool spare);

private:
    double lineHeightFactor = 1.5;
    int horizontalInset = 0;
    int styleNumber = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlixLookAndFeel)
};

/* Appends one closed sub-path: the rectangle (x, y, w, h) with the named corners rounded by radius. */
void createRoundedPath(juce::Path &path, float x, float y, float w, float h, float radius, bool topLeft,
                       bool topRight, bool bottomLeft, bool bottomRight);

#endif

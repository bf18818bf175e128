#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The program's one look-and-feel: palette, the three typefaces made from the
    embedded Lato faces, the layout unit that sizes the whole interface, and
    the drawing of labels, buttons and sliders.

    The editor owns it, writes `unit` on every resize and makes it the default
    look-and-feel while it is open. Components read the unit through their own
    look-and-feel (getUnit), so a component drawn with any other look-and-feel
    keeps the base unit.
*/
class CalventLookAndFeelV1 : public juce::LookAndFeel_V4
{
public:
    //==============================================================================
    /** The argument is not read; the editor passes 0. */
    explicit CalventLookAndFeelV1 (int unused = 0);
    ~CalventLookAndFeelV1() override;

    /** The program's own colour ids are the plain numbers 1 to 20. */
    static constexpr int paletteColourId (int number) noexcept { return number; }

    /** The unit the layout is drawn for at the base editor width of 500 pixels. */
    static constexpr float baseUnit = 27.84f;

    //==============================================================================
    /** Pixels per layout unit of the given look-and-feel; baseUnit for any other class. */
    static float getUnit (juce::LookAndFeel& lookAndFeel);

    /** Sizing variant of the given look-and-feel; 0 for any other class. */
    static int getStyleVariant (juce::LookAndFeel& lookAndFeel);

    /** A palette colour as the component finds it; black under a look-and-feel without the palette. Message thread. */
    static juce::Colour findPaletteColour (const juce::Component& component, int number);

    /** Standard pop-up menu item height in pixels: the unit truncated first, then the product. */
    int getPopupMenuItemHeight() const;

    /** Text height of small controls and their text boxes, in pixels. */
    float getFontHeight() const;
    float getSmallFontHeight() const;

    float getFontHeightFactor() const noexcept { return fontHeightFactor; }
    float getDefaultTextBoxHeightInUnits() const noexcept { return defaultTextBoxHeightInUnits; }
    float getRotaryValueTextScale() const noexcept { return rotaryValueTextScale; }
    float getPopupItemHeightInUnits() const noexcept { return popupItemHeightInUnits; }

    juce::Typeface::Ptr getAccentTypeface() const { return accentTypeface; }
    juce::Typeface::Ptr getRegularTypeface() const { return regularTypeface; }
    juce::Typeface::Ptr getBoldTypeface() const { return boldTypeface; }

    /** Draws one block of text, dimmed to half alpha when the component or a parent is disabled. */
    static void drawLabelText (juce::Graphics& g, juce::Component& component, const juce::String& text,
                               const juce::Font& font, juce::Colour colour, juce::BorderSize<int> border,
                               juce::Justification justification);

    //==============================================================================
    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Alert windows: the framework's window, grown by a margin; its buttons stay
    // as transparent click areas and drawAlertBox paints them.
    juce::Font getAlertWindowFont() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    // Document windows: a plain title bar with a close button only.
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

    // Tooltips
    /** Bold text wrapped into balanced lines of at most 400 pixels. */
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Pop-up menus: every size follows the standard item height of the menu's
    // options; a menu that sets none is sized for the base unit.
    juce::Font getPopupMenuItemFont (int itemHeight) const;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;

    // Combo boxes: the title in bold, the chosen item's text right after it, no arrow.
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getComboBoxBoldFont (juce::ComboBox&) const;
    int getComboBoxTextWidth (juce::ComboBox&) const;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    // Labels
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Sliders
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    //==============================================================================
    // Slider helpers, also used by the compact knob's own paint.
    juce::Justification getTextSliderJustification (juce::Slider&) const;
    float getTextBoxHeight (juce::Slider&, bool smallControl) const;
    juce::Font getSliderTitleFont (juce::Slider&, int height) const;
    void drawSliderTitle (juce::Graphics&, juce::Rectangle<int> area, juce::Slider&);

    struct CompactKnobTextBoxes
    {
        juce::Rectangle<int> titleBox, valueBox;
    };

    /** Splits a compact knob's text strip into its title and value boxes. */
    CompactKnobTextBoxes getCompactKnobTextBoxes (juce::Slider&, juce::Rectangle<int> area) const;

private:
    void drawPopupMenuItemImpl (juce::Graphics&, const juce::Rectangle<int>& area, int referenceHeight,
                                bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                const juce::String& text, const juce::Colour* textColour);
    int getComboBoxTextX (juce::ComboBox&) const;
    int popupMenuItemHeightAt (float pixelsPerUnit) const;
    int orStandardItemHeight (int requestedItemHeight) const;

    float thumbRadiusFor (float length) const { return juce::jmin (length * 0.2f, 6.0f); }

    float fontHeightFactor = 0.7f;
    float defaultTextBoxHeightInUnits = 1.222f;
    float rotaryValueTextScale = 1.26401f;
    float popupItemHeightInUnits = 1.5f;
    juce::Typeface::Ptr accentTypeface;
    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr boldTypeface;
    int styleVariant = 0;

public:
    /** Pixels per unit; the editor writes it on every resize. */
    float unit = baseUnit;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalventLookAndFeelV1)
};

/*
 * Fills the About page and keeps its update and offer parts in step with UpdateManager. The base
 * class places title, version and notice and leaves a content area, into which the derived page
 * stacks its own controls. Manager notifications are posted to the message thread; a completed
 * check ends in refresh, which reads the manager's state and rewires the update button. In the
 * other direction, a toggle writes its setting and refreshes, and the update button starts a check
 * or opens the download.
 */
#include "editor/AboutComponent.h"

#include "BinaryData.h"
#include "widgets/CalventLookAndFeelV1.h"
#include "widgets/ComponentProperties.h"

#include <ctime>

const juce::URL helpLinkUrl { juce::String (PELLOMIR2_LINK_HOST_URL) + "/qrnf9h" };

namespace
{
// Null when the component's current look-and-feel is of another class; callers test for that and
// then leave the fonts as they are.
CalventLookAndFeelV1* programLookAndFeel (juce::Component& component)
{
    return dynamic_cast<CalventLookAndFeelV1*> (&component.getLookAndFeel());
}
} // namespace

//==============================================================================
AboutComponentBase::AboutComponentBase()
{
    const auto setUp = [this] (juce::Label& label, const juce::String& text, juce::Justification justification,
                               int colourNumber)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (justification);
        label.setColour (juce::Label::textColourId, CalventLookAndFeelV1::findPaletteColour (*this, colourNumber));
        addAndMakeVisible (label);
    };

    setUp (titleLabel, "Quorvane Pellomir 2", juce::Justification::topLeft, 20);
    setUp (versionLabel, "Version " JucePlugin_VersionString, juce::Justification::topLeft, 19);
    setUp (legalNoticeLabel, getLegalNoticeText(), juce::Justification::centred, 16);

    if (auto* lf = programLookAndFeel (*this))
    {
        const juce::Font font (lf->getRegularTypeface());
        for (auto* label : { &titleLabel, &versionLabel, &legalNoticeLabel })
            label->setFont (font);

        // Without this look-and-feel the factor stays at the header's 1.1. With u = 20 the notice
        // line is 20 pixels high in variant 0 (20.9, cut) and 19 in the others (19.8, cut).
        legalNoticeHeightFactor = CalventLookAndFeelV1::getStyleVariant (*lf) == 0 ? 1.045f : 0.99f;
    }
}

juce::String AboutComponentBase::getLegalNoticeText()
{
    // localtime_r fills our own struct, where localtime would use a static buffer shared with the
    // rest of the host process.
    const auto seconds = (std::time_t) (juce::Time::getCompilationDate().toMilliseconds() / 1000);
    std::tm fields {};
    if (localtime_r (&seconds, &fields) == nullptr)
        fields = {};

    // tm_year counts from 1900, so 120 gives 2020. The sign goes through CharPointer_UTF8 because
    // juce::String expects a plain char literal to be ASCII.
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + juce::String (fields.tm_year + 1900) + " Quorvane";
}

void AboutComponentBase::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void AboutComponentBase::resized()
{
    const auto u = CalventLookAndFeelV1::getUnit (getLookAndFeel());
    const auto w = getWidth();
    const auto h = getHeight();

    // Each height takes at most what the earlier ones left, so contentArea never gets a negative
    // height on a low page. With u = 20, h = 400 and a factor of 1.045, title, version and notice
    // get 34, 22 and 20 pixels, and contentArea runs from y = 56 to 380.
    const auto titleHeight = juce::jmin (h, (int) (u * 1.73f));
    titleLabel.setBounds (0, 0, w, titleHeight);

    const auto versionHeight = juce::jmin (h - titleHeight, (int) (u * 1.1f));
    versionLabel.setBounds (0, titleHeight, juce::jmin (w, (int) ((float) w * 0.5f)), versionHeight);

    const auto noticeHeight = juce::jmin (h - titleHeight - versionHeight, (int) (u * legalNoticeHeightFactor));
    legalNoticeLabel.setBounds (0, h - noticeHeight, w, noticeHeight);

    contentArea = { 0, titleHeight + versionHeight, w, h - titleHeight - versionHeight - noticeHeight };

    // A notice too wide for its line moves down a little, into the bottom margin.
    if (noticeHeight <= 0)
        return;

    const auto textWidth = (int) std::ceil (getLookAndFeel().getLabelFont (legalNoticeLabel)
                                                .getStringWidthFloat (legalNoticeLabel.getText()));

    if (textWidth > w - legalNoticeLabel.getBorderSize().getLeftAndRight())
    {
        // Top and height change by the same amount, so the bottom edge stays at h: with u = 20 and
        // a factor of 1.045 the shift is 2 and the height drops from 20 to 18.
        const auto shift = juce::jmin (noticeHeight, (int) (0.1f * u * legalNoticeHeightFactor));
        legalNoticeLabel.setBounds (0, h - noticeHeight + shift, w, noticeHeight - shift);
    }
}

//==============================================================================
UpdateButton::UpdateButton (const juce::String& svgText) : iconSvgText (svgText)
{
    if (auto* lf = dynamic_cast<CalventLookAndFeelV1*> (&getLookAndFeel()))
        font = juce::Font (lf->getRegularTypeface());

    // Our own resource; a broken one only costs the icon.
    if (auto xml = juce::parseXML (iconSvgText))
        icon = juce::Drawable::createFromSVG (*xml);
}

juce::String UpdateButton::getDefaultIconSvgText()
{
    return juce::String::fromUTF8 (BinaryData::RefreshIcon_svg, BinaryData::RefreshIcon_svgSize);
}

UpdateButton::Layout UpdateButton::getLayout() const
{
    const auto u = CalventLookAndFeelV1::getUnit (getLookAndFeel());
    const auto inset = (int) (u * 0.8f);
    // Cut from the right: icon, gap, then text. The icon's place is kept even while it is hidden.
    // With u = 20 and a width of 200, the inset is 16, the icon 16 and the gap 11, which leaves
    // 141 for the text.
    auto area = juce::Rectangle<int> (inset, 0, juce::jmax (0, getWidth() - 2 * inset), getHeight());

    Layout layout;
    layout.iconBox = area.removeFromRight (juce::jmin (area.getWidth(), (int) (u * 0.83f)));
    area.removeFromRight (juce::jmin (area.getWidth(), (int) (u * 0.575f)));
    layout.textArea = area;

    // A status too wide for the area is drawn smaller, so it stays on one line.
    layout.fontHeight = u * 0.9f;
    // Text width is taken as proportional to font height, so one division finds the fit: 188
    // pixels at height 18 in an area of 141 gives 13.5. An empty status has width 0 and never
    // reaches the division.
    const auto textWidth = std::ceil (font.withHeight (layout.fontHeight).getStringWidthFloat (statusText));
    if (textWidth > (float) area.getWidth())
        layout.fontHeight = u * 0.9f * ((float) area.getWidth() / textWidth);

    return layout;
}

void UpdateButton::paintOverChildren (juce::Graphics& g)
{
    const auto layout = getLayout();
    const auto colour = findColour (juce::TextButton::textColourOffId);

    if (showIcon && icon != nullptr)
    {
        // replaceColour swaps one exact colour for another, so iconColour must record what the
        // drawing holds now; black is what the first swap looks for.
        if (colour != iconColour)
        {
            icon->replaceColour (iconColour, colour);
            iconColour = colour;
        }

        icon->drawWithin (g, layout.iconBox.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (colour);
    g.setFont (font.withHeight (layout.fontHeight));
    g.drawFittedText (statusText, layout.textArea, juce::Justification::centredLeft, 1, 1.0f);
}

//==============================================================================
DetailedAboutComponent::DetailedAboutComponent (const juce::URL& userManualUrl, UpdateManager& manager)
    : updateManager (manager),
      userManualLink ("User manual", userManualUrl)
{
    for (auto* link : { &userManualLink, &offerLink })
    {
        link->setColour (juce::HyperlinkButton::textColourId, CalventLookAndFeelV1::findPaletteColour (*this, 1));
        addAndMakeVisible (link);
    }

    // Registered before the first refresh, so a check that ends in between still refreshes the page.
    masterReference.getSharedPointer (this);
    // getSharedPointer creates the weak reference's shared holder on first use. Calling it above,
    // before any notification can arrive, keeps that creation on this thread instead of leaving it
    // to checkStarted on the update thread.
    updateManager.addListener (this);
    refresh();

    updateButton.getProperties().set (cornerSizeInUnits, (double) 0.35f);
    addAndMakeVisible (updateButton);

    const auto setUpToggle = [this] (juce::ToggleButton& toggle, const juce::String& text, bool isOn,
                                     void (UpdateManager::*setSetting) (bool))
    {
        toggle.setConnectedEdges (juce::Button::ConnectedOnLeft);
        toggle.getProperties().set (fontSizeInUnits, (double) 0.7f);
        toggle.setButtonText (text);
        toggle.setToggleState (isOn, juce::dontSendNotification);
        // The button has already flipped when onClick runs, so getToggleState is the new setting.
        // It is stored before refresh, which reads it back from the manager.
        toggle.onClick = [this, &toggle, setSetting]
        {
            (updateManager.*setSetting) (toggle.getToggleState());
            refresh();
        };
        toggle.onStateChange = [this, &toggle] { setToggleColour (toggle); };
        // The state was set before onStateChange existed, so the first colour has to be set by
        // hand.
        setToggleColour (toggle);
        addAndMakeVisible (toggle);
    };

    setUpToggle (checkUpdatesToggle, "Check for updates", updateManager.updatesEnabled, &UpdateManager::setUpdatesEnabled);
    setUpToggle (checkOffersToggle, "Check for offers", updateManager.offersEnabled, &UpdateManager::setOffersEnabled);

    if (auto* lf = programLookAndFeel (*this))
    {
        // setUnderline keeps the typeface; withStyle would drop it for a lookup by name.
        juce::Font font (lf->getRegularTypeface());
        font.setUnderline (true);
        // With true, the text height follows the link's height, so the font needs no size here.
        for (auto* link : { &userManualLink, &offerLink })
            link->setFont (font, true, juce::Justification::horizontallyCentred);
    }
}

DetailedAboutComponent::~DetailedAboutComponent()
{
    // Unregistering takes the listener lock, so no notification is half-way through afterwards.
    updateManager.removeListener (this);
    // Messages still queued find a null page from here on. They run on the message thread, as this
    // destructor does, so the page cannot vanish between their null test and their use of it.
    masterReference.clear();
}

void DetailedAboutComponent::setToggleColour (juce::ToggleButton& toggle)
{
    toggle.setColour (juce::ToggleButton::textColourId, CalventLookAndFeelV1::findPaletteColour (*this, toggle.getToggleState() ? 1 : 19));
}

void DetailedAboutComponent::refresh()
{
    // Undoes the block that checkStarted puts on clicks.
    updateButton.setInterceptsMouseClicks (true, true);
    updateButton.statusText = updateManager.getStatusText();

    // Offers a check or the download, whatever the setting.
    if (updateManager.isUpdateAvailable())
    {
        updateButton.showIcon = false;
        updateUrl = juce::URL (updateManager.getUpdateLink());
        updateButton.onClick = [this] { LinkLauncher::openWebAddress (updateUrl); };
    }
    else
    {
        updateButton.showIcon = true;
        // The listener calls only post, so a notification sent from within checkNow cannot replace
        // this onClick while it is still running.
        updateButton.onClick = [this] { updateManager.checkNow(); };
    }

    updateButton.repaint();

    if (updateManager.offersEnabled)
    {
        offerLink.setButtonText (updateManager.getOfferTitle());
        offerLink.setURL (juce::URL (updateManager.getPromoLink()));
    }
    else
    {
        offerLink.setButtonText ({});
        offerLink.setURL (juce::URL());
    }

    offerLink.changeWidthToFitText();
}

void DetailedAboutComponent::checkStarted()
{
    // The weak reference is made here, while the page is still registered and alive. Posted
    // messages keep their order, so "Checking..." is not drawn over the result of the same check.
    juce::MessageManager::callAsync ([page = juce::WeakReference<DetailedAboutComponent> (this)]
                                     {
                                         if (page == nullptr)
                                             return;

                                         page->updateButton.statusText = "Checking...";
                                         page->updateButton.showIcon = false;
                                         page->updateButton.setInterceptsMouseClicks (false, false);
                                         page->updateButton.repaint();
                                     });
}

void DetailedAboutComponent::checkCompleted()
{
    juce::MessageManager::callAsync ([page = juce::WeakReference<DetailedAboutComponent> (this)]
                                     {
                                         // refresh reads the manager when the message runs, so it
                                         // shows the state of that moment, not of the
                                         // notification.
                                         if (page != nullptr)
                                             page->refresh();
                                     });
}

void DetailedAboutComponent::resized()
{
    // Must come first: it computes the contentArea used below.
    AboutComponentBase::resized();

    const auto u = CalventLookAndFeelV1::getUnit (getLookAndFeel());
    const auto b = (int) u;
    const auto e = (int) (u * 1.1f);
    const auto x = contentArea.getX();
    const auto w = contentArea.getWidth();
    const auto bottom = contentArea.getBottom();
    auto y = contentArea.getY();

    // Each height or gap takes at most what is left of the content area.
    const auto take = [&y, bottom] (int amount)
    {
        // Once the area is used up this yields height 0, so controls sized by it collapse instead
        // of covering the notice. With u = 20 and an area from 56 to 380, the offer link starts at
        // 76, the update button at 118 and the toggles at 188 and 216.
        const auto taken = juce::jmin (juce::jmax (0, bottom - y), amount);
        const auto top = y;
        y += taken;
        return std::make_pair (top, taken);
    };

    take (b);
    const auto [offerY, offerHeight] = take (e);
    offerLink.setBounds (x, offerY, w, offerHeight);
    // Comes after setBounds because the measured width depends on the font, whose height follows
    // the link's height.
    offerLink.changeWidthToFitText();

    take (b);
    const auto [updateY, updateHeight] = take ((int) (u * 2.5f));
    updateButton.setBounds (x, updateY, w, updateHeight);

    take (b);
    const auto [rowY, rowHeight] = take (b);
    const auto toggleWidth = juce::jmin (w, (int) (u * 6.0f));
    checkUpdatesToggle.setBounds (x, rowY, toggleWidth, rowHeight);
    const auto linkWidth = juce::jmin (w - toggleWidth, (int) (u * 3.6f));
    userManualLink.setBounds (x + w - linkWidth, rowY - (int) (u * 0.08f), linkWidth, e);
    userManualLink.changeWidthToFitText();

    take ((int) (u * 0.4f));
    const auto [offersY, offersHeight] = take (b);
    checkOffersToggle.setBounds (x, offersY, w, offersHeight);
}

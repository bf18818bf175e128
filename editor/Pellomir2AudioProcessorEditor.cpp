#include "editor/Pellomir2AudioProcessorEditor.h"

#include "editor/AboutComponent.h"

#include <cmath>

Pellomir2AudioProcessorEditor::Pellomir2AudioProcessorEditor (Pellomir2AudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    // Before the panel is built: its children read the look-and-feel while they have no parent.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);

    mainComponent = std::make_unique<MainComponent> (processor,
                                                     [safeThis = juce::Component::SafePointer<Pellomir2AudioProcessorEditor> (this)]
                                                     {
                                                         if (safeThis != nullptr)
                                                             safeThis->showMainMenu();
                                                     });
    addAndMakeVisible (*mainComponent);
    addChildComponent (overlay);

    getConstrainer()->setFixedAspectRatio ((double) (editorBaseWidth / editorBaseHeight));
    setResizable (false, false);

    auto& settings = processor.stateManager;
    setScale ((float) settings.getDoubleValue (settings.scaleSetting.key, (double) settings.scaleSetting.defaultValue));
    setTooltipsEnabled (settings.getBoolValue (settings.tooltipSetting.key, (bool) settings.tooltipSetting.defaultValue));
}

Pellomir2AudioProcessorEditor::~Pellomir2AudioProcessorEditor()
{
    juce::PopupMenu::dismissAllActiveMenus();
    mainComponent.reset();
    overlay.hide();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

//==============================================================================
void Pellomir2AudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void Pellomir2AudioProcessorEditor::resized()
{
    // Written first: the panels' own layouts read it.
    lookAndFeel.unit = (float) getWidth() / editorBaseWidth * CalventLookAndFeelV1::baseUnit;

    if (mainComponent != nullptr)
        mainComponent->setBounds (getLocalBounds());

    overlay.setBounds (getLocalBounds());
}

bool Pellomir2AudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // The focus can sit on a control behind the page: the window's focus-in hands
    // it back to the control clicked last before the focus keeper can move it.
    return overlay.isVisible() && overlay.keyPressed (key);
}

int Pellomir2AudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    const auto id = component.getComponentID();

    if (id.isNotEmpty())
        if (auto* parameter = processor.apvts.getParameter (id))
            return parameter->getParameterIndex();

    return -1;
}

//==============================================================================
float Pellomir2AudioProcessorEditor::limitScale (double storedScale)
{
    // A hand-edited 0 would leave an editor too small to reach the menu that repairs it.
    if (! std::isfinite (storedScale))
        return 1.0f;

    return (float) juce::jlimit (0.5, 1.5, storedScale);
}

void Pellomir2AudioProcessorEditor::setScale (float scale)
{
    scale = limitScale ((double) scale);

    const auto width = (int) (scale * editorBaseWidth);
    const auto height = (int) (scale * editorBaseHeight);

    setBounds (getX(), getY(), width, height);
    getConstrainer()->setBoundsForComponent (this, getBounds(), false, false, false, false);
}

void Pellomir2AudioProcessorEditor::setTooltipsEnabled (bool enabled)
{
    tooltipWindow.reset();

    if (enabled)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
}

void Pellomir2AudioProcessorEditor::showAboutPage()
{
    // Another editor of this process may have reset the default when it closed;
    // the page reads its colours and fonts before it has a parent.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    const auto colour = findColour (juce::ResizableWindow::backgroundColourId);
    overlay.show (std::make_unique<DetailedAboutComponent> (helpLinkUrl, processor.updateManager), colour);
}

//==============================================================================
Pellomir2AudioProcessorEditor::OverlayFocusKeeper::OverlayFocusKeeper (juce::Component& e, juce::Component& o)
    : editor (e), overlay (o)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

Pellomir2AudioProcessorEditor::OverlayFocusKeeper::~OverlayFocusKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void Pellomir2AudioProcessorEditor::OverlayFocusKeeper::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr && overlay.isShowing() && editor.isParentOf (focused) && focused != &overlay
        && ! overlay.isParentOf (focused))
        overlay.grabKeyboardFocus();
}

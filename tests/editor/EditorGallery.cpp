// Draws the editor's pieces into PNG files, one per GUI scale: the header and
// footer bands, and the About page in each state of the update check.
// Usage: EditorGallery [folder]

#include "tests/state/StubServer.h"
#include "tests/support/GalleryOutput.h"
#include "tests/support/ParameterTree.h"
#include "tests/support/TestEnvironment.h"

#include "editor/ABComponent.h"
#include "editor/AboutComponent.h"
#include "editor/NotificationBadge.h"
#include "editor/PopupOverlay.h"
#include "editor/QuorvaneTitle.h"
#include "widgets/CalventLookAndFeelV1.h"
#include "widgets/ShapeButtons.h"

namespace
{
// Pastes the data unquoted into the JSON envelope, so it must itself be valid JSON: "{}" gives the
// body {"success": true, "data": {}}.
std::string reply (const std::string& data)
{
    return StubServer::http (R"({"success": true, "data": )" + data + "}");
}

// One update manager per state, each with the reply of its own stub.
struct UpdateState
{
    // Runs one whole update check while constructing, so the manager already holds its result when
    // a page is built on it. With reachable false the manager gets an address that refuses
    // connections and the stub's replies go unused.
    UpdateState (StateManager& state, const char* n, std::vector<std::string> replies, bool offers, bool reachable = true)
        : name (n), stub (std::move (replies))
    {
        // All states share this setting, so it is switched on just for this check and off again
        // before the next state is built.
        state.setValue (state.offersSetting.key, offers);
        manager = std::make_unique<UpdateManager> (state, reachable ? stub.baseAddress() : StubServer::refusingBaseAddress());
        manager->checkNow();
        // Waits up to 15 seconds for the check's thread, so that the setting is not reset under a
        // running check.
        manager->waitForThreadToExit (15000);
        state.setValue (state.offersSetting.key, false);
    }

    juce::String name;
    StubServer stub;
    // Declared after the stub and so destroyed before it: the server outlives the manager that
    // talks to it.
    std::unique_ptr<UpdateManager> manager;
    // Set by hand after construction; it makes main tell the page that a check has begun, although
    // the real one is over.
    bool checking = false;
};

// The header and footer bands of the main view, at the editor's width.
class Bands : public juce::Component
{
public:
    Bands (StateManager& state, UpdateManager& updates) : ab (state), badge (updates, juce::Colour (0xfffb4834))
    {
        for (auto* c : std::initializer_list<juce::Component*> { &title, &ab, &menuButton, &footer })
            addAndMakeVisible (c);
        // Added last, so it draws over the corner of the menu button, and added hidden, so that
        // updateVisibility decides whether it shows.
        addChildComponent (badge);
        badge.updateVisibility();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId).darker (0.4f));
    }

    void resized() override
    {
        // Every size is cut to whole pixels from the unit. With a unit of 27.84 and a width of
        // 500, the header is 50 high, the margin 13 and the menu button 33 wide, which puts the
        // button at x 500 - 13 - 33 = 454 and y (50 - 33) / 2 = 8.
        const auto u = CalventLookAndFeelV1::getUnit (getLookAndFeel());
        const auto headerHeight = (int) (u * 1.83f);
        const auto footerHeight = (int) (u * 1.1f);
        const auto margin = (int) (u * 0.5f);
        const auto menuSide = (int) (u * 1.2f);
        const auto badgeSide = (int) (u * 0.36f);

        title.setBounds (margin, 0, (int) (u * 9.0f), headerHeight);
        menuButton.setBounds (getWidth() - margin - menuSide, (headerHeight - menuSide) / 2, menuSide, menuSide);
        badge.setBounds (menuButton.getRight() - badgeSide, menuButton.getY(), badgeSide, badgeSide);
        ab.setBounds (menuButton.getX() - margin - (int) (u * 1.47f), (headerHeight - (int) (u * 0.97f)) / 2,
                      (int) (u * 1.47f), (int) (u * 0.97f));
        footer.setBounds (margin, getHeight() - footerHeight, getWidth() - 2 * margin, footerHeight);
    }

private:
    QuorvaneTitle title;
    ABComponent ab;
    MainMenuButton menuButton;
    NotificationBadge badge;
    QuorvaneFooter footer;
};
} // namespace

int main (int argc, char** argv)
{
    // Settings go to a fresh HOME, and the stubs are reached directly.
    TestEnvironment environment;
    // Cleared before any manager sends a request, since a proxy would otherwise stand between it
    // and the local stub.
    for (auto* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        unsetenv (name);
    setenv ("no_proxy", "*", 1);

    juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = GalleryOutput::folder (argc, argv);

    ParameterTreeHost host;
    StateManager state { host.apvts, getExcludedParameterIDs() };
    state.setValue (state.updatesSetting.key, false);
    state.setValue (state.offersSetting.key, false);

    // Both fragments lack their outer braces so that the offer state below can append more fields
    // to the same object.
    const std::string current = R"("version": "1.0.0", "updateLink": "https://example.invalid/download")";
    const std::string newer = R"("version": "1.0.1", "updateLink": "https://example.invalid/download")";
    std::vector<std::unique_ptr<UpdateState>> states;
    states.push_back (std::make_unique<UpdateState> (state, "checking", std::vector<std::string> { reply ("{" + current + "}") }, false));
    states.back()->checking = true;
    states.push_back (std::make_unique<UpdateState> (state, "up to date", std::vector<std::string> { reply ("{" + current + "}") }, false));
    states.push_back (std::make_unique<UpdateState> (state, "connection error", std::vector<std::string> { {} }, false, false));
    states.push_back (std::make_unique<UpdateState> (state, "update available", std::vector<std::string> { reply ("{" + newer + "}") }, false));
    states.push_back (std::make_unique<UpdateState> (
        state, "offer", std::vector<std::string> { reply ("{" + current + R"(, "isEnabled": true, "title": "Winter offer: 30 % off", "promoLink": "https://example.invalid/offer"})") },
        true));

    // The badge lights while update checks are on and an update is known.
    auto& updateFound = *states[3]->manager;
    updateFound.updatesEnabled = true;

    // As the editor does: the pieces find the look-and-feel while they are built.
    CalventLookAndFeelV1 lookAndFeel;
    // The default is a bare pointer to a local, so it is cleared again before main returns.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    auto ok = true;

    for (const auto scale : { 0.5f, 1.0f, 1.5f })
    {
        const auto editorWidth = (int) (500.0f * scale);
        const auto editorHeight = (int) (650.0f * scale);
        // Must be set before the pieces of this scale are built and laid out. At scale 1.5 the
        // editor is 750 wide, which gives 1.5 times the base unit.
        lookAndFeel.unit = (float) editorWidth / 500.0f * CalventLookAndFeelV1::baseUnit;
        const auto u = lookAndFeel.unit;
        const auto gap = (int) (u * 0.5f);
        // Cuts each term to whole pixels as Bands::resized does, so exactly one gap remains
        // between header and footer.
        const auto bandsHeight = (int) (u * 1.83f) + (int) (u * 1.1f) + gap;

        juce::Component canvas;
        // One column per state with a gap between columns; the subtraction drops the gap after the
        // last one.
        canvas.setSize ((int) states.size() * (editorWidth + gap) - gap, bandsHeight + gap + editorHeight);

        Bands bands (state, updateFound);
        bands.setBounds (0, 0, editorWidth, bandsHeight);
        canvas.addAndMakeVisible (bands);

        std::vector<std::unique_ptr<PopupOverlay>> overlays;
        for (size_t i = 0; i < states.size(); ++i)
        {
            auto& overlay = *overlays.emplace_back (std::make_unique<PopupOverlay>());
            overlay.setBounds ((int) i * (editorWidth + gap), bandsHeight + gap, editorWidth, editorHeight);
            canvas.addAndMakeVisible (overlay);

            auto page = std::make_unique<DetailedAboutComponent> (helpLinkUrl, *states[i]->manager);
            // What the update thread reports when a check begins.
            if (states[i]->checking)
                static_cast<UpdateManager::Listener&> (*page).checkStarted();
            // The overlay takes ownership of the page here, so checkStarted has to be called
            // before this.
            overlay.show (std::move (page), lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));
        }

        // Lets messages posted while the pieces were built arrive before the canvas is drawn.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        const auto file = folder.getChildFile ("editor-pieces-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
        // The write stands first, so a failed picture does not stop the later ones from being
        // written, yet still turns the exit code to 1.
        ok = GalleryOutput::write (canvas, file) && ok;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return ok ? 0 : 1;
}

/*
 * Opens a plug-in editor for each test and checks what it lays out, paints, stores and offers in
 * its main menu. EditorTest opens the editor in its constructor and pairs names with the panel's
 * components, so expectBounds can compare a table of rectangles at a chosen scale. The menu tests
 * build a menu, look an item up by its texts, run its action and read the outcome from the editor,
 * the parameters or the state manager. PresetMenuTest also fills the presets folder first, because
 * a menu shows what was there when it was built. Where work is posted, pump() has to run before
 * the check.
 */
#include "EditorFixture.h"

#include "editor/PopupOverlay.h"
#include "editor/PresetTree.h"

#include <unistd.h>

namespace
{
// One expected row: child must match a name from EditorTest::children(), and bounds are relative
// to that component's own parent.
struct Bounds
{
    const char* child;
    juce::Rectangle<int> bounds;
};

// x and y are the centre, and half the size is taken off each: size 10 at (473, 15) gives { 468,
// 10, 10, 10 }.
juce::Rectangle<int> centredSquare (int size, int x, int y) { return { x - size / 2, y - size / 2, size, size }; }

class EditorTest : public EditorFixture
{
protected:
    // The test body starts with an open editor. A test that needs settings read on opening has to
    // reset it and open another.
    EditorTest() { openEditor(); }

    // Built anew on each call, since the pointers are good only for the panel now open. The button
    // arrays are indexed directly, so there must be at least four range buttons and two mode
    // buttons.
    std::vector<std::pair<const char*, juce::Component*>> children()
    {
        auto& p = panel();
        auto& range = p.frequencyRangeButtons.buttons;
        auto& mode = p.outputModeButtons.buttons;
        return { { "title", &p.title },
                 { "mainMenuButton", &p.mainMenuButton },
                 { "notificationBadge", &p.notificationBadge },
                 { "abComponent", &p.abComponent },
                 { "powerButton", &p.powerButton },
                 { "footer", &p.footer },
                 { "bypassOverlay", &p.powerButton.bypassOverlay },
                 { "intensityKnob", &p.intensityKnob },
                 { "sharpnessKnob", &p.sharpnessKnob },
                 { "frequencyRangeLabel", &p.frequencyRangeLabel },
                 { "range 0", range[0] },
                 { "range 1", range[1] },
                 { "range 2", range[2] },
                 { "range 3", range[3] },
                 { "processingKnob", &p.processingKnob },
                 { "qualityBox", &p.qualityBox },
                 { "mixSlider", &p.mixSlider },
                 { "makeupGainSlider", &p.makeupGainSlider },
                 { "mode 0", mode[0] },
                 { "mode 1", mode[1] },
                 { "inputMeter", &p.inputMeter },
                 { "outputMeter", &p.outputMeter } };
    }

    // Leaves the editor at the given scale. The bounds are read straight after setScale() with no
    // pumping, so the layout must be complete when that call returns.
    void expectBounds (float scale, const std::vector<Bounds>& expected)
    {
        editor->setScale (scale);
        const auto all = children();

        for (const auto& e : expected)
        {
            SCOPED_TRACE (juce::String (e.child) + " at scale " + juce::String (scale));
            // Both names are C strings, so one side becomes a juce::String to compare the text and
            // not the addresses.
            const auto it = std::find_if (all.begin(), all.end(), [&] (const auto& c) { return juce::String (c.first) == e.child; });
            // An unknown name ends this function before the end iterator can be dereferenced. The
            // rows after it are not checked, but the calling test goes on.
            ASSERT_NE (it, all.end());
            EXPECT_EQ (it->second->getBounds(), e.bounds);
        }
    }
};
} // namespace

//==============================================================================
TEST_F (EditorTest, LayoutAtTheBaseSize)
{
    // The content column runs from x = 27 to 473 (27 + 446), which leaves 27 on both sides of the
    // 500 width. Header, body and footer fill the height: 50 + 570 + 30 = 650. The badge is
    // centred on the menu button's right edge, 449 + 24 = 473.
    expectBounds (1.0f, { { "title", { 27, 0, 446, 50 } },
                          { "mainMenuButton", { 449, 11, 24, 27 } },
                          { "notificationBadge", centredSquare (10, 473, 15) },
                          { "abComponent", { 392, 12, 41, 27 } },
                          { "powerButton", { 353, 11, 22, 25 } },
                          { "footer", { 27, 620, 446, 30 } },
                          { "bypassOverlay", { 27, 50, 446, 570 } },
                          { "intensityKnob", { 27, 491, 96, 111 } },
                          { "sharpnessKnob", { 135, 491, 96, 111 } },
                          { "frequencyRangeLabel", { 249, 579, 224, 23 } },
                          { "range 0", { 249, 538, 109, 33 } },
                          { "range 1", { 364, 538, 109, 33 } },
                          { "range 2", { 249, 499, 109, 33 } },
                          { "range 3", { 364, 499, 109, 33 } },
                          { "processingKnob", { 89, 74, 321, 401 } },
                          { "qualityBox", { 27, 58, 118, 26 } },
                          { "mixSlider", { 355, 58, 118, 26 } },
                          { "makeupGainSlider", { 27, 412, 73, 55 } },
                          { "mode 0", { 400, 423, 73, 18 } },
                          { "mode 1", { 400, 449, 73, 18 } },
                          { "inputMeter", { 27, 92, 86, 312 } },
                          { "outputMeter", { 387, 92, 86, 312 } } });
}

TEST_F (EditorTest, LayoutAtTheSmallestAndLargestSizes)
{
    // These rows pin the rounding of fractions at half size: the knob's height goes from 401 to
    // 201, while the meter's x goes from 27 to 13.
    expectBounds (0.5f, { { "processingKnob", { 44, 37, 161, 201 } },
                          { "inputMeter", { 13, 46, 43, 157 } },
                          { "range 0", { 124, 270, 55, 16 } } });
    // These values cannot be had by scaling the base table: the knob's x is 135, not 89 * 1.5 =
    // 133.5, and its width 480, not 481.5. The layout has to be worked out anew from unrounded
    // values at each scale.
    expectBounds (1.5f, { { "processingKnob", { 135, 112, 480, 600 } },
                          { "inputMeter", { 41, 139, 129, 466 } },
                          { "range 0", { 374, 807, 163, 50 } } });
}

TEST_F (EditorTest, PaintsBandsStripesAndBackground)
{
    // A snapshot at scale 1.0 has one image pixel per component pixel, so the sample points can be
    // given in editor coordinates.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    struct Sample
    {
        const char* what;
        // Points for the base size of 500 x 650: y = 25 lies within the 50 pixel header, and y =
        // 635 lies below the footer's top at 620.
        int x, y;
        // Compared exactly, as 0xAARRGGBB, so a point has to lie in a flat area, away from blended
        // edges.
        juce::uint32 colour;
    };

    // Between the stripes and the children's margin only the editor and the panel paint.
    const Sample samples[] { { "left stripe", 4, 300, 0xffbfa575 },    { "right stripe", 495, 300, 0xffbfa575 },
                             { "header band", 15, 25, 0xff1b1b1b },    { "footer band", 15, 635, 0xff1b1b1b },
                             { "body background", 15, 300, 0xff252525 } };

    for (const auto& s : samples)
    {
        SCOPED_TRACE (s.what);
        EXPECT_EQ (image.getPixelAt (s.x, s.y).getARGB(), s.colour);
    }
}

TEST_F (EditorTest, ScaleOptionsGiveSizeAndUnit)
{
    struct Case
    {
        float scale;
        int width, height;
        float unit;
    };

    // Width, height and unit are 500, 650 and 27.84 times the scale. A half pixel is dropped: 650
    // * 0.75 = 487.5 gives 487, and 650 * 1.25 = 812.5 gives 812.
    const Case cases[] { { 0.5f, 250, 325, 13.92f },  { 0.75f, 375, 487, 20.88f }, { 0.9f, 450, 585, 25.056f },
                         { 1.0f, 500, 650, 27.84f },  { 1.1f, 550, 715, 30.624f }, { 1.25f, 625, 812, 34.8f },
                         { 1.5f, 750, 975, 41.76f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        editor->setScale (c.scale);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        // Read through the panel's look and feel, which shows that setScale() changed the drawing
        // unit there as well as the editor's size.
        EXPECT_FLOAT_EQ (CalventLookAndFeelV1::getUnit (panel().getLookAndFeel()), c.unit);
    }
}

TEST_F (EditorTest, ScaleOutsideTheOptionsIsLimitedWhenApplied)
{
    struct Case
    {
        double stored;
        float applied;
    };

    // A finite value is clamped to 0.5 to 1.5, and 0.8 stays although the menu has no such option.
    // NaN and both infinities give 1.0 instead, so positive infinity must not end up at the upper
    // limit.
    const Case cases[] { { 0.8, 0.8f },
                         { 0.0, 0.5f },
                         { -2.0, 0.5f },
                         { 1.0e9, 1.5f },
                         { std::numeric_limits<double>::quiet_NaN(), 1.0f },
                         { std::numeric_limits<double>::infinity(), 1.0f },
                         { -std::numeric_limits<double>::infinity(), 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        EXPECT_EQ (Pellomir2AudioProcessorEditor::limitScale (c.stored), c.applied);
    }
}

// The stored text is read as the state's numbers are: an exponent past the double range is an
// infinite scale, which counts as none, not the framework's overflow.
TEST_F (EditorTest, StoredScaleIsReadWhenTheEditorOpens)
{
    struct Case
    {
        const char* stored;
        int width, height;
        // The tick follows the stored value, not the size in use: "0" opens at the 50% size and
        // "1e9" at the 150% size, yet neither option is ticked. Null means that no tick is
        // expected.
        const char* ticked;
    };

    // "1e2147483648" reads as infinite and opens at 1.0, while "1e-2147483648" reads as zero and
    // is raised to 0.5, giving 250 x 325. Spaces around a number do no harm.
    const Case cases[] { { "0.8", 400, 520, nullptr },          { "0", 250, 325, nullptr },
                         { "1e9", 750, 975, nullptr },          { "1.25", 625, 812, "125%" },
                         { " 1.1e0 ", 550, 715, "110%" },       { "1e2147483648", 500, 650, nullptr },
                         { "-1e2147483648", 500, 650, nullptr }, { "1e-2147483648", 250, 325, nullptr } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // The setting is read while an editor opens, so the old editor goes first and a new one is
        // opened after the value is stored.
        editor.reset();
        processor.stateManager.setValue ("ScaleSetting", c.stored);
        openEditor();

        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        // Opening must not write the limited scale back: "1e9" is applied as 1.5 but stays stored
        // as "1e9".
        EXPECT_EQ (processor.stateManager.getValue ("ScaleSetting"), c.stored);

        // Kept in a variable because the iterator below walks the submenu in place for the whole
        // loop.
        const auto menu = editor->createMainMenu();
        juce::StringArray ticked;
        for (juce::PopupMenu::MenuItemIterator it (*findItem (menu, { "GUI Scale" })->subMenu); it.next();)
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);

        // Joining every ticked text also catches a second tick, which would read like "110%,125%".
        EXPECT_EQ (ticked.joinIntoString (","), c.ticked == nullptr ? "" : c.ticked);
    }
}

TEST_F (EditorTest, HostCannotResize)
{
    EXPECT_FALSE (editor->isResizable());
    // This is 500 / 650 computed as a float and widened to double. The exact quotient,
    // 0.76923076923..., differs in the eighth decimal and would miss the tolerance.
    EXPECT_NEAR (editor->getConstrainer()->getFixedAspectRatio(), 0.7692307829856873, 1.0e-12);
}

TEST_F (EditorTest, ControlParameterIndexFollowsTheComponentID)
{
    auto& p = panel();
    // The parameter pointer is dereferenced unchecked, so the id must name an existing parameter.
    const auto indexOf = [this] (const char* id) { return processor.apvts.getParameter (id)->getParameterIndex(); };

    EXPECT_EQ (editor->getControlParameterIndex (p.mixSlider), indexOf ("Mix"));
    EXPECT_EQ (editor->getControlParameterIndex (p.powerButton), indexOf ("On"));
    // -1 tells the host that a component stands for no parameter. That holds for the panel itself
    // too, although it contains the controls.
    EXPECT_EQ (editor->getControlParameterIndex (p), -1);
    EXPECT_EQ (editor->getControlParameterIndex (p.mainMenuButton), -1);
    EXPECT_EQ (editor->getControlParameterIndex (p.frequencyRangeLabel), -1);
}

TEST_F (EditorTest, TooltipWindowExistsExactlyWhileTooltipsAreOn)
{
    EXPECT_FALSE (editor->areTooltipsEnabled());
    editor->setTooltipsEnabled (true);
    EXPECT_TRUE (editor->areTooltipsEnabled());
    editor->setTooltipsEnabled (false);
    EXPECT_FALSE (editor->areTooltipsEnabled());
}

TEST_F (EditorTest, TransportStartClearsTheHeldPeaks)
{
    // prepareToPlay() alone does not set what getSampleRate() and getBlockSize() return, so the
    // details are set first, as a host does.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    // Renders one block. At 0.1 radians a sample, 512 samples cover 51.2 radians, about eight
    // periods, so the block's peak comes close to the amplitude.
    const auto render = [this] (float amplitude)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, amplitude * std::sin ((float) i * 0.1f));
        processor.processBlock (buffer, midi);
    };

    render (0.5f);
    pump (150);
    // The silent block makes sure that the values read next are held peaks and not the current
    // level. The amplitude of 0.5 is about -6 dB, well above the -10 dB asked for.
    render (0.0f);
    pump (150);
    ASSERT_GT (panel().inputMeter.getHeldPeakDb(), -10.0f);
    ASSERT_GT (panel().outputMeter.getHeldPeakDb(), -10.0f);

    // The flag is a one-time message: it must be back at false after the pump, and both held peaks
    // must have dropped to the bottom of the meter range.
    processor.transportStarted = true;
    pump (150);
    EXPECT_FALSE (processor.transportStarted.load());
    EXPECT_LE (panel().inputMeter.getHeldPeakDb(), panel().meterRange.start);
    EXPECT_LE (panel().outputMeter.getHeldPeakDb(), panel().meterRange.start);
}

TEST_F (EditorTest, EachMeterReadsItsOwnProbe)
{
    processor.prepareToPlay (48000.0, 512);

    // Fills every sample of both channels with one value, so a peak and an RMS reading come out
    // the same.
    const auto push = [] (MeterProbe& probe, float level)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 512);
        probe.push (juce::dsp::AudioBlock<float> (buffer));
    };

    // A different level in each probe; the reduction is measured against the input.
    push (processor.inputProbe, 0.5f);
    push (processor.reductionProbe, 0.125f);
    push (processor.outputProbe, 0.1f);
    push (processor.filterProbe, 0.0316228f);
    auto& p = panel();
    // Reads the probes now, without pumping. It has to come before the table below, which takes
    // the meter values as it is built.
    p.meterController.refresh();

    struct Case
    {
        const char* meter;
        float shownDb, expectedDb;
    };

    // The levels are 20 * log10 of what was pushed: 0.5 gives -6.02 dB, 0.1 gives -20 dB and
    // 0.0316228 gives -30 dB. The reduction is 0.125 / 0.5 = 0.25, or -12.04 dB; measured against
    // the output it would be above zero.
    const Case cases[] {
        { "input meter", p.inputMeter.getHeldPeakDb(), -6.0206f },
        { "output meter", p.outputMeter.getHeldPeakDb(), -20.0f },
        { "reduction bar", p.outputMeter.getDifferenceChannel().getHeldMinimum(), -12.0412f },
        { "ring around Processing", p.processingMeter.getLevelDb(), -30.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.shownDb, c.expectedDb, 0.01f) << c.meter;
}

//==============================================================================
TEST_F (EditorTest, DefaultMenuShape)
{
    // In this notation "[off]" marks a disabled item, "[x]" a ticked one, braces a submenu and
    // "---" a separator. Undo and Redo are off because there is no history yet, and Presets
    // because its submenu has no entries.
    const std::vector<std::string> expected { "Undo [off]",
                                              "Redo [off]",
                                              "---",
                                              "Presets [off] {}",
                                              "Save preset as...",
                                              "Load preset...",
                                              "Open preset folder",
                                              "Default preset",
                                              "---",
                                              "GUI Scale {50%, 75%, 90%, 100% [x], 110%, 125%, 150%}",
                                              "Show Tooltips",
                                              "---",
                                              "About",
                                              "Support" };

    EXPECT_EQ (describe (editor->createMainMenu()), expected);
    // A menu item's colour is transparent by default, which leaves the choice to the look and
    // feel. An opaque one would mean that the item is highlighted.
    EXPECT_FALSE (findItem (editor->createMainMenu(), { "About" })->colour.isOpaque());
}

TEST_F (EditorTest, AboutNoteNamesAnUpdateBeforeAnOffer)
{
    struct Case
    {
        bool update, offer;
        const char* text;
    };

    // The third row settles the precedence: with both flags set only the update is named, and the
    // offer is not added to it.
    const Case cases[] { { false, false, "About" },
                         { true, false, "About\n[Update Available]" },
                         { true, true, "About\n[Update Available]" },
                         { false, true, "About\n[Offer Available]" } };

    for (const auto& c : cases)
        EXPECT_EQ (Pellomir2AudioProcessorEditor::aboutItemText (c.update, c.offer), c.text);
}

TEST_F (EditorTest, ChoosingAScaleResizesAndStoresIt)
{
    choose (*findItem (editor->createMainMenu(), { "GUI Scale", "125%" }));

    EXPECT_EQ (editor->getWidth(), 625);
    EXPECT_EQ (editor->getHeight(), 812);
    // 1.25 is exact as a float and as a double, so plain equality works. An option such as 1.1
    // would come back from a float slightly off.
    EXPECT_EQ (processor.stateManager.getDoubleValue ("ScaleSetting"), 1.25);
    // A menu's ticks are fixed when it is built, so the new choice can only be seen in a new menu.
    EXPECT_TRUE (findItem (editor->createMainMenu(), { "GUI Scale", "125%" })->isTicked);
}

TEST_F (EditorTest, ChoosingTooltipsSwitchesAndStoresThem)
{
    choose (*findItem (editor->createMainMenu(), { "Show Tooltips" }));
    EXPECT_TRUE (editor->areTooltipsEnabled());
    EXPECT_TRUE (processor.stateManager.getBoolValue ("TooltipSetting"));

    // The same item reads "Hide Tooltips" once they are on, so finding it under that text already
    // checks part of the change.
    choose (*findItem (editor->createMainMenu(), { "Hide Tooltips" }));
    EXPECT_FALSE (editor->areTooltipsEnabled());
    EXPECT_FALSE (processor.stateManager.getBoolValue ("TooltipSetting"));
}

TEST_F (EditorTest, UndoAndRedoFollowTheHistory)
{
    auto* mix = processor.apvts.getParameter ("Mix");
    // Keeps the change below apart from earlier ones, so that a single undo takes back only the
    // mix.
    processor.undoManager.beginNewTransaction();
    mix->setValueNotifyingHost (0.25f);
    // The parameter reaches the state tree, where undo steps are recorded, with a delay. Without
    // the pump there might be nothing to undo.
    pump();

    choose (*findItem (editor->createMainMenu(), { "Undo" }));
    // The normalised 1.0 is where Mix stood before the change.
    EXPECT_FLOAT_EQ (mix->getValue(), 1.0f);

    // Built after the undo, because an item's enabled state is also fixed when the menu is built.
    const auto menu = editor->createMainMenu();
    EXPECT_TRUE (findItem (menu, { "Redo" })->isEnabled);
    choose (*findItem (menu, { "Redo" }));
    EXPECT_FLOAT_EQ (mix->getValue(), 0.25f);
}

TEST_F (EditorTest, ActionPostedAfterTheEditorIsGoneDoesNothing)
{
    {
        // The framework's copy of the menu is gone by then; its posted actions are not.
        const auto menu = editor->createMainMenu();
        // callAsync() keeps its own copy of each action and runs none of them here. They run in
        // the pump() below, when the editor has already been deleted.
        for (const auto& path : { juce::StringArray { "GUI Scale", "150%" }, { "Show Tooltips" }, { "About" } })
            juce::MessageManager::callAsync (findItem (menu, path)->action);
    }

    editor.reset();
    pump();

    // Looks for the keys and not their values, so even writing a default value would be noticed.
    EXPECT_FALSE (processor.stateManager.containsKey ("ScaleSetting"));
    EXPECT_FALSE (processor.stateManager.containsKey ("TooltipSetting"));
}

//==============================================================================
class PresetMenuTest : public EditorTest
{
protected:
    juce::File folder() { return processor.stateManager.presetsFolder; }

    // The path is relative to the presets folder, and missing subfolders are created. A failed
    // ASSERT leaves only this helper, not the test that called it. The default text is a bare root
    // element, enough for a file that only has to be listed.
    void addPreset (const juce::String& path, const juce::String& text = "<Pellomir2/>")
    {
        auto file = folder().getChildFile (path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // Builds a new menu on each call, so files added since the last one are included.
    std::vector<std::string> presetsMenu() { return describe (*findItem (editor->createMainMenu(), { "Presets" })->subMenu); }
};

TEST_F (PresetMenuTest, FoldersThenPresetsInCaseInsensitiveOrder)
{
    for (const auto* path : { "Z.preset", "a.preset", "A/one.preset", "c/two.preset", "b/notes.txt" })
        addPreset (path);

    // Plain character order would put "Z" before "a". Folder b is left out because its only file
    // is not a preset, and the extension is cut from the names.
    EXPECT_EQ (presetsMenu(), (std::vector<std::string> { "A {one}", "c {two}", "---", "a", "Z" }));
}

TEST_F (PresetMenuTest, NestedFoldersAndFoldersWithoutOwnPresets)
{
    for (const auto* path : { "x/y/inner.preset", "x/own.preset", "deep/only/below.preset" })
        addPreset (path);

    // The folder deep holds no preset directly, so its whole branch is missing, below.preset
    // included. The separator follows the folders even when no preset comes after it.
    EXPECT_EQ (presetsMenu(), (std::vector<std::string> { "x {y {inner}, ---, own}", "---" }));
}

TEST_F (PresetMenuTest, AFolderCutShortEndsWithADisabledNote)
{
    // The <= makes one preset more than a folder may show. Padding to four digits keeps name order
    // equal to number order.
    for (int i = 0; i <= PresetTree::maxEntriesPerFolder; ++i)
        addPreset ("Big/p" + juce::String (i).paddedLeft ('0', 4) + ".preset");

    // Sorted after Big, this folder must still be complete, which shows that the limit counts for
    // each folder separately.
    addPreset ("Small/only.preset");

    const auto menu = editor->createMainMenu();
    EXPECT_EQ (describe (*findItem (menu, { "Presets", "Small" })->subMenu), (std::vector<std::string> { "only" }));

    const auto big = describe (*findItem (menu, { "Presets", "Big" })->subMenu);
    // The extra entry is the note. The last preset shown is therefore the second last entry,
    // numbered maxEntriesPerFolder - 1.
    ASSERT_EQ ((int) big.size(), PresetTree::maxEntriesPerFolder + 1);
    EXPECT_EQ (big.front(), "p0000");
    EXPECT_EQ (big[big.size() - 2], ("p" + juce::String (PresetTree::maxEntriesPerFolder - 1).paddedLeft ('0', 4)).toStdString());
    EXPECT_EQ (big.back(), "More presets not shown [off]");
}

TEST_F (PresetMenuTest, ChoosingAPresetLoadsItAsOneUndoStep)
{
    processor.stateManager.setState (processor.stateManager.defaultState.get());
    // The normalised 0.5 is 50.0 in the parameter's own units, the value checked after loading.
    processor.apvts.getParameter ("Mix")->setValueNotifyingHost (0.5f);
    pump();
    processor.stateManager.savePreset (folder().getChildFile ("Half.preset"));
    processor.stateManager.recallDefault();
    pump();

    choose (*findItem (editor->createMainMenu(), { "Presets", "Half" }));
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("Mix")->load(), 50.0f);

    // One undo must bring back the 100.0 that recallDefault() set. If loading shared a step with
    // that recall, the undo would go back too far, to 50.0.
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("Mix")->load(), 100.0f);
}

TEST_F (PresetMenuTest, HostilePresetFilesChangeNothing)
{
    // A link to a device is not listed; a file nested too deep is listed but refused.
    ASSERT_EQ (::symlink ("/dev/zero", folder().getChildFile ("zero.preset").getFullPathName().toRawUTF8()), 0);
    // This link leads back to the presets folder itself, so a scan that followed it would find the
    // same folders again and again.
    ASSERT_EQ (::symlink (folder().getFullPathName().toRawUTF8(), folder().getChildFile ("loop").getFullPathName().toRawUTF8()), 0);
    addPreset ("loop-free/deep.preset", "<Pellomir2>" + juce::String::repeatedString ("<PARAM>", 100000));
    // The first file breaks off inside a tag; the next is well formed but has another root
    // element. Both carry a Mix of 10, so applying either, even in part, would show.
    addPreset ("bad.preset", "<Pellomir2><PARAM id=\"Mix\" value=\"10\"");
    addPreset ("other.preset", "<Other><PARAM id=\"Mix\" value=\"10\"/></Other>");

    // Listing goes by name and kind of file, not by content: the unusable files appear and are
    // only refused when chosen.
    EXPECT_EQ (presetsMenu(), (std::vector<std::string> { "loop-free {deep}", "---", "bad", "other" }));

    // The whole state is compared as text, so a change to any parameter would be noticed, not just
    // one to Mix.
    const auto before = processor.apvts.copyState().toXmlString();
    const auto menu = editor->createMainMenu();
    choose (*findItem (menu, { "Presets", "loop-free", "deep" }));
    choose (*findItem (menu, { "Presets", "bad" }));
    choose (*findItem (menu, { "Presets", "other" }));
    EXPECT_EQ (processor.apvts.copyState().toXmlString(), before);
}

//==============================================================================
TEST_F (EditorTest, AboutPageOfTheRemainingEditorUsesItsLookAndFeel)
{
    // Declared before its editor so that it outlives it.
    Pellomir2AudioProcessor otherProcessor;
    std::unique_ptr<juce::AudioProcessorEditor> other (otherProcessor.createEditor());
    pump();

    // Closing either editor resets the process default, under the open one too.
    other.reset();
    pump();
    // A precondition for the last check: if the default were already this editor's look and feel,
    // opening the page would prove nothing.
    ASSERT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->getLookAndFeel());

    editor->showAboutPage();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->getLookAndFeel());
}

TEST_F (EditorTest, EveryAboutOpeningBuildsAFreshPage)
{
    PopupOverlay* overlay = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* o = dynamic_cast<PopupOverlay*> (child))
            overlay = o;
    ASSERT_NE (overlay, nullptr);

    editor->showAboutPage();
    // A SafePointer turns null when its component is deleted, so the check after the second
    // opening can tell a deleted page from one that was only hidden or replaced.
    const juce::Component::SafePointer<juce::Component> first (overlay->getContent());
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (overlay->isVisible());

    editor->showAboutPage();
    EXPECT_EQ (first, nullptr);
    EXPECT_NE (overlay->getContent(), nullptr);

    // The editor goes with the page still open.
    editor.reset();
    // Runs whatever was posted before the editor and its page were deleted.
    pump();
}

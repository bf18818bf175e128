// The editor opened and closed again and again while the audio thread renders:
// the meter probes are switched on and off under the running audio, and the
// meters see the signal while an editor is open.

#include "EditorFixture.h"

#include <thread>

namespace
{
// Remembers the loudest input peak the meter controller handed out.
struct InputLevelWatcher : MeterController::Listener
{
    void levelsUpdated (const MeterController::LevelTable& levels) override
    {
        if (levels.size() > 1)
            for (const auto& channel : levels[1])
                loudestDb = juce::jmax (loudestDb, channel.peakDb);
    }

    float loudestDb = MeterController::meterFloorDb;
};
} // namespace

TEST_F (EditorFixture, EditorOpensAndClosesWhileAudioRuns)
{
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int phase = 0;

        while (! done.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.5f * std::sin ((float) (phase + i) * 0.05f));
            phase += 256;
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        openEditor();
        InputLevelWatcher watcher;
        panel().meterController.addListener (&watcher);
        pump (200);
        panel().meterController.removeListener (&watcher);
        EXPECT_GT (watcher.loudestDb, -12.0f);

        editor.reset();
        pump (30);
    }

    done = true;
    audio.join();
}

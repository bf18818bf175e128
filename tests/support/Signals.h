#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/*  Test signals and measurements shared by the DSP tests. */
namespace signals
{
inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, float amplitude = 1.0f,
                      int startSample = 0)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i,
                              amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency
                                                            * (double) (startSample + i) / sampleRate));
}

/** RMS in dB of one channel over [start, end). */
inline float rmsDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) buffer.getSample (channel, i) * (double) buffer.getSample (channel, i);
    return juce::Decibels::gainToDecibels ((float) std::sqrt (sum / (end - start)), -200.0f);
}
} // namespace signals

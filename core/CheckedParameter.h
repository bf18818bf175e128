#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <utility>

/*  One of the framework's parameter classes (juce::AudioParameterFloat, Bool or
    Choice) that checks a normalised value before it takes it. Hosts pass values
    on unchecked (a NaN gets through the VST3 wrapper's clamp, the LV2 wrapper has
    none), and the framework's classes keep what they are given: a NaN, or a bool
    at 1.5. Here a value that is not finite leaves the parameter at its last valid
    value, and one outside 0 to 1 is limited to that range.

        layout.add (std::make_unique<CheckedParameter<juce::AudioParameterFloat>> (id, "Mix", range, 100.0f));

    Every way in (setValueNotifyingHost, the wrappers, the parameter tree, a state
    restore) ends in setValue, so all of them are checked.

    The framework keeps its copy of the value private, where a derived class
    cannot write it, so the value lives here: getValue(), and through it the
    parameter tree, the attachments and every wrapper, read this one. The
    framework class's typed shortcuts (get(), getIndex(), their operators) read
    the framework's copy, which stays at the default: don't use them on these
    parameters.
*/
template <typename FrameworkParameter>
class CheckedParameter final : public FrameworkParameter
{
public:
    /** Takes the framework class's constructor arguments. */
    template <typename... Arguments>
    explicit CheckedParameter (Arguments&&... arguments)
        : FrameworkParameter (std::forward<Arguments> (arguments)...),
          normalisedValue (asParameter().getDefaultValue())
    {
    }

    //==============================================================================
    /** The current normalised value, always finite and legal. Any thread. */
    float getValue() const override { return normalisedValue.load(); }

    /** Keeps the value unless newValue is finite; limits it to 0..1 and snaps it
        to a legal value (a bool to 0 or 1). Any thread; allocates nothing. */
    void setValue (float newValue) override
    {
        if (! std::isfinite (newValue))
            return;

        const auto limited = juce::jlimit (0.0f, 1.0f, newValue);
        normalisedValue.store (this->convertTo0to1 (this->convertFrom0to1 (limited)));
    }

private:
    /** The framework class declares its overrides private; they stay callable through the base. */
    const juce::AudioProcessorParameter& asParameter() const noexcept { return *this; }

    std::atomic<float> normalisedValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedParameter)
};

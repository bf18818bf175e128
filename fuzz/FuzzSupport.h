#pragma once

#include "core/Pellomir2AudioProcessor.h"

#include <cstddef>
#include <cstdint>

/*  What every fuzz target shares: a private HOME whose settings switch the
    update check off (no input may reach the network), the framework set up
    once, and a prepared processor whose parameters and audio are checked after
    each input. Set up on first use and kept for the whole run.
*/
namespace fuzz
{
/** The framework and the private HOME; call before anything else. */
void setUpOnce();

/** One processor for the whole run, prepared for stereo at 48 kHz in blocks of 512. */
Pellomir2AudioProcessor& processor();

/** Every parameter back at its default, so that each input starts from the same state. */
void resetParameters (Pellomir2AudioProcessor&);

/** Aborts (a finding) unless every parameter is finite and inside its range. */
void checkParameters (Pellomir2AudioProcessor&);

/** Renders a few blocks of a test signal and aborts unless the output is finite. */
void renderAndCheck (Pellomir2AudioProcessor&);
} // namespace fuzz

// Renders every case through the processor in-process, one raw file per case,
// for the host harness to compare the loaded plug-ins against.
#include "core/Pellomir2AudioProcessor.h"
#include "hosts/RenderCases.h"
#include "support/TestEnvironment.h"

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    TestEnvironment environment;
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    folder.createDirectory();

    for (const auto& renderCase : renders::cases())
    {
        Pellomir2AudioProcessor processor;
        if (! renders::write (renders::render (processor, renderCase), folder.getChildFile (renderCase.name)))
            return 1;
    }
    return 0;
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Where the galleries write their pictures, and how. */
namespace GalleryOutput
{
/** The folder named by the first argument (relative to the working directory), created. */
inline juce::File folder (int argc, char** argv)
{
    const auto result = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                 : juce::File::getCurrentWorkingDirectory();
    result.createDirectory();
    return result;
}

/** Replaces the file with the component's picture and prints its path. */
inline bool write (juce::Component& component, const juce::File& file)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    const auto ok = stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    std::printf ("%s\n", file.getFullPathName().toRawUTF8());
    return ok;
}
} // namespace GalleryOutput

#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/*  One folder of the presets tree as the presets menu lists it: the
    sub-folders that hold presets of their own, then the preset files, each
    sorted by path without regard to case.

    The tree is read from disk at every opening of the menu, on the message
    thread, so the scan is bounded: linked folders are not entered (a link to
    its own folder would nest without end), the depth and the number of
    entries read are capped, and only regular files are listed (a link to a
    device reads forever).
*/
struct PresetTree
{
    /** Reads folder and what lies below it, within the caps. A missing folder gives an empty tree. */
    static PresetTree scan (const juce::File& folder);

    juce::File folder;
    std::vector<PresetTree> subfolders;
    juce::Array<juce::File> presets;

    static constexpr int maxDepth = 8;
    static constexpr int maxEntries = 4096;
};

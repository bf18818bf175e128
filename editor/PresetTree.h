#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/*  One folder of the presets tree as the presets menu lists it: the
    sub-folders that hold presets of their own, then the preset files, each
    sorted by path without regard to case.

    The tree is read from disk at every opening of the menu, on the message
    thread, so what it lists is bounded: linked folders are not entered (a
    link to its own folder would nest without end), only regular files are
    listed (a link to a device reads forever), and the depth and the number
    of listed entries are capped, and so, far above that, is the number of
    entries read from disk at all. Only what the menu would show counts
    against the caps, taken in menu order after sorting, shallower folders
    first; a folder that a cap cut short says so.
*/
struct PresetTree
{
    /** Reads folder and what lies below it, within the caps. A missing folder gives an empty tree. */
    static PresetTree scan (const juce::File& folder);

    juce::File folder;
    std::vector<PresetTree> subfolders;
    juce::Array<juce::File> presets;

    /** A cap left out sub-folders or presets that this folder would otherwise list. */
    bool moreNotShown = false;

    static constexpr int maxDepth = 8;
    static constexpr int maxEntriesPerFolder = 512;
    static constexpr int maxEntries = 4096;

    /** Entries of any kind read from disk in one scan, listed or not: past it the
        scan stops, so a folder of a huge sample library cannot stall the menu. */
    static constexpr int maxEntriesRead = 20000;
};

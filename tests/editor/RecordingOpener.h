/*
 * Puts a small shell script ahead of the real opener on PATH, so code that starts xdg-open leaves
 * a record instead of opening anything. The constructor changes the environment of the whole
 * process and the destructor puts it back, so the object must live as long as the code under test
 * may start the opener. The starts are read back by polling the record file.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <vector>

// A stand-in for xdg-open, first on PATH, that appends its argument count and
// arguments (NUL-separated) to a record file. Every test runs in a fresh HOME.
class RecordingOpener
{
public:
    RecordingOpener()
    {
        folder.createDirectory();
        const auto script = folder.getChildFile ("xdg-open");
        // The shell's printf repeats its format for each argument. Line ends are forced to a bare
        // newline, because a carriage return after "/bin/sh" would name another interpreter.
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> \"" + record.getFullPathName() + "\"\n", false, false, "\n");
        script.setExecutePermission (true);

        oldPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
        setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~RecordingOpener()
    {
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    // The argument lists of every start so far, waiting until there are at least `count`.
    std::vector<juce::StringArray> starts (size_t count, int timeoutMs = 5000)
    {
        std::vector<juce::StringArray> result;

        // On a timeout the starts found so far are returned, so the caller must check the size.
        for (int waited = 0; waited <= timeoutMs; waited += 10)
        {
            result.clear();
            juce::MemoryBlock data;
            record.loadFileAsData (data);

            juce::StringArray fields;
            const auto* text = static_cast<const char*> (data.getData());
            for (size_t begin = 0, i = 0; i < data.getSize(); ++i)
                if (text[i] == '\0')
                {
                    fields.add (juce::String::fromUTF8 (text + begin, (int) (i - begin)));
                    begin = i + 1;
                }

            // A start with "a" and "b" is stored as the fields 2, a, b: n is 2, both are taken,
            // and i moves on by 3 to the next count.
            for (int i = 0; i < fields.size();)
            {
                const auto n = fields[i].getIntValue();
                juce::StringArray args;
                for (int k = 0; k < n; ++k)
                    args.add (fields[i + 1 + k]);
                result.push_back (args);
                i += 1 + n;
            }

            if (result.size() >= count)
                break;

            juce::Thread::sleep (10);
        }

        return result;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("opener");
    juce::File record = folder.getChildFile ("record");
    juce::File marker = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("ran");
    juce::String oldPath;
};

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace zarvin::test
{

/** A saved report as a reader sees it: opened in headless Chromium (a fresh profile each
    time) that can reach nothing (no name resolves, every connection goes to a closed
    loopback port), as at a venue without internet. */
struct OfflineBrowser
{
    static juce::File executable() { return juce::File ("/usr/bin/chromium"); }
    static bool isInstalled() { return executable().existsAsFile(); }

    /** The page drawn into a picture of the size given; an invalid image when it failed. */
    static juce::Image picture (const juce::File& page, const juce::File& png, int width, int height)
    {
        run (page, {"--window-size=" + juce::String (width) + "," + juce::String (height), "--hide-scrollbars",
                    "--screenshot=" + png.getFullPathName()});
        return juce::ImageFileFormat::loadFrom (png);
    }

    /** The page's document once loaded, as the browser serialises it. */
    static juce::String document (const juce::File& page) { return run (page, {"--dump-dom"}); }

    /** Pixels within `tolerance` of the colour in each of red, green and blue. */
    static int pixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 24)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);

                if (std::abs (c.getRed() - colour.getRed()) <= tolerance &&
                    std::abs (c.getGreen() - colour.getGreen()) <= tolerance &&
                    std::abs (c.getBlue() - colour.getBlue()) <= tolerance)
                    ++count;
            }

        return count;
    }

private:
    static juce::String run (const juce::File& page, const juce::StringArray& task)
    {
        const juce::TemporaryFile profile;
        EXPECT_TRUE (profile.getFile().createDirectory());

        juce::StringArray arguments{executable().getFullPathName(),
                                    "--headless",
                                    "--no-sandbox",
                                    "--disable-gpu",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--disable-extensions",
                                    "--host-resolver-rules=MAP * ~NOTFOUND",
                                    "--proxy-server=127.0.0.1:9",
                                    "--user-data-dir=" + profile.getFile().getFullPathName()};
        arguments.addArray (task);
        arguments.add (juce::URL (page).toString (false));

        juce::ChildProcess process;
        juce::String output;

        if (process.start (arguments, juce::ChildProcess::wantStdOut))
        {
            output = process.readAllProcessOutput();
            process.waitForProcessToFinish (60000);
        }

        profile.getFile().deleteRecursively();
        return output;
    }
};

} // namespace zarvin::test

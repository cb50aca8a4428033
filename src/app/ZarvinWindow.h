#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's one top-level window; its content is the main component of
    the open project. A new one is made for every project loaded. Its close
    button asks the application to quit (which asks about unsaved changes).
    On every frame it hands on window-system events that were read but not
    delivered, so the area a menu or dialog leaves is painted again at once.
    Message thread only. */
class ZarvinWindow final : public juce::DocumentWindow
{
public:
    static constexpr int minimumWidth = 1240;
    static constexpr int minimumHeight = 600;
    /** Where the window opens, the size of the main component it will hold. */
    static constexpr int defaultX = 10, defaultY = 50, defaultWidth = 1240, defaultHeight = 685;

    /** Titled with the application's name, on the desktop and visible. The
        command manager's keys reach the window when one is given. */
    explicit ZarvinWindow (juce::ApplicationCommandManager* commandManager = nullptr);
    ~ZarvinWindow() override;

    void closeButtonPressed() override;

private:
    juce::ApplicationCommandManager* commandManager;
    juce::VBlankAttachment eventDelivery;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvinWindow)
};

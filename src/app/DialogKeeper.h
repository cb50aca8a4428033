#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

/** The tool windows an opener keeps, at most one per kind ("Preferences",
    "OSC Destinations", ...): framework dialog windows with the framework's
    default options (light grey background, Escape closes, native title bar,
    resizable, no resize corner), launched without blocking and owning their
    content. Opening a kind again deletes the window held for it; a window
    that closes is forgotten; the keeper deletes the windows it still holds
    when it goes. A window whose content edits the open project ("Arrangement
    Manager", "MIDI Mapping Overview") is opened as one of the project's and
    closed when another project is loaded, so that it never edits a project
    that is no longer open. Message thread only. */
class DialogKeeper
{
public:
    DialogKeeper() = default;
    ~DialogKeeper();

    /** What a window shows: the program's settings and tools, or the open project. */
    enum class Scope
    {
        program,
        project
    };

    /** Shows the content in a new dialog window titled title, in place of the kind's earlier one. */
    juce::DialogWindow* open (const juce::String& kind, std::unique_ptr<juce::Component> content,
                              const juce::String& title, Scope scope = Scope::program);

    /** The window open for the kind; null when none is. */
    juce::DialogWindow* get (const juce::String& kind) const;

    /** Deletes the kind's window when one is open. */
    void close (const juce::String& kind);

    /** Deletes every window still open. */
    void closeAll();

    /** Deletes the windows opened as the project's (a project is about to replace the open one). */
    void closeProjectWindows();

private:
    struct Entry
    {
        juce::Component::SafePointer<juce::DialogWindow> window;
        Scope scope = Scope::program;
    };

    std::map<juce::String, Entry> windows;

    JUCE_DECLARE_NON_COPYABLE (DialogKeeper)
};

#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Lasting news of the program's own state that the user should know but
    need not answer: a service that is off, and why (the virtual MIDI port
    without a sequencer, the OSC remote control without its port). The Info
    panel shows them while they hold; each is written to the log (the error
    stream) once when it is posted and once when it is withdrawn.

    Message thread only. */
namespace ProgramNotices
{
/** Shows the text under its key, in place of an earlier text of that key;
    logged only when the key's text changes. */
void post (const juce::String& key, const juce::String& text);

/** Takes the key's notice away; logs doneText (when not empty) if there was one. */
void withdraw (const juce::String& key, const juce::String& doneText = {});

/** One line in the program's log (the error stream), prefixed with the program's name. Any thread. */
void log (const juce::String& text);

/** The texts that hold, oldest first. */
juce::StringArray getTexts();

/** Called after every change of the texts; a token keeps the follower until it goes. */
class Follower
{
public:
    explicit Follower (std::function<void()> onChange);
    ~Follower();

private:
    std::function<void()> onChange;
    friend void notifyFollowers();

    JUCE_DECLARE_NON_COPYABLE (Follower)
};
} // namespace ProgramNotices

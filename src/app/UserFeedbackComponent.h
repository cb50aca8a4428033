#pragma once

#include "ui/ZarvinTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SettingsInterface;

/** The content of the "User Feedback" dialog: a name, an e-mail address and a
    free text that "Send" posts to the feedback endpoint of the maker's web
    service. The name and e-mail address are kept in the settings; the text
    not yet sent is kept in the draft the program holds while it runs, so
    closing the form loses nothing.

    The request runs on the web job thread; the form waits for its answer
    with "Send" disabled. A confirmed message empties the draft and closes the
    dialog; otherwise a message box tells what went wrong and the texts stay.
    Message thread only (apart from the request). */
class UserFeedbackComponent final : public juce::Component, private juce::Button::Listener
{
public:
    /** The reply text that confirms a message. */
    static constexpr const char* sentReply = "Message sent successfully";

    UserFeedbackComponent (SettingsInterface& settings, std::shared_ptr<juce::String> draft);
    /** Stores the name, the e-mail address and, unless sent, the text. */
    ~UserFeedbackComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextEditor& getEmailEditor() noexcept { return emailEditor; }
    juce::TextEditor& getFeedbackEditor() noexcept { return feedbackEditor; }
    juce::Button& getSendButton() noexcept { return sendButton; }

    bool isSending() const noexcept { return sending; }

private:
    void buttonClicked (juce::Button* button) override;
    void send();
    void handleReply (bool connected, bool confirmed);

    juce::TextEditor nameEditor, emailEditor, feedbackEditor;
    ZarvinTextButton sendButton;
    bool wasSent = false;
    bool sending = false;

    SettingsInterface& settings;
    std::shared_ptr<juce::String> draft;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UserFeedbackComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserFeedbackComponent)
};

/*
 * Lets the user write a message and posts it without blocking the interface. send copies the texts
 * on the message thread and queues a web job; the job posts the outcome back to the message
 * thread, where handleReply reports it or closes the dialog. The shared draft outlives the form,
 * so the text survives closing and a late confirmation can still empty it.
 */
#include "app/UserFeedbackComponent.h"
#include "devices/ThreadJobs.h"

#include "app/WebCommunicationManager.h"
#include "app/WebService.h"
#include "core/DialogService.h"
#include "core/SettingsInterface.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
constexpr int margin = 20;
constexpr int lineHeight = 20;
constexpr int gap = 10;
} // namespace

// A null draft is replaced by one of the form's own, so the rest of the code uses the draft
// without checking it.
UserFeedbackComponent::UserFeedbackComponent (SettingsInterface& settingsToUse,
                                              std::shared_ptr<juce::String> draftToUse)
    : settings (settingsToUse)
    , draft (draftToUse != nullptr ? std::move (draftToUse) : std::make_shared<juce::String>())
{
    setSize (600, 400);

    const struct
    {
        juce::TextEditor& editor;
        const char* emptyText;
        bool multiLine;
    } editors[] = {
        {nameEditor, "Name...", false},
        {emailEditor, "Email...", false},
        {feedbackEditor, "Enter your thoughts or suggestions here and send them directly to the Orbek team", true},
    };

    for (const auto& e : editors)
    {
        e.editor.setTextToShowWhenEmpty (e.emptyText, findColour (ZarvinLookAndFeel::grey5ColourId));
        e.editor.setColour (juce::TextEditor::backgroundColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
        e.editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffffa500));
        e.editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
        e.editor.setMultiLine (e.multiLine, e.multiLine);
        e.editor.setReturnKeyStartsNewLine (e.multiLine);
        addAndMakeVisible (e.editor);
    }

    // The texts are filled in without a change message, since nothing was typed yet.
    const auto& values = settings.getPropertiesFile();
    nameEditor.setText (values.getValue (SettingsIds::UserFeedbackName.toString()), false);
    emailEditor.setText (values.getValue (SettingsIds::UserFeedbackEmail.toString()), false);
    feedbackEditor.setText (*draft, false);

    sendButton.setButtonText ("Send");
    sendButton.setClickingTogglesState (false);
    sendButton.addListener (this);
    addAndMakeVisible (sendButton);
}

UserFeedbackComponent::~UserFeedbackComponent()
{
    // After a confirmed send the editor still holds the text; storing it would bring the sent
    // message back the next time the form opens.
    if (!wasSent)
        *draft = feedbackEditor.getText();

    settings.setValue (SettingsIds::UserFeedbackEmail, emailEditor.getText());
    settings.setValue (SettingsIds::UserFeedbackName, nameEditor.getText());
}

void UserFeedbackComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
}

void UserFeedbackComponent::resized()
{
    auto area = getLocalBounds().reduced (margin);

    nameEditor.setBounds (area.removeFromTop (lineHeight).withWidth (juce::jmin (200, area.getWidth())));
    area.removeFromTop (gap);
    emailEditor.setBounds (area.removeFromTop (lineHeight).withWidth (juce::jmin (200, area.getWidth())));
    area.removeFromTop (gap);

    // The button row is taken from the bottom first, so the feedback editor gets what remains: at
    // 600 x 400 that is 560 x 270.
    auto buttonRow = area.removeFromBottom (lineHeight);
    sendButton.setBounds (buttonRow.removeFromRight (100));
    area.removeFromBottom (gap);
    feedbackEditor.setBounds (area);
}

void UserFeedbackComponent::buttonClicked (juce::Button* button)
{
    if (button == &sendButton)
        send();
}

void UserFeedbackComponent::send()
{
    // One message at a time: a second call before the reply arrives does nothing.
    if (sending)
        return;

    auto name = nameEditor.getText();

    // Replaces just the name sent, also when it is nothing but spaces; the editor and the setting
    // keep what the user typed.
    if (name.trim().isEmpty())
        name = "Anonymous User";

    // Body and address are put together here because the job runs on another thread and must not
    // touch the editors.
    const auto body = WebService::formBody (
        {{"feedback_text", feedbackEditor.getText()}, {"username", name}, {"email", emailEditor.getText()}});
    const auto address = WebService::getEndpoint (WebService::feedbackPath, &settings);

    sending = true;
    sendButton.setEnabled (false);

    // The user may close the form before the reply comes. The weak reference then gives null,
    // while the job's share of the draft keeps the text alive.
    juce::WeakReference<UserFeedbackComponent> form (this);
    auto sentDraft = draft;

    WebCommunicationManager::getInstance()->addJob (
        [form, sentDraft, address, body]
        {
            const auto reply = WebService::postForm (address, body);
            const auto confirmed = reply.confirms (sentReply);
            const auto connected = reply.connected;

            ThreadJobs::postToMessageThread (
                [form, sentDraft, connected, confirmed]
                {
                    // The form is looked up on the message thread, where it is also deleted, so it
                    // cannot vanish between this test and the call.
                    if (auto* shown = form.get())
                        shown->handleReply (connected, confirmed);
                    else if (confirmed)
                        sentDraft->clear(); // the form closed while the message went out
                });
        });
}

void UserFeedbackComponent::handleReply (bool connected, bool confirmed)
{
    // Reset before the outcome is looked at, so that after a failure the user can press "Send"
    // again with the texts still in place.
    sending = false;
    sendButton.setEnabled (true);

    if (!connected)
    {
        DialogService::showNotice ("Connection Error", "Could not reach server, are you connected to the internet?",
                                   DialogService::Icon::NoIcon);
        return;
    }

    if (!confirmed)
    {
        DialogService::showNotice ("Message Error", "The message was not sent, please try again.",
                                   DialogService::Icon::NoIcon);
        return;
    }

    // Draft and flag are settled before the dialog is told to close, because the destructor reads
    // wasSent to decide whether to store the text.
    draft->clear();
    wasSent = true;

    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

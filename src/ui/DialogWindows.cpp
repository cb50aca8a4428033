/*
 * Turns the dialog service's requests into JUCE windows. Questions, alerts, file choosers and
 * lists hold the caller until the user has answered, while notices and progress windows return at
 * once. A progress window lives as long as the object handed back: it polls the work's progress on
 * a timer and passes a press of Cancel to the request's callback.
 */
#include "ui/DialogWindows.h"

juce::MessageBoxIconType DialogWindows::toJuceIcon (DialogService::Icon icon) noexcept
{
    switch (icon)
    {
        case DialogService::Icon::QuestionIcon:
            return juce::MessageBoxIconType::QuestionIcon;
        case DialogService::Icon::WarningIcon:
            return juce::MessageBoxIconType::WarningIcon;
        case DialogService::Icon::InfoIcon:
            return juce::MessageBoxIconType::InfoIcon;
        case DialogService::Icon::NoIcon:
            break;
    }

    return juce::MessageBoxIconType::NoIcon;
}

int DialogWindows::answerQuestion (const DialogService::Question& question)
{
    juce::AlertWindow window (question.title, question.message, toJuceIcon (question.icon));
    const int count = question.buttons.size();

    // Return chooses the first button, the default one, and Escape the last, a lone button both.
    for (int i = 0; i < count; ++i)
        window.addButton (question.buttons[i], DialogService::resultForButton (i, count),
                          i == 0 ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress(),
                          i == count - 1 ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());

    return window.runModalLoop();
}

void DialogWindows::alertShown (const juce::String& title, const juce::String& message, DialogService::Icon icon)
{
    // Blocks until the user closes the box, unlike noticeShown.
    juce::AlertWindow::showMessageBox (toJuceIcon (icon), title, message);
}

void DialogWindows::noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon icon)
{
    juce::AlertWindow::showMessageBoxAsync (toJuceIcon (icon), title, message);
}

juce::File DialogWindows::chooseFile (const DialogService::FileRequest& request)
{
    juce::FileChooser chooser (request.title, request.initialLocation, request.patterns);

    // A folder request is decided first, so forSaving has no effect on it.
    if (request.forFolder)
        return chooser.browseForDirectory() ? chooser.getResult() : juce::File();

    // The true makes the chooser ask before an existing file is overwritten. Cancelling leads to
    // the empty File below.
    if (request.forSaving ? chooser.browseForFileToSave (true) : chooser.browseForFileToOpen())
        return chooser.getResult();

    return {};
}

int DialogWindows::chooseFromList (const DialogService::ListChoice& choice)
{
    if (choice.items.isEmpty())
        return -1;

    juce::AlertWindow window (choice.title, {}, juce::MessageBoxIconType::NoIcon);
    window.addComboBox ("items", choice.items);
    window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Cancel and Escape both give 0, so every result but OK's 1 means that nothing was chosen.
    if (window.runModalLoop() != 1)
        return -1;

    return window.getComboBoxComponent ("items")->getSelectedItemIndex();
}

namespace
{
/** A modal window that runs no loop of its own: a bar that follows the work
    and a Cancel button that asks it to stop. */
class ProgressAlert final : public DialogService::ProgressWindow, private juce::Timer
{
public:
    explicit ProgressAlert (const DialogService::ProgressRequest& r)
        : request (r)
        , window (r.title, r.message, juce::MessageBoxIconType::NoIcon)
    {
        // Unnamed: an alert window labels a custom component with its name.
        cancelButton.setButtonText ("Cancel");
        cancelButton.setSize (120, 28);
        cancelButton.onClick = [this]
        {
            // Disabled before the callback runs, so that the work is asked to stop once only. The
            // window stays up until its owner deletes this object.
            cancelButton.setEnabled (false);
            cancelButton.setButtonText ("Cancelling...");

            if (request.cancel)
                request.cancel();
        };
        // The bar keeps a reference to fraction and shows what timerCallback last stored there.
        window.addProgressBarComponent (fraction);
        window.addCustomComponent (&cancelButton);
        // Escape would otherwise close the window while the work goes on.
        window.setEscapeKeyCancels (false);
        // The last argument keeps JUCE from deleting the window on dismissal, since it is a member
        // here.
        window.enterModalState (true, nullptr, false);
        startTimerHz (10);
    }

    ~ProgressAlert() override
    {
        stopTimer();
        window.exitModalState (0);
    }

private:
    void timerCallback() override
    {
        // Runs on the message thread ten times a second, so the bar moves only while messages are
        // dispatched. Values out of range are limited, 1.3 to 1.0 for example.
        if (request.fraction)
            fraction = juce::jlimit (0.0, 1.0, request.fraction());
    }

    // A copy, so the callbacks stay valid after progressShown returns; whatever they refer to must
    // outlive this window.
    const DialogService::ProgressRequest request;
    double fraction = 0.0;
    juce::TextButton cancelButton;
    // Declared last and so destroyed first, while the button and the fraction it refers to still
    // exist.
    juce::AlertWindow window;
};
} // namespace

std::unique_ptr<DialogService::ProgressWindow>
DialogWindows::progressShown (const DialogService::ProgressRequest& request)
{
    return std::make_unique<ProgressAlert> (request);
}

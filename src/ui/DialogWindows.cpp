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

    for (int i = 0; i < count; ++i)
    {
        juce::KeyPress key;

        if (i == 0)
            key = juce::KeyPress (juce::KeyPress::returnKey);
        if (i == count - 1)
            key = juce::KeyPress (juce::KeyPress::escapeKey);

        window.addButton (question.buttons[i], DialogService::resultForButton (i, count), key);
    }

    return window.runModalLoop();
}

void DialogWindows::alertShown (const juce::String& title, const juce::String& message, DialogService::Icon icon)
{
    juce::AlertWindow::showMessageBox (toJuceIcon (icon), title, message);
}

void DialogWindows::noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon icon)
{
    juce::AlertWindow::showMessageBoxAsync (toJuceIcon (icon), title, message);
}

juce::File DialogWindows::chooseFile (const DialogService::FileRequest& request)
{
    juce::FileChooser chooser (request.title, request.initialLocation, request.patterns);

    if (request.forFolder)
        return chooser.browseForDirectory() ? chooser.getResult() : juce::File();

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

    if (window.runModalLoop() != 1)
        return -1;

    return window.getComboBoxComponent ("items")->getSelectedItemIndex();
}

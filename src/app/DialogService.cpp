/*
 * Asks the user through JUCE windows, unless an answerer is installed, which then receives every
 * request instead and no window opens. Questions, alerts, file choosers and lists block until they
 * are answered; notices return at once.
 */
#include "app/DialogService.h"

namespace
{
// Shared by all calls and not owned: the answerer must stay alive until another one or null is
// set.
DialogService::Answerer* currentAnswerer = nullptr;
}

void DialogService::setAnswerer (Answerer* answerer) noexcept
{
    currentAnswerer = answerer;
}

DialogService::Answerer* DialogService::getAnswerer() noexcept
{
    return currentAnswerer;
}

int DialogService::resultForButton (int index, int count) noexcept
{
    // The last button gives 0 and the others count from 1: three buttons give 1, 2, 0, two give 1,
    // 0, and a single one gives 0.
    return index == count - 1 ? 0 : index + 1;
}

int DialogService::askQuestion (const Question& question)
{
    if (currentAnswerer != nullptr)
        return currentAnswerer->answerQuestion (question);

    juce::AlertWindow window (question.title, question.message, question.icon);
    const int count = question.buttons.size();

    for (int i = 0; i < count; ++i)
    {
        juce::KeyPress key;

        if (i == 0)
            key = juce::KeyPress (juce::KeyPress::returnKey);
        // With a single button both tests hold, and Escape replaces Return as its key.
        if (i == count - 1)
            key = juce::KeyPress (juce::KeyPress::escapeKey);

        window.addButton (question.buttons[i], resultForButton (i, count), key);
    }

    return window.runModalLoop();
}

void DialogService::showAlert (const juce::String& title, const juce::String& message, Icon icon)
{
    if (currentAnswerer != nullptr)
    {
        currentAnswerer->alertShown (title, message, icon);
        return;
    }

    juce::AlertWindow::showMessageBox (icon, title, message);
}

void DialogService::showNotice (const juce::String& title, const juce::String& message, Icon icon)
{
    if (currentAnswerer != nullptr)
    {
        currentAnswerer->noticeShown (title, message, icon);
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (icon, title, message);
}

juce::File DialogService::chooseFileToOpen (const juce::String& title, const juce::File& initialLocation,
                                            const juce::String& patterns)
{
    return chooseFile ({title, initialLocation, patterns, false});
}

juce::File DialogService::chooseFileToSave (const juce::String& title, const juce::File& initialLocation,
                                            const juce::String& patterns)
{
    return chooseFile ({title, initialLocation, patterns, true});
}

juce::File DialogService::chooseFile (const FileRequest& request)
{
    if (currentAnswerer != nullptr)
        return currentAnswerer->chooseFile (request);

    juce::FileChooser chooser (request.title, request.initialLocation, request.patterns);

    // The true makes the save dialog ask before an existing file is chosen for overwriting. A
    // cancelled dialog falls through to the empty File below.
    if (request.forSaving ? chooser.browseForFileToSave (true) : chooser.browseForFileToOpen())
        return chooser.getResult();

    return {};
}

int DialogService::chooseFromList (const ListChoice& choice)
{
    if (currentAnswerer != nullptr)
        return currentAnswerer->chooseFromList (choice);

    // Checked after the answerer, which therefore sees empty lists too. Otherwise there is nothing
    // to pick, and the result is the same as for Cancel.
    if (choice.items.isEmpty())
        return -1;

    juce::AlertWindow window (choice.title, {}, Icon::NoIcon);
    window.addComboBox ("items", choice.items);
    window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    if (window.runModalLoop() != 1)
        return -1;

    // A zero-based index into the items, read while the window that owns the combo box still
    // exists.
    return window.getComboBoxComponent ("items")->getSelectedItemIndex();
}

/*
 * Passes each dialog request to one process-wide answerer and, when none is installed, supplies
 * the cancelled result itself: 0 for a question, a default File for a chooser, -1 for a list. The
 * public choosers differ in the FileRequest they build and meet in chooseFile; saving then
 * completes the name and may go back through askQuestion. The answerer is a plain pointer that is
 * not owned here, so it must be replaced or cleared before it is deleted.
 */
#include "core/DialogService.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
DialogService::Answerer* currentAnswerer = nullptr;

/** The extensions a chooser's patterns name ("*.zarvin;*.zrv": ".zarvin", ".zrv"), in order. */
juce::StringArray extensionsOf (const juce::String& patterns)
{
    juce::StringArray extensions;

    for (auto pattern : juce::StringArray::fromTokens (patterns, ";,", {}))
    {
        pattern = pattern.trim();

        // Takes "*." plus at least one character and no further wildcard: "*.zrv" gives ".zrv",
        // while "*" and "*.*" give nothing, so a filter that accepts every file adds no extension.
        if (pattern.startsWith ("*.") && pattern.length() > 2 && !pattern.substring (1).containsAnyOf ("*?"))
            extensions.add (pattern.substring (1));
    }

    return extensions;
}

/** A name typed without the extension the chooser's filter names gets it
    ("mysave": "mysave.zarvin"), so the file shows where that filter looks;
    a name that ends in one of the filter's extensions stays as it is. */
juce::File withPatternExtension (const juce::File& file, const juce::String& patterns)
{
    const auto extensions = extensionsOf (patterns);

    // A folder is no name typed for a file: the caller refuses it as it is.
    if (file == juce::File() || extensions.isEmpty() || file.isDirectory())
        return file;

    // The length test keeps a name that is nothing but the extension from counting as complete:
    // ".zarvin" goes on to become ".zarvin.zarvin".
    for (const auto& extension : extensions)
        if (file.getFileName().endsWithIgnoreCase (extension) && file.getFileName().length() > extension.length())
            return file;

    // Appends instead of replacing what follows the last dot, so "take.1" becomes "take.1.zarvin"
    // and keeps its number.
    return file.getSiblingFile (file.getFileName() + extensions[0]);
}
} // namespace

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
    // For three buttons, indexes 0, 1 and 2 give 1, 2 and 0; a single button gives 0.
    return index == count - 1 ? 0 : index + 1;
}

juce::String DialogService::quote (const juce::String& text, int maxLength)
{
    juce::String shown;

    // Reads at most one character past maxLength, which is enough to know that the text must be
    // cut: with 40, a text of exactly 40 stays whole and a longer one stops at 41.
    for (auto p = text.getCharPointer(); !p.isEmpty() && shown.length() <= maxLength;)
    {
        const auto c = p.getAndAdvance();
        shown << (c < 0x20 || c == 0x7f ? juce::juce_wchar (' ') : c);
    }

    if (shown.length() > maxLength)
        shown = shown.substring (0, maxLength) + "...";

    return "\"" + shown + "\"";
}

void DialogService::reportUnanswered (const juce::String& kind, const juce::String& title)
{
    std::cerr << "Zarvin: no dialog presenter is installed; " << kind << " \"" << title << "\" is treated as cancelled"
              << std::endl;
}

int DialogService::askQuestion (const Question& question)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        return currentAnswerer->answerQuestion (question);

    reportUnanswered ("question", question.title);
    return 0;
}

void DialogService::showAlert (const juce::String& title, const juce::String& message, Icon icon)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        currentAnswerer->alertShown (title, message, icon);
    else
        reportUnanswered ("alert", title + ": " + message);
}

void DialogService::showNotice (const juce::String& title, const juce::String& message, Icon icon)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        currentAnswerer->noticeShown (title, message, icon);
    else
        reportUnanswered ("notice", title + ": " + message);
}

std::unique_ptr<DialogService::ProgressWindow> DialogService::showProgress (const ProgressRequest& request)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        return currentAnswerer->progressShown (request);

    // Null is an answer callers already have to accept, so nothing is reported here.
    return {};
}

juce::File DialogService::chooseFileToOpen (const juce::String& title, const juce::File& initialLocation,
                                            const juce::String& patterns)
{
    return chooseFile ({title, initialLocation, patterns, false});
}

juce::File DialogService::chooseFileToSave (const juce::String& title, const juce::File& initialLocation,
                                            const juce::String& patterns)
{
    // A cancelled chooser's default File comes back from withPatternExtension unchanged, so the
    // two are equal and no overwrite question follows.
    const auto chosen = chooseFile ({title, initialLocation, patterns, true});
    const auto file = withPatternExtension (chosen, patterns);

    // The chooser warned about the name as typed; the name with the extension
    // is another file, which may exist too.
    if (file != chosen && file.exists())
    {
        const auto overwrite = askQuestion (
            {"File already exists",
             "There's already a file called: " + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
             {"Overwrite", "Cancel"},
             Icon::WarningIcon});

        // Only "Overwrite" gives 1; "Cancel" gives 0, as does a missing answerer, so without a
        // clear yes the caller gets no file to write.
        if (overwrite != 1)
            return {};
    }

    return file;
}

juce::File DialogService::chooseFolder (const juce::String& title, const juce::File& initialLocation)
{
    return chooseFile ({title, initialLocation, {}, false, true});
}

juce::File DialogService::chooseFile (const FileRequest& request)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        return currentAnswerer->chooseFile (request);

    reportUnanswered ("file chooser", request.title);
    return {};
}

int DialogService::chooseFromList (const ListChoice& choice)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        return currentAnswerer->chooseFromList (choice);

    // Not 0, which would pick the first item.
    reportUnanswered ("list", choice.title);
    return -1;
}

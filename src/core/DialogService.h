#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The one way the program shows modal dialogs: questions, alerts, notices
    and file choosers. The engine only asks; what answers is installed: the
    program installs its windows (DialogWindows), tests install an Answerer
    that replies instead of a window. With nothing installed a dialog is
    reported on the error stream and answered as cancelled. Message thread only. */
class DialogService
{
public:
    /** The picture beside a dialog's message (the same set JUCE's alert windows draw). */
    enum class Icon
    {
        NoIcon,
        QuestionIcon,
        WarningIcon,
        InfoIcon
    };

    struct Question
    {
        juce::String title;
        juce::String message;
        /** In order; the first is picked by Return, the last by Escape. */
        juce::StringArray buttons;
        Icon icon = Icon::NoIcon;
    };

    struct FileRequest
    {
        juce::String title;
        juce::File initialLocation;
        juce::String patterns;
        bool forSaving = false;
        /** Chooses a folder (to open) instead of a file. */
        bool forFolder = false;
    };

    /** A choice of one item of a list, in a window titled title. */
    struct ListChoice
    {
        juce::String title;
        juce::StringArray items;
    };

    /** Work that goes on elsewhere while the user watches, with a way to stop it. */
    struct ProgressRequest
    {
        juce::String title;
        juce::String message;
        /** How far the work is, 0 to 1; asked on the message thread. */
        std::function<double()> fraction;
        /** Called on the message thread when the user cancels; the work then
            ends as soon as it can, and its owner closes the window. */
        std::function<void()> cancel;
    };

    /** An open progress window: it closes when this is deleted. */
    struct ProgressWindow
    {
        virtual ~ProgressWindow() = default;
    };

    /** Shows dialogs to the user, or replies to them in the user's place. */
    class Answerer
    {
    public:
        virtual ~Answerer() = default;
        /** Returns what askQuestion returns for the chosen button. */
        virtual int answerQuestion (const Question& question) = 0;
        virtual void alertShown (const juce::String& title, const juce::String& message, Icon icon) {}
        virtual void noticeShown (const juce::String& title, const juce::String& message, Icon icon) {}
        /** The chosen file, or a default File for a cancelled chooser. */
        virtual juce::File chooseFile (const FileRequest& request) { return {}; }
        /** The index of the chosen item, or -1 when the window is closed without a choice. */
        virtual int chooseFromList (const ListChoice& choice) { return -1; }
        /** Shows a progress window that does not block; null shows nothing. */
        virtual std::unique_ptr<ProgressWindow> progressShown (const ProgressRequest& request) { return {}; }
    };

    /** Blocks until answered. Returns 1 for the first button, 2 for the
        second and so on, except that the last button gives 0 (JUCE's rule:
        "OK" 1 / "Cancel" 0, "Yes" 1 / "No" 2 / "Cancel" 0). */
    static int askQuestion (const Question& question);

    /** A modal alert with one "OK" button; blocks until dismissed. */
    static void showAlert (const juce::String& title, const juce::String& message, Icon icon = Icon::WarningIcon);

    /** An alert that does not block. */
    static void showNotice (const juce::String& title, const juce::String& message, Icon icon = Icon::InfoIcon);

    /** Modal file choosers; a default File when cancelled. */
    static juce::File chooseFileToOpen (const juce::String& title, const juce::File& initialLocation,
                                        const juce::String& patterns);
    /** A modal folder chooser; a default File when cancelled. */
    static juce::File chooseFolder (const juce::String& title, const juce::File& initialLocation);
    /** A modal save chooser. A name chosen without an extension of the
        patterns gets the first one ("*.zarvin": "mysave" becomes
        "mysave.zarvin"); when that names an existing file, "File already
        exists" asks whether to overwrite it (Cancel: a default File). */
    static juce::File chooseFileToSave (const juce::String& title, const juce::File& initialLocation,
                                        const juce::String& patterns);

    /** Shows the progress of work going on elsewhere, with a Cancel button;
        returns at once. The window stays while the result lives (it may be
        null: nothing is shown). */
    static std::unique_ptr<ProgressWindow> showProgress (const ProgressRequest& request);

    /** Modal; the index of the chosen item, or -1 when the user declines. */
    static int chooseFromList (const ListChoice& choice);

    /** Installs the answerer (nullptr: nothing answers, every dialog counts as cancelled). */
    static void setAnswerer (Answerer* answerer) noexcept;
    static Answerer* getAnswerer() noexcept;

    /** Installs an answerer for the lifetime of this object. */
    struct ScopedAnswerer
    {
        explicit ScopedAnswerer (Answerer& answerer)
            : previous (getAnswerer())
        {
            setAnswerer (&answerer);
        }
        ~ScopedAnswerer() { setAnswerer (previous); }
        Answerer* previous;
    };

    /** Text from a file or a user as a message quotes it: in double quotes, on
        one line (control characters become spaces) and cut to maxLength
        characters, "..." marking the cut. */
    static juce::String quote (const juce::String& text, int maxLength = 40);

    /** The result number askQuestion gives for the button at index among count buttons. */
    static int resultForButton (int index, int count) noexcept;

private:
    static juce::File chooseFile (const FileRequest& request);
    static void reportUnanswered (const juce::String& kind, const juce::String& title);
};

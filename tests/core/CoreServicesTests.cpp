// The program-wide services the device manager relies on: the dialog
// service, the global undo manager, the deferred-deletion base and the
// engine's host.

#include "core/DialogService.h"
#include "core/EngineHost.h"
#include "core/GlobalUndoManager.h"
#include "core/SafelyDeleted.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct RecordingAnswerer : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question& q) override
    {
        log.add ("question " + q.title + " [" + q.buttons.joinIntoString ("|") + "]");
        // A fixed answer that the test can recognise when askQuestion hands it back.
        return 2;
    }
    void alertShown (const juce::String& title, const juce::String& message, DialogService::Icon) override
    {
        log.add ("alert " + title + ": " + message);
    }
    void noticeShown (const juce::String& title, const juce::String&, DialogService::Icon) override
    {
        log.add ("notice " + title);
    }
    juce::File chooseFile (const DialogService::FileRequest& request) override
    {
        log.add (juce::String (request.forSaving ? "save " : "open ") + request.patterns);
        // Saving gives an empty file, as when the user cancels, so the test covers both a chosen
        // file and none.
        return request.forSaving ? juce::File() : juce::File ("/tmp/chosen.device");
    }

    juce::StringArray log;
};

struct Detachable : SafelyDeleted
{
    // Detaches at once, as there is nothing here to close or wait for first.
    void prepareForDeletion() override { setDetached(); }
};
} // namespace

TEST (DialogService, EveryDialogGoesToTheInstalledAnswerer)
{
    RecordingAnswerer answerer;
    {
        // The inner block ends this scope before the log is read, so the check after it can show
        // that the answerer was taken out again.
        DialogService::ScopedAnswerer scope (answerer);
        EXPECT_EQ (DialogService::askQuestion ({"Quit", "Save first?", {"Save", "Don't Save", "Cancel"}}), 2);
        DialogService::showAlert ("Connection Error", "The port is in use.");
        DialogService::showNotice ("Saved", "The device was saved.");
        EXPECT_EQ (DialogService::chooseFileToOpen ("Load Device", {}, "*.device"), juce::File ("/tmp/chosen.device"));
        EXPECT_EQ (DialogService::chooseFileToSave ("Save Device", {}, "*.device"), juce::File());
    }

    EXPECT_EQ (DialogService::getAnswerer(), nullptr);
    EXPECT_EQ (answerer.log, juce::StringArray ({"question Quit [Save|Don't Save|Cancel]",
                                                 "alert Connection Error: The port is in use.", "notice Saved",
                                                 "open *.device", "save *.device"}));
}

TEST (DialogService, ButtonResultsFollowJuceAlertWindows)
{
    struct Case
    {
        int index, count, result;
    };
    // The last button gives 0 and the others give their index plus one: of three buttons, index 0
    // gives 1, index 1 gives 2 and index 2 gives 0. A single button is also the last one, so it
    // gives 0.
    for (const auto& c : {Case{0, 1, 0}, Case{0, 2, 1}, Case{1, 2, 0}, Case{0, 3, 1}, Case{1, 3, 2}, Case{2, 3, 0}})
        EXPECT_EQ (DialogService::resultForButton (c.index, c.count), c.result) << c.index << " of " << c.count;
}

TEST (DialogService, QuotedTextStaysOnOneLineAndWithinItsLength)
{
    const struct
    {
        juce::String text;
        // Counts the characters of the text alone. With a limit of 5, "abcdef" keeps five letters
        // and gains three dots and two quotes, while "abcde" just fits and gets no dots. Line
        // breaks, tabs and other control characters each turn into one space.
        int maxLength;
        juce::String quoted;
    } cases[] = {
        {"Synth Knobs", 40, "\"Synth Knobs\""},
        {"", 40, "\"\""},
        {"two\nlines\tand\x01", 40, "\"two lines and \""},
        {"abcdef", 5, "\"abcde...\""},
        {"abcde", 5, "\"abcde\""},
        {juce::String::repeatedString ("x", 100000), 3, "\"xxx...\""},
    };

    // The failure message shows 20 characters at most, as one of the texts is 100000 long.
    for (const auto& c : cases)
        EXPECT_EQ (DialogService::quote (c.text, c.maxLength), c.quoted) << c.text.substring (0, 20);
}

TEST (GlobalUndoManager, OneInstanceUntilDeleted)
{
    auto* first = getGlobalUndoManager();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (getGlobalUndoManager(), first);

    deleteGlobalUndoManager();
    auto* fresh = getGlobalUndoManager();
    ASSERT_NE (fresh, nullptr);
    // The new manager is judged by its content, not its address, since the allocator may hand out
    // the same memory again.
    EXPECT_EQ (fresh->getNumActionsInCurrentTransaction(), 0);
    deleteGlobalUndoManager();
}

TEST (SafelyDeleted, StateOnlyMovesForward)
{
    Detachable object;
    EXPECT_EQ (object.getState(), SafelyDeleted::inUse);
    // markForDeletion returns the state from before the call, hence inUse here although the object
    // is marked afterwards.
    EXPECT_EQ (object.markForDeletion(), SafelyDeleted::inUse);
    EXPECT_EQ (object.getState(), SafelyDeleted::markedForDeletion);
    EXPECT_FALSE (object.isDetached());

    object.prepareForDeletion();
    EXPECT_TRUE (object.isDetached());
    // Marking a detached object changes nothing: the call reports detached and the state stays
    // there.
    EXPECT_EQ (object.markForDeletion(), SafelyDeleted::detached);
    EXPECT_TRUE (object.isDetached());
}

TEST (EngineHost, ListenersHearEveryHostComeAndGoOnTheMessageThread)
{
    struct ProjectHost : EngineHost
    {
        juce::ValueTree getProject() const override { return juce::ValueTree ("ZARVIN"); }
    };

    // What each notice sees: whether the host then installed answers a project.
    struct Recorder : EngineHost::Listener
    {
        // Asks for the project during the notice itself, so it records whether the change had
        // already taken effect when the listener was told. With no host installed, the project is
        // invalid and false is recorded.
        void engineHostChanged() override { heard.push_back (EngineHost::get().getProject().isValid()); }
        std::vector<bool> heard;
    };

    ProjectHost host;
    Recorder recorder;
    EngineHost::addListener (&recorder);

    {
        EngineHost::Scoped installed (host);
        EXPECT_EQ (recorder.heard, (std::vector<bool>{true}));
    }

    // Leaving the block removed the host, which is a change of its own and brings a second notice.
    EXPECT_EQ (recorder.heard, (std::vector<bool>{true, false}));

    EngineHost::install (&host);
    EngineHost::install (nullptr);
    EXPECT_EQ (recorder.heard, (std::vector<bool>{true, false, true, false}));

    // A host installed on another thread (a headless engine) tells no view.
    std::thread ([&host] { EngineHost::Scoped installed (host); }).join();
    // Still four: neither installing nor removing the host on the other thread was heard. The join
    // above makes sure that both are over before the count is read.
    EXPECT_EQ (recorder.heard.size(), 4u);

    // The recorder is a local object, so it has to leave the list before it goes. The host
    // installed next shows that it is no longer told.
    EngineHost::removeListener (&recorder);
    EngineHost::Scoped afterwards (host);
    EXPECT_EQ (recorder.heard.size(), 4u);
}

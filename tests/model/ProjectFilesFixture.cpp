/*
 * Gives each test a private folder, a cleared project file state and dialogs answered from fixture
 * fields, so no user is needed. SetUp installs the host callbacks that keep recentFiles, then the
 * answerer that sends dialogs to this object; TearDown undoes this in reverse. A test sets the
 * answers, calls ProjectFiles and reads what the overrides recorded.
 */
#include "ProjectFilesFixture.h"

namespace zarvin::test
{
void ProjectFilesTest::SetUp()
{
    // A name of its own: test processes run side by side.
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("zarvin-project-files-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());

    ProjectFiles::clearCurrentFile();
    ProjectFiles::setProjectSaved (false);
    ProjectFiles::setAutoSaveFolder (folder.getChildFile ("AutoSave"));

    host = std::make_unique<EngineTestHost>();
    // Removing the file before inserting it keeps one entry per file, newest first: A, B, A ends
    // as {A, B}.
    host->recentFileAdded = [this] (const juce::File& file)
    {
        recentFiles.removeAllInstancesOf (file);
        recentFiles.insert (0, file);
    };
    host->mostRecentFile = [this] { return recentFiles.isEmpty() ? juce::File() : recentFiles[0]; };

    answerer = std::make_unique<DialogService::ScopedAnswerer> (static_cast<DialogService::Answerer&> (*this));
}

void ProjectFilesTest::TearDown()
{
    answerer.reset();
    host.reset();
    // This state is static and would carry over into the next test of the same process.
    ProjectFiles::clearCurrentFile();
    folder.deleteRecursively();
}

int ProjectFilesTest::answerQuestion (const DialogService::Question& question)
{
    questionsAsked.add (question.title);
    lastQuestion = question;
    // Every title other than "Load Project" takes oldProjectAnswer, so "File already exists" does
    // too.
    const auto& button = question.title == "Load Project" ? loadProjectAnswer : oldProjectAnswer;
    const auto index = question.buttons.indexOf (button);
    // A button text that is not offered gives -1; the failure is recorded, but the dialog still
    // needs a return value.
    EXPECT_GE (index, 0) << button << " is not a button of " << question.title;
    return DialogService::resultForButton (index, question.buttons.size());
}

void ProjectFilesTest::noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon)
{
    noticesShown.add (title);
    noticeMessages.add (message);
}

juce::File ProjectFilesTest::chooseFile (const DialogService::FileRequest& request)
{
    // A default File in fileToChoose acts as a cancelled chooser.
    choosersOpened.add (request.title + " " + request.patterns);
    return fileToChoose;
}

::testing::AssertionResult treesMatchAsText (const juce::ValueTree& expected, const juce::ValueTree& actual)
{
    if (expected.getType() != actual.getType())
        return ::testing::AssertionFailure()
               << "type " << actual.getType().toString() << " instead of " << expected.getType().toString();

    if (expected.getNumProperties() != actual.getNumProperties())
        return ::testing::AssertionFailure() << expected.getType().toString() << ": " << actual.getNumProperties()
                                             << " properties instead of " << expected.getNumProperties();

    for (int i = 0; i < expected.getNumProperties(); ++i)
    {
        const auto name = expected.getPropertyName (i);
        const auto& want = expected[name];
        const auto& got = actual[name];

        // Order counts too: the same names in another order fail here.
        if (actual.getPropertyName (i) != name)
            return ::testing::AssertionFailure() << "property " << i << " is " << actual.getPropertyName (i).toString()
                                                 << " instead of " << name.toString();

        // The arguments are not interchangeable. An expected int 1 matches the text "1", but an
        // actual int 1 fails, because apart from binary blocks the actual side must hold strings,
        // as a tree read from XML does.
        if (want.isBinaryData() ? (!got.isBinaryData() || *want.getBinaryData() != *got.getBinaryData())
                                : (!got.isString() || got.toString() != want.toString()))
            return ::testing::AssertionFailure() << expected.getType().toString() << "." << name.toString() << " is \""
                                                 << got.toString() << "\" instead of \"" << want.toString() << "\"";
    }

    if (expected.getNumChildren() != actual.getNumChildren())
        return ::testing::AssertionFailure() << expected.getType().toString() << ": " << actual.getNumChildren()
                                             << " children instead of " << expected.getNumChildren();

    // Children are paired by index, and the first mismatch is passed up unchanged.
    for (int i = 0; i < expected.getNumChildren(); ++i)
        if (auto result = treesMatchAsText (expected.getChild (i), actual.getChild (i)); !result)
            return result;

    return ::testing::AssertionSuccess();
}

juce::MemoryBlock readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace zarvin::test

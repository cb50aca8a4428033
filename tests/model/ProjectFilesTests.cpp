/*
 * Exercises ProjectFiles against real files in the fixture's temporary folder: saving, loading,
 * the dialogs around both, and the upgrade of older project trees. A test usually scripts
 * fileToChoose or a button answer, makes the call, then checks the result together with the shared
 * state: current file, saved flag, recent files and recorded dialogs. Calls within one test build
 * on that state, so their order matters. The DeviceReferences tests need no fixture, as they work
 * on trees in memory. The tests of failing writes and file modes rely on POSIX calls.
 */
#include "ProjectFilesFixture.h"

#include "core/ModelIds.h"
#include "devices/DeviceIds.h"

#include "support/ScopedFileSizeLimit.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using zarvin::test::ProjectFilesTest;
using zarvin::test::readBytes;
using zarvin::test::ScopedFileSizeLimit;
using zarvin::test::treesMatchAsText;

namespace
{
// Mixes the kinds of value that can go wrong in XML: non-ASCII text, markup characters, quotes, a
// line break, numbers, booleans and a binary block. Each call builds a new tree, so a test can
// change its copy without touching another.
juce::ValueTree makeProject()
{
    juce::ValueTree scene (ModelIds::SCENE, {{"Name", juce::String::fromUTF8 ("Intro \xc3\xa9 <&> \"quoted\"")}});
    // The ids need 64 bits: 1765870000123 is far above the 32-bit maximum of 2147483647.
    scene.appendChild (
        juce::ValueTree (ModelIds::MAPPINGINPUTLIST, {},
                         {juce::ValueTree (ModelIds::MAPPINGINPUT, {{ModelIds::UniqueId, (juce::int64) 1765870000123},
                                                                    {"RangeMin", 0.25},
                                                                    {"Inverted", true},
                                                                    {"Notes", "line one\nline two"}})}),
        nullptr);
    scene.appendChild (juce::ValueTree (ModelIds::MAPPINGOUTPUTLIST, {},
                                        {juce::ValueTree (ModelIds::MAPPINGOUTPUT,
                                                          {{ModelIds::UniqueId, (juce::int64) 1765870000999}})}),
                       nullptr);
    // The connection refers to the two nodes above by id: the one ending in 123 is the input, the
    // one ending in 999 the output.
    scene.appendChild (
        juce::ValueTree (
            ModelIds::CONNECTEDNODELIST, {},
            {juce::ValueTree (ModelIds::CONNECTEDNODE, {{ModelIds::MappingInputUniqueId, (juce::int64) 1765870000123},
                                                        {ModelIds::MappingOutputUniqueId, (juce::int64) 1765870000999},
                                                        {ModelIds::MappingInputPortNumber, 1}})}),
        nullptr);

    // The leading zero would end a C string at once and 0xff is not valid UTF-8, so these five
    // bytes survive only if stored as a block with its length.
    const char trainingData[] = {0, 1, 2, (char) 0xff, 'x'};

    juce::ValueTree root (ModelIds::ZARVIN,
                          {{ModelIds::version, "1.0.8"}, {ModelIds::GlobalMute, false}, {ModelIds::PerformMode, true}});
    root.appendChild (
        juce::ValueTree (ModelIds::ARRANGEMENTMANAGER, {{ModelIds::CurrentArrangement, 0}},
                         {juce::ValueTree (ModelIds::ARRANGEMENT, {{ModelIds::CurrentScene, 0}}, {scene})}),
        nullptr);
    root.appendChild (juce::ValueTree (ModelIds::DEVICEMANGER, {{DeviceIds::CurrentDevice, -1}},
                                       {juce::ValueTree (ModelIds::DEVICE,
                                                         {{DeviceIds::DeviceType, "NgimuGlove"},
                                                          {DeviceIds::DeviceUniqueId, 10042},
                                                          {"PostureTrainingSet",
                                                           juce::MemoryBlock (trainingData, sizeof (trainingData))}})}),
                      nullptr);
    return root;
}
} // namespace

//==============================================================================
TEST_F (ProjectFilesTest, ProjectSavesAndLoadsBackToTheSameTreeAndTheSameBytes)
{
    // The path is project, first file, loaded tree, second file. The loaded values are strings
    // where the originals were numbers or booleans, hence the comparison as text; equal bytes then
    // show that this change of type does not alter what is written.
    const auto project = makeProject();
    const auto first = folder.getChildFile ("Tour.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (project, first, true));

    juce::ValueTree loaded;
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (first, loaded, "*.zarvin"));
    EXPECT_TRUE (treesMatchAsText (project, loaded));

    const auto second = folder.getChildFile ("Again.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (loaded, second, true));
    EXPECT_EQ (readBytes (first), readBytes (second));

    // JUCE's default XML text: declaration first, CR LF line ends, base64 blocks.
    const auto text = first.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n<ZARVIN version=\"1.0.8\" GlobalMute=\"0\" PerformMode=\"1\">\r\n"));
    EXPECT_TRUE (text.contains ("base64:PostureTrainingSet=\""));
    // Once the CR LF pairs are gone, any LF left would be a bare one. This also covers the line
    // break inside the "Notes" value, which must be written escaped.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
}

TEST_F (ProjectFilesTest, SavingIntoAMissingFolderCreatesIt)
{
    const auto file = folder.getChildFile ("new/deeper/Show.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (makeProject(), file, true));
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (ProjectFilesTest, SaveThatFailsLeavesTheOldFileAndTheStateAsTheyWere)
{
    const auto file = folder.getChildFile ("Tour.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (makeProject(), file, false));
    const auto before = readBytes (file);
    // Emptied so that any entry found at the end can only come from the failing save.
    recentFiles.clear();

    // A project far larger than the file-size limit set below: the write
    // fails part way through, as on a full disk.
    auto big = makeProject();
    // The filler text alone is 2000 times 100 characters, 200,000 bytes, well over twice the size
    // of a file that holds makeProject() only.
    for (int i = 0; i < 2000; ++i)
        big.appendChild (juce::ValueTree ("FILLER", {{"Text", juce::String::repeatedString ("x", 100)}}), nullptr);

    rlimit saved{};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error instead, and that error is what the save has to handle.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. An unprivileged process may raise it again up to the hard
    // limit, but could not raise a lowered hard limit.
    limited.rlim_cur = (rlim_t) before.getSize() * 2;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    // The result is kept and checked later: an assertion that failed here would return with the
    // limit still set, and later writes in this process would fail too.
    const auto result = ProjectFiles::saveTreeToFile (big, file, true);

    // The limit goes back before the handler, so no write in between can meet the low limit with
    // the default action in force.
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (result);
    EXPECT_EQ (readBytes (file), before);
    EXPECT_FALSE (ProjectFiles::isProjectSaved());
    EXPECT_TRUE (recentFiles.isEmpty());
    // The count does not descend into folders; the one file expected is Tour.zarvin itself.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left behind";
}

TEST_F (ProjectFilesTest, InvalidTreeIsNotSavedAndTheOldFileStays)
{
    const auto file = folder.getChildFile ("Tour.zarvin");
    ASSERT_TRUE (file.replaceWithText ("<ZARVIN/>"));

    // The empty braces make an invalid ValueTree, one without a type. The text of the existing
    // file shows whether the refusal came before anything was written.
    EXPECT_FALSE (ProjectFiles::saveTreeToFile ({}, file, true));
    EXPECT_EQ (file.loadFileAsString(), "<ZARVIN/>");
    EXPECT_FALSE (ProjectFiles::saveTreeToFile (makeProject(), folder, true)) << "a folder is no file";
}

TEST_F (ProjectFilesTest, FailedReadIsAFailureAndLeavesTheDestination)
{
    const auto notXml = folder.getChildFile ("Broken.zarvin");
    ASSERT_TRUE (notXml.replaceWithText ("this is not a project"));
    const auto empty = folder.getChildFile ("Empty.zarvin");
    ASSERT_TRUE (empty.create());

    // In turn: no path at all, a folder, a path with nothing there, text that is not XML, and a
    // file of zero bytes.
    for (const auto& file : {juce::File(), folder, folder.getChildFile ("Missing.zarvin"), notXml, empty})
    {
        SCOPED_TRACE (file.getFullPathName());
        juce::ValueTree destination ("PREVIOUS"); // a caller that passes a valid tree
        EXPECT_FALSE (ProjectFiles::loadTreeFromFile (file, destination, "*.zarvin"));
        // The old type still being there shows that the destination is assigned only once a read
        // has succeeded.
        EXPECT_TRUE (destination.hasType ("PREVIOUS"));
    }

    EXPECT_FALSE (ProjectFiles::hasCurrentProjectFile());
    EXPECT_TRUE (recentFiles.isEmpty());
}

// Files someone sends a user: each must fail to load, quickly, without reading
// any other file, and leave the open project as it was.
TEST_F (ProjectFilesTest, HostileFilesAreRefusedAndReadNothingElse)
{
    // The file exists and can be read, so the refusal below cannot be put down to a missing entity
    // target.
    const auto secret = folder.getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("SECRET"));

    // In turn: an external entity used in an attribute, an external parameter entity, an external
    // DTD on a device that never ends, bytes that are not valid UTF-8, and 5000 nested elements
    // that are never closed.
    const std::string hostile[] = {
        "<!DOCTYPE ZARVIN [<!ENTITY s SYSTEM \"" + secret.getFullPathName().toStdString() +
            "\">]><ZARVIN version=\"&s;\"/>",
        "<!DOCTYPE ZARVIN [<!ENTITY % p SYSTEM \"secret.txt\"> %p;]><ZARVIN/>",
        "<!DOCTYPE ZARVIN SYSTEM \"/dev/zero\"><ZARVIN/>",
        "<ZARVIN version=\"\xc0\x80\xff\xfe\"/>",
        "<ZARVIN>" + juce::String::repeatedString ("<a>", 5000).toStdString() + "</ZARVIN>",
    };

    for (const auto& bytes : hostile)
    {
        // Cut to 60 bytes, as the nested case is over 15,000 bytes long.
        SCOPED_TRACE (bytes.substr (0, 60));
        const auto file = folder.getChildFile ("Hostile.zarvin");
        // Written as raw bytes, since passing through a juce::String could change the invalid
        // UTF-8 before the reader sees it.
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        juce::ValueTree destination ("PREVIOUS");
        EXPECT_FALSE (ProjectFiles::loadTreeFromFile (file, destination, "*.zarvin"));
        EXPECT_TRUE (destination.hasType ("PREVIOUS"));
    }

    EXPECT_FALSE (ProjectFiles::hasCurrentProjectFile());

    // JUCE's reader looped for ever on a processing instruction inside an
    // element; it is well-formed XML, read and skipped.
    const auto instruction = folder.getChildFile ("Instruction.xml");
    ASSERT_TRUE (instruction.replaceWithText ("<ZARVIN><a><?x?></a></ZARVIN>"));
    juce::ValueTree destination;
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (instruction, destination, "*.xml"));
    // isEquivalentTo compares content, whereas == on two ValueTrees asks whether they share one
    // node. The expected tree has a single empty child, so the instruction leaves nothing behind.
    EXPECT_TRUE (destination.isEquivalentTo (juce::ValueTree ("ZARVIN", {}, {juce::ValueTree ("a")})));
}

TEST_F (ProjectFilesTest, ProjectWildcardsMakeTheCurrentFileAndOtherFilesDoNot)
{
    const auto older = folder.getChildFile ("Older.zrv");
    const auto device = folder.getChildFile ("Glove.device");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (makeProject(), older, false));
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (juce::ValueTree (ModelIds::DEVICE), device, false));
    // Cleared so that the two saves above cannot account for what the list holds after the loads.
    recentFiles.clear();

    juce::ValueTree tree;
    // The load succeeds, yet neither the current file nor the recent list changes: the wildcard
    // handed in decides whether a file counts as the project.
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (device, tree, "*.device"));
    EXPECT_FALSE (ProjectFiles::hasCurrentProjectFile());
    EXPECT_TRUE (recentFiles.isEmpty());

    tree = {};
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (older, tree, "*.zrv"));
    EXPECT_TRUE (ProjectFiles::hasCurrentProjectFile());
    EXPECT_EQ (ProjectFiles::getCurrentProjectFile(), older);
    EXPECT_EQ (recentFiles, juce::Array<juce::File> ({older}));
    // The default folder follows the current file: Older.zrv lies directly in folder.
    EXPECT_EQ (ProjectFiles::getDefaultFolder(), folder);
}

TEST_F (ProjectFilesTest, RecentFilesTakeOnlyProjectsOutsideTheAutoSaveFolder)
{
    // The extension must match in case, end the name and belong to the file itself, not to a
    // folder above it. The last case has a valid extension and is refused for its location alone.
    // None of these files is created, so the decision rests on the path.
    const struct
    {
        const char* path;
        bool taken;
    } cases[] = {
        {"Show.zarvin", true},
        {"Old.zrv", true},
        {"Show.ZARVIN", false},
        {"Set.arrangement", false},
        {"Show.zarvin.bak", false},
        {"projects.zarvin/readme", false},
        {"AutoSave/Show 2026-12-16.zarvin", false},
    };

    for (const auto& c : cases)
    {
        // Emptied each round, so the size can only be 0 or 1 and speaks for this case alone.
        recentFiles.clear();
        ProjectFiles::addToRecentFiles (folder.getChildFile (c.path));
        EXPECT_EQ (recentFiles.size(), c.taken ? 1 : 0) << c.path;
    }
}

TEST_F (ProjectFilesTest, ProjectNameIsTheFileNameWithoutItsExtension)
{
    // SetUp has cleared the current file, so this is the name used when there is none.
    EXPECT_EQ (ProjectFiles::getProjectName(), "Untitled Project");

    // The parent folder has a name of its own, which must not show up: "Shows 2026/Tour.zarvin"
    // gives "Tour".
    const auto file = folder.getChildFile ("Shows 2026/Tour.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (makeProject(), file, true));
    juce::ValueTree tree;
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (file, tree, "*.zarvin"));
    EXPECT_EQ (ProjectFiles::getProjectName(), "Tour");

    ProjectFiles::clearCurrentFile();
    EXPECT_EQ (ProjectFiles::getProjectName(), "Untitled Project");
}

TEST_F (ProjectFilesTest, SaveDialogsMarkOnlyProjectsSavedAndCurrent)
{
    // An arrangement is written like a project, but its save must leave both the saved flag and
    // the current file alone.
    fileToChoose = folder.getChildFile ("Set.arrangement");
    ASSERT_TRUE (ProjectFiles::browseAndSaveTree (juce::ValueTree (ModelIds::ARRANGEMENT), "*.arrangement"));
    EXPECT_FALSE (ProjectFiles::isProjectSaved());
    EXPECT_FALSE (ProjectFiles::hasCurrentProjectFile());

    fileToChoose = folder.getChildFile ("Tour.zarvin");
    ASSERT_TRUE (ProjectFiles::saveProject (makeProject()));
    EXPECT_TRUE (ProjectFiles::isProjectSaved());
    EXPECT_EQ (ProjectFiles::getCurrentProjectFile(), fileToChoose);
    EXPECT_EQ (choosersOpened,
               juce::StringArray ({"Please select where you would like to save the file... *.arrangement",
                                   "Please select where you would like to save the file... *.zarvin"}));

    // With a current file, saving asks nothing.
    ProjectFiles::setProjectSaved (false);
    // A chooser would now answer as cancelled and the save would fail, so success shows that the
    // current file was used. The count of 2 below confirms that no further chooser opened.
    fileToChoose = juce::File();
    ASSERT_TRUE (ProjectFiles::saveProject (makeProject()));
    EXPECT_EQ (choosersOpened.size(), 2);
    EXPECT_TRUE (ProjectFiles::isProjectSaved());
}

TEST_F (ProjectFilesTest, SaveChoosersAddTheExtensionTheirFilterNames)
{
    // The extension is added, not exchanged: "v1.2" becomes "v1.2.zarvin", although ".2" looks
    // like an extension. One that already matches is kept whatever its case. With several
    // patterns, any of them is accepted as typed, and the first supplies the missing one: "Both"
    // becomes "Both.zarvin" while "Older.zrv" stays.
    const struct
    {
        const char* typed;
        const char* wildcard;
        const char* written;
    } cases[] = {
        {"mysave", "*.zarvin", "mysave.zarvin"},      {"Tour.ZARVIN", "*.zarvin", "Tour.ZARVIN"},
        {"v1.2", "*.zarvin", "v1.2.zarvin"},          {"Left hand", "*.device", "Left hand.device"},
        {"Set", "*.arrangement", "Set.arrangement"},  {"Both", "*.zarvin;*.zrv", "Both.zarvin"},
        {"Older.zrv", "*.zarvin;*.zrv", "Older.zrv"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        fileToChoose = folder.getChildFile (c.typed);
        ASSERT_TRUE (ProjectFiles::browseAndSaveTree (makeProject(), c.wildcard));
        EXPECT_TRUE (folder.getChildFile (c.written).existsAsFile());
        // Where a name was completed, nothing may exist under the bare one: no "mysave" beside
        // "mysave.zarvin". Where the typed name was already complete, the first half is false and
        // the check passes.
        EXPECT_FALSE (fileToChoose.getFileName() != c.written && fileToChoose.exists());
    }

    // A project saved under a bare name becomes the current file by its full name.
    fileToChoose = folder.getChildFile ("Named");
    ASSERT_TRUE (ProjectFiles::saveProjectAs (makeProject()));
    EXPECT_EQ (ProjectFiles::getCurrentProjectFile(), folder.getChildFile ("Named.zarvin"));
    EXPECT_EQ (recentFiles[0], folder.getChildFile ("Named.zarvin"));

    // The name with the extension is another file: overwriting it is asked.
    const auto existing = folder.getChildFile ("Kept.zarvin");
    ASSERT_TRUE (existing.replaceWithText ("<ZARVIN/>"));
    fileToChoose = folder.getChildFile ("Kept");
    questionsAsked.clear();
    // This question's title is not "Load Project", so the fixture answers it with
    // oldProjectAnswer.
    oldProjectAnswer = "Cancel";
    EXPECT_FALSE (ProjectFiles::saveProjectAs (makeProject()));
    EXPECT_EQ (questionsAsked, juce::StringArray ({"File already exists"}));
    EXPECT_EQ (existing.loadFileAsString(), "<ZARVIN/>");

    // fileToChoose is still "Kept", so the same question comes up again and only the answer
    // differs.
    oldProjectAnswer = "Overwrite";
    EXPECT_TRUE (ProjectFiles::saveProjectAs (makeProject()));
    EXPECT_NE (existing.loadFileAsString(), "<ZARVIN/>");

    // A folder picked in the chooser is no name for a new file beside it: the save is refused and says so.
    const auto shows = folder.getChildFile ("Shows");
    ASSERT_TRUE (shows.createDirectory());
    // Adding the extension to the folder's name would give "Shows.zarvin" beside it, a file nobody
    // asked for, so the checks look for that as well as for the notice.
    fileToChoose = shows;
    noticesShown.clear();
    EXPECT_FALSE (ProjectFiles::saveProjectAs (makeProject()));
    EXPECT_EQ (noticesShown, juce::StringArray ({"Save Failed"}));
    EXPECT_FALSE (folder.getChildFile ("Shows.zarvin").exists());
    EXPECT_TRUE (shows.isDirectory());
}

TEST_F (ProjectFilesTest, SavingKeepsTheFilesModeAndWritesThroughALink)
{
    const auto file = folder.getChildFile ("Private.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (makeProject(), file, true));
    // Restricted to the owner, so a save that puts a newly created file in place would show unless
    // it carries the mode over.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);

    // GlobalMute is false in makeProject(), so "1" in the text proves that the second save was
    // written.
    auto changed = makeProject();
    changed.setProperty (ModelIds::GlobalMute, true, nullptr);
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (changed, file, true));

    struct stat info = {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // The mask keeps the permission bits, with setuid, setgid and sticky, and drops the file type
    // that st_mode also holds.
    EXPECT_EQ (info.st_mode & 07777, 0600u);
    EXPECT_TRUE (file.loadFileAsString().contains ("GlobalMute=\"1\""));

    // A project kept elsewhere and reached through a link: the link stays, the file takes the content.
    const auto real = folder.getChildFile ("shows/Real.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (makeProject(), real, true));
    const auto link = folder.getChildFile ("Link.zarvin");
    // The argument is where the new link goes; the file it is called on becomes the target.
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    // A rename onto the path as given would replace the link by a plain file. The checks therefore
    // look at both ends: the link still points to real, and real has the new content.
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (changed, link, true));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), real);
    EXPECT_TRUE (real.loadFileAsString().contains ("GlobalMute=\"1\""));
    // Counted in the target's folder: Real.zarvin must be alone there, with no temporary beside
    // it.
    EXPECT_EQ (real.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (ProjectFilesTest, ASaveRemovesTheTemporariesAKilledSaveLeft)
{
    const auto file = folder.getChildFile ("Tour.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (makeProject(), file, true));

    // What a save killed between writing and renaming leaves, and what it must not touch.
    const juce::StringArray stale{"Tour_temp1a2b3c4d.zarvin", "Tour_tempf.zarvin", "Tour_temp0123ABCD.zarvin"};
    // Each name misses the pattern in one way: "orary" is not hex, nine digits are too many, then
    // another base name, another extension, and an ending added after the full name.
    const juce::StringArray others{"Tour_temporary.zarvin", "Tour_temp1a2b3c4d5.zarvin", "Other_temp1a2b.zarvin",
                                   "Tour_temp1a2b.zrv", "Tour.zarvin.bak"};

    for (const auto& name : stale)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("half a project"));

    for (const auto& name : others)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("the user's"));

    // "beef" and "cafe" are valid hex, so the names alone would match; only being a folder or a
    // link spares these two.
    ASSERT_TRUE (folder.getChildFile ("Tour_tempbeef.zarvin").createDirectory());
    // The link leads to the project itself, so a removal that followed it would hit Tour.zarvin.
    ASSERT_TRUE (file.createSymbolicLink (folder.getChildFile ("Tour_tempcafe.zarvin"), true));

    // The save under test: the clean-up happens as part of an ordinary save to the same file.
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (makeProject(), file, true));

    for (const auto& name : stale)
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;

    // Comparing the text, not just existence, also catches a file that was overwritten.
    for (const auto& name : others)
        EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), "the user's") << name;

    EXPECT_TRUE (folder.getChildFile ("Tour_tempbeef.zarvin").isDirectory()) << "a folder is never removed";
    EXPECT_TRUE (folder.getChildFile ("Tour_tempcafe.zarvin").isSymbolicLink()) << "nor a link";
}

TEST_F (ProjectFilesTest, AFailedSaveSaysWhyAndKeepsTheProjectUnsaved)
{
    const auto file = folder.getChildFile ("Tour.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (makeProject(), file, true));
    juce::ValueTree opened;
    // Loading makes Tour.zarvin the current file, so saveProject below writes straight to it
    // without opening a chooser.
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (file, opened, "*.zarvin"));
    ProjectFiles::setProjectSaved (false);
    const auto before = readBytes (file);

    auto big = makeProject();
    for (int i = 0; i < 2000; ++i)
        big.appendChild (juce::ValueTree ("FILLER", {{"Text", juce::String::repeatedString ("x", 100)}}), nullptr);

    // Both start as true, so a false afterwards must come from the calls.
    bool saved = true, savedAs = true;
    {
        // The disk fills up half way through.
        ScopedFileSizeLimit limit ((rlim_t) before.getSize() * 2);
        ASSERT_TRUE (limit.isActive());
        saved = ProjectFiles::saveProject (big);
        // The first save replaces an existing file, this one would create a new one. The filter
        // turns the name into "Elsewhere.arrangement", which must not exist afterwards.
        fileToChoose = folder.getChildFile ("Elsewhere");
        savedAs = ProjectFiles::browseAndSaveTree (big, "*.arrangement");
    }

    EXPECT_FALSE (saved);
    EXPECT_FALSE (savedAs);
    EXPECT_FALSE (ProjectFiles::isProjectSaved());
    EXPECT_EQ (readBytes (file), before);
    EXPECT_FALSE (folder.getChildFile ("Elsewhere.arrangement").exists());
    // One notice for each failed save. This is an ASSERT because the lines below index
    // noticeMessages.
    ASSERT_EQ (noticesShown, juce::StringArray ({"Save Failed", "Save Failed"}));
    EXPECT_TRUE (noticeMessages[0].contains (file.getFullPathName())) << noticeMessages[0];
    // This is the system's text for EFBIG, the error of a write past the limit, so the notice
    // passes on the real cause.
    EXPECT_TRUE (noticeMessages[0].contains ("File too large")) << noticeMessages[0];
    EXPECT_TRUE (noticeMessages[1].contains ("Elsewhere.arrangement")) << noticeMessages[1];
    // Only Tour.zarvin may remain in the folder after the two failed saves.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left behind";
}

TEST_F (ProjectFilesTest, OnlyAProjectIsReadAsOne)
{
    // Well-formed XML with a project extension: only its root type, PROPERTIES, tells that it is
    // no project.
    const auto settings = folder.getChildFile ("settings.zarvin");
    ASSERT_TRUE (
        settings.replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>"));
    const auto older = folder.getChildFile ("Old.zrv");
    // An older project has ZARVINMODEL as its root, which readProjectFile accepts as well.
    ASSERT_TRUE (older.replaceWithText ("<ZARVINMODEL><ARRANGEMENTLIST/></ZARVINMODEL>"));

    juce::ValueTree tree;
    EXPECT_FALSE (ProjectFiles::loadTreeFromFile (settings, tree, "*.zarvin"));
    EXPECT_FALSE (tree.isValid());
    EXPECT_FALSE (ProjectFiles::hasCurrentProjectFile());
    EXPECT_TRUE (recentFiles.isEmpty());
    EXPECT_FALSE (ProjectFiles::readProjectFile (settings).isValid());

    // As another kind of file it reads.
    EXPECT_TRUE (ProjectFiles::loadTreeFromFile (settings, tree, "*.xml"));
    EXPECT_TRUE (tree.hasType ("PROPERTIES"));

    EXPECT_TRUE (ProjectFiles::readProjectFile (older).hasType (ModelIds::ZARVINMODEL));
    EXPECT_FALSE (ProjectFiles::hasCurrentProjectFile()) << "reading alone makes no file current";
}

TEST_F (ProjectFilesTest, CancelledChoosersChangeNothing)
{
    // fileToChoose is still a default File, so both choosers below come back as cancelled.
    juce::ValueTree tree;
    EXPECT_FALSE (ProjectFiles::openProject (tree));
    EXPECT_FALSE (ProjectFiles::saveProjectAs (makeProject()));
    EXPECT_FALSE (tree.isValid());
    EXPECT_FALSE (ProjectFiles::hasCurrentProjectFile());
    EXPECT_FALSE (ProjectFiles::isProjectSaved());
}

TEST_F (ProjectFilesTest, OpenProjectReadsTheChosenFile)
{
    // The fixture field serves as both the path written here and the answer the open chooser
    // gives.
    fileToChoose = folder.getChildFile ("Tour.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (makeProject(), fileToChoose, false));

    juce::ValueTree tree;
    ASSERT_TRUE (ProjectFiles::openProject (tree));
    EXPECT_TRUE (treesMatchAsText (makeProject(), tree));
    EXPECT_EQ (choosersOpened, juce::StringArray ({"Please select a file to open... *.zarvin"}));
}

//==============================================================================
TEST_F (ProjectFilesTest, LoadProjectQuestion)
{
    const auto current = folder.getChildFile ("Tour.zarvin");
    const auto project = makeProject();

    // Saved: no question.
    ProjectFiles::setProjectSaved (true);
    EXPECT_TRUE (ProjectFiles::askToSaveBeforeLoading (project));
    EXPECT_TRUE (questionsAsked.isEmpty());
    ProjectFiles::setProjectSaved (false);

    // Cancel: the caller loads nothing, and no chooser opens.
    loadProjectAnswer = "Cancel";
    EXPECT_FALSE (ProjectFiles::askToSaveBeforeLoading (project));
    EXPECT_TRUE (choosersOpened.isEmpty());
    EXPECT_EQ (lastQuestion.message, "Save the current Project before loading a new one?");
    EXPECT_EQ (lastQuestion.buttons, juce::StringArray ({"Save", "Don't Save", "Cancel"}));
    EXPECT_EQ (lastQuestion.icon, DialogService::Icon::NoIcon);

    // Don't Save.
    loadProjectAnswer = "Don't Save";
    EXPECT_TRUE (ProjectFiles::askToSaveBeforeLoading (project));
    // "Don't Save" also lets the load go on, but must write nothing.
    EXPECT_FALSE (current.exists());

    // Save into the chosen file, with the notice.
    loadProjectAnswer = "Save";
    // There is no current file in this test, so "Save" goes through the chooser, which answers
    // with this path.
    fileToChoose = current;
    EXPECT_TRUE (ProjectFiles::askToSaveBeforeLoading (project));
    EXPECT_TRUE (current.existsAsFile());
    EXPECT_EQ (noticesShown, juce::StringArray ({"File Saved!"}));
    // Cancel, "Don't Save" and "Save" asked once each; the call with the saved project added none.
    EXPECT_EQ (questionsAsked.size(), 3);
}

TEST_F (ProjectFilesTest, SaveThatDidNotHappenKeepsTheOpenProject)
{
    // "Save", then the save chooser is cancelled: loading now would drop the
    // unsaved project.
    loadProjectAnswer = "Save";
    fileToChoose = juce::File();
    // Same answer as in the successful case, but without a file: the result follows from whether
    // the save took place, not from the button pressed.
    EXPECT_FALSE (ProjectFiles::askToSaveBeforeLoading (makeProject()));
    EXPECT_TRUE (noticesShown.isEmpty());
}

//==============================================================================
TEST (DeviceReferences, OlderReferencesBecomeDeviceIds)
{
    // The input has one element for each rule: devices with and without an id, references by
    // index, by old DeviceId and by type, and a list element with an older name.
    auto root = juce::ValueTree::fromXml (R"(
        <ZARVIN>
          <DEVICEMANGER>
            <DEVICE DeviceType="NgimuGlove"/>
            <DEVICE DeviceType="NgimuGlove" DeviceUniqueId="23456"/>
            <DEVICE DeviceType="XoscGlove"/>
          </DEVICEMANGER>
          <SCENE>
            <INPUTIDENTIFIER DeviceIndex="2" InputId="Pitch"/>
            <INPUTIDENTIFIER DeviceIndex="1" DeviceUniqueId="23456"/>
            <INPUTIDENTIFIER DeviceId="XoscGlove" DeviceType="Other" InputId="DrumHitDown"/>
            <INPUTIDENTIFIER DeviceType="OrbekGloveDevice" InputId="DrumHitDown"/>
            <INPUTIDENTIFIER DeviceType="NgimuGlove" InputId="DrumHitDown"/>
            <DEVICEFEEDBACKOUTPUT DeviceIndex="0"/>
            <CHORDINPUTLIST Kind="chord">
              <INPUTIDENTIFIER DeviceIndex="0"/>
            </CHORDINPUTLIST>
            <AFTER/>
          </SCENE>
        </ZARVIN>)");
    ASSERT_TRUE (root.isValid());

    ProjectFiles::updateDeviceReferences (root);

    // A device without an id gets 10000 plus its position: the first 10000, the third 10002, while
    // 23456 is kept. A reference turns its index into an id the same way, unless it has one
    // already. DeviceId becomes DeviceType, replacing "Other". "DrumHitDown" turns into "DrumHit"
    // for XoscGlove and OrbekGloveDevice, but not for NgimuGlove. CHORDINPUTLIST is renamed with
    // its property, children and place kept. New ids come last in their elements, as the
    // comparison checks property order.
    const auto expected = juce::ValueTree::fromXml (R"(
        <ZARVIN>
          <DEVICEMANGER>
            <DEVICE DeviceType="NgimuGlove" DeviceUniqueId="10000"/>
            <DEVICE DeviceType="NgimuGlove" DeviceUniqueId="23456"/>
            <DEVICE DeviceType="XoscGlove" DeviceUniqueId="10002"/>
          </DEVICEMANGER>
          <SCENE>
            <INPUTIDENTIFIER InputId="Pitch" DeviceUniqueId="10002"/>
            <INPUTIDENTIFIER DeviceIndex="1" DeviceUniqueId="23456"/>
            <INPUTIDENTIFIER DeviceType="XoscGlove" InputId="DrumHit"/>
            <INPUTIDENTIFIER DeviceType="OrbekGloveDevice" InputId="DrumHit"/>
            <INPUTIDENTIFIER DeviceType="NgimuGlove" InputId="DrumHitDown"/>
            <DEVICEFEEDBACKOUTPUT DeviceUniqueId="10000"/>
            <INPUTCOMBINATION Kind="chord">
              <INPUTIDENTIFIER DeviceUniqueId="10000"/>
            </INPUTCOMBINATION>
            <AFTER/>
          </SCENE>
        </ZARVIN>)");

    // Compared as text: values written by the update are numbers.
    EXPECT_TRUE (treesMatchAsText (expected, juce::ValueTree::fromXml (root.toXmlString())));
}

// An index past what an id can hold names no device; it must not overflow.
TEST (DeviceReferences, IndexesTooLargeForAnIdNameNoDevice)
{
    // An id is 10000 plus the index. 2147473647 gives 2147483647, the largest 32-bit int, and is
    // still valid; 2147480000 would give 2147490000, which does not fit, so that reference gets
    // -1.
    auto root = juce::ValueTree::fromXml (R"(
        <ZARVIN>
          <INPUTIDENTIFIER DeviceIndex="2147483647"/>
          <DEVICEFEEDBACKOUTPUT DeviceIndex="2147480000"/>
          <INPUTIDENTIFIER DeviceIndex="2147473647"/>
        </ZARVIN>)");
    ASSERT_TRUE (root.isValid());

    ProjectFiles::updateDeviceReferences (root);

    EXPECT_EQ ((int) root.getChild (0)[DeviceIds::DeviceUniqueId], -1);
    EXPECT_EQ ((int) root.getChild (1)[DeviceIds::DeviceUniqueId], -1);
    EXPECT_EQ ((int) root.getChild (2)[DeviceIds::DeviceUniqueId], 2147483647);
}

//==============================================================================
TEST_F (ProjectFilesTest, LoadedProjectIsConformedAndHandedToDevicesThenArrangements)
{
    juce::StringArray calls;
    juce::ValueTree devicesRoot, arrangements;
    // The callbacks write to locals of this test, so nothing may call them once its body has
    // returned.
    host->devicesLoader = [&] (const juce::ValueTree& root)
    {
        calls.add ("devices");
        devicesRoot = root;
    };
    host->arrangementsBinder = [&] (const juce::ValueTree& node)
    {
        calls.add ("arrangements");
        arrangements = node;
    };

    // The tree is off in several ways: an unknown property, an older version, no GlobalMute, a
    // device without an id and no ARRANGEMENTMANAGER. PerformMode is text, as after reading XML.
    juce::ValueTree read (ModelIds::ZARVIN, {{"Stray", 1}, {ModelIds::PerformMode, "1"}, {ModelIds::version, "1.0.2"}});
    read.appendChild (juce::ValueTree (ModelIds::DEVICEMANGER, {}, {juce::ValueTree (ModelIds::DEVICE)}), nullptr);

    const auto root = ProjectFiles::loadProject (read);

    // == on ValueTrees asks for the same node, so this shows that the tree passed in is changed in
    // place and returned, not copied.
    EXPECT_EQ (root, read);
    // Stray is dropped and GlobalMute added, which leaves three: version, GlobalMute and
    // PerformMode.
    EXPECT_EQ (root.getNumProperties(), 3);
    EXPECT_EQ (root[ModelIds::version].toString(), "1.0.8");
    EXPECT_EQ (root[ModelIds::GlobalMute], juce::var (false));
    // A known property that is present keeps its value as it was read, still text.
    EXPECT_EQ (root[ModelIds::PerformMode].toString(), "1");
    EXPECT_FALSE (root.hasProperty ("Stray"));
    EXPECT_EQ ((int) root.getChildWithName (ModelIds::DEVICEMANGER).getChild (0)[DeviceIds::DeviceUniqueId], 10000);

    // Both callbacks add to one list, so this checks their order and that each ran exactly once.
    EXPECT_EQ (calls, juce::StringArray ({"devices", "arrangements"}));
    EXPECT_EQ (devicesRoot, root);
    EXPECT_EQ (arrangements, root.getChildWithName (ModelIds::ARRANGEMENTMANAGER));
    // Needed beside the line above, because two invalid trees also compare equal.
    EXPECT_TRUE (arrangements.isValid());
}

TEST_F (ProjectFilesTest, InvalidTreeLoadsAsANewEmptyProject)
{
    const auto file = folder.getChildFile ("Tour.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (makeProject(), file, true));
    juce::ValueTree tree;
    // Sets a current file first, since the last check would otherwise pass without anything being
    // cleared.
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (file, tree, "*.zarvin"));
    ASSERT_TRUE (ProjectFiles::hasCurrentProjectFile());

    const auto root = ProjectFiles::loadProject ({});

    EXPECT_TRUE (root.hasType (ModelIds::ZARVIN));
    // The new project holds a single child, the arrangement manager, and no device list.
    EXPECT_EQ (root.getNumChildren(), 1);
    EXPECT_TRUE (root.getChild (0).hasType (ModelIds::ARRANGEMENTMANAGER));
    EXPECT_FALSE (ProjectFiles::hasCurrentProjectFile());
}

#pragma once

#include "ui/IconButton.h"
#include "ui/Labels.h"
#include "ui/ZarvinTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The badge of a file's extension: up to six upper-case letters, crossed out
    in red when the file is missing. */
class FileExtensionComponent : public juce::Component
{
public:
    /** Keeps the text without its dots, at most 6 characters, upper case; "." when nothing is left. */
    void setExtension (const juce::String& text);
    void setFileExists (bool exists);

    const juce::String& getExtension() const noexcept { return extension; }
    bool getFileExists() const noexcept { return fileExists; }

    void paint (juce::Graphics&) override;

private:
    juce::String extension;
    bool fileExists = true;
};

class AssociatedFilesViewerComponent;

/** One row of the viewer: the extension badge, the file's name and folder,
    and for a missing file a button that points the entry at another file. */
class AssociatedFileComponent : public juce::Component
{
public:
    AssociatedFileComponent (AssociatedFilesViewerComponent* owner, const juce::String& path, bool isSelected);

    /** The name (after the last separator) and the folder (up to it; the
        separator itself for a file at the top); the whole path for both when
        it has no separator. */
    static juce::String nameOf (const juce::String& path);
    static juce::String folderOf (const juce::String& path);
    /** The tail from the last "." when it comes after the last separator, else "". */
    static juce::String extensionOf (const juce::String& path);

    const juce::String& getPath() const noexcept { return path; }
    FileExtensionComponent& getBadge() noexcept { return extensionBadge; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getFolderLabel() noexcept { return folderLabel; }
    juce::Button& getRelocateButton() noexcept { return relocateButton; }

    /** Asks for another file and, when one that exists is chosen, puts it in this entry's place. */
    void relocateFile();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    AssociatedFilesViewerComponent* owner;
    juce::String path;
    juce::File file;
    bool isSelected;
    FileExtensionComponent extensionBadge;
    BoldLabel nameLabel;
    RegularLabel folderLabel;
    IconButton relocateButton;

    JUCE_DECLARE_NON_COPYABLE (AssociatedFileComponent)
};

/** The associated files of one arrangement: a row per entry, "+" to add a
    file, files dropped from outside the program, Delete to remove the
    selected entry, "Open" to open every entry with its default program, and
    the toggle "Auto-Load Files In Perform Mode". It edits its own
    "ARRANGEMENT" node (not necessarily the current one), without undo.
    Message thread only. */
class AssociatedFilesViewerComponent : public juce::Component,
                                       public juce::ListBoxModel,
                                       private juce::Button::Listener,
                                       public juce::FileDragAndDropTarget
{
public:
    explicit AssociatedFilesViewerComponent (const juce::ValueTree& arrangementTree);
    ~AssociatedFilesViewerComponent() override;

    /** Shows a viewer of the arrangement in the modal "Associated Files" dialog, launched without blocking. */
    static juce::DialogWindow* launchDialog (const juce::ValueTree& arrangementTree, juce::Colour background);

    /** Reads the list again from the arrangement. */
    void refreshFileList();

    const juce::ValueTree& getArrangementTree() const noexcept { return arrangementTree; }
    const juce::StringArray& getFiles() const noexcept { return files; }
    juce::ListBox& getFileList() noexcept { return fileList; }
    juce::Button& getAddButton() noexcept { return addButton; }
    juce::Button& getOpenButton() noexcept { return openButton; }
    juce::Button& getAutoLoadButton() noexcept { return autoLoadButton; }

    /** The file chooser of "+" and of the rows' relocate buttons; a default File when cancelled. */
    static juce::File chooseFile();

    int getNumRows() override { return files.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void deleteKeyPressed (int lastRowSelected) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& droppedFiles, int, int) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    juce::ValueTree arrangementTree;
    IconButton addButton;
    ZarvinTextButton openButton;
    ZarvinTextButton autoLoadButton;
    juce::ListBox fileList;
    juce::StringArray files;
    bool fileDragIsOver = false;

    JUCE_DECLARE_NON_COPYABLE (AssociatedFilesViewerComponent)
};

/*
 * Shows and edits the associated files of one arrangement, with one row component per path. The
 * arrangement node holds the data; files is a copy taken by refreshFileList, and the list box
 * builds its rows from that copy. Each edit of the list, whether by the add button, a drop, the
 * Delete key or a row's relocate button, goes to the node through AssociatedFiles and is followed
 * by a refresh, without which the rows would show the old list. Rows are not updated in place: a
 * new path or selection means a new row component.
 */
#include "editors/arrangement/AssociatedFilesViewerComponent.h"
#include "devices/ThreadJobs.h"

#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "model/AssociatedFiles.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
const juce::Colour orange{0xffffa500};

/** Paths are the platform's own: the last separator splits folder and name. */
int lastSeparator (const juce::String& path)
{
    return path.lastIndexOf (juce::File::getSeparatorString());
}
} // namespace

//==============================================================================
void FileExtensionComponent::setExtension (const juce::String& text)
{
    // The dots go before the cut, so they don't use up any of the six characters: ".jpeg2000"
    // becomes "JPEG20".
    extension = text.removeCharacters (".").substring (0, 6).toUpperCase();

    if (extension.isEmpty())
        extension = ".";

    repaint();
}

void FileExtensionComponent::setFileExists (bool exists)
{
    fileExists = exists;
    repaint();
}

void FileExtensionComponent::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();

    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
    g.setColour (fileExists ? juce::Colours::white : findColour (ZarvinLookAndFeel::grey4ColourId));
    g.drawFittedText (extension, 10, 10, juce::jmax (getWidth() - 20, 0), juce::jmax (getHeight() - 20, 0),
                      juce::Justification::centred, 1);

    if (!fileExists)
    {
        g.setColour (juce::Colour (0xffff0000));
        g.drawLine (0.0f, 0.0f, width, height);
        g.drawLine (width, 0.0f, 0.0f, height);
    }
}

//==============================================================================
AssociatedFileComponent::AssociatedFileComponent (AssociatedFilesViewerComponent* ownerToUse,
                                                  const juce::String& pathToShow, bool selected)
    : owner (ownerToUse)
    , path (pathToShow)
    , file (juce::File::isAbsolutePath (pathToShow) ? juce::File (pathToShow) : juce::File())
    , isSelected (selected)
{
    // The list box takes the clicks, so that rows can be selected; the relocate button still gets its own.
    setInterceptsMouseClicks (false, true);

    const auto exists = AssociatedFiles::exists (path);

    nameLabel.setText (nameOf (path), juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId,
                         exists ? juce::Colours::white : findColour (ZarvinLookAndFeel::grey5ColourId));
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    folderLabel.setText (folderOf (path), juce::dontSendNotification);
    folderLabel.setColour (juce::Label::textColourId, findColour (ZarvinLookAndFeel::grey5ColourId));
    folderLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (folderLabel);

    extensionBadge.setExtension (extensionOf (path));
    extensionBadge.setFileExists (exists);
    extensionBadge.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (extensionBadge);

    relocateButton.setIcon (Icons::get (Icons::associatedFile), 0);
    relocateButton.setIconColour (orange);
    relocateButton.setTransparentBackground (true);
    relocateButton.onClick = [this] { relocateFile(); };
    addChildComponent (relocateButton);
    // The button was added hidden and appears only for a missing file, as there is nothing to
    // relocate otherwise.
    relocateButton.setVisible (!exists);
}

juce::String AssociatedFileComponent::nameOf (const juce::String& path)
{
    // With "/" as the separator, "/a/b.txt" has its last one at 2, and the text from 3 on is
    // "b.txt". A path without a separator gives -1 and comes back whole.
    const auto separator = lastSeparator (path);
    return separator < 0 ? path : path.substring (separator + 1);
}

juce::String AssociatedFileComponent::folderOf (const juce::String& path)
{
    const auto separator = lastSeparator (path);

    if (separator < 0)
        return path;

    // For "/x.txt" the separator is at 0 and the text before it would be empty, so the separator
    // itself stands for the folder.
    return separator == 0 ? juce::String (juce::File::getSeparatorString()) : path.substring (0, separator);
}

juce::String AssociatedFileComponent::extensionOf (const juce::String& path)
{
    const auto dot = path.lastIndexOfChar ('.');
    // A dot in a folder name doesn't count: in "/a.b/c" the dot at 2 lies before the separator at
    // 4, so the result is empty. "/a/c.tar.gz" gives ".gz", with its dot. With neither dot nor
    // separator both are -1 and the result is empty too.
    return dot > lastSeparator (path) ? path.substring (dot) : juce::String();
}

void AssociatedFileComponent::relocateFile()
{
    const auto chosen = AssociatedFilesViewerComponent::chooseFile();

    // A cancelled chooser returns a default File, which leaves the entry as it was.
    if (chosen != juce::File() && chosen.exists())
        AssociatedFiles::replace (owner->getArrangementTree(), path, chosen.getFullPathName());

    // The refresh rebuilds the rows, this one among them, so it runs after
    // the click that got here has returned.
    ThreadJobs::postToMessageThread (
        [viewer = juce::Component::SafePointer<AssociatedFilesViewerComponent> (owner)]
        {
            // The dialog may have closed before this runs, and the row may be gone as well, so the
            // lambda holds a guarded pointer to the viewer and nothing of the row.
            if (viewer != nullptr)
                viewer->refreshFileList();
        });
}

void AssociatedFileComponent::paint (juce::Graphics& g)
{
    // The bottom 10 pixels stay unpainted and form the gap between rows: a row of 90 has a body of
    // 80.
    const auto body = getLocalBounds().withTrimmedBottom (juce::jmin (getHeight(), 10)).toFloat();

    g.setColour (findColour (ZarvinLookAndFeel::grey2ColourId));
    g.fillRoundedRectangle (body, 16.0f);

    if (isSelected)
    {
        g.setColour (orange);
        // The outline is drawn one pixel inside the body, so that its stroke isn't clipped at the
        // component's edge.
        g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (body.getWidth() - 2.0f, 0.0f),
                                juce::jmax (body.getHeight() - 2.0f, 0.0f), 16.0f, 1.0f);
    }
}

void AssociatedFileComponent::resized()
{
    // In a row of 450 by 90, total is 400 and bodyHeight is 90 - 10 - 30 = 50. The badge is a
    // square of 50 at x 25, and the texts start at 25 + 50 + 10 = 85 with a width of 340. The min
    // and max calls keep the sizes from going negative in a tiny row.
    const auto total = juce::jmax (getWidth() - 50, 0);
    const auto bodyHeight = juce::jmax (getHeight() - juce::jmin (getHeight(), 10) - 30, 0);
    const auto badge = juce::jmin (total, bodyHeight);
    extensionBadge.setBounds (25, 15, badge, bodyHeight);

    const auto gap = juce::jmin (total - badge, 10);
    const auto x = 25 + badge + gap, width = total - badge - gap;
    // The button takes the right end of the area the labels also span, at x 395 in that row. It
    // was added after them and so lies on top.
    relocateButton.setBounds (x + width - 30, 15, 30, 30);

    const auto nameHeight = juce::jmin (bodyHeight, (int) nameLabel.getFont().getHeight());
    nameLabel.setBounds (x, 15, width, nameHeight);

    const auto rest = bodyHeight - nameHeight;
    folderLabel.setBounds (x, 15 + nameHeight + juce::jmin (rest, 10), width,
                           juce::jmin (juce::jmax (rest - 10, 0), (int) folderLabel.getFont().getHeight()));
}

//==============================================================================
AssociatedFilesViewerComponent::AssociatedFilesViewerComponent (const juce::ValueTree& arrangement)
    : arrangementTree (arrangement)
{
    addButton.setIcon (Icons::get (Icons::add), 8);
    addButton.setIconColours (juce::Colours::black, findColour (ZarvinLookAndFeel::blackTintColourId));
    addAndMakeVisible (addButton);

    autoLoadButton.setButtonText ("Auto-Load Files In Perform Mode");
    autoLoadButton.setColour (juce::ToggleButton::textColourId, juce::Colour (0xffd3d3d3));
    autoLoadButton.setMouseClickGrabsKeyboardFocus (false);
    autoLoadButton.setClickingTogglesState (true);
    // The toggle state and the node's property become one value: a click writes straight to the
    // arrangement, and a change made elsewhere shows in the button. The null undo manager keeps
    // this out of the undo history.
    autoLoadButton.getToggleStateValue().referTo (
        arrangementTree.getPropertyAsValue (ModelIds::AutoLoadAssociatedFiles, nullptr));
    addAndMakeVisible (autoLoadButton);

    openButton.setButtonText ("Open");
    openButton.setClickingTogglesState (false);
    addAndMakeVisible (openButton);

    fileList.setRowHeight (90);
    fileList.setModel (this);
    fileList.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff808080));
    fileList.setColour (juce::ListBox::textColourId, juce::Colours::white);
    fileList.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (fileList);

    addButton.addListener (this);
    openButton.addListener (this);

    // Setting the size runs resized(), which places the children, so it comes after they are set
    // up.
    setSize (500, 350);
    refreshFileList();
}

AssociatedFilesViewerComponent::~AssociatedFilesViewerComponent()
{
    addButton.removeListener (this);
    openButton.removeListener (this);
    // This object is the list's model, and files is destroyed before fileList because it is
    // declared after it. Detaching first keeps the list from asking a half-destroyed model for
    // rows.
    fileList.setModel (nullptr);
}

juce::DialogWindow* AssociatedFilesViewerComponent::launchDialog (const juce::ValueTree& arrangementTree,
                                                                  juce::Colour background)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Associated Files";
    options.dialogBackgroundColour = background;
    // The dialog owns the viewer and deletes it along with itself, so callers should hold the
    // returned window only through a pointer that notices its deletion.
    options.content.setOwned (new AssociatedFilesViewerComponent (arrangementTree));
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    return options.launchAsync();
}

juce::File AssociatedFilesViewerComponent::chooseFile()
{
    return DialogService::chooseFileToOpen ("Please select a file",
                                            juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*");
}

void AssociatedFilesViewerComponent::refreshFileList()
{
    // The copy must be new before updateContent(), which asks getNumRows() and
    // refreshComponentForRow() for the rows. The repaint is for the hint that paint() shows while
    // the list is empty.
    files = AssociatedFiles::get (arrangementTree);
    repaint();
    fileList.updateContent();
}

juce::Component* AssociatedFilesViewerComponent::refreshComponentForRow (int row, bool selected,
                                                                         juce::Component* existing)
{
    // The list box hands over ownership of the old component here, so it must be deleted or
    // returned. A row past the end gets no component.
    delete existing;
    return juce::isPositiveAndBelow (row, files.size()) ? new AssociatedFileComponent (this, files[row], selected)
                                                        : nullptr;
}

void AssociatedFilesViewerComponent::deleteKeyPressed (int lastRowSelected)
{
    if (!juce::isPositiveAndBelow (lastRowSelected, files.size()))
        return;

    // The entry is removed by its path, not by its index, so the index only has to be valid for
    // the copy in files.
    AssociatedFiles::remove (arrangementTree, files[lastRowSelected]);
    refreshFileList();
}

void AssociatedFilesViewerComponent::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
    {
        const auto chosen = chooseFile();

        if (chosen != juce::File() && chosen.exists())
            AssociatedFiles::add (arrangementTree, chosen.getFullPathName());

        refreshFileList();
    }
    else if (button == &openButton)
    {
        // This opens the entries as last refreshed, the same ones the rows show.
        AssociatedFiles::open (files);
    }
}

void AssociatedFilesViewerComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragIsOver = true;
    repaint();
}

void AssociatedFilesViewerComponent::fileDragExit (const juce::StringArray&)
{
    fileDragIsOver = false;
    repaint();
}

void AssociatedFilesViewerComponent::filesDropped (const juce::StringArray& droppedFiles, int, int)
{
    // All paths are added first and the list is refreshed once. Unlike the add button, a drop does
    // not check here that a path exists.
    for (const auto& path : droppedFiles)
        AssociatedFiles::add (arrangementTree, path);

    fileDragIsOver = false;
    refreshFileList();
}

void AssociatedFilesViewerComponent::paint (juce::Graphics& g)
{
    // The hint is painted behind the list box, whose transparent background lets it show through.
    if (files.isEmpty())
    {
        g.setColour (findColour (ZarvinLookAndFeel::grey6ColourId));
        g.drawFittedText ("Click '+' or drag files here...", getLocalBounds(), juce::Justification::centred, 1);
    }

    if (fileDragIsOver)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
        // Children paint over their parent, so the frame is drawn one pixel outside the list,
        // where it stays visible.
        const auto area = fileList.getBounds().expanded (1);
        g.drawRect (area.getX(), area.getY(), juce::jmax (area.getWidth(), 0), juce::jmax (area.getHeight(), 0), 1);
    }
}

void AssociatedFilesViewerComponent::resized()
{
    // At the initial 500 by 350 the inner area is 450 by 300. The add button takes 25 at the top
    // and the bottom row starts at 25 + 300 - 25 = 300. The list starts at 25 + 25 + 10 = 60 and
    // is 300 - 10 - 60 = 230 high.
    const auto width = juce::jmax (getWidth() - 50, 0), height = juce::jmax (getHeight() - 50, 0);
    const auto top = juce::jmin (height, 25);
    addButton.setBounds (25, 25, juce::jmin (width, top), top);

    const auto bottom = juce::jmin (height - top, 25);
    const auto between = height - top - bottom;
    const auto listTop = 25 + top + juce::jmin (between, 10);
    const auto bottomY = 25 + height - bottom;
    fileList.setBounds (25, listTop, width, juce::jmax (bottomY - 10 - listTop, 0));

    const auto openWidth = juce::jmin (width, 50);
    openButton.setBounds (25 + width - openWidth, bottomY, openWidth, bottom);

    // The toggle takes what the open button leaves, up to 180: at a width of 450 it sits at x 425
    // - 10 - 180 = 235.
    const auto toggleWidth = juce::jmin (juce::jmax (width - openWidth - 10, 0), 180);
    autoLoadButton.setBounds (openButton.getX() - 10 - toggleWidth, bottomY, toggleWidth, bottom);
}

/*
 * Leads the user through a list of posture labels and collects one feature vector for each. The
 * number captured so far is the state everything hangs on: it picks the next prompt, equals the
 * length of the capture list, and decides whether the view offers Capture and Undo or Save.
 * Capturing and undoing move both together, then reload the picture and refresh the controls.
 * Saving runs in stages: a modal name window, a file chooser, the building of the bytes, and a
 * write through a temporary file.
 */
#include "motion/views/PostureCaptureComponent.h"

#include "core/DialogService.h"

namespace
{
constexpr int imageSize = 400;
constexpr int margin = 30;

// The index in this table is the label, and both label and name go into saved files, so reordering
// the entries would give labels in existing files another meaning.
const char* const postureNames[] = {"Fist",
                                    "Open Hand",
                                    "Puppet Hand",
                                    "One Finger Point",
                                    "Two Finger Point",
                                    "Three Finger Point",
                                    "Index Finger Pinch",
                                    "Middle Finger Pinch",
                                    "Ring Finger Pinch",
                                    "Pinkie",
                                    "Phone Home",
                                    "Secret Thumb"};

constexpr int numNamedPostures = (int) (sizeof (postureNames) / sizeof (postureNames[0]));

/** A line of the file: its text, then the NUL that ends every line. */
void writeLine (juce::MemoryOutputStream& out, const juce::String& line)
{
    out << line;
    // Streaming a String writes its characters without a terminator, so the NUL has to be added by
    // hand.
    out.writeByte (0);
}
} // namespace

// targetCount is read from the sequence member, which must therefore stay declared before it. An
// empty image source is replaced here, so reloadImage() can call imageSource unchecked; an empty
// feature source is kept and checked at each capture.
PostureCaptureComponent::PostureCaptureComponent (std::vector<int> sequenceToUse, FeatureSource featureSourceToUse,
                                                  ImageSource imageSourceToUse)
    : sequence (std::move (sequenceToUse))
    , targetCount ((int) sequence.size())
    , featureSource (std::move (featureSourceToUse))
    , imageSource (imageSourceToUse ? std::move (imageSourceToUse) : ImageSource (&makePostureCard))
{
    progressLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    progressLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (progressLabel);
    progressBar.setPercentageDisplay (false);
    addAndMakeVisible (progressBar);

    captureButton.setButtonText ("Capture");
    undoButton.setButtonText ("Undo");
    saveButton.setButtonText ("Save");

    for (auto* button : {&captureButton, &undoButton, &saveButton})
    {
        button->setClickingTogglesState (false);
        // The buttons start hidden, and refresh() shows those that fit the state.
        addChildComponent (*button);
    }

    captureButton.onClick = [this] { capture(); };
    undoButton.onClick = [this] { undo(); };
    saveButton.onClick = [this] { save(); };

    refresh();
    reloadImage();
}

PostureCaptureComponent::~PostureCaptureComponent()
{
    // An open name window would otherwise outlive the view it belongs to. Once it has closed and
    // deleted itself, the safe pointer is null and this does nothing.
    delete nameWindow.getComponent();
}

juce::String PostureCaptureComponent::postureName (int label)
{
    return juce::isPositiveAndBelow (label, numNamedPostures) ? juce::String (postureNames[label])
                                                              : juce::String ("POSTURE NAME ERROR!");
}

juce::Image PostureCaptureComponent::makePostureCard (int label)
{
    // The last argument clears the image, which keeps the corners outside the rounded card
    // transparent.
    juce::Image image (juce::Image::ARGB, imageSize, imageSize, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat().reduced (20.0f);

    g.setColour (juce::Colour (0xff3a3a3a));
    g.fillRoundedRectangle (area, 16.0f);
    g.setColour (juce::Colour (0xffffa500));
    g.drawRoundedRectangle (area, 16.0f, 3.0f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (34.0f, juce::Font::bold));
    g.drawFittedText (postureName (label), area.reduced (20.0f).toNearestInt(), juce::Justification::centred, 2);
    g.setFont (juce::Font (16.0f));
    // The card spans 20 to 380, so this line of text lies in the strip from y = 310 to 380.
    g.drawText ("Make this posture, then press Capture", area.withTop (area.getBottom() - 70.0f).toNearestInt(),
                juce::Justification::centred);
    return image;
}

void PostureCaptureComponent::reloadImage()
{
    // After the last capture the index would run past the end of the sequence, so label 0 stands
    // in. Its picture is not seen, as paint() draws "Done!" then.
    const int label = capturedCount < targetCount ? sequence[(size_t) capturedCount] : 0;
    auto image = imageSource (label);

    // A picture of another shape is stretched to the square. An invalid one stays invalid, and
    // paint() leaves it out.
    postureImage = image.isValid() ? image.rescaled (imageSize, imageSize) : juce::Image();
}

void PostureCaptureComponent::refresh()
{
    // An empty sequence counts as complete, which also avoids a division by zero. The progress bar
    // refers to this member and follows it. With 3 of 7 captured it is 0.4286, shown as 42.86%.
    progress = targetCount > 0 ? (double) capturedCount / (double) targetCount : 1.0;
    progressLabel.setText (juce::String (capturedCount) + " out of " + juce::String (targetCount) +
                               " postures captured  (" + juce::String (progress * 100.0, 2) + "%)",
                           juce::dontSendNotification);

    const bool done = capturedCount >= targetCount;
    captureButton.setVisible (!done);
    undoButton.setVisible (!done);
    saveButton.setVisible (done);

    if (done)
    {
        progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff32cd32));
        progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xffff69b4));
    }
    else
    {
        // undo() can lead back from the finished state, so the two colours are removed again and
        // the bar returns to those of the look and feel.
        progressBar.removeColour (juce::ProgressBar::foregroundColourId);
        progressBar.removeColour (juce::ProgressBar::backgroundColourId);
    }

    // Which button takes the centre depends on the count, so the layout is redone with each
    // change.
    resized();
    repaint();
}

void PostureCaptureComponent::capture()
{
    if (capturedCount >= targetCount)
        return;

    // The label is read before the count goes up, so it is that of the posture on show. Without a
    // feature source the capture has no features, and its line in the file ends after the name.
    captures.push_back ({featureSource ? featureSource() : juce::Array<float>(), sequence[(size_t) capturedCount]});
    ++capturedCount;
    reloadImage();
    refresh();
}

void PostureCaptureComponent::undo()
{
    if (capturedCount <= 0)
        return;

    // Count and list shrink together; the prompt then returns to the posture just forgotten.
    --capturedCount;
    captures.pop_back();
    reloadImage();
    refresh();
}

void PostureCaptureComponent::save()
{
    // Only one name window may be open, the one nameWindow points to.
    delete nameWindow.getComponent();

    auto* window = new juce::AlertWindow ("Hi", "Please Enter Your Name", juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("Name", {});
    window->addButton ("Ok", 1, juce::KeyPress (juce::KeyPress::returnKey));
    nameWindow = window;

    // The callback runs after save() has returned, when this view may be gone.
    juce::Component::SafePointer<PostureCaptureComponent> self (this);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [self, window] (int result)
                                 {
                                     // The window is touched only for a result of 1, from the Ok
                                     // button. Any other result passes on an empty name.
                                     const auto name =
                                         result == 1 ? window->getTextEditorContents ("Name") : juce::String();
                                     if (self != nullptr)
                                         self->saveAs (name);
                                 }),
                             true);
}

void PostureCaptureComponent::saveAs (const juce::String& userName)
{
    const auto file =
        DialogService::chooseFileToSave ("Please choose where to save your file",
                                         juce::File::getSpecialLocation (juce::File::userDesktopDirectory), "*.txt");
    if (file == juce::File())
        return;

    // The time is taken once the file is chosen, so the first line dates the saving, not the
    // captures.
    if (!writeFile (file, makeFileContent (captures, userName, juce::Time::getCurrentTime())))
        DialogService::showNotice ("Posture Capture", "The captured postures could not be written to the chosen file.",
                                   DialogService::Icon::NoIcon);
}

juce::MemoryBlock PostureCaptureComponent::makeFileContent (const std::vector<Capture>& captures,
                                                            const juce::String& userName, juce::Time time)
{
    juce::MemoryOutputStream out;

    // The name is one field of the first line: no line breaks or NULs of its own.
    const auto name = userName.removeCharacters (juce::String::charToString (0) + "\r\n");
    writeLine (out, name + "," + time.toString (true, true) + "\n");

    // One pass over the captures per label groups them without sorting: labels 2, 0, 2 come out as
    // 0, 2, 2, the two of label 2 in the order they were recorded.
    for (int label = 0; label < numNamedPostures; ++label)
        for (const auto& c : captures)
        {
            if (c.label != label)
                continue;

            // Label 0 with the features 0.5 and 1.25 gives "0,Fist,0.5,1.25".
            juce::StringArray fields{juce::String (label), postureName (label)};
            for (auto value : c.features)
                fields.add (juce::String (value));

            writeLine (out, fields.joinIntoString (",") + "\n");
        }

    return out.getMemoryBlock();
}

bool PostureCaptureComponent::writeFile (const juce::File& file, const juce::MemoryBlock& content)
{
    // The temporary file goes into the target's folder, so that folder must exist.
    if (!file.getParentDirectory().isDirectory())
        return false;

    // The target is left as it was until the new content is complete. On an early return the
    // destructor deletes the temporary file.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the file is moved over the target; an open
        // handle can prevent that on Windows.
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (!out.openedOk() || !out.write (content.getData(), content.getSize()))
            return false;

        // Buffered bytes may fail only when they reach the disk, so the status is read after the
        // flush.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

void PostureCaptureComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));

    if (capturedCount >= targetCount)
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (48.0f, juce::Font::bold));
        g.drawFittedText ("Done!", 100, 100, getWidth() - 200, getHeight() - 200, juce::Justification::centred, 1);
    }
    else if (postureImage.isValid())
    {
        g.drawImageAt (postureImage, getWidth() / 2 - imageSize / 2, 50);
    }
}

void PostureCaptureComponent::resized()
{
    // Slices are taken from the bottom up. In a view 600 high the buttons lie at y = 540 to 570,
    // the bar at 500 to 530 and the label at 460 to 490.
    auto area = getLocalBounds().reduced (margin);
    auto buttons = area.removeFromBottom (juce::jmin (30, area.getHeight()));
    const bool done = capturedCount >= targetCount;

    auto& main = done ? saveButton : captureButton;
    // Centred in the whole row before Undo takes its part, so that Undo does not push it off
    // centre.
    main.setBounds (buttons.withSizeKeepingCentre (juce::jmin (150, buttons.getWidth()), buttons.getHeight()));
    undoButton.setBounds (buttons.removeFromLeft (juce::jmin (60, buttons.getWidth())));

    area.removeFromBottom (juce::jmin (10, area.getHeight()));
    progressBar.setBounds (area.removeFromBottom (juce::jmin (30, area.getHeight())));
    area.removeFromBottom (juce::jmin (10, area.getHeight()));
    progressLabel.setBounds (area.removeFromBottom (juce::jmin (30, area.getHeight())));
}

#pragma once

#include "ui/ZarvinTextButton.h"

#include <functional>
#include <vector>

/** A data-collection view: prompts through a fixed sequence of postures, records the device's
    current feature vector for each on "Capture" ("Undo" forgets the newest), and once all are
    captured saves them as comma-separated text for analysis elsewhere: a line with the user's name
    and the time, then per posture label, in capture order, the label, its name and the features.
    Each line is followed by one NUL byte, as the readers of these files expect.

    Message thread only.
*/
class PostureCaptureComponent : public juce::Component
{
public:
    struct Capture
    {
        juce::Array<float> features;
        int label = 0;
    };

    using FeatureSource = std::function<juce::Array<float>()>;
    /** The picture that shows how to make the posture of a label. */
    using ImageSource = std::function<juce::Image (int label)>;

    /** featureSource gives the device's current features at each capture; without imageSource each
        prompt is a card with the posture's name. */
    PostureCaptureComponent (std::vector<int> sequence, FeatureSource featureSource, ImageSource imageSource = {});
    ~PostureCaptureComponent() override;

    void capture();
    void undo();
    /** Asks for the user's name, then for the file, and writes the captures there. */
    void save();

    /** The file's bytes for the captures, with that name and time in the first line. */
    static juce::MemoryBlock makeFileContent (const std::vector<Capture>& captures, const juce::String& userName,
                                              juce::Time time);
    /** Writes the content in place of the file's, through a temporary file beside it. */
    static bool writeFile (const juce::File& file, const juce::MemoryBlock& content);

    /** "Fist", "Open Hand" ... "Secret Thumb" for labels 0 to 11, "POSTURE NAME ERROR!" otherwise. */
    static juce::String postureName (int label);
    static juce::Image makePostureCard (int label);

    int getCapturedCount() const noexcept { return capturedCount; }
    int getTargetCount() const noexcept { return targetCount; }
    const std::vector<Capture>& getCaptures() const noexcept { return captures; }
    juce::Label& getProgressLabel() noexcept { return progressLabel; }
    juce::ProgressBar& getProgressBar() noexcept { return progressBar; }
    juce::Button& getCaptureButton() noexcept { return captureButton; }
    juce::Button& getUndoButton() noexcept { return undoButton; }
    juce::Button& getSaveButton() noexcept { return saveButton; }
    /** The name window while it is open. */
    juce::AlertWindow* getNameWindow() const noexcept { return nameWindow.getComponent(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void refresh();
    void reloadImage();
    void saveAs (const juce::String& userName);

    const std::vector<int> sequence;
    const int targetCount;
    int capturedCount = 0;
    std::vector<Capture> captures;
    FeatureSource featureSource;
    ImageSource imageSource;
    double progress = 0.0;
    juce::Image postureImage;
    juce::Label progressLabel;
    juce::ProgressBar progressBar{progress};
    ZarvinTextButton captureButton;
    ZarvinTextButton undoButton;
    ZarvinTextButton saveButton;
    juce::Component::SafePointer<juce::AlertWindow> nameWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PostureCaptureComponent)
};

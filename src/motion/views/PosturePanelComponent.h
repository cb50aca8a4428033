#pragma once

#include "motion/PostureClassifier.h"
#include "motion/views/PostureButtonComponent.h"
#include "motion/views/PostureRecognitionTestComponent.h"
#include "ui/IconButton.h"
#include "ui/Labels.h"
#include "ui/PropertiesPanelComponent.h"

#include <memory>

/** The "Posture" panel of a device inspector: one button per posture (a click records an example),
    icon buttons that train, delete all examples and forget the newest one, a status line counting
    the examples added since the last training, and the button of the posture being recognised lit.
    Its right-click menu starts the recognition test and saves or loads the training set with the
    posture names as a "*.postures" file.

    Holds the device's classifier weakly, so a device removed while its page is open leaves a panel
    that does nothing. Message thread only; the 100 ms timer reads the recognised posture, an atomic
    the device's data thread writes.
*/
class PosturePanelComponent : public InspectorPanelComponent, public juce::Button::Listener, private juce::Timer
{
public:
    PosturePanelComponent (std::weak_ptr<PostureClassifier> classifier, int numPostures, const juce::String& title);
    ~PosturePanelComponent() override;

    /** A device's classifier held through the device itself, so that the panel's hold on it ends
        when the device is retired. Empty when the device is not shared (not in a device list). */
    template <typename Owner>
    static std::weak_ptr<PostureClassifier> classifierOf (Owner& device, PostureClassifier& classifier)
    {
        if (auto owner = device.weak_from_this().lock())
            return std::shared_ptr<PostureClassifier> (owner, &classifier);

        return {};
    }

    int getPanelWidth() override;
    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> area) override;

    void setTestMode (int mode);
    int getTestMode() const noexcept { return testMode; }

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void mouseDown (const juce::MouseEvent&) override;

    void updateTrainButton();
    void updateStatusLabel();
    /** Lights the button of that posture (none for -1) and hands it to the recognition test. */
    void showCurrentPosture (int posture);

    /** The right-click menu: 1 starts the recognition test, 2 saves and 3 loads posture data. */
    static juce::PopupMenu makeMenu();
    void menuItemChosen (int itemId);

    /** Asks where to save the training set and the posture names, and writes them there. */
    void savePostureData();
    /** Asks for a "*.postures" file and loads it when it is this device type's and usable whole. */
    void loadPostureData();

    PostureButtonComponent* getPostureButton (int index) const noexcept { return postureButtons[index]; }
    int getNumPostures() const noexcept { return numPostures; }
    IconButton& getTrainButton() noexcept { return trainButton; }
    IconButton& getClearButton() noexcept { return clearButton; }
    IconButton& getRemoveLastButton() noexcept { return removeLastButton; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    PostureRecognitionTestComponent& getTestComponent() noexcept { return testComponent; }

private:
    void timerCallback() override;
    void refreshPostureButtons();
    /** The device's type, when its state is a device node that has one. */
    juce::String getOwnDeviceType() const;

    std::weak_ptr<PostureClassifier> postureClassifier;
    LightLabel statusLabel;
    IconButton trainButton;
    IconButton clearButton;
    IconButton removeLastButton;
    juce::OwnedArray<PostureButtonComponent> postureButtons;
    PostureRecognitionTestComponent testComponent;
    int testMode = 0;
    const int numPostures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PosturePanelComponent)
};

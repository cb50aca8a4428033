#pragma once

#include "editors/presets/ProjectFileListComponent.h"
#include "ui/Labels.h"
#include "ui/ZarvinTextButton.h"

#include <memory>

class Preset;

/** The form in which a new preset is completed before it is written: name,
    creator, requirements, tags, description and attachments. "Save" writes
    the fields into the preset and saves it; nothing is written before.
    Shares ownership of its preset. Message thread. */
class PresetBuilderComponent : public juce::Component, private juce::Button::Listener
{
public:
    explicit PresetBuilderComponent (std::shared_ptr<Preset> preset);
    ~PresetBuilderComponent() override;

    /** Makes sure the requirements name the instrument program. */
    void addAnalogLabRequirement();

    /** What "Save" does; true when the preset was written. */
    bool save();

    std::shared_ptr<Preset> getPreset() const { return preset; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    LightLabel heading, nameHeading, creatorHeading, devicesHeading, requirementsHeading, tagsHeading,
        attachmentsHeading, descriptionHeading;
    LightLabel nameField, creatorField, devicesField, requirementsField, tagsField;
    juce::TextEditor descriptionEditor;
    ProjectFileListComponent attachmentList;
    ZarvinTextButton saveButton;

private:
    void buttonClicked (juce::Button* button) override;

    std::shared_ptr<Preset> preset;

    JUCE_DECLARE_NON_COPYABLE (PresetBuilderComponent)
};

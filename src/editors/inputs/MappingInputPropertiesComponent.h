#pragma once

#include "editors/inputs/EventDisplayPanel.h"
#include "editors/inputs/InputCombinationPanel.h"
#include "editors/inputs/MovementDisplayPanel.h"
#include "ui/PropertiesComponent.h"
#include "ui/ZarvinTextButton.h"

/** The inspector page of one mapping input: the name with an "Auto Name"
    switch in the header, then the input combination editor and the event
    settings (event mappings) or the movement settings (movement mappings).
    The movement panel's live displays repaint only while the page is
    visible. Every edit is written without the undo manager. Message thread
    only. */
class MappingInputInspectorComponent : public InspectorComponent,
                                       private juce::ValueTree::Listener,
                                       private juce::Label::Listener,
                                       private juce::Button::Listener
{
public:
    explicit MappingInputInspectorComponent (const juce::ValueTree& mappingInput);
    ~MappingInputInspectorComponent() override;

    void resizeHeader (juce::Rectangle<int> area) override;
    bool shouldShowPanel (std::shared_ptr<InspectorPanelComponent> panel) override;

    /** Adds the input of a "DeviceInput" description to the combination, as a drop does. */
    void addDeviceInput (const juce::DragAndDropTarget::SourceDetails& details);

    /** Binds the combination editor and refreshes the type and the switch. */
    void update();

    const juce::ValueTree& getMappingInput() const noexcept { return mappingInput; }

    void visibilityChanged() override;

    std::shared_ptr<InputCombinationPanel> combinationPanel;
    std::shared_ptr<EventDisplayPanel> eventPanel;
    std::shared_ptr<MovementDisplayPanel> movementPanel;
    ZarvinTextButton autoNameButton;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    juce::ValueTree mappingInput;
    juce::String nameAtEditStart;
    int cachedType = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingInputInspectorComponent)
};

#pragma once

#include "editors/outputs/OutputListPanel.h"
#include "editors/outputs/OutputSettingsPanel.h"
#include "ui/NumberBox.h"
#include "ui/PropertiesComponent.h"
#include "ui/ZarvinTextButton.h"

/** The inspector page of one mapping output. Its header carries the name,
    mute and solo, the "Initialiser" and "Exit Message" switches and, for
    initialisers and exit messages, the value sent and "Send Value". Its body
    holds the output type list, the list of outputs and the settings of the
    selected output. The output list reports its selection as a command
    message (the row index, -1 for none). Everything is written without the
    undo manager. Message thread only. */
class MappingOutputInspectorComponent : public InspectorComponent,
                                        private juce::ValueTree::Listener,
                                        private juce::Button::Listener,
                                        public juce::DragAndDropContainer
{
public:
    explicit MappingOutputInspectorComponent (const juce::ValueTree& mappingOutput);
    ~MappingOutputInspectorComponent() override;

    void inspectorShown() override;
    void resizeHeader (juce::Rectangle<int> area) override;
    void handleCommandMessage (int index) override;

    ZarvinTextButton initialiserButton, exitMessageButton, sendValueButton;
    FloatNumberBox valueBox;
    std::shared_ptr<OutputFormatSelectorPanel> typePanel;
    std::shared_ptr<OutputListPanel> outputListPanel;
    std::shared_ptr<OutputSettingsPanel> settingsPanel;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void buttonClicked (juce::Button*) override;

    juce::ValueTree mappingOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingOutputInspectorComponent)
};

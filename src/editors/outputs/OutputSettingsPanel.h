#pragma once

#include "editors/outputs/OutputKindView.h"
#include "ui/PropertiesPanelComponent.h"

/** The "Settings" panel of the mapping output inspector: one editor of each
    output kind that has one (OutputKindView), made once, of which it shows
    the one of the selected output bound to that output's node, under a
    caption naming the kind. A global mute output, another type or no output
    shows nothing. */
class OutputSettingsPanel : public InspectorPanelComponent
{
public:
    OutputSettingsPanel();

    /** Shows the editor of that output node, or none. */
    void showOutput (const juce::ValueTree& output);

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> area) override;
    int getPanelWidth() override { return 360; }

    /** The editor of that class; null when no kind's view makes one. */
    template <typename EditorClass>
    EditorClass* getEditor() const
    {
        for (auto* editor : editors)
            if (auto* found = dynamic_cast<EditorClass*> (editor))
                return found;

        return nullptr;
    }

    juce::Component* currentEditor = nullptr;
    PanelLabel caption;

private:
    // One per view with an editor, in the list's order.
    juce::OwnedArray<juce::Component> editors;
    juce::Array<const OutputKindView::Editor*> editorKinds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputSettingsPanel)
};

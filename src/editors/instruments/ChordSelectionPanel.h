#pragma once

#include "ui/PropertiesPanelComponent.h"
#include "ui/ZarvinTextButton.h"

/** A chord button: outlined in white while its chord is the current one. */
class ChordSelectionButton : public ZarvinTextButton
{
public:
    void paintOverChildren (juce::Graphics&) override;

    bool isCurrentChord = false;
};

/** The "Chord" panel of a chord machine's page: twelve buttons that pick the
    current chord ("CurrentChord") and show each chord's short name (its
    number in grey while it has none). The chord the machine played last stays
    orange until another one plays. Writes without undo. Message thread only. */
class ChordSelectionPanel : public InspectorPanelComponent,
                            private juce::Button::Listener,
                            private juce::ValueTree::Listener
{
public:
    explicit ChordSelectionPanel (const juce::ValueTree& instrument);
    ~ChordSelectionPanel() override;

    void setChordButtonText (int index, const juce::String& text);

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> contentArea) override;
    int getPanelWidth() override { return 170; }

    juce::OwnedArray<ChordSelectionButton> buttons;

private:
    void buttonClicked (juce::Button*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void markCurrentChord();

    juce::ValueTree instrumentTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordSelectionPanel)
};

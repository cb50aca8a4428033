#pragma once

#include "ui/IconButton.h"
#include "ui/Labels.h"

class InstrumentSelectorComponent;

/** One choice of the instrument selector: a large icon button over its name. */
class InstrumentOption : public juce::Component, private juce::Button::Listener
{
public:
    InstrumentOption (const juce::Path& iconPath, const juce::String& text, int typeToAdd,
                      InstrumentSelectorComponent& owner);

    void resized() override;

    LightLabel label;
    IconButton iconButton;
    juce::Path icon;
    InstrumentSelectorComponent& selector;
    /** The kind handed to Scene::addInstrument: 0 chord machine, 1 note matrix. */
    const int instrumentType;

private:
    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentOption)
};

/** The chooser the toolbar's add-instrument button shows in a call-out box:
    "Note Matrix" and "Chord Machine". A choice adds that instrument to the
    current scene (first making a scene when the arrangement has none) as one
    undoable step, "Add Instrument", and closes the call-out box. Message
    thread only. */
class InstrumentSelectorComponent : public juce::Component
{
public:
    InstrumentSelectorComponent();

    /** Adds an instrument of the kind to the current scene, as a choice does. */
    static void addInstrumentToCurrentScene (int instrumentType);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::OwnedArray<InstrumentOption> options;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentSelectorComponent)
};

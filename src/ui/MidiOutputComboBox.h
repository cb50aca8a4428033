#pragma once

#include "ui/ZarvinComboBox.h"

#include <functional>

class MidiOutputManager;

/** Chooses a MIDI output by name. The list is read from the system each time the popup opens;
    a chosen output that is not present stays selected and is shown in red. Must be destroyed
    before the MIDI output manager, whose change messages it follows. */
class MidiOutputComboBox : public ZarvinComboBox, private juce::ComboBox::Listener, private juce::ChangeListener
{
public:
    MidiOutputComboBox();
    ~MidiOutputComboBox() override;

    /** Makes value refer to the model's property holding the output name. */
    void bindValue (juce::Value& source);
    /** Shows a name and marks it missing when it is not an available output. */
    void setSelectedName (const juce::String& name);
    void setMissing (bool shouldBeMissing);
    bool isNameMissing() const noexcept { return isMissing; }

    void showPopup() override;
    void resized() override;

    juce::Value value;

    /** The names of the system's MIDI outputs, in its order; replaceable for tests. */
    std::function<juce::StringArray()> listOutputNames;

private:
    void refresh();
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    MidiOutputManager* manager = nullptr;
    bool isMissing = false;
    bool changingColour = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputComboBox)
};

#pragma once

#include <juce_data_structures/juce_data_structures.h>

class SettingsInterface;

/** The user's named OSC destinations ("OSCDESTINATIONLIST"), kept in the
    per-user settings and saved again after every change. OSC outputs listen
    to the tree; the editors change it directly. Message thread only. */
class OscDestinationManager : private juce::ValueTree::Listener
{
public:
    static OscDestinationManager* getInstance();
    static OscDestinationManager* getInstanceWithoutCreating();
    static void deleteInstance();

    /** Reads the list from the settings (none: an empty list that is not stored). */
    explicit OscDestinationManager (SettingsInterface* settings);
    ~OscDestinationManager() override;

    /** Appends "Destination" at 127.0.0.1:9000 with a fresh id and saves. */
    juce::ValueTree addDestination();

    juce::ValueTree getDestination (const juce::String& uniqueId) const;
    /** "Missing OSC Destination" when no destination has the id. */
    juce::String getDestinationName (const juce::String& uniqueId) const;
    juce::ValueTree getDestinationAt (int index) const;
    juce::ValueTree& getTree() noexcept { return tree; }

private:
    void save();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { save(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { save(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { save(); }

    SettingsInterface* settings;
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscDestinationManager)
};

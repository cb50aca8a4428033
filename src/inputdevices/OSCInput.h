#pragma once

#include "core/PropertyOwner.h"
#include "model/RangeMapping.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class Device;
class OscArgument;

/** What the receive thread needs of one OSC input, copied from an OSCInput on
    the message thread and never changed afterwards, so that the receive
    thread reads it without a lock while the user edits the input. */
struct OSCInputSettings
{
    juce::Identifier identifier;
    /** The AddressPattern as UTF-8, compared byte for byte with each message's address. */
    std::string address;
    int argumentIndex = 0;
    int inputType = 3;
    /** The input's name, or its address when the name is empty or only spaces. */
    juce::String description;
    juce::String inputSetName;
    juce::StringArray itemNames;
    juce::Array<juce::Identifier> itemIdentifiers;
    RangeMapping range;
    /** Shared with the OSCInput, which copies it into a range end on command. */
    std::shared_ptr<std::atomic<float>> latestValue;

    /** Receive thread: turns one argument of a message that matched into values
        of the device's inputs. */
    void deliver (Device& device, const OscArgument& argument) const noexcept;

    /** 'f' as it is, 'i' as a float, every other type 0. */
    static float rawValue (const OscArgument& argument) noexcept;
};

/** One input the user defined on the generic OSC device: an address, the
    index of the argument that carries the value and the kind of input. Bound
    to one "OSCINPUT" node; the device builds its input list from these.

    Message thread only, except the latest raw value, which the receive
    thread writes through the settings it was given. */
class OSCInput : public PropertyOwner
{
public:
    /** More items than this in a Qualifier Set are left out. */
    static constexpr int maxItems = 64;

    explicit OSCInput (const juce::ValueTree& node);
    ~OSCInput() override;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    const juce::String& getAddressPattern() const noexcept { return addressPattern; }
    const juce::String& getInputName() const noexcept { return inputName; }
    const juce::Identifier& getIdentifier() const noexcept { return inputIdentifier; }
    int getArgument() const noexcept { return argumentIndex; }
    int getInputType() const noexcept { return inputType; }
    /** The device-input identifiers of a Qualifier Set's items (empty for other types). */
    const juce::Array<juce::Identifier>& getItemIdentifiers() const noexcept { return itemIdentifiers; }
    juce::StringArray getQualifierSetItemNames() const;
    juce::String getInputSetName() const;
    float getLatestValue() const noexcept { return latestValue->load(); }

    /** Sets the mark and returns the previous one. */
    bool markForDeletion() noexcept { return markedForDeletion.exchange (1) != 0; }
    bool isMarkedForDeletion() const noexcept { return markedForDeletion.load() != 0; }

    /** The settings as they are now, for the receive thread. */
    OSCInputSettings getSettings() const;

    /** "OSC_" and the 32 hexadecimal digits of a new random UUID. */
    static juce::String createIdentifier();

    /** Items at every comma outside double quotes; quotes stay, nothing is
        trimmed, empty items are dropped, at most maxItems. */
    static juce::StringArray splitItemNames (const juce::String& text);

protected:
    void rebuildFromTree() override;

private:
    void refreshItemIdentifiers();

    juce::Array<juce::Identifier> itemIdentifiers;
    juce::String addressPattern;
    juce::String inputName;
    juce::Identifier inputIdentifier;
    int argumentIndex = 0;
    juce::String inputSet;
    int inputType = 3;
    juce::String qualifierSetItemNames;
    std::atomic<int> markedForDeletion{0};
    RangeMapping inputRange;
    const std::shared_ptr<std::atomic<float>> latestValue;

    JUCE_DECLARE_NON_COPYABLE (OSCInput)
};

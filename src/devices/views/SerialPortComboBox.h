#pragma once

#include "ui/ZarvinComboBox.h"

/** A port-name chooser bound to the property that stores the port. Laid out,
    it shows the stored name in red; opened, it lists the available ports
    (this program knows none) in black; a choice is written to the property,
    and closing it without one shows the stored name again. Message thread. */
class SerialPortComboBox : public ZarvinComboBox, private juce::ComboBox::Listener
{
public:
    explicit SerialPortComboBox (juce::Value portValue);
    ~SerialPortComboBox() override;

    /** The ports offered when the list opens: none, there is no port enumeration. */
    static juce::StringArray getAvailablePorts() { return {}; }

    bool isShowingStoredName() const noexcept { return showingStoredName; }

    void resized() override;
    void showPopup() override;

private:
    void showStoredName();
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Value portValue;
    bool showingStoredName = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SerialPortComboBox)
};

#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "inputdevices/MicrobitIds.h"
#include "ui/PropertiesPanelComponent.h"

#include <array>

class Microbit;

/** "Microbit": the board drawn with its LEDs in the device's colour, the pads
    of the pins that are on and the buttons that are pressed lit in orange. A
    click on the LEDs steps through seven LED colours, stored in the device's
    Colour. Message thread only. */
class MicrobitPanelComponent : public InspectorPanelComponent,
                               public DeviceInputMessageThreadReceiver,
                               private juce::ValueTree::Listener
{
public:
    explicit MicrobitPanelComponent (Microbit& device);
    ~MicrobitPanelComponent() override;

    static const std::array<juce::uint32, 7>& getPalette();
    /** The pads of the pin slots on a 454 x 357 drawing of the board. */
    static const std::array<juce::Rectangle<float>, MicrobitIds::numPinSlots>& getPinPads();
    static juce::Rectangle<float> getButtonPad (int button);
    /** The palette entry whose hue is nearest the colour's (by the cosine of the hue angle). */
    static int nearestPaletteIndex (juce::Colour colour);

    void setColourText (const juce::String& text);
    juce::uint32 getLedColour() const noexcept { return ledColour; }
    int getPaletteIndex() const noexcept { return paletteIndex; }
    bool isPinOn (int slot) const noexcept { return pins[(size_t) slot]; }
    bool isButtonOn (int button) const noexcept { return button == 0 ? buttonA : buttonB; }
    /** The area whose click changes the colour (the LEDs), in panel coordinates. */
    juce::Rectangle<int> getLedClickArea() const;
    /** Where the board's outline is drawn, and its LEDs on it, in panel coordinates. */
    juce::Rectangle<float> getBoardBounds() const;
    juce::Rectangle<float> getLedBounds() const;

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int>) override {}
    int getPanelWidth() override { return 240; }
    void mouseDown (const juce::MouseEvent&) override;

    void movementInputChanged (const juce::String&, float) override {}
    void eventInputTriggered (const juce::String&, float) override {}
    void qualifierInputChanged (const juce::String& inputId, int state) override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::ValueTree deviceNode;
    juce::uint32 ledColour = 0;
    int paletteIndex = 0;
    bool buttonA = false, buttonB = false;
    std::array<bool, MicrobitIds::numPinSlots> pins{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicrobitPanelComponent)
};

#pragma once

#include "devices/views/DeviceComponentContainer.h"
#include "editors/sidebar/SidebarPanelComponentChild.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A row of the add-device menu: the device kind's icon and its name. */
class MenuItemComponent : public juce::PopupMenu::CustomComponent
{
public:
    MenuItemComponent (const juce::Path* icon, const juce::String& text);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

    const juce::String& getText() const noexcept { return text; }

private:
    const juce::Path* icon;
    juce::String text;
};

/** The content of the sidebar's "Devices" panel: the device tiles in a
    viewport that scrolls vertically without a scroll bar, the add-device menu
    behind the panel's "+" (and behind the "Add a device" hint of the empty
    panel) and removal of the selected device with Backspace.
    Message thread only. */
class DeviceManagerComponent : public SidebarPanelComponentChild
{
public:
    DeviceManagerComponent();
    ~DeviceManagerComponent() override;

    juce::String getTitle() override { return "Devices"; }

    /** The panel header's "+": the add-device menu at the mouse, then the chosen
        kind's device (none when the menu is dismissed). */
    void addButtonClicked() override;

    /** The menu's items (id, text, icon entry), with the sections the settings allow. */
    static juce::PopupMenu makeAddDeviceMenu();

    /** Makes a device of a kind of the add-device menu (1-12); its node joins the
        project once the device is in the device list. Other kinds make nothing. */
    static void addDevice (int kind);

    /** The "DEVICE" node a kind makes, invalid for a kind outside 1-12. */
    static juce::ValueTree makeDeviceNode (int kind);

    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    DeviceComponentContainer& getContainer() noexcept { return container; }

private:
    DeviceComponentContainer container;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceManagerComponent)
};

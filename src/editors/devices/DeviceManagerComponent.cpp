#include "editors/devices/DeviceManagerComponent.h"

#include "core/Icons.h"
#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"

namespace
{
const juce::Identifier handProperty{"Hand"};

struct DeviceKind
{
    int kind;
    const char* deviceType;
    int hand; // -1: no Hand property
};

constexpr DeviceKind deviceKinds[] = {
    {1, "OrbekGloveDevice", 0}, {2, "OrbekGloveDevice", 1},  {3, "NgimuGloveDevice", 0},  {4, "NgimuGloveDevice", 1},
    {5, "VektaDevice", -1},     {6, "LeapMotionDevice", -1}, {7, "MyoDevice", -1},        {8, "OscInterfaceDevice", -1},
    {9, "ArduinoDevice", -1},   {10, "MicrobitDevice", -1},  {11, "XsensSuitDevice", -1}, {12, "OstrelDevice", -1},
};

struct MenuEntry
{
    const char* section; // a new section starts where this is set
    int id;
    const char* text;
    int icon;
};

constexpr MenuEntry orbekEntries[] = {
    {"Orbek", 3, "Orbek Glove (Left)", 51},
    {nullptr, 4, "Orbek Glove (Right)", 52},
    {nullptr, 1, "Veltro (Left)", 21},
    {nullptr, 2, "Veltro (Right)", 22},
    {nullptr, 5, "Vekta", 94},
    {"Ultraleap", 6, "Leap Motion", 32},
    {"OSC", 8, "OSC Device", 35},
};
constexpr MenuEntry xsensEntry{"Xsens", 11, "Xsens Suit", 85};
constexpr MenuEntry ostrelEntry{"Other", 12, "Ostrel", 31};

void addEntry (juce::PopupMenu& menu, const MenuEntry& entry, bool first)
{
    if (entry.section != nullptr)
    {
        if (!first)
            menu.addSeparator();

        menu.addSectionHeader (entry.section);
    }

    juce::PopupMenu::Item item;
    item.itemID = entry.id;
    item.text = entry.text;
    item.customComponent = new MenuItemComponent (&Icons::get (entry.icon), entry.text);
    menu.addItem (item);
}

bool settingIsOn (const juce::Identifier& key)
{
    auto* settings = SettingsInterface::getInstance();
    return settings != nullptr && settings->getValue (key) == 1;
}
} // namespace

//==============================================================================
MenuItemComponent::MenuItemComponent (const juce::Path* iconToUse, const juce::String& textToUse)
    : juce::PopupMenu::CustomComponent (true)
    , icon (iconToUse)
    , text (textToUse)
{
}

void MenuItemComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 200;
    idealHeight = 20;
}

void MenuItemComponent::paint (juce::Graphics& g)
{
    const auto colour = isItemHighlighted() ? juce::Colour (0xffffffff) : findColour (juce::PopupMenu::textColourId);
    g.setColour (colour);

    const int iconSize = getHeight();

    if (icon != nullptr && !icon->isEmpty())
        g.fillPath (*icon, icon->getTransformToScaleToFit (
                               juce::Rectangle<float> (0.0f, 0.0f, (float) iconSize, (float) iconSize), true));

    const int textX = iconSize + 5;
    g.setFont (12.0f);
    g.drawText (text, textX, (getHeight() - 12) / 2, getWidth() - textX - 10, 12, juce::Justification::centredLeft,
                true);
}

//==============================================================================
DeviceManagerComponent::DeviceManagerComponent()
{
    // The hint in the empty panel does what the header's "+" does.
    container.onHintClicked = [this] { addButtonClicked(); };
    viewport.setViewedComponent (&container, false);
    viewport.setScrollBarsShown (false, false, true, false);
    addAndMakeVisible (viewport);
    setWantsKeyboardFocus (true);
}

DeviceManagerComponent::~DeviceManagerComponent() = default;

void DeviceManagerComponent::addButtonClicked()
{
    // Shown without a modal loop of its own: a menu run inside the click that
    // opened it gets no mouse or key input on Linux, and the program would hang in it.
    makeAddDeviceMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                       [] (int kind) { addDevice (kind); });
}

juce::PopupMenu DeviceManagerComponent::makeAddDeviceMenu()
{
    juce::PopupMenu menu;
    bool first = true;

    for (const auto& entry : orbekEntries)
    {
        addEntry (menu, entry, first);
        first = false;
    }

    if (settingIsOn (SettingsIds::EnableXsensSuitDevice))
        addEntry (menu, xsensEntry, false);

    if (settingIsOn (SettingsIds::EnableOstrelDevice))
        addEntry (menu, ostrelEntry, false);

    return menu;
}

juce::ValueTree DeviceManagerComponent::makeDeviceNode (int kind)
{
    for (const auto& entry : deviceKinds)
    {
        if (entry.kind != kind)
            continue;

        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, entry.deviceType, nullptr);

        if (entry.hand >= 0)
            node.setProperty (handProperty, entry.hand, nullptr);

        return node;
    }

    return {};
}

void DeviceManagerComponent::addDevice (int kind)
{
    const auto node = makeDeviceNode (kind);

    if (node.isValid())
        if (auto* manager = DeviceManager::getInstanceWithoutCreating())
            manager->createDevice (node);
}

bool DeviceManagerComponent::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::backspaceKey)
        return false;

    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        manager->removeCurrentDevice();

    return true;
}

void DeviceManagerComponent::resized()
{
    container.setBounds (container.getX(), container.getY(), getWidth(),
                         juce::jmax (getHeight(), DeviceComponentContainer::heightForTiles (container.getNumTiles())));
    viewport.setBounds (getLocalBounds());
}

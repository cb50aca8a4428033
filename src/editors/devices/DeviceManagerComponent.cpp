/*
 * Hosts the scrolling device tiles and turns menu choices and the Backspace key into calls on the
 * device manager. The add menu is built from the device families' tables, and the id of a chosen
 * item is the kind number that makeDeviceNode looks up in the same tables. The resulting node
 * carries the device type, and for some kinds a hand, and is passed to the manager, which creates
 * the device.
 */
#include "editors/devices/DeviceManagerComponent.h"

#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceFamily.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "ui/Icons.h"

namespace
{
const juce::Identifier handProperty{"Hand"};

/** Adds a family's offered kinds, under its section header when it has one. */
void addFamilyEntries (juce::PopupMenu& menu, const DeviceFamily& family, bool& first)
{
    // Tracks whether this family has added an entry yet, so that a family with nothing to offer
    // leaves neither a header nor a separator behind.
    bool headed = false;

    for (const auto& kind : family.kinds)
    {
        // A kind without menu text is left out of the menu, though makeDeviceNode still accepts
        // its number.
        if (kind.menuText.isEmpty())
            continue;

        if (!headed && family.menuSection.isNotEmpty())
        {
            // The flag is shared across families, so a separator appears only when an earlier
            // family has put something in the menu.
            if (!first)
                menu.addSeparator();

            menu.addSectionHeader (family.menuSection);
        }

        headed = true;
        first = false;

        juce::PopupMenu::Item item;
        // PopupMenu reports 0 when it is dismissed, so kind numbers must not be 0.
        item.itemID = kind.number;
        // The custom component does the drawing; the item keeps the text too, so that the menu's
        // entries can be read by name.
        item.text = kind.menuText;
        item.customComponent = new MenuItemComponent (&Icons::get (kind.menuIcon), kind.menuText);
        menu.addItem (item);
    }
}

bool settingIsOn (const juce::Identifier& key)
{
    // Without a settings object the setting counts as off, which hides the families that depend on
    // it.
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

    // The icon takes a square as high as the row. In a row of 200 by 20 the text starts at x 25,
    // is 165 wide and sits at y 4.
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
    // The false keeps ownership here: the container is a member, and the viewport must not delete
    // it.
    viewport.setViewedComponent (&container, false);
    // Both bars are hidden, but the third argument still allows vertical scrolling without one.
    viewport.setScrollBarsShown (false, false, true, false);
    addAndMakeVisible (viewport);
    // Needed for keyPressed to receive Backspace.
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

    // A family without a setting name is offered unconditionally; the others need their setting to
    // equal 1.
    for (const auto* family : DeviceFamilies::all())
        if (family->shownBySetting.isNull() || settingIsOn (family->shownBySetting))
            addFamilyEntries (menu, *family, first);

    return menu;
}

juce::ValueTree DeviceManagerComponent::makeDeviceNode (int kind)
{
    // Neither the menu text nor the settings are consulted here, so a kind the menu hides can
    // still be made by number. The first entry with the number wins, so numbers have to be unique
    // across families.
    for (const auto* family : DeviceFamilies::all())
    {
        for (const auto& entry : family->kinds)
        {
            if (entry.number != kind)
                continue;

            juce::ValueTree node (ModelIds::DEVICE);
            node.setProperty (DeviceIds::DeviceType, family->type.toString(), nullptr);

            // A negative hand means the kind has none, and the node then gets no such property; 0
            // is a real value and is written.
            if (entry.hand >= 0)
                node.setProperty (handProperty, entry.hand, nullptr);

            return node;
        }
    }

    return {};
}

void DeviceManagerComponent::addDevice (int kind)
{
    // A dismissed menu arrives here as kind 0, which matches no entry; the invalid node then ends
    // the call.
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

    // Backspace counts as handled even when there was no manager to act on it, so it does not
    // travel on to parent components.
    return true;
}

void DeviceManagerComponent::resized()
{
    // The current position is kept so that a resize does not lose the scroll offset. The height is
    // the larger of the panel's and what the tiles need, so a few tiles still leave the container
    // filling the panel.
    container.setBounds (container.getX(), container.getY(), getWidth(),
                         juce::jmax (getHeight(), DeviceComponentContainer::heightForTiles (container.getNumTiles())));
    viewport.setBounds (getLocalBounds());
}

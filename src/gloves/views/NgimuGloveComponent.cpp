/*
 * Connects the shared glove tile to an NGIMU glove and supplies the views registered for that
 * family. Timer readings, button clicks and the battery menu's choice all go through getGlove(),
 * which looks the glove up afresh and may return null, so each path has to cope with a glove that
 * has gone. The battery menu is asynchronous and can outlast the tile, which is why it keeps a
 * flag and a weak pointer.
 */
#include "gloves/views/NgimuGloveComponent.h"

#include "gloves/views/GloveOutputViews.h"
#include "ui/Icons.h"

#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "gloves/views/NgimuGlovePropertiesComponent.h"

namespace
{
// Positional, in the field order of Look: left and right icon, left and right LED offset, then the
// full-quality rate.
const GloveTileComponent::Look ngimuLook{49, 50, {17, 10}, {-4, 10}, 100.0f};
} // namespace

DeviceViews NgimuGloveComponent::getFamilyViews()
{
    DeviceViews views;
    views.makeTile = DeviceViews::tileOf<NgimuGlove, NgimuGloveComponent>();
    // The cast is unchecked, so these views may be registered only for devices that really are
    // NgimuGlove.
    views.icon = [] (const Device& glove)
    {
        return Icons::get (static_cast<const NgimuGlove&> (glove).isRightHand() ? Icons::ngimuGloveOtherHand
                                                                                : Icons::ngimuGlove);
    };
    views.makeOutputSummary = GloveOutputViews::makeNgimuGloveSummary;
    views.giveOutputEditors = GloveOutputViews::giveNgimuGloveEditors;
    return views;
}

NgimuGloveComponent::NgimuGloveComponent (NgimuGlove& glove)
    : GloveTileComponent (glove, ngimuLook, glove.getConnectionState())
{
    getBatteryMeter().onRightClick = [this] (const juce::MouseEvent&) { showBatteryMenu(); };
}

// dismissAllActiveMenus() closes every open popup menu in the program, so the flag limits it to
// the time when this tile's own menu is up.
NgimuGloveComponent::~NgimuGloveComponent()
{
    // The battery menu belongs to this tile's glove: it goes with the tile (the glove removed).
    if (batteryMenuShown)
        juce::PopupMenu::dismissAllActiveMenus();
}

std::shared_ptr<NgimuGlove> NgimuGloveComponent::getGlove() const
{
    // Null when the device is gone or is not an NgimuGlove.
    return std::dynamic_pointer_cast<NgimuGlove> (getDevice());
}

InspectorComponent* NgimuGloveComponent::createInspector()
{
    // The page is built from a live glove; without one the placeholder takes its place.
    if (auto glove = getGlove())
        return new NgimuGloveInspectorComponent (*glove);

    return createPlaceholderInspector();
}

void NgimuGloveComponent::showBatteryMenu()
{
    juce::PopupMenu menu;
    menu.addItem (saveBatteryReportItem, "Save battery report");

    // The glove is looked up again when the choice comes: it may have gone meanwhile.
    juce::Component::SafePointer<NgimuGloveComponent> self (this);
    // Set before the menu opens, so that a tile deleted while it is open still dismisses it.
    batteryMenuShown = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&getBatteryMeter()),
                        [self] (int choice)
                        {
                            // Cleared for whatever result comes, including the 0 of a dismissed
                            // menu; otherwise the destructor would later close menus that aren't
                            // this tile's.
                            if (self != nullptr)
                                self->batteryMenuShown = false;

                            if (choice != saveBatteryReportItem || self == nullptr)
                                return;

                            if (auto glove = self->getGlove())
                                glove->queryBatteryAndSaveReport();
                        });
}

std::optional<GloveTileComponent::Readings> NgimuGloveComponent::readGlove()
{
    return readingsOf (getGlove());
}

void NgimuGloveComponent::connectionButtonClicked()
{
    auto glove = getGlove();

    if (glove == nullptr)
        return;

    // Any state other than 0 means that the click disconnects, whether or not Ctrl is held. Ctrl
    // matters only in state 0, where it picks setConnectionTypeAndReconnect() over the plain
    // search.
    if ((int) glove->getConnectionState().getValue() != 0)
        glove->disconnect();
    else if (juce::ModifierKeys::currentModifiers.isCtrlDown())
        glove->setConnectionTypeAndReconnect();
    else
        glove->findAndConnectGlove();
}

void NgimuGloveComponent::setForwardsClicked()
{
    if (auto glove = getGlove())
        glove->setForwards();
}

/*
 * Gives the shared glove tile its x-OSC look, readings and button actions. The class keeps no
 * glove pointer of its own: the button actions and createInspector ask getGlove() for one and do
 * nothing, or fall back to a placeholder, when it returns null. getFamilyViews bundles the tile
 * with its icon and output views for the device family.
 */
#include "gloves/views/XoscGloveComponent.h"

#include "gloves/XoscGloveIds.h"
#include "gloves/views/GloveOutputViews.h"
#include "ui/Icons.h"

#include "devices/DeviceIds.h"
#include "gloves/XoscGlove.h"
#include "gloves/views/XoscGlovePropertiesComponent.h"

namespace
{
const GloveTileComponent::Look xoscLook{16, 17, {23, 35}, {-9, 35}, 114.0f};
} // namespace

DeviceViews XoscGloveComponent::getFamilyViews()
{
    DeviceViews views;
    views.makeTile = DeviceViews::tileOf<XoscGlove, XoscGloveComponent>();
    views.icon = [] (const Device& glove)
    {
        // The hand is read on each call, so the icon follows the property: 0 gives xoscGlove, any
        // other number xoscGloveOtherHand.
        return Icons::get ((int) glove.getProperty (XoscGloveIds::Hand) != 0 ? Icons::xoscGloveOtherHand
                                                                             : Icons::xoscGlove);
    };
    views.makeOutputSummary = GloveOutputViews::makeXoscGloveSummary;
    views.giveOutputEditors = GloveOutputViews::giveXoscGloveEditors;
    return views;
}

const GloveTileComponent::Look& XoscGloveComponent::getXoscLook()
{
    return xoscLook;
}

XoscGloveComponent::XoscGloveComponent (XoscGlove& glove)
    : GloveTileComponent (glove, xoscLook, glove.getConnectionState())
{
}

std::shared_ptr<XoscGlove> XoscGloveComponent::getGlove() const
{
    // Null when there is no device or it is not an XoscGlove. The shared pointer keeps the glove
    // alive while the caller uses it.
    return std::dynamic_pointer_cast<XoscGlove> (getDevice());
}

InspectorComponent* XoscGloveComponent::createInspector()
{
    if (auto glove = getGlove())
        return new XoscGloveInspectorComponent (*glove);

    return createPlaceholderInspector();
}

std::optional<GloveTileComponent::Readings> XoscGloveComponent::readGlove()
{
    return readingsOf (getGlove());
}

void XoscGloveComponent::connectionButtonClicked()
{
    if (auto glove = getGlove())
        glove->reconnect();
}

void XoscGloveComponent::setForwardsClicked()
{
    if (auto glove = getGlove())
        glove->setForwards();
}

void XoscGloveComponent::otherStatusChanged (const juce::Identifier& status, const juce::var&)
{
    if (status == DeviceIds::ConnectionAttemptFailed)
    {
        getConnectionButton().flash();
    }
    else if (status == DeviceIds::HandChanged)
    {
        // repaint() only redraws. resized() is called by hand because JUCE calls it when the size
        // changes, and here it does not.
        repaint();
        resized();
    }
}

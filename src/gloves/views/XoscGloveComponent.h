#pragma once

#include "devices/DeviceViews.h"
#include "gloves/views/GloveTileComponent.h"

#include <memory>

class XoscGlove;

/** The x-OSC glove's tile: the shared glove tile whose connection button
    searches for the board again and blinks when a search fails. Message
    thread only. */
class XoscGloveComponent : public GloveTileComponent
{
public:
    explicit XoscGloveComponent (XoscGlove& glove);

    InspectorComponent* createInspector() override;

    /** What the program registers for the family: this tile, its icon and
        its feedback outputs' editors and summaries. */
    static DeviceViews getFamilyViews();

    static const Look& getXoscLook();

private:
    std::shared_ptr<XoscGlove> getGlove() const;
    std::optional<Readings> readGlove() override;
    void connectionButtonClicked() override;
    void setForwardsClicked() override;
    void otherStatusChanged (const juce::Identifier& status, const juce::var& value) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XoscGloveComponent)
};

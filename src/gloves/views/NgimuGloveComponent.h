#pragma once

#include "devices/DeviceViews.h"
#include "gloves/views/GloveTileComponent.h"

#include <memory>

class NgimuGlove;

/** The NGIMU glove's tile: the shared glove tile, a connection button that
    connects or disconnects the glove, and a battery meter whose right-click
    menu saves the battery report. Message thread only. */
class NgimuGloveComponent : public GloveTileComponent
{
public:
    explicit NgimuGloveComponent (NgimuGlove& glove);
    ~NgimuGloveComponent() override;

    InspectorComponent* createInspector() override;

    /** What the program registers for the family: this tile, its icon and
        its feedback outputs' editors and summaries. */
    static DeviceViews getFamilyViews();

    /** Shows the battery meter's menu, as a right click on it does. */
    void showBatteryMenu();

    static constexpr int saveBatteryReportItem = 1;

private:
    std::shared_ptr<NgimuGlove> getGlove() const;
    std::optional<Readings> readGlove() override;
    void connectionButtonClicked() override;
    void setForwardsClicked() override;

    bool batteryMenuShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NgimuGloveComponent)
};

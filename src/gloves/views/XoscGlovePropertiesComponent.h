#pragma once

#include "gloves/XoscGlove.h"
#include "gloves/views/GlovePropertiesComponent.h"

#include <memory>

class XoscGlovePanelComponent;

/** The x-OSC glove's inspector page: the shared glove page fed by polling the
    glove's atomics every 100 ms; drum hits come through the glove's own
    listener, and the header's button opens the data-rate window. */
class XoscGloveInspectorComponent : public GloveInspectorComponent,
                                    public XoscGlove::Listener,
                                    private juce::Timer,
                                    public Device::StatusListener
{
public:
    explicit XoscGloveInspectorComponent (XoscGlove& glove);
    ~XoscGloveInspectorComponent() override;

    void resizeHeader (juce::Rectangle<int> area) override;
    void showConnectionInfo() override;
    /** One step of the 100 ms timer. */
    void refresh();

    XoscGlovePanelComponent* getGlovePanel() const noexcept { return glovePanel.get(); }

    /** Receive thread: posts the hit to the drum-hit panel. */
    void movementTriggered (const juce::Identifier& movement) override;

private:
    void setForwards() override;
    void timerCallback() override { refresh(); }
    void deviceStatusChanged (int, const juce::Identifier& status, const juce::var& value) override;

    std::shared_ptr<XoscGlovePanelComponent> glovePanel;
    std::weak_ptr<Device> movementSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XoscGloveInspectorComponent)
};

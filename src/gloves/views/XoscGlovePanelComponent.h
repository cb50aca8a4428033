#pragma once

#include "gloves/views/GlovePanelComponent.h"

#include <memory>

class XoscGlove;

/** The x-OSC glove's "Glove" panel: the shared glove panel with a connection
    button (Ctrl + click shows the data rate and the connection settings). Its
    inspector feeds it every 100 ms. Message thread only. */
class XoscGlovePanelComponent : public GlovePanelComponent
{
public:
    XoscGlovePanelComponent (XoscGlove& glove, int hand);
    ~XoscGlovePanelComponent() override;

    void setConnectionQuality (float quality) { getConnectionButton().setConnectionQuality (quality); }
    void blinkConnectionButton() { getConnectionButton().flash(); }

    static const Layout& getXoscLayout();

private:
    std::shared_ptr<XoscGlove> getGlove() const;
    void ledColourChosen (juce::Colour colour) override;
    void vibrate() override;
    void calibrate() override;
    int getButtonBehaviour() override;
    void setButtonBehaviour (int behaviour) override;
    void connectionButtonClicked() override;

    const int deviceUniqueId;
    juce::ValueTree deviceNode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XoscGlovePanelComponent)
};

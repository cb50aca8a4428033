#pragma once

#include "devices/DeviceManager.h"
#include "devices/views/DeviceComponentContainer.h"
#include "editors/devices/DeviceManagerComponent.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "ui/InspectorComponent.h"
#include "ui/InspectorContainerComponent.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace zarvin::test
{

/** A real window under Xvfb with the devices panel above the inspector host,
    for tests of a device family's tile and inspector. */
struct GloveViewsWindow
{
    struct Backdrop : public juce::Component
    {
        Backdrop() { setName ("Zarvin Device Views Test"); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }
    };

    ~GloveViewsWindow()
    {
        DesktopInput::release();
        pumpFor (50);
        InspectorContainerComponent::getInstance()->clearInspector();
        panel.reset();
        window.reset();
    }

    /** Shows the window and waits for the tiles of the project's devices. */
    void open (int expectedTiles)
    {
        panel = std::make_unique<DeviceManagerComponent>();
        window = std::make_unique<Backdrop>();
        window->addAndMakeVisible (*panel);
        panel->setBounds (0, 0, 400, 400);
        window->addAndMakeVisible (InspectorContainerComponent::getInstance());
        InspectorContainerComponent::getInstance()->setBounds (0, 400, 1000, 300);
        ASSERT_TRUE (DesktopInput::showWindow (*window, {0, 0, 1000, 700}));
        ASSERT_TRUE (
            pumpUntil ([this, expectedTiles] { return panel->getContainer().getNumTiles() == expectedTiles; }));
    }

    template <typename Tile>
    Tile& tile (int index = 0)
    {
        return dynamic_cast<Tile&> (*panel->getContainer().getTile (index));
    }

    /** Selects the tile with a real click and waits for its inspector page. */
    template <typename Inspector>
    Inspector& openInspector (juce::Component& tileToClick)
    {
        DesktopInput::clickIn (tileToClick, {20, 40, 10, 10});
        EXPECT_TRUE (
            pumpUntil ([] { return InspectorContainerComponent::getInstance()->getCurrentInspector() != nullptr; }));
        return dynamic_cast<Inspector&> (*InspectorContainerComponent::getInstance()->getCurrentInspector());
    }

    static juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds()); }

    static void screenshot (juce::Component& c, const juce::String& name)
    {
        pumpFor (100);
        EXPECT_TRUE (DesktopInput::saveToGallery (c, name, juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
    }

    static InspectorContainerComponent& inspectorHost() { return *InspectorContainerComponent::getInstance(); }

    ScopedZarvinLookAndFeel lookAndFeel;
    std::unique_ptr<DeviceManagerComponent> panel;
    std::unique_ptr<juce::Component> window;
};

} // namespace zarvin::test

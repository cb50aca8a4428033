#pragma once

#include "devices/DeviceManager.h"
#include "devices/views/DeviceComponentContainer.h"
#include "editors/devices/DeviceManagerComponent.h"
#include "gloves/views/GlovePanelComponent.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "ui/PropertiesComponent.h"
#include "ui/PropertiesContainerComponent.h"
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

    /** Clicks the inspector's connection button and waits for its connection window;
        its content, or null. */
    template <typename Content, typename Inspector>
    static Content* openConnectionInfo (Inspector& inspector)
    {
        DesktopInput::click (inspector.getConnectionInfoButton());
        EXPECT_TRUE (pumpUntil ([&] { return inspector.getConnectionInfoWindow() != nullptr; }));
        auto* window = dynamic_cast<juce::DialogWindow*> (inspector.getConnectionInfoWindow());
        return window != nullptr ? dynamic_cast<Content*> (window->getContentComponent()) : nullptr;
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

/** The glove panel draws the whole hand inside its content area, its buttons in a column beside
    the hand and its flex displays and LED on it: no outline pixel (black) on the content area's
    edges or among the buttons. At the panel's size and at a taller one, as in a maximised window. */
inline void expectWholeHandBesideItsButtons (GlovePanelComponent& panel)
{
    const auto original = panel.getBounds();

    for (const int height : {original.getHeight(), 600})
    {
        panel.setSize (original.getWidth(), height);
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
        const auto content = panel.getLocalBounds().withTrimmedTop (InspectorPanelComponent::titleHeight + 4);
        const auto isOutline = [&] (int x, int y) { return image.getPixelAt (x, y) == juce::Colours::black; };

        int onEdges = 0;
        for (int y = content.getY(); y < content.getBottom(); ++y)
            onEdges += (isOutline (content.getX(), y) ? 1 : 0) + (isOutline (content.getRight() - 1, y) ? 1 : 0);
        for (int x = content.getX(); x < content.getRight(); ++x)
            onEdges += isOutline (x, content.getBottom() - 1) ? 1 : 0;
        EXPECT_EQ (onEdges, 0) << "the hand is cut at the panel's edge, height " << height;

        juce::Array<juce::Rectangle<int>> buttons;
        for (auto* b :
             std::initializer_list<juce::Component*>{&panel.getConnectionButton(), &panel.getCalibrateButton(),
                                                     &panel.getButtonIndicator(), &panel.getVibrationButton()})
            if (b->isVisible())
                buttons.add (b->getBounds());

        ASSERT_FALSE (buttons.isEmpty());
        auto column = buttons.getFirst();
        for (const auto& b : buttons)
            column = column.getUnion (b);
        column = content.withLeft (column.getX() - 4);

        int amongButtons = 0;
        for (int y = column.getY(); y < column.getBottom(); ++y)
            for (int x = column.getX(); x < column.getRight(); ++x)
                if (isOutline (x, y) &&
                    std::none_of (buttons.begin(), buttons.end(), [&] (auto& b) { return b.contains (x, y); }))
                    ++amongButtons;
        EXPECT_EQ (amongButtons, 0) << "the hand runs under the button column, height " << height;

        const auto hand = panel.getOutlineBounds().toNearestInt();
        EXPECT_TRUE (content.contains (hand)) << height;
        for (int i = 0; i < GlovePanelComponent::numFlexDisplays; ++i)
            EXPECT_TRUE (hand.contains (panel.getFlexDisplay (i).getBoundsInParent())) << "display " << i;
        EXPECT_TRUE (hand.contains (panel.getLedButton().getBounds()));
    }

    panel.setBounds (original);
}

} // namespace zarvin::test

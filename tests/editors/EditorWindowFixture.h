#pragma once

#include "CanvasTestFixture.h"
#include "support/DesktopInput.h"
#include "ui/PropertiesContainerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvin::test
{

/** The canvas area above and the inspector host below, as the main window has them. */
struct EditorWindow : public juce::Component, public juce::DragAndDropContainer
{
    EditorWindow (juce::Component& canvasArea, const juce::String& title, int canvasHeightToUse)
        : area (canvasArea)
        , canvasHeight (canvasHeightToUse)
    {
        setName (title);
        addAndMakeVisible (area);
        addAndMakeVisible (InspectorContainerComponent::getInstance());
    }

    ~EditorWindow() override { removeChildComponent (InspectorContainerComponent::getInstance()); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }
    void resized() override
    {
        area.setBounds (0, 0, getWidth(), canvasHeight);
        InspectorContainerComponent::getInstance()->setBounds (0, canvasHeight, getWidth(), getHeight() - canvasHeight);
    }

    juce::Component& area;
    const int canvasHeight;
};

/** The canvas fixture shown in an editor window, with the steps a person takes in it. */
class EditorWindowTest : public CanvasTest
{
protected:
    /** Shows the window and waits until the canvas shows its nodes. */
    void showEditorWindow (const juce::String& title, int canvasHeight, juce::Rectangle<int> screenBounds)
    {
        window = std::make_unique<EditorWindow> (area, title, canvasHeight);
        ASSERT_TRUE (DesktopInput::showWindow (*window, screenBounds)) << "the window was never seen on the display";
        ASSERT_TRUE (pumpUntil (
            [this]
            { return canvas().isShowing() && canvas().getNumInputNodes() == 2 && canvas().getNumOutputNodes() == 3; }));
    }

    /** The page goes first: it may listen to services the fixtures delete. */
    void TearDown() override
    {
        InspectorContainerComponent::getInstance()->clearInspector();
        DesktopInput::release();
        pumpFor (50);
        window.reset();
    }

    void screenshot (const juce::String& name)
    {
        pumpFor (150);
        EXPECT_TRUE (DesktopInput::saveToGallery (*window, name, juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
    }

    void click (juce::Component& component, const juce::StringArray& heldKeys = {})
    {
        DesktopInput::waitOutDoubleClick();
        DesktopInput::click (component, 1, heldKeys);
        pumpFor (150);
    }

    void typeInto (juce::Component& entry, const juce::String& text, bool doubleClickToEdit = false)
    {
        DesktopInput::typeInto (entry, text, doubleClickToEdit);
    }

    std::unique_ptr<EditorWindow> window;
};

} // namespace zarvin::test

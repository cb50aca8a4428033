// The scene canvas as a performer meets it: a real window under Xvfb, real
// mouse and key events from xdotool, and the scene's tree checked after each
// gesture. Screenshots go to the gallery.

#include "CanvasTestFixture.h"
#include "support/DesktopInput.h"
#include "ui/PropertiesContainerComponent.h"

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

/** A strip that drags the test device's Pitch input away, as the device-input list does. */
struct DeviceInputSource : public juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff25cdbd));
        g.setColour (juce::Colours::black);
        g.drawText ("Pitch", getLocalBounds(), juce::Justification::centred);
    }

    void mouseDrag (const juce::MouseEvent&) override
    {
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
            container != nullptr && !container->isDragAndDropActive())
            container->startDragging (juce::Array<juce::var> ({"DeviceInput", CanvasTest::deviceId,
                                                               toInt (InputType::movement), "Pitch", "Pitch angle"}),
                                      this);
    }
};

/** A top-level window holding the arrangement area, as the main window does,
    with a device input to drag in its bottom-left corner. */
struct CanvasWindow : public juce::Component, public juce::DragAndDropContainer
{
    explicit CanvasWindow (juce::Component& content)
        : area (content)
    {
        setName ("Zarvin Canvas Test");
        addAndMakeVisible (content);
        addAndMakeVisible (source);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }
    void resized() override
    {
        area.setBounds (getLocalBounds());
        source.setBounds (10, getHeight() - 40, 100, 30);
    }

    juce::Component& area;
    DeviceInputSource source;
};

class CanvasWindowTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        window = std::make_unique<CanvasWindow> (area);
        ASSERT_TRUE (input::showWindow (*window, {0, 0, 800, 600})) << "the window was never seen on the display";
        ASSERT_TRUE (pumpUntil ([this] { return canvas().isShowing() && canvas().getNumInputNodes() == 2; }));
    }

    void TearDown() override
    {
        input::release();
        pumpFor (50);
        window.reset();
    }

    void screenshot (const juce::String& name)
    {
        pumpFor (100);
        EXPECT_TRUE (input::saveToGallery (*window, name, juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
    }

    /** Where a point of a component is on the screen. */
    static juce::Point<int> onScreen (juce::Component& component, juce::Point<int> local)
    {
        return component.localPointToGlobal (local);
    }

    static juce::Point<int> centreOf (juce::Component& component)
    {
        return onScreen (component, component.getLocalBounds().getCentre());
    }

    void click (juce::Point<int> p, const juce::StringArray& heldKeys = {})
    {
        input::waitOutDoubleClick();
        input::clickAt (p, 1, heldKeys);
        pumpFor (150);
    }

    void drag (juce::Point<int> from, juce::Point<int> to, bool letGo = true)
    {
        input::drag (from, to, 6, letGo);
        pumpFor (150);
    }

    void key (const juce::String& name)
    {
        input::pressKeys ({name});
        pumpFor (150);
    }

    juce::Point<int> portOf (int input) { return centreOf (canvas().getInputNode (input)->mainPortHighlight); }
    juce::Point<int> inputPortOf (int output)
    {
        auto* node = canvas().getOutputNode (output);
        return onScreen (*node, node->inputPort.getBounds().getCentre());
    }

    juce::ValueTree cordBetween (int input, int output, int port = 0)
    {
        for (const auto& cord : cords())
            if ((juce::int64) cord[ModelIds::MappingInputUniqueId] == idOf (inputs().getChild (input)) &&
                (juce::int64) cord[ModelIds::MappingOutputUniqueId] == idOf (outputs().getChild (output)) &&
                (int) cord[ModelIds::MappingInputPortNumber] == port)
                return cord;

        return {};
    }

    /** Draws a cord from an input's main port to an output with the mouse. */
    void patch (int input, int output)
    {
        drag (portOf (input), inputPortOf (output));
        ASSERT_TRUE (pumpUntil ([&] { return cordBetween (input, output).isValid(); }));
    }

    std::unique_ptr<CanvasWindow> window;
};
} // namespace

TEST_F (CanvasWindowTest, AnEmptySceneShowsItsEmptyCanvas)
{
    arrangements->getArrangement().switchToScene (1);
    ASSERT_TRUE (pumpUntil ([this] { return area.getCurrentSceneComponent() == area.getSceneComponent (1); }));
    pumpFor (100);

    EXPECT_EQ (canvas().getNumInputNodes(), 0);
    EXPECT_EQ (canvas().getHeight(), 550);
    screenshot ("canvas-empty-scene");
}

TEST_F (CanvasWindowTest, DraggingACordFromAnInputPortToAnOutputConnectsThemAndValuesFlow)
{
    // Half way: the cord follows the pointer, nothing is connected yet.
    drag (portOf (0), inputPortOf (1) + juce::Point<int> (-60, 40), false);
    ASSERT_TRUE (pumpUntil ([this] { return canvas().isDraggingCord(); }));
    pumpFor (100);
    screenshot ("canvas-cord-being-dragged");
    EXPECT_EQ (cords().getNumChildren(), 0);

    input::runTool ({"xdotool", "mousemove", "--sync", juce::String (inputPortOf (1).x),
                     juce::String (inputPortOf (1).y), "mouseup", "1"});
    ASSERT_TRUE (pumpUntil ([this] { return cordBetween (0, 1).isValid(); }));
    EXPECT_FALSE (canvas().isDraggingCord());
    EXPECT_EQ (cords().getNumChildren(), 1);
    EXPECT_EQ (getGlobalUndoManager()->getUndoDescription(), "Add Connection");
    EXPECT_EQ (canvas().getInputNode (0)->mainLinks.size(), 1);

    // The cord is the scene's own: the device's value reaches the output it leads to.
    sync();
    log.take();
    feed ("Pitch", 1.0f);
    EXPECT_EQ (log.take(), std::vector<float> ({127.0f}));

    // A release away from every output connects nothing: two more cords make three.
    drag (portOf (1), portOf (1) + juce::Point<int> (150, 200));
    patch (1, 2);
    patch (0, 0);
    EXPECT_EQ (cords().getNumChildren(), 3);
    pumpFor (100);
    EXPECT_EQ (canvas().getCordPaths().size(), 3);
    screenshot ("canvas-nodes-and-cords");

    // One undo per drawn cord.
    getGlobalUndoManager()->undo();
    EXPECT_FALSE (cordBetween (0, 0).isValid());
    EXPECT_TRUE (cordBetween (1, 2).isValid());
}

TEST_F (CanvasWindowTest, AClickNearACordSelectsItAndBackspaceRemovesOnlyThatCord)
{
    patch (0, 0);
    patch (1, 2);
    pumpFor (100);

    // Click on the empty canvas a few pixels off the middle of the first cord.
    const auto& path = canvas().getCordPaths().getReference (0);
    const auto middle = path.getPointAlongPath (path.getLength() / 2).roundToInt();
    click (onScreen (canvas(), middle + juce::Point<int> (0, 4)));
    ASSERT_TRUE (pumpUntil ([this] { return canvas().isCordSelected(); }));
    screenshot ("canvas-cord-selected");

    key ("BackSpace");
    ASSERT_TRUE (pumpUntil ([this] { return !cordBetween (0, 0).isValid(); }));
    EXPECT_TRUE (cordBetween (1, 2).isValid());
    EXPECT_EQ (inputs().getNumChildren(), 2);
    EXPECT_EQ (getGlobalUndoManager()->getUndoDescription(), "Remove Patch Cord");

    // A click far from every cord selects none.
    click (onScreen (canvas(), {canvas().getWidth() / 2, canvas().getHeight() - 20}));
    EXPECT_TRUE (pumpUntil ([this] { return !canvas().isCordSelected(); }));
}

TEST_F (CanvasWindowTest, ALassoSelectsNodesAndBackspaceDeletesThemWithTheirCordsInOneStep)
{
    patch (0, 0);
    patch (1, 1);
    const auto before = scene().createCopy();

    // From the empty top-left corner down over both mapping inputs.
    const auto inputBottom = canvas().getInputNode (1)->getBottom();
    drag (onScreen (canvas(), {10, 5}), onScreen (canvas(), {200, inputBottom - 5}), false);
    ASSERT_TRUE (pumpUntil ([this] { return canvas().getNumSelected() == 2; }));
    screenshot ("canvas-lasso");
    input::release();
    pumpFor (100);

    EXPECT_EQ (Clipboard::getSelection().size(), 2);
    screenshot ("canvas-selection");

    key ("BackSpace");
    ASSERT_TRUE (pumpUntil ([this] { return inputs().getNumChildren() == 0; }));
    EXPECT_EQ (cords().getNumChildren(), 0);
    EXPECT_EQ (outputs().getNumChildren(), 3);
    EXPECT_EQ (canvas().getNumInputNodes(), 0);
    EXPECT_EQ (canvas().getNumSelected(), 0);

    getGlobalUndoManager()->undo();
    EXPECT_TRUE (scene().isEquivalentTo (before));
    EXPECT_EQ (canvas().getNumInputNodes(), 2);
    EXPECT_EQ (canvas().getInputNode (1)->mainLinks.size(), 1);
}

TEST_F (CanvasWindowTest, ClickingNodesSelectsThemAndATypedNumberConnectsTheSelectedInputs)
{
    click (centreOf (*canvas().getInputNode (0)));
    click (centreOf (*canvas().getInputNode (1)), {"shift"});
    ASSERT_TRUE (pumpUntil ([this] { return canvas().getNumSelected() == 2; }));
    EXPECT_EQ (Clipboard::getSelection().size(), 2);

    key ("3");
    ASSERT_TRUE (pumpUntil ([this] { return cords().getNumChildren() == 2; }));
    EXPECT_TRUE (cordBetween (0, 2).isValid());
    EXPECT_TRUE (cordBetween (1, 2).isValid());

    // Both connections were one gesture: one undo takes both back.
    getGlobalUndoManager()->undo();
    EXPECT_EQ (cords().getNumChildren(), 0);

    // A plain click selects only that node.
    click (centreOf (*canvas().getOutputNode (1)));
    ASSERT_TRUE (pumpUntil ([this] { return canvas().isOnlySelected (canvas().getOutputNode (1)); }));

    // M mutes the selected mapping output; M again unmutes it.
    key ("m");
    EXPECT_TRUE (pumpUntil ([this] { return (bool) outputs().getChild (1)[ModelIds::Mute]; }));
    key ("m");
    EXPECT_TRUE (pumpUntil ([this] { return !(bool) outputs().getChild (1)[ModelIds::Mute]; }));
}

TEST_F (CanvasWindowTest, ADeviceInputDroppedOnTheCanvasBecomesASelectedMappingInput)
{
    const auto target = onScreen (canvas(), {150, 300});
    drag (centreOf (window->source), target, false);
    ASSERT_TRUE (pumpUntil ([this] { return window->isDragAndDropActive(); }));
    screenshot ("canvas-device-input-drag-over");

    input::release();
    ASSERT_TRUE (pumpUntil ([this] { return inputs().getNumChildren() == 3; }));
    pumpFor (100);

    const auto combination = inputs().getChild (2).getChildWithName (ModelIds::INPUTCOMBINATION);
    ASSERT_EQ (combination.getNumChildren(), 1);
    EXPECT_EQ (combination.getChild (0)[ModelIds::InputId].toString(), "Pitch");
    EXPECT_EQ (getGlobalUndoManager()->getUndoDescription(), "Add Mapping Input");

    // The new node arrives selected, on the canvas and program-wide.
    ASSERT_EQ (canvas().getNumInputNodes(), 3);
    EXPECT_TRUE (canvas().isOnlySelected (canvas().getInputNode (2)));
    EXPECT_TRUE (Clipboard::isSelected (canvas().getInputNode (2)));

    ASSERT_TRUE (getGlobalUndoManager()->undo());
    EXPECT_EQ (canvas().getNumInputNodes(), 2);
}

TEST_F (CanvasWindowTest, TheArrangementAreaShowsAHintWithoutScenesAndTheCurrentSceneOtherwise)
{
    juce::ValueTree empty (ModelIds::ARRANGEMENT);
    area.setArrangement (empty);
    pumpFor (50);
    EXPECT_TRUE (area.getHintLabel().isVisible());
    EXPECT_EQ (area.getHintLabel().getBounds(), juce::Rectangle<int> (220, 190, 800, 50));
    EXPECT_EQ (area.getHintLabel().getText(),
               "Add a scene using the \"+\" button at the top of the Scenes panel in the sidebar");
    screenshot ("arrangement-area-without-scenes");

    // Back to the project's arrangement: a switch shows the other scene's canvas shortly after.
    area.setArrangement (arrangements->getCurrentArrangementTree());
    EXPECT_FALSE (area.getHintLabel().isVisible());
    EXPECT_EQ (area.getNumSceneComponents(), 2);
    EXPECT_EQ (area.getCurrentSceneComponent(), area.getSceneComponent (0));

    // The page of something on the old scene goes when the scene changes.
    struct Page : InspectorComponent
    {
        void resizeHeader (juce::Rectangle<int>) override {}
    };
    struct Item : Inspectable
    {
        InspectorComponent* createInspector() override { return new Page(); }
    } item;
    auto* inspectors = InspectorContainerComponent::getInstance();
    inspectors->showInspectorFor (&item);
    ASSERT_NE (inspectors->getCurrentInspector(), nullptr);

    arrangements->getArrangement().switchToScene (1);
    ASSERT_TRUE (pumpUntil ([this] { return area.getCurrentSceneComponent() == area.getSceneComponent (1); }));
    EXPECT_FALSE (area.getSceneComponent (0)->isVisible());
    EXPECT_EQ (inspectors->getCurrentInspector(), nullptr);

    // A scene out of range hides every canvas.
    juce::ValueTree (arrangements->getCurrentArrangementTree()).setProperty (ModelIds::CurrentScene, 5, nullptr);
    ASSERT_TRUE (pumpUntil ([this] { return area.getCurrentSceneComponent() == nullptr; }));
}

TEST_F (CanvasWindowTest, DraggingALassoToTheBottomEdgeScrollsTheCanvas)
{
    for (int i = 0; i < 20; ++i)
        inputs().appendChild (makeMappingInputNode(), nullptr);

    ASSERT_TRUE (pumpUntil ([this] { return canvas().getHeight() > area.getHeight(); }));
    EXPECT_EQ (area.getViewport().getViewPositionY(), 0);

    const auto bottom = onScreen (area, {300, area.getHeight() - 10});
    input::drag (onScreen (area, {20, 300}), bottom, 6, false);

    // Each drag event near the edge scrolls a little.
    for (int i = 0; i < 10; ++i)
    {
        input::runTool ({"xdotool", "mousemove", juce::String (bottom.x + i), juce::String (bottom.y)});
        pumpFor (20);
    }

    ASSERT_TRUE (pumpUntil ([this] { return area.getViewport().getViewPositionY() > 0; }));
    input::release();
}

/*
 * Drives JUCE windows with real pointer and key events by running xdotool, and saves pictures of
 * components as PNG files. The input functions run the tool and pump the message loop between
 * steps, because the program under test shares this thread and handles the events only while the
 * loop runs. Most pointer actions go through moveTo first, and typing relies on focus, since the
 * keys go to the window holding the X input focus. The picture functions paint components into
 * images and do not read the display.
 */
#include "support/DesktopInput.h"

#include "support/MessageLoop.h"

namespace zarvin::test::DesktopInput
{
namespace
{
// Puts the action between key presses and releases in a single xdotool run. Holding shift for a
// click gives: xdotool keydown shift click 1 keyup shift. Without held keys the action stands
// alone.
juce::StringArray withHeldKeys (const juce::StringArray& heldKeys, const juce::StringArray& action)
{
    juce::StringArray arguments{"xdotool"};

    for (const auto& key : heldKeys)
        arguments.addArray ({"keydown", key});

    arguments.addArray (action);

    for (const auto& key : heldKeys)
        arguments.addArray ({"keyup", key});

    return arguments;
}

juce::String number (int value)
{
    return juce::String (value);
}

/** Moves the pointer and waits until it is there; xdotool's wait never ends
    when the pointer is there already. */
void moveTo (juce::Point<int> screenPoint)
{
    if (juce::Desktop::getMousePosition() != screenPoint)
        runTool ({"xdotool", "mousemove", "--sync", number (screenPoint.x), number (screenPoint.y)});
}
} // namespace

// Returns the trimmed standard output. A tool that cannot be started gives an empty string, just
// as one that prints nothing does, so callers cannot tell the two apart. The calling thread is
// blocked meanwhile and no messages are pumped here.
juce::String runTool (const juce::StringArray& arguments, int timeoutMs)
{
    juce::ChildProcess process;

    if (!process.start (arguments, juce::ChildProcess::wantStdOut))
        return {};

    // A tool that waits for something the display never does (a focus that a busy
    // display lost) is stopped: reading its output first would wait with it for ever.
    // What these tools print fits in the pipe, so waiting before reading is safe.
    if (!process.waitForProcessToFinish (timeoutMs))
        process.kill();

    return process.readAllProcessOutput().trim();
}

bool showWindow (juce::Component& window, juce::Rectangle<int> screenBounds)
{
    window.setBounds (screenBounds);
    window.setOpaque (true);

    if (!window.isOnDesktop())
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);

    window.setVisible (true);
    window.toFront (true);

    // Being visible is not enough: the window must also have a peer and stand where it was asked
    // to, or clicks worked out from its bounds would miss.
    const bool shown = pumpUntil (
        [&window]
        {
            auto* peer = window.getPeer();
            return peer != nullptr && window.isShowing() &&
                   window.getScreenPosition() == window.getBounds().getPosition();
        });

    // Focus is asked for even when the wait ran out; the result still tells only whether the
    // window was shown in place.
    focus (window);
    return shown;
}

void focus (juce::Component& component)
{
    // On X11 the native handle is the window's id, which xdotool takes as a number. The sync
    // option waits for the focus to arrive, so the run is limited to 5 s. Without a peer there is
    // only the short pump below.
    if (auto* peer = component.getPeer())
        runTool ({"xdotool", "windowfocus", "--sync", number ((int) (juce::pointer_sized_int) peer->getNativeHandle())},
                 5000);

    pumpFor (100);
}

void clickAt (juce::Point<int> screenPoint, int button, const juce::StringArray& heldKeys)
{
    moveTo (screenPoint);
    // Lets the component under the pointer handle the move before the press arrives.
    pumpFor (30);
    runTool (withHeldKeys (heldKeys, {"click", number (button)}));
}

void clickAndHold (juce::Point<int> screenPoint)
{
    moveTo (screenPoint);
    pumpFor (50);
    runTool ({"xdotool", "mousedown", "1"});
    // Press and release are separate runs, so the loop can deliver the press and act on it while
    // the button is still down.
    pumpFor (150);
    runTool ({"xdotool", "mouseup", "1"});
}

void clickIn (juce::Component& component, juce::Rectangle<int> localArea, int button, const juce::StringArray& heldKeys)
{
    clickAt (component.localPointToGlobal (localArea.getCentre()), button, heldKeys);
}

void click (juce::Component& component, int button, const juce::StringArray& heldKeys)
{
    clickIn (component, component.getLocalBounds(), button, heldKeys);
}

// Clicks up to three times, waiting up to 10 s for done after each click. A slow but successful
// click may be followed by another, so use it where a repeated click does no harm.
bool clickUntil (juce::Component& component, const std::function<bool()>& done, int button,
                 const juce::StringArray& heldKeys)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        click (component, button, heldKeys);

        if (pumpUntil (done, 10000))
            return true;

        // Keeps the next attempt from joining this click into a double click.
        waitOutDoubleClick();
    }

    return false;
}

void doubleClickAt (juce::Point<int> screenPoint)
{
    moveTo (screenPoint);
    pumpFor (30);
    // Both clicks come from one run, 80 ms apart; two runs with pumping between them could exceed
    // the double-click time.
    runTool ({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
}

void doubleClick (juce::Component& component)
{
    doubleClickAt (component.localPointToGlobal (component.getLocalBounds().getCentre()));
}

void drag (juce::Point<int> fromScreen, juce::Point<int> toScreen, int steps, bool letGo)
{
    moveTo (fromScreen);
    runTool ({"xdotool", "mousedown", "1"});
    pumpFor (50);

    for (int step = 1; step <= steps; ++step)
    {
        // Multiplying before dividing makes the last step land exactly on the target. From (0, 0)
        // to (100, 40) in 4 steps the pointer visits (25, 10), (50, 20), (75, 30) and (100, 40).
        moveTo (fromScreen + (toScreen - fromScreen) * step / steps);
        pumpFor (40);
    }

    // With letGo false the button stays down, and the caller has to call release later.
    if (letGo)
        release();
}

void release()
{
    runTool ({"xdotool", "mouseup", "1"});
}

void dragAlong (const juce::Array<juce::Point<int>>& screenPoints)
{
    moveTo (screenPoints.getFirst());
    runTool ({"xdotool", "mousedown", "1"});
    pumpFor (50);

    // Starts at the second point, since the press was made at the first. The small step goes 6
    // pixels up when the next point is higher, otherwise 6 down, even if the points differ only
    // sideways.
    for (int i = 1; i < screenPoints.size(); ++i)
    {
        // A small step first, so the press turns into a drag where it began.
        moveTo (screenPoints[i - 1].translated (0, screenPoints[i].y < screenPoints[i - 1].y ? -6 : 6));
        pumpFor (40);
        moveTo (screenPoints[i]);
        pumpFor (60);
    }

    runTool ({"xdotool", "mouseup", "1"});
}

void pressKeys (const juce::StringArray& keys)
{
    juce::StringArray arguments{"xdotool", "key", "--delay", "40"};
    arguments.addArray (keys);
    runTool (arguments);
}

void typeText (const juce::String& text)
{
    runTool ({"xdotool", "type", "--delay", "30", text});
}

void typeInto (juce::Component& entry, const juce::String& text, bool doubleClickToEdit)
{
    // On a busy machine a click can be missed, or two clicks arrive too far apart: try again.
    auto* label = dynamic_cast<juce::Label*> (&entry);
    // An entry that is not a label counts as editing at once, so it gets a single attempt. A label
    // must have its text editor open and holding the keyboard focus.
    const auto editing = [label]
    { return label == nullptr || (label->isBeingEdited() && label->getCurrentTextEditor()->hasKeyboardFocus (false)); };

    // The first attempt is made in any case; later ones follow only while editing has not begun.
    for (int attempt = 0; attempt < 3 && (attempt == 0 || !editing()); ++attempt)
    {
        waitOutDoubleClick();

        if (doubleClickToEdit)
            doubleClick (entry);
        else
            click (entry);

        pumpUntil (editing, 2000);
    }

    focus (entry); // the keys go to the window that has the X input focus
    pumpFor (200);
    // Selects the old text, so that typing replaces it instead of adding to it.
    pressKeys ({"ctrl+a"});
    typeText (text);
    pressKeys ({"Return"});
    pumpUntil ([label] { return label == nullptr || !label->isBeingEdited(); }, 2000);
    pumpFor (200);
}

void waitOutDoubleClick()
{
    // The extra 100 ms puts the next click clearly past the limit.
    pumpFor (juce::MouseEvent::getDoubleClickTimeout() + 100);
}

namespace
{
juce::File writeToGallery (const juce::Image& image, const juce::String& name, const juce::File& galleryFolder)
{
    galleryFolder.createDirectory();
    const auto file = galleryFolder.getChildFile (name + ".png");
    // A JUCE file stream opened on an existing file writes on from its end, so an old picture has
    // to go first.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return file;
}
} // namespace

juce::File saveToGallery (juce::Component& component, const juce::String& name, const juce::File& galleryFolder)
{
    return writeToGallery (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), name,
                           galleryFolder);
}

juce::File saveScreenToGallery (juce::Component& component, const juce::String& name, const juce::File& galleryFolder)
{
    const auto area = component.getScreenBounds();
    // At least one pixel each way, so that an empty component still gives a valid image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    juce::Graphics g (image);
    g.drawImageAt (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), 0, 0);

    // The desktop lists its windows from the back to the front.
    auto& desktop = juce::Desktop::getInstance();
    auto* own = component.getTopLevelComponent();
    // Windows listed before the component's own one lie behind it and are skipped; those after it
    // are painted over the snapshot in stacking order.
    bool aboveOwn = false;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);

        if (window == own)
        {
            aboveOwn = true;
            continue;
        }

        const auto bounds = window->getScreenBounds();

        // Positions are shifted from the screen to the image: with the area at (100, 50), a window
        // at (130, 90) is drawn at (30, 40).
        if (aboveOwn && window->isVisible() && bounds.intersects (area))
            g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f),
                           bounds.getX() - area.getX(), bounds.getY() - area.getY());
    }

    return writeToGallery (image, name, galleryFolder);
}
} // namespace zarvin::test::DesktopInput

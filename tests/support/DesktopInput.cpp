#include "support/DesktopInput.h"

#include "support/MessageLoop.h"

namespace zarvin::test::DesktopInput
{
namespace
{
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
} // namespace

juce::String runTool (const juce::StringArray& arguments, int timeoutMs)
{
    juce::ChildProcess process;

    if (!process.start (arguments, juce::ChildProcess::wantStdOut))
        return {};

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (timeoutMs);
    return output.trim();
}

bool showWindow (juce::Component& window, juce::Rectangle<int> screenBounds)
{
    window.setBounds (screenBounds);
    window.setOpaque (true);

    if (!window.isOnDesktop())
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);

    window.setVisible (true);
    window.toFront (true);

    const bool shown = pumpUntil (
        [&window]
        {
            auto* peer = window.getPeer();
            return peer != nullptr && window.isShowing() &&
                   window.getScreenPosition() == window.getBounds().getPosition();
        });

    if (auto* peer = window.getPeer())
        runTool (
            {"xdotool", "windowfocus", "--sync", number ((int) (juce::pointer_sized_int) peer->getNativeHandle())});

    pumpFor (100);
    return shown;
}

void clickAt (juce::Point<int> screenPoint, int button, const juce::StringArray& heldKeys)
{
    runTool ({"xdotool", "mousemove", "--sync", number (screenPoint.x), number (screenPoint.y)});
    pumpFor (30);
    runTool (withHeldKeys (heldKeys, {"click", number (button)}));
}

void clickIn (juce::Component& component, juce::Rectangle<int> localArea, int button, const juce::StringArray& heldKeys)
{
    clickAt (component.localPointToGlobal (localArea.getCentre()), button, heldKeys);
}

void click (juce::Component& component, int button, const juce::StringArray& heldKeys)
{
    clickIn (component, component.getLocalBounds(), button, heldKeys);
}

void doubleClick (juce::Component& component)
{
    const auto centre = component.localPointToGlobal (component.getLocalBounds().getCentre());
    runTool ({"xdotool", "mousemove", "--sync", number (centre.x), number (centre.y)});
    pumpFor (30);
    runTool ({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
}

void drag (juce::Point<int> fromScreen, juce::Point<int> toScreen, int steps, bool letGo)
{
    runTool ({"xdotool", "mousemove", "--sync", number (fromScreen.x), number (fromScreen.y), "mousedown", "1"});
    pumpFor (50);

    for (int step = 1; step <= steps; ++step)
    {
        const auto point = fromScreen + (toScreen - fromScreen) * step / steps;
        runTool ({"xdotool", "mousemove", "--sync", number (point.x), number (point.y)});
        pumpFor (40);
    }

    if (letGo)
        release();
}

void release()
{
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

void waitOutDoubleClick()
{
    pumpFor (juce::MouseEvent::getDoubleClickTimeout() + 100);
}

juce::File saveToGallery (juce::Component& component, const juce::String& name, const juce::File& galleryFolder)
{
    galleryFolder.createDirectory();
    const auto file = galleryFolder.getChildFile (name + ".png");
    file.deleteFile();

    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return file;
}
} // namespace zarvin::test::DesktopInput

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvin::test
{

/** Real input on the test's display, sent with xdotool as a person's mouse
    and keyboard would, and pictures of windows for the gallery. The calls
    return once the X server has the events; pump the message loop (pumpUntil)
    to let the program see them. Message thread. */
namespace DesktopInput
{
/** Runs a tool of the display and returns what it printed. Any thread. */
juce::String runTool (const juce::StringArray& arguments, int timeoutMs = 20000);

/** Puts the component's window on the desktop at a fixed place, brings it to
    the front with keyboard focus and waits until the display shows it. */
bool showWindow (juce::Component& window, juce::Rectangle<int> screenBounds);

/** Gives the component's window the keyboard focus, as a window manager would on a click. */
void focus (juce::Component& component);

/** A click of the button (1 left, 3 right) at the point on the screen, with
    the keys held ("shift", "ctrl", "alt"). */
void clickAt (juce::Point<int> screenPoint, int button = 1, const juce::StringArray& heldKeys = {});

/** A click at the centre of a component (or of an area inside it). */
void click (juce::Component& component, int button = 1, const juce::StringArray& heldKeys = {});
void clickIn (juce::Component& component, juce::Rectangle<int> localArea, int button = 1,
              const juce::StringArray& heldKeys = {});
void doubleClick (juce::Component& component);

/** Clicks the component until done() holds, at most three times, as a person would click again
    when a loaded display lost the first click. Only for clicks that do no harm when repeated
    after they took effect. False when done() never held. */
bool clickUntil (juce::Component& component, const std::function<bool()>& done, int button = 1,
                 const juce::StringArray& heldKeys = {});

/** A click whose button stays down a moment, long enough for an open menu,
    which looks at the mouse on a timer, to see it. */
void clickAndHold (juce::Point<int> screenPoint);
void doubleClickAt (juce::Point<int> screenPoint);

/** Presses the mouse at one point, moves it in steps to another and lets go,
    unless told to keep the button down (let go later with release). */
void drag (juce::Point<int> fromScreen, juce::Point<int> toScreen, int steps = 10, bool letGo = true);

/** Lets go of the first mouse button. */
void release();

/** Presses the mouse at the first point, moves it straight to each further point and lets go. */
void dragAlong (const juce::Array<juce::Point<int>>& screenPoints);

/** Presses keys by their X names ("Return", "Delete", "ctrl+z"). */
void pressKeys (const juce::StringArray& keys);

/** Types the text into whatever has the keyboard focus. */
void typeText (const juce::String& text);

/** Clicks (or double-clicks) a text entry until it edits, types over its text with the window
    holding the X input focus, presses Return and waits until the edit has ended. */
void typeInto (juce::Component& entry, const juce::String& text, bool doubleClickToEdit = false);

/** Lets the message loop run until no click is counted as part of an earlier one. */
void waitOutDoubleClick();

/** Writes the component as drawn (children included) to the gallery folder as name.png. */
juce::File saveToGallery (juce::Component& component, const juce::String& name, const juce::File& galleryFolder);

/** Writes the component's area of the screen as the program draws it to the gallery folder as
    name.png: the component, then every other window of the program over it (an open menu, a
    call-out, an alert), in their order on the screen. */
juce::File saveScreenToGallery (juce::Component& component, const juce::String& name, const juce::File& galleryFolder);
} // namespace DesktopInput

} // namespace zarvin::test

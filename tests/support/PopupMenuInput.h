#pragma once

#include "support/DesktopInput.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>

namespace zarvin::test
{

/** Whether a menu (or any modal window) is open. */
inline bool modalWindowIsOpen()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

/** The visible entries of the open menu from the top (separators and section headers counted);
    empty when no menu is open. */
inline juce::Array<juce::Component*> openMenuEntries()
{
    juce::Array<juce::Component*> entries;

    if (!modalWindowIsOpen())
        return entries;

    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);

    for (auto* child : menu->getChildren())
        if (child->isVisible() && child->getHeight() > 0)
            entries.add (child);

    std::sort (entries.begin(), entries.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    return entries;
}

/** A menu ignores a click that ends within 250 ms of its opening, so that the click that opened
    it cannot choose an entry as well. Waits well past that, counted from when the menu is seen open
    (it opened before that), however fast the clicks that follow are made. */
inline void waitUntilMenuTakesClicks()
{
    pumpFor (300);
}

/** Clicks the entry of the menu that is open at the position (from the top, separators counted)
    as a person would. False when no menu is open, it has no such entry, or it stayed open. */
inline bool chooseFromOpenMenu (int entryPosition)
{
    if (!pumpUntil (modalWindowIsOpen))
        return false;

    waitUntilMenuTakesClicks();
    const auto entries = openMenuEntries();
    if (entryPosition >= entries.size())
        return false;

    DesktopInput::click (*entries[entryPosition]);
    const bool closed = pumpUntil ([] { return !modalWindowIsOpen(); });
    pumpFor (50);
    DesktopInput::waitOutDoubleClick();
    return closed;
}

/** Opens a menu with open() (which may do nothing while one is open already) and clicks the
    entry at the position (from the bottom when negative: -1 is the last) until done() holds, at most
    three times. On a heavily loaded display a menu can lose the keyboard focus and close before a
    click reaches it; a person would open it again. False when done() never held. */
inline bool chooseFromMenuUntil (const std::function<void()>& open, int entryPosition,
                                 const std::function<bool()>& done)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        open();

        if (pumpUntil (modalWindowIsOpen))
        {
            const int entries = openMenuEntries().size();
            const int position = entryPosition < 0 ? entries + entryPosition : entryPosition;

            if (position >= 0 && chooseFromOpenMenu (position) && pumpUntil (done, 5000))
                return true;
        }

        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpFor (100);
        DesktopInput::waitOutDoubleClick();
    }

    return false;
}

/** Right-clicks the area of the component, then clicks the entry of the menu that opens at the
    position (from the top, separators counted) as a person would; again, at most three times, when
    no menu opened or it stayed open after the click. False when it never closed on the click. */
inline bool chooseFromContextMenu (juce::Component& component, juce::Rectangle<int> localArea, int entryPosition)
{
    return chooseFromMenuUntil ([&] { DesktopInput::clickIn (component, localArea, 3); }, entryPosition,
                                [] { return true; });
}

/** Opens a combo box's list with a held click and clicks the entry at the position. */
inline bool chooseFromComboBox (juce::ComboBox& box, int entryPosition)
{
    return chooseFromMenuUntil ([&] { DesktopInput::clickAndHold (box.getScreenBounds().getCentre()); }, entryPosition,
                                [] { return true; });
}

} // namespace zarvin::test

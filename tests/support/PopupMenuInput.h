#pragma once

#include "support/DesktopInput.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace zarvin::test
{

/** Whether a menu (or any modal window) is open. */
inline bool modalWindowIsOpen()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

/** Waits for a menu to open, then clicks the entry at the position (from the top, separators
    counted) as a person would. False when no menu opened, it has no such entry, or it stayed open. */
inline bool chooseFromOpenMenu (int entryPosition)
{
    if (!pumpUntil (modalWindowIsOpen))
        return false;

    pumpFor (150);
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    juce::Array<juce::Component*> entries;

    for (auto* child : menu->getChildren())
        if (child->isVisible() && child->getHeight() > 0)
            entries.add (child);

    std::sort (entries.begin(), entries.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });

    if (entryPosition >= entries.size())
        return false;

    DesktopInput::click (*entries[entryPosition]);
    const bool closed = pumpUntil ([] { return !modalWindowIsOpen(); });
    pumpFor (50);
    DesktopInput::waitOutDoubleClick();
    return closed;
}

/** Right-clicks the area of the component, then clicks the entry of the menu that opens at the
    position (from the top, separators counted). */
inline bool chooseFromContextMenu (juce::Component& component, juce::Rectangle<int> localArea, int entryPosition)
{
    DesktopInput::clickIn (component, localArea, 3);
    return chooseFromOpenMenu (entryPosition);
}

} // namespace zarvin::test

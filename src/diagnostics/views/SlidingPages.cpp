/*
 * Holds pages by id and swaps them inside a host component with a sideways slide. show() moves
 * current to previous before it animates, so the caller can ask for both afterwards.
 */
#include "diagnostics/views/SlidingPages.h"

SlidingPages::SlidingPages (juce::Component& hostToUse, int millisecondsToSlide)
    : host (hostToUse)
    , slideMilliseconds (millisecondsToSlide)
{
}

SlidingPages::~SlidingPages()
{
    animator.cancelAllAnimations (false);
}

void SlidingPages::add (int id, std::shared_ptr<juce::Component> page)
{
    pages[id] = std::move (page);
}

bool SlidingPages::show (int id)
{
    const auto found = pages.find (id);

    if (found == pages.end())
        return false;

    if (found->second == current)
    {
        host.resized();
        return false;
    }

    // Held as a shared pointer, so the leaving page stays alive during its slide even if add()
    // replaces it.
    previous = current;
    current = found->second;
    host.addAndMakeVisible (*current);

    const auto width = host.getWidth(), height = host.getHeight();

    if (previous != nullptr)
    {
        // Starts just outside the right edge. In a host 900 wide the new page runs from x = 900 to
        // 0 while the old one runs from 0 to -900, side by side at the same steady speed.
        current->setBounds (width, 0, width, height);
        animator.animateComponent (current.get(), {0, 0, width, height}, 1.0f, slideMilliseconds, true, 1.0, 1.0);
        animator.animateComponent (previous.get(), {-width, 0, width, height}, 1.0f, slideMilliseconds, true, 1.0, 1.0);
    }
    else
    {
        current->setBounds (0, 0, width, height);
    }

    return true;
}

void SlidingPages::layOut()
{
    if (current != nullptr)
        current->setBounds (host.getLocalBounds());
}

void SlidingPages::clear()
{
    // The animator must let go of the pages before they are released; false leaves them where they
    // are instead of jumping to the end.
    animator.cancelAllAnimations (false);

    for (auto& [id, page] : pages)
        host.removeChildComponent (page.get());

    current.reset();
    previous.reset();
    pages.clear();
}

std::shared_ptr<juce::Component> SlidingPages::find (int id) const
{
    const auto found = pages.find (id);
    return found != pages.end() ? found->second : nullptr;
}

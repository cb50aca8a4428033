#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

/** The pages of a wizard, shown one at a time in the host component: a page
    that arrives slides in from the right while the page leaving slides out to
    the left. The host owns this and lays out the current page in its resized().
    Message thread only. */
class SlidingPages
{
public:
    SlidingPages (juce::Component& host, int slideMilliseconds);
    ~SlidingPages();

    /** Adds (or replaces) the page with this id; it becomes a child of the host when shown. */
    void add (int id, std::shared_ptr<juce::Component> page);

    /** Slides the page in. Returns true when a page other than the current one
        arrived; the current page makes the host lay itself out again, and an
        unknown id does nothing (both return false). */
    bool show (int id);

    /** Gives the current page all of the host (for the host's resized()). */
    void layOut();

    /** Stops the slide, takes the pages out of the host and forgets them. */
    void clear();

    std::shared_ptr<juce::Component> find (int id) const;
    juce::Component* get (int id) const { return find (id).get(); }
    juce::Component* getCurrent() const noexcept { return current.get(); }
    juce::Component* getPrevious() const noexcept { return previous.get(); }
    bool isSliding() const noexcept { return animator.isAnimating(); }

private:
    juce::Component& host;
    const int slideMilliseconds;
    std::map<int, std::shared_ptr<juce::Component>> pages;
    std::shared_ptr<juce::Component> current, previous;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE (SlidingPages)
};

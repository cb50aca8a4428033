#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** One area of the main component: the view that fills it and, for views
    that follow it, how the view is told the current "ARRANGEMENT" node. */
struct MainArea
{
    std::unique_ptr<juce::Component> view;
    std::function<void (const juce::ValueTree& arrangement)> showArrangement;

    /** An area whose view does not follow the arrangement. */
    template <typename View>
    static MainArea of (std::unique_ptr<View> view)
    {
        return {std::move (view), {}};
    }

    /** An area whose view is told the current arrangement through its member function. */
    template <typename View>
    static MainArea of (std::unique_ptr<View> view, void (View::*show) (const juce::ValueTree&))
    {
        auto* target = view.get();
        return {std::move (view),
                [target, show] (const juce::ValueTree& arrangement) { (target->*show) (arrangement); }};
    }
};

/** The views of the main component's areas. Each is made by one function here,
    so a finished view replaces its placeholder in one line. */
namespace MainAreas
{
/** The toolbar across the top, under the menu bar; made with the project tree. */
MainArea makeToolbar (const juce::ValueTree& projectTree);
/** The sidebar at the left, with its panels. */
MainArea makeSidebar (const juce::ValueTree& projectTree);
/** The canvas area of the current arrangement, right of the sidebar. */
MainArea makeArrangementArea (const juce::ValueTree& projectTree);
} // namespace MainAreas

#pragma once

#include "app/MainArea.h"
#include "app/ZarvinCommandTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZarvinWindow;

/** The main component: the content of the main window for one open project.
    It lays out the menu bar, the toolbar, the sidebar, the arrangement area
    and the program-wide inspector host, keeps the window's title and the
    project's saved flag in step with changes of the project tree, and tells
    the arrangement area and the sidebar when the current arrangement changes.
    Message thread only. */
class ZarvinComponent final : public juce::Component,
                              public ZarvinCommandTarget,
                              private juce::ValueTree::Listener,
                              private juce::MessageListener
{
public:
    static constexpr int defaultWidth = 1240;
    static constexpr int defaultHeight = 685;

    /** The window whose title it keeps (may be null); the commands are
        registered with the command manager (may be null). */
    ZarvinComponent (juce::ValueTree projectTree, ZarvinWindow* window,
                     juce::ApplicationCommandManager* commandManager = nullptr);
    ~ZarvinComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Binds the arrangement area and the sidebar to the current arrangement. */
    void switchArrangement();

    /** The title the window takes after any change of the project: the
        project's name without its extension (ProjectFiles::getProjectName), as
        after a save, and " *". */
    static juce::String titleOfUnsavedProject();

    /** The title of a window that shows a project just saved or read from its file. */
    static juce::String titleOfSavedProject();

    juce::Component& getToolbar() noexcept { return *toolbar.view; }
    juce::Component& getSidebar() noexcept { return *sidebar.view; }
    juce::Component& getArrangementArea() noexcept { return *arrangementArea.view; }
    juce::MenuBarComponent& getMenuBar() noexcept { return menuBar; }
    juce::Component& getInspectorHost() noexcept;

private:
    class NewTitle;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { projectChildrenChanged(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { projectChildrenChanged(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { projectChildrenChanged(); }
    void handleMessage (const juce::Message& message) override;

    void projectChildrenChanged();
    void setWindowTitle (const juce::String& title);
    void showWindowTitle (const juce::String& title) override { setWindowTitle (title); }

    MainArea toolbar, sidebar, arrangementArea;
    juce::MenuBarComponent menuBar;
    juce::ValueTree projectTree;
    ZarvinWindow* window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvinComponent)
};

/*
 * Tracks open tool windows in a map from kind to safe pointer and scope. An entry can outlive its
 * window, so lookups and deletions read the safe pointer and accept null.
 */
#include "app/DialogKeeper.h"

DialogKeeper::~DialogKeeper()
{
    closeAll();
}

void DialogKeeper::closeAll()
{
    // A window that has already closed reads null here, and deleting null does nothing.
    for (auto& entry : windows)
        delete entry.second.window.getComponent();

    windows.clear();
}

void DialogKeeper::closeProjectWindows()
{
    for (auto it = windows.begin(); it != windows.end();)
    {
        if (it->second.scope == Scope::project)
        {
            delete it->second.window.getComponent();
            // Continues from the iterator erase returns, since the erased one is no longer valid.
            it = windows.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

juce::DialogWindow* DialogKeeper::open (const juce::String& kind, std::unique_ptr<juce::Component> content,
                                        const juce::String& title, Scope scope)
{
    // Must come before the entry is overwritten below, or the earlier window would stay open with
    // nothing holding it.
    close (kind);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content.release());
    options.dialogTitle = title;

    // The window deletes itself when it is closed; the safe pointer then reads null.
    auto* window = options.launchAsync();
    windows[kind] = {window, scope};
    return window;
}

juce::DialogWindow* DialogKeeper::get (const juce::String& kind) const
{
    const auto found = windows.find (kind);
    return found != windows.end() ? found->second.window.getComponent() : nullptr;
}

void DialogKeeper::close (const juce::String& kind)
{
    const auto found = windows.find (kind);

    if (found != windows.end())
    {
        delete found->second.window.getComponent();
        windows.erase (found);
    }
}

#pragma once

#include "ui/Labels.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The one-line summary of an arrangement's associated files in the
    arrangement table ("x.txt (+2 others)"); a double click opens the
    "Associated Files" dialog on that arrangement. The text is computed when
    the cell is made. A dialog still open goes with the cell. Message thread only. */
class AssociatedFileListComponent : public juce::Component
{
public:
    explicit AssociatedFileListComponent (const juce::ValueTree& arrangementTree);
    ~AssociatedFileListComponent() override;

    /** The summary of a list of entries. */
    static juce::String summaryOf (const juce::StringArray& files);

    juce::String getSummary() const { return summaryLabel.getText(); }
    juce::DialogWindow* getOpenDialog() const noexcept { return openDialog.getComponent(); }

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;

private:
    juce::ValueTree arrangementTree;
    LightLabel summaryLabel;
    juce::Component::SafePointer<juce::DialogWindow> openDialog;

    JUCE_DECLARE_NON_COPYABLE (AssociatedFileListComponent)
};

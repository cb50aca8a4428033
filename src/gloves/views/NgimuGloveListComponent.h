#pragma once

#include "gloves/NgimuGloveChooser.h"
#include "gloves/NgimuGloveInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class DeviceRemovalWatcher;

namespace NgimuGloveHelpers
{

/** The list of found gloves the user chooses from when a scan offers several:
    each row shows the glove's hand, how it is reached (Wi-Fi or USB) and its
    name and serial number. The row under the pointer is lit; a click on a row
    takes that glove and closes the dialog around the list. Message thread only. */
class DeviceListComponent : public juce::Component, private juce::ListBoxModel
{
public:
    static constexpr int rowHeight = 50;
    static constexpr int width = 400;
    static constexpr int height = 300;
    static constexpr int bottomMargin = 20; // below the list

    explicit DeviceListComponent (std::vector<GloveInfo> gloves);
    ~DeviceListComponent() override;

    /** The glove clicked, or an empty record while none is. */
    const GloveInfo& getSelected() const noexcept { return selected; }

    juce::ListBox& getListBox() noexcept { return list; }

    /** Shows the list in a modal dialog titled "Scanning for gloves..." (Escape
        closes it) and returns at once; when the dialog has closed, onChosen is
        told the glove clicked, or an empty record when it was closed without a
        choice. The dialog closes by itself, with no choice, when forDevice (if
        given) leaves the device list. */
    static void choose (const std::vector<GloveInfo>& gloves, const Device* forDevice, GloveChosen onChosen);

    /** Closes the dialog around the list with no choice. */
    void closeWithoutChoice();

    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    std::vector<GloveInfo> gloves;
    GloveInfo selected;
    juce::ListBox list;
    std::unique_ptr<DeviceRemovalWatcher> deviceWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceListComponent)
};

} // namespace NgimuGloveHelpers

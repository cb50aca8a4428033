/*
 * Lets the user pick one glove from a list in a modal dialog, without blocking the caller.
 * choose() hands the list to the dialog and returns; a row click or closeWithoutChoice() then
 * settles the selection and ends the modal state, and the modal callback reads that selection and
 * passes it on. The selection must therefore be final before exitModalState() is called. A removal
 * watcher, owned by the list, can end the dialog when the device it serves goes away.
 */
#include "gloves/views/NgimuGloveListComponent.h"

#include "devices/views/DeviceRemovalWatcher.h"
#include "gloves/NgimuGloveChooser.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace NgimuGloveHelpers
{
namespace
{
// Scales the icon to fit the square with its proportions kept, and centres it. An empty path draws
// nothing.
void fillFitted (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> square)
{
    if (!icon.isEmpty())
        g.fillPath (icon, icon.getTransformToScaleToFit (square, true, juce::Justification::centred));
}
} // namespace

DeviceListComponent::DeviceListComponent (std::vector<GloveInfo> gloveList)
    : gloves (std::move (gloveList))
{
    list.setModel (this);
    list.setRowHeight (rowHeight);
    // The row under the pointer lights up: the one a click takes.
    list.setMouseMoveSelectsRows (true);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
    addAndMakeVisible (list);
    // Comes last because it triggers resized(), which places the list.
    setSize (width, height);
}

DeviceListComponent::~DeviceListComponent()
{
    // The list is a member and is destroyed after this body, so it lets go of its model while the
    // model is still whole.
    list.setModel (nullptr);
}

void DeviceListComponent::choose (const std::vector<GloveInfo>& gloves, const Device* forDevice, GloveChosen onChosen)
{
    auto content = std::make_unique<DeviceListComponent> (gloves);
    // Taken before release() below gives the content away; from then on the dialog decides how
    // long the list lives.
    juce::Component::SafePointer<DeviceListComponent> shownList (content.get());

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Scanning for gloves...";
    options.content.setOwned (content.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.dialogBackgroundColour = juce::Colours::black;

    // Modal without a loop of its own: the answer comes from the message loop
    // when the dialog closes (before the dialog and the list are deleted).
    auto* dialog = options.create();
    // The modal result is ignored, since a click and a closing without choice both end with 0;
    // only getSelected() tells them apart. The last argument has the dialog delete itself once it
    // is dismissed.
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [shownList, onChosen = std::move (onChosen)] (int)
                                 { onChosen (shownList != nullptr ? shownList->getSelected() : GloveInfo()); }),
                             true);

    // Set up only after enterModalState(): check() may close the dialog straight away, and the
    // callback must already be in place to report the empty record.
    if (forDevice != nullptr && shownList != nullptr)
    {
        const auto closeList = [shownList]
        {
            if (shownList != nullptr)
                shownList->closeWithoutChoice();
        };
        shownList->deviceWatcher = std::make_unique<DeviceRemovalWatcher> (*forDevice, closeList);
        // A device already gone closes it at once.
        shownList->deviceWatcher->check();
    }
}

void DeviceListComponent::closeWithoutChoice()
{
    // Cleared first, because the modal callback reads it once the dialog ends.
    selected = GloveInfo();

    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
    {
        // Hidden at once, as the callback and the deletion follow later from the message loop.
        dialog->setVisible (false);
        dialog->exitModalState (0);
    }
}

void DeviceListComponent::resized()
{
    // At the initial height of 300 the list gets 280, room for five full rows of 50 and part of a
    // sixth.
    list.setBounds (0, 0, getWidth(), juce::jmax (0, getHeight() - bottomMargin));
}

int DeviceListComponent::getNumRows()
{
    return (int) gloves.size();
}

void DeviceListComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    // A ListBox can ask for rows past the last glove; those stay undrawn.
    if (!juce::isPositiveAndBelow (row, (int) gloves.size()))
        return;

    const auto& glove = gloves[(size_t) row];

    g.fillAll (isSelected ? juce::Colours::white : juce::Colours::black);
    // Drawn in the colour that shows on the row's fill.
    g.setColour (isSelected ? juce::Colours::black : juce::Colours::white);

    // A row of 400 by 50 gives an area of 365 by 30. The hand takes a 30 pixel square on the left
    // and the transport icon one on the right, which leaves 305 for the text.
    auto area = juce::Rectangle<int>::leftTopRightBottom (15, 10, width - 20, height - 10).toFloat();

    const auto handSide = juce::jmin (area.getWidth(), area.getHeight());
    // Any hand text other than exactly "left" gets the other icon.
    const auto& hand = Icons::get (glove.hand == "left" ? Icons::ngimuGlove : Icons::ngimuGloveOtherHand);
    fillFitted (g, hand, area.removeFromLeft (handSide));

    const auto transportSide = juce::jmin (area.getWidth(), area.getHeight());
    // Type 0 shows Wi-Fi, every other value USB.
    const auto& transport =
        glove.settings.type == 0 ? ZarvinLookAndFeel::getWifiIcon() : ZarvinLookAndFeel::getUsbIcon();
    fillFitted (g, transport, area.removeFromRight (transportSide));

    g.drawText (describeForChooser (glove), area, juce::Justification::centred, true);
}

void DeviceListComponent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (!juce::isPositiveAndBelow (row, (int) gloves.size()))
        return;

    // Stored before the dialog ends, since the callback takes its answer from here.
    selected = gloves[(size_t) row];

    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

} // namespace NgimuGloveHelpers

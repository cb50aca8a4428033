/*
 * Lays out and paints one sidebar panel and keeps its height in step with its node. The
 * constructor declares the properties, binds the node and takes the size from it. From then on a
 * resize by the bottom edge is written to the node in resized, and a rebuild from the node sets
 * the size again.
 */
#include "editors/sidebar/SidebarPanelComponent.h"

#include "editors/sidebar/SidebarIds.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

const juce::String SidebarPanelComponent::dragDescription{"SidebarPanel"};

namespace
{
constexpr int headerHeight = 21;
constexpr int edgeHeight = 5;
} // namespace

SidebarPanelComponent::SidebarPanelComponent (juce::ValueTree panelNode, const juce::String& name,
                                              SidebarPanelComponentChild* contentToOwn, int defaultHeight,
                                              bool withAddButton)
    : PropertyOwner (SidebarIds::SIDEBARPANEL)
    , content (contentToOwn)
{
    addProperty (SidebarIds::Height, defaultHeight);
    addProperty (SidebarIds::Name, name);
    constrainer.setMinimumHeight (minimumHeight);
    addAndMakeVisible (bottomEdge);
    addAndMakeVisible (*content);

    if (withAddButton)
    {
        addButton.setIcon (Icons::get (Icons::add), 5);
        addButton.setColour (juce::TextButton::buttonColourId, findColour (ZarvinLookAndFeel::grey6ColourId));
        addAndMakeVisible (addButton);
        addButton.onClick = [this] { content->addButtonClicked(); };
    }

    setTree (panelNode);

    // A saved height of 60, for example, is raised to 100 in the node itself, before the bounds
    // are taken from it.
    if ((int) getProperty (SidebarIds::Height) < minimumHeight)
        setProperty (SidebarIds::Height, minimumHeight);

    setBounds (getX(), getY(), width, (int) getProperty (SidebarIds::Height));
}

SidebarPanelComponent::~SidebarPanelComponent() = default;

void SidebarPanelComponent::rebuildFromTree()
{
    setSize (getWidth(), juce::jmax (minimumHeight, (int) getProperty (SidebarIds::Height)));
}

juce::Rectangle<int> SidebarPanelComponent::getHeaderArea() const
{
    return {0, 0, getWidth(), juce::jmin (getHeight(), headerHeight)};
}

void SidebarPanelComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Heights below the minimum are not stored: the panel list squeezes panels when it runs out of
    // room, and that must not replace the saved height. Skipping equal values stops the size and
    // the node from setting each other in turn.
    if (h >= minimumHeight && h != (int) getProperty (SidebarIds::Height))
        setProperty (SidebarIds::Height, h);

    // The header gets its space first, then the edge, then the content. A height of 240 gives 21,
    // 5 and 214; a height of 15 gives 15, 0 and 0, so no part becomes negative.
    const auto header = juce::jmin (h, headerHeight);
    const auto edge = juce::jmin (h - header, edgeHeight);
    bottomEdge.setBounds (0, h - edge, w, edge);

    // The button is made visible only if the panel was created with one, so visibility tells
    // whether it exists for the user.
    if (addButton.isVisible())
        addButton.setBounds (1, 1, juce::jmax (0, header - 2), juce::jmax (0, header - 2));

    content->setBounds (0, header, w, h - header - edge);
}

void SidebarPanelComponent::paint (juce::Graphics& g)
{
    const auto header = getHeaderArea();
    g.setColour (juce::Colour (0xffd8d8d8));
    g.fillRect (header);

    const auto w = getWidth();
    // Leaves a square for the button whether or not there is one, so titles line up: 21 + 10 puts
    // the text at x 31.
    const auto b = juce::jmin (w, header.getHeight());
    const auto textX = b + juce::jmin (w - b, 10);

    g.setFont (juce::Font (12.0f));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
    g.drawFittedText (content->getTitle(), textX, 0, w - textX, header.getHeight(), juce::Justification::centredLeft,
                      1);
}

void SidebarPanelComponent::mouseDrag (const juce::MouseEvent&)
{
    // mouseDrag is called again and again during one drag; the check starts it only once. The
    // panel passes itself as the source, which the panel list reads back.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        if (!container->isDragAndDropActive())
            container->startDragging (dragDescription, this);
}

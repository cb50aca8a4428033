/*
 * Shows the chords of an instrument tree as two columns of buttons and lets a click choose one. A
 * click only writes the chosen index to the tree; the outline, the lit button and the captions
 * follow from the tree's notifications, so changes made elsewhere show up in the same way. The
 * listener on the instrument also hears changes in the nodes below it, which is why the node is
 * checked as well as the property. A button's index is its chord's position in the chord list.
 */
#include "editors/instruments/ChordSelectionPanel.h"

#include "core/HelpText.h"
#include "outputs/ChordMachine.h"
#include "outputs/InstrumentIds.h"
#include "ui/ZarvinLookAndFeel.h"

void ChordSelectionButton::paintOverChildren (juce::Graphics& g)
{
    if (isCurrentChord)
    {
        g.setColour (juce::Colour (0xffffffff));
        g.drawRect (getLocalBounds(), 1);
    }
}

//==============================================================================
ChordSelectionPanel::ChordSelectionPanel (const juce::ValueTree& instrument)
    : InspectorPanelComponent ("Chord")
    , instrumentTree (instrument)
{
    setTooltip (HelpText::getText (7));
    const auto chords = instrumentTree.getChildWithName (InstrumentIds::CHORDLIST);

    for (int i = 0; i < ChordMachine::numChords; ++i)
    {
        auto* button = buttons.add (std::make_unique<ChordSelectionButton>());
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffa500));
        // The toggle state shows the chord played last and is set from the tree, so a click must
        // not flip it.
        button->setClickingTogglesState (false);
        button->setTooltip (HelpText::getText (7));

        const auto chord = chords.getChild (i);

        // Past the end of the list getChild gives an invalid tree, and that button gets no caption
        // here.
        if (chord.isValid())
            setChordButtonText (i, chord[InstrumentIds::ChordShortName].toString());

        addAndMakeVisible (button);
        button->addListener (this);
    }

    // JUCE ties a listener to this ValueTree object rather than to the shared node, so it has to
    // be registered on the member that lives as long as the panel.
    instrumentTree.addListener (this);
}

ChordSelectionPanel::~ChordSelectionPanel()
{
    instrumentTree.removeListener (this);
}

void ChordSelectionPanel::setChordButtonText (int index, const juce::String& text)
{
    // An OwnedArray returns null for an index out of range, so an index of -1 or one beyond the
    // last button is ignored.
    auto* button = buttons[index];

    if (button == nullptr)
        return;

    if (text.isNotEmpty())
    {
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
        button->setButtonText (text);
    }
    else
    {
        button->setColour (juce::TextButton::textColourOffId, findColour (ZarvinLookAndFeel::grey3ColourId));
        // Numbers shown to the user start at 1: index 0 reads "1".
        button->setButtonText (juce::String (index + 1));
    }
}

void ChordSelectionPanel::buttonClicked (juce::Button* clicked)
{
    const int index = buttons.indexOf (dynamic_cast<ChordSelectionButton*> (clicked));

    // setProperty tells the listeners only when the value changes.
    if (index >= 0)
        instrumentTree.setProperty (InstrumentIds::CurrentChord, index, nullptr);
}

void ChordSelectionPanel::markCurrentChord()
{
    // A property that was never set reads as 0, which outlines the first button.
    const int current = instrumentTree[InstrumentIds::CurrentChord];

    for (int i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->isCurrentChord = i == current;
        buttons[i]->repaint();
    }
}

void ChordSelectionPanel::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (property == InstrumentIds::CurrentChord && node == instrumentTree)
    {
        markCurrentChord();
    }
    else if (property == InstrumentIds::ChordPlayed && node == instrumentTree)
    {
        const int played = instrumentTree[InstrumentIds::ChordPlayed];

        // At most one button ends up lit, and an index that fits no button clears them all.
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setToggleState (i == played, juce::dontSendNotification);
    }
    else if (property == InstrumentIds::ChordShortName && node.hasType (InstrumentIds::CHORD))
    {
        const auto parent = node.getParent();

        // Only chords directly in this instrument's chord list have a button; a chord node
        // anywhere else must not change a caption.
        if (parent == instrumentTree.getChildWithName (InstrumentIds::CHORDLIST))
            setChordButtonText (parent.indexOf (node), node[property].toString());
    }
}

void ChordSelectionPanel::resizeContent (juce::Rectangle<int> contentArea)
{
    auto area = contentArea.reduced (10);
    auto left = area.removeFromLeft (juce::jmin (area.getWidth(), 70));
    area.removeFromLeft (juce::jmin (area.getWidth(), 10));
    auto right = area;
    // Six rows with five gaps of 10 px fill the height: with 380 px left after the margin, a row
    // is (380 - 50) / 6 = 55 px, and 6 * 55 + 50 = 380.
    const int rowHeight = (int) ((area.getHeight() - 50) / 6.0);

    for (int i = 0; i < buttons.size(); ++i)
    {
        // A reference, so that each cut shortens the column itself and the next button lands
        // below. Even indices go left, so buttons 0 and 1 share the top row.
        auto& column = i % 2 == 0 ? left : right;
        buttons[i]->setBounds (column.removeFromTop (juce::jmin (column.getHeight(), juce::jmax (rowHeight, 0))));
        column.removeFromTop (juce::jmin (column.getHeight(), 10));
    }

    // The constructor does not mark a chord, so this call gives the outline its first state.
    markCurrentChord();
}

/*
 * Offers the kinds of instrument as icon buttons and adds the chosen one to the current scene.
 * Each option carries its kind as a number and hands it to the selector's static function, then
 * closes the call-out box around the selector. Because that function needs no selector object,
 * other code can add an instrument in the same way without opening the chooser.
 */
#include "editors/instruments/InstrumentSelectorComponent.h"

#include "core/GlobalUndoManager.h"
#include "model/Arrangement.h"
#include "model/ArrangementManager.h"
#include "model/Scene.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

InstrumentOption::InstrumentOption (const juce::Path& iconPath, const juce::String& text, int typeToAdd,
                                    InstrumentSelectorComponent& owner)
    : icon (iconPath)
    , selector (owner)
    , instrumentType (typeToAdd)
{
    iconButton.setIcon (icon, 0);
    iconButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    addAndMakeVisible (iconButton);

    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (label);

    iconButton.addListener (this);
}

void InstrumentOption::resized()
{
    const int w = getWidth(), h = getHeight();
    const int iconHeight = juce::jmin (h, 50);
    iconButton.setBounds (0, 0, w, iconHeight);
    // At the selector's initial height an option is 100 px tall: the icon takes 50, the gap 10 and
    // the caption the remaining 40. In less space the caption shrinks, down to nothing.
    label.setBounds (0, iconHeight + 10, w, juce::jmin (juce::jmax (h - iconHeight - 10, 0), 40));
}

void InstrumentOption::buttonClicked (juce::Button* button)
{
    if (button != &iconButton)
        return;

    InstrumentSelectorComponent::addInstrumentToCurrentScene (instrumentType);

    // Only a call-out box is closed; under another parent the selector stays open. The dismissal
    // is posted as a message, so this option still exists when its callback returns.
    if (auto* box = dynamic_cast<juce::CallOutBox*> (selector.getParentComponent()))
        box->dismiss();
}

//==============================================================================
InstrumentSelectorComponent::InstrumentSelectorComponent()
{
    options.add (std::make_unique<InstrumentOption> (Icons::get (Icons::noteMatrix), "Note Matrix", 1, *this));
    options.add (std::make_unique<InstrumentOption> (Icons::get (Icons::chordMachine), "Chord Machine", 0, *this));
    // The options have to be in the array by now, since the width is taken from their number (2 *
    // 60 + 20 = 140) and setSize calls resized(), which places them.
    setSize (options.size() * 60 + 20, 110);

    for (auto* option : options)
        addAndMakeVisible (option);
}

void InstrumentSelectorComponent::addInstrumentToCurrentScene (int instrumentType)
{
    auto* manager = ArrangementManager::getInstance();

    // The first scene is not part of the undoable step: one undo takes the instrument only.
    if (manager->getCurrentArrangementTree().getNumChildren() == 0)
        manager->getArrangement().addScene ({});

    // Fetched only after the step above, which may just have made the first scene.
    const auto scene = Arrangement::getCurrentSceneTree();
    auto* undo = getGlobalUndoManager();
    // Starts a new undo step, so the addition is not merged with the edit before it.
    undo->beginNewTransaction ("Add Instrument");
    Scene::addInstrument (scene, instrumentType, undo);
}

void InstrumentSelectorComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
}

void InstrumentSelectorComponent::resized()
{
    // The options stand at x = 10 and x = 70, each 50 px wide with a gap of 10 after it.
    auto area = getLocalBounds().withTrimmedLeft (10).withTrimmedTop (10);

    for (auto* option : options)
    {
        option->setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), 50)).withHeight (getHeight() - 10));
        area.removeFromLeft (juce::jmin (area.getWidth(), 10));
    }
}

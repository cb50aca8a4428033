/*
 * Edits the current scene's description as plain text, in a font size the user picks. The editor's
 * text value is tied to the scene's property, so text flows both ways without a save step, and
 * updateScene() moves that tie from one scene to the next. The font size takes a separate path: it
 * is read from the settings at construction and written back when the selector changes.
 */
#include "editors/arrangement/SceneNotesComponent.h"

#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "model/Arrangement.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
int storedFontSize()
{
    auto* settings = SettingsInterface::getInstance();
    // Without a settings object this falls back to -1, which listedFontSize() turns into the
    // smallest size.
    return settings != nullptr ? settings->getValue (SettingsIds::SceneNotesFontSize) : -1;
}

/** Writes the text into the value only when it differs, so an unchanged note writes nothing. */
void writeText (juce::Value& value, const juce::String& text)
{
    if (value.toString() != text)
        value = text;
}
} // namespace

SceneNotesComponent::SceneNotesComponent()
{
    setWantsKeyboardFocus (true);

    notesEditor.setReadOnly (false);
    notesEditor.setMultiLine (true, true);
    notesEditor.setReturnKeyStartsNewLine (true);
    notesEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    notesEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    notesEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    notesEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffffa500));

    // A size the selector does not offer (a hand-edited settings file) shows
    // as the nearest one it does; the setting changes only when the user picks.
    const auto size = listedFontSize (storedFontSize());
    notesEditor.setFont (juce::Font ((float) size));
    addAndMakeVisible (notesEditor);

    for (const auto listed : fontSizes)
        fontSizeBox.addItem (juce::String (listed), listed);

    addAndMakeVisible (fontSizeBox);
    // The items must exist before one can be selected by id. No notification is sent, so showing
    // the stored size never writes the setting.
    fontSizeBox.setSelectedId (size, juce::dontSendNotification);
    fontSizeBox.onChange = [this]
    {
        const auto chosen = fontSizeBox.getSelectedId();

        // An id of 0 means that nothing is selected, so there is no size to store.
        if (chosen <= 0)
            return;

        if (auto* settings = SettingsInterface::getInstance())
            settings->setValue (SettingsIds::SceneNotesFontSize, chosen);

        applyFontSize (chosen);
    };

    fontSizeLabel.setText ("Font Size:", juce::dontSendNotification);
    fontSizeLabel.setJustificationType (juce::Justification::right);
    fontSizeLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (fontSizeLabel);

    updateScene();
    setSize (500, 400);
}

SceneNotesComponent::~SceneNotesComponent()
{
    if (scene.isValid())
        writeText (notesEditor.getTextValue(), notesEditor.getText());
}

int SceneNotesComponent::listedFontSize (int storedSize)
{
    int nearest = fontSizes[0];

    // The strict comparison lets the earlier, smaller size win a tie: 40 is 4 away from both 36
    // and 44 and gives 36.
    for (const auto listed : fontSizes)
        if (std::abs (listed - storedSize) < std::abs (nearest - storedSize))
            nearest = listed;

    return nearest;
}

void SceneNotesComponent::applyFontSize (int size)
{
    // Setting the font alone would affect only text entered later; this changes the text already
    // there as well.
    notesEditor.applyFontToAllText (juce::Font ((float) size));
}

void SceneNotesComponent::updateScene()
{
    scene = Arrangement::getCurrentSceneTree();

    // No current scene: the editor stays with the scene it showed.
    if (!scene.isValid())
        return;

    auto& text = notesEditor.getTextValue();
    // The old text has to be written while the value still refers to the previous scene. After the
    // referTo() calls a write would land in the new one.
    writeText (text, notesEditor.getText());
    description.referTo (scene.getPropertyAsValue (ModelIds::Description, nullptr));
    text.referTo (description);
}

void SceneNotesComponent::paint (juce::Graphics& g)
{
    // The frame has the bounds resized() gives the editor: at 500 by 400 both start at y 40 and
    // are 480 by 350, since the 30 here equals the row of 20 plus the gap of 10.
    const auto width = juce::jmax (getWidth() - 20, 0), height = juce::jmax (getHeight() - 20, 0);
    const auto top = juce::jmin (height, 30);

    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
    g.setColour (findColour (ZarvinLookAndFeel::grey3ColourId));
    g.drawRect (10, 10 + top, width, height - top, 1);
}

void SceneNotesComponent::resized()
{
    const auto width = juce::jmax (getWidth() - 20, 0), height = juce::jmax (getHeight() - 20, 0);
    const auto rowHeight = juce::jmin (height, 20);
    const auto boxWidth = juce::jmin (width, 60);
    const auto labelWidth = juce::jmin (width - boxWidth, 100);

    fontSizeBox.setBounds (10 + width - boxWidth, 10, boxWidth, rowHeight);
    fontSizeLabel.setBounds (10 + width - boxWidth - labelWidth, 10, labelWidth, rowHeight);

    const auto gap = juce::jmin (height - rowHeight, 10);
    notesEditor.setBounds (10, 10 + rowHeight + gap, width, height - rowHeight - gap);
}

/*
 * Fills a form from a shared preset and writes the edited fields back only when save() runs. The
 * constructor copies in the name and device names, ties the attachment list to
 * addAnalogLabRequirement() and sets the size; a click on the button reaches save() through
 * buttonClicked(). save() checks the required fields, passes the texts to the preset, has it write
 * itself with the attachments, and closes the enclosing dialog only on success.
 */
#include "editors/presets/PresetBuilderComponent.h"

#include "core/DialogService.h"
#include "core/HelpText.h"
#include "model/Preset.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
// This short name is part of the long one below, so code that looks for both has to test the long
// one first.
const juce::String analogLab{"Analog Lab"};
const juce::String arturiaAnalogLab{"Arturia Analog Lab"};
} // namespace

// A null preset is accepted: the name and device fields stay blank and save() returns false.
PresetBuilderComponent::PresetBuilderComponent (std::shared_ptr<Preset> presetToEdit)
    : preset (std::move (presetToEdit))
{
    heading.setText ("Create Preset", juce::dontSendNotification);
    heading.setFont (juce::Font (27.0f));
    heading.setColour (juce::Label::textColourId, juce::Colours::white);

    const std::pair<LightLabel*, const char*> headings[] = {{&nameHeading, "Preset Name"},
                                                            {&creatorHeading, "Creator Name"},
                                                            {&devicesHeading, "Device(s)"},
                                                            {&requirementsHeading, "Requirements"},
                                                            {&tagsHeading, "Tags"},
                                                            {&attachmentsHeading, "Attachments"},
                                                            {&descriptionHeading, "Description"}};

    for (const auto& [label, text] : headings)
        label->setText (text, juce::dontSendNotification);

    nameHeading.setColour (juce::Label::textColourId, findColour (ZarvinLookAndFeel::whiteTint3ColourId));

    for (auto* field : {&nameField, &creatorField, &devicesField, &requirementsField, &tagsField})
    {
        field->setColour (juce::Label::backgroundColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
        field->setColour (juce::Label::backgroundWhenEditingColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
        field->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
        field->setColour (juce::Label::textColourId, juce::Colours::white);
        field->setColour (juce::TextEditor::textColourId, juce::Colours::white);

        // The device names come from the preset, so that field is not made editable here. The
        // others open on a single click, and losing focus commits the typed text instead of
        // discarding it.
        if (field != &devicesField)
            field->setEditable (true, false, false);
    }

    // Has to follow the loop, which has just given this field the same white text as the editable
    // ones.
    devicesField.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    nameField.setText (preset != nullptr ? preset->getName() : juce::String(), juce::dontSendNotification);
    nameField.setTooltip (HelpText::getText (107));
    creatorField.setTooltip (HelpText::getText (108));
    devicesField.setText (preset != nullptr ? preset->getDeviceNames().joinIntoString (", ") : juce::String(),
                          juce::dontSendNotification);

    descriptionEditor.setMultiLine (true);
    descriptionEditor.setReturnKeyStartsNewLine (true);
    descriptionEditor.setFont (juce::Font (12.0f));
    descriptionEditor.setColour (juce::TextEditor::backgroundColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
    descriptionEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    descriptionEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffffa500));

    attachmentList.setColour (juce::ListBox::backgroundColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
    attachmentList.setColour (juce::ListBox::textColourId, juce::Colours::white);
    attachmentList.setColour (juce::ListBox::outlineColourId, juce::Colour (0xffffa500));
    attachmentList.setOutlineThickness (1);
    // The path is ignored because the requirement is the same whichever configuration was picked.
    attachmentList.onMidiConfigAdded = [this] (const juce::String&) { addAnalogLabRequirement(); };

    saveButton.setButtonText ("Save");
    saveButton.setClickingTogglesState (false);
    saveButton.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*>{
             &heading, &nameHeading, &creatorHeading, &devicesHeading, &requirementsHeading, &tagsHeading,
             &attachmentsHeading, &descriptionHeading, &nameField, &creatorField, &devicesField, &requirementsField,
             &tagsField, &descriptionEditor, &attachmentList, &saveButton})
        addAndMakeVisible (child);

    // Setting the size calls resized(), so it comes after the children have been set up and added.
    setSize (600, 600);
}

PresetBuilderComponent::~PresetBuilderComponent()
{
    saveButton.removeListener (this);
}

// Leaves the field alone if the long name is there, expands the short name if only that is there,
// and otherwise appends the long name. Running it again therefore adds nothing.
void PresetBuilderComponent::addAnalogLabRequirement()
{
    auto text = requirementsField.getText();

    // Must come before the short-name test: the long name would pass that test too, and the
    // replacement would then put its first word in twice.
    if (text.contains (arturiaAnalogLab))
        return;

    if (text.contains (analogLab))
    {
        requirementsField.setText (text.replace (analogLab, arturiaAnalogLab), juce::dontSendNotification);
        return;
    }

    // An empty field gets the name alone, "Reverb" gets ", " before it, and "Reverb," gets the
    // name straight after its comma.
    if (text.isNotEmpty() && !text.endsWith (","))
        text << ", ";

    requirementsField.setText (text + arturiaAnalogLab, juce::dontSendNotification);
}

// Checks name, creator and description before touching the preset, so a refused save leaves it
// unchanged. Requirements, tags and attachments may be empty. Only the first empty field is
// reported.
bool PresetBuilderComponent::save()
{
    const auto notice = [] (const char* title, const char* message)
    { DialogService::showNotice (title, message, DialogService::Icon::NoIcon); };

    if (nameField.getText().isEmpty())
    {
        notice ("No Preset Name Added", "Please add a preset name");
        return false;
    }

    if (creatorField.getText().isEmpty())
    {
        notice ("No Creator Name Added", "Please enter the name of the preset creator");
        return false;
    }

    if (descriptionEditor.getText().isEmpty())
    {
        notice ("No Description Added", "Please add a description of the preset");
        return false;
    }

    // Reached only with the required fields filled in; without a preset there is nothing to write,
    // and no notice is shown.
    if (preset == nullptr)
        return false;

    preset->setName (nameField.getText());

    // Description and creator are set only when the text differs from what the preset holds, while
    // name, requirements and tags are set on each save.
    if (preset->getDescription() != descriptionEditor.getText())
        preset->setDescription (descriptionEditor.getText());

    if (preset->getCreator() != creatorField.getText())
        preset->setCreator (creatorField.getText());

    preset->setRequirements (requirementsField.getText());
    preset->setTags (tagsField.getText());

    // The launch files are keyed by folder identifier, not by path. On failure the dialog stays
    // open with its fields as typed, so the user can try again.
    if (!preset->save (attachmentList.getAttachmentPaths(), attachmentList.getLaunchFiles()))
    {
        notice ("Save Failed", "Failed to save the preset");
        return false;
    }

    // The form may also sit outside a dialog; then there is nothing to close and the save still
    // counts as successful.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);

    return true;
}

void PresetBuilderComponent::buttonClicked (juce::Button* button)
{
    // The result can be dropped because save() shows its own notices and closes the dialog itself.
    if (button == &saveButton)
        save();
}

void PresetBuilderComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
}

void PresetBuilderComponent::resized()
{
    auto area = getLocalBounds().reduced (10);
    heading.setBounds (area.removeFromTop (36));
    area.removeFromTop (20);

    auto buttonRow = area.removeFromBottom (20);
    saveButton.setBounds (buttonRow.withSizeKeepingCentre (80, 20));
    area.removeFromBottom (9);

    auto left = area.removeFromLeft (juce::jmin (270, area.getWidth()));
    // 20 for a heading plus the gap of 3: the top of the name field, kept so that the description
    // editor can line up with it.
    const int fieldTop = left.getY() + 23;

    // Each pair takes 20 + 3 + 22 + 15 = 60, so the five take 300 of the left column.
    for (const auto& [label, field] : {std::pair<juce::Component*, juce::Component*>{&nameHeading, &nameField},
                                       {&creatorHeading, &creatorField},
                                       {&devicesHeading, &devicesField},
                                       {&requirementsHeading, &requirementsField},
                                       {&tagsHeading, &tagsField}})
    {
        label->setBounds (left.removeFromTop (20));
        left.removeFromTop (3);
        field->setBounds (left.removeFromTop (22));
        left.removeFromTop (15);
    }

    attachmentsHeading.setBounds (left.removeFromTop (20));
    left.removeFromTop (3);
    // The list gets what is left of the column: at 600 x 600 the column is 495 high, and 495 - 300
    // - 23 leaves 172.
    attachmentList.setBounds (left);

    area.removeFromLeft (10);
    descriptionHeading.setBounds (area.getX(), area.getY(), area.getWidth(), 20);
    // withTop() moves only the top edge, so the editor still ends level with the attachment list.
    descriptionEditor.setBounds (area.withTop (fieldTop));
}

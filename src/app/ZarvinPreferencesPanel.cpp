/*
 * Shows a page of settings as labelled combo boxes under headers and writes a choice to the
 * settings when its box reports a change. The constructor fills two maps, one of headers and one
 * of rows, and resized() looks the entries up by index and stacks them from the top down. An index
 * is only a key: the order and spacing on screen come from resized(), so a new row needs a call in
 * both places.
 */
#include "app/ZarvinPreferencesPanel.h"

#include "core/SettingsInterface.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
constexpr int margin = 20;
constexpr int lineHeight = 20;
constexpr int gap = 10;
constexpr int comboWidth = 120;
} // namespace

ZarvinPreferencesPanel::ZarvinPreferencesPanel (SettingsInterface& settingsToUse)
    : settings (&settingsToUse)
{
    addHeader (0, "General");
    addChoiceRow (0, PreferenceChoices::mappingOutputInitialContent());
    addHeader (2, "Orbek Gloves");
    addChoiceRow (3, PreferenceChoices::routerRegion());
    addChoiceRow (4, PreferenceChoices::magnetometer());

    setSize (400, 500);
}

// Each handler holds a plain pointer to this panel, and the boxes are shared pointers that could
// outlive it, so the handlers are cleared first.
ZarvinPreferencesPanel::~ZarvinPreferencesPanel()
{
    // The boxes may still have a change notification on its way.
    for (auto& row : rows)
        row.second.comboBox->onChange = nullptr;
}

ZarvinComboBox* ZarvinPreferencesPanel::getComboBox (int rowIndex) const
{
    const auto found = rows.find (rowIndex);
    return found != rows.end() ? found->second.comboBox.get() : nullptr;
}

void ZarvinPreferencesPanel::addHeader (int rowIndex, const juce::String& text)
{
    if (headers.count (rowIndex) != 0)
        return;

    auto header = std::make_unique<BoldLabel>();
    header->setColour (juce::Label::textColourId, juce::Colours::white);
    header->setText (text, juce::dontSendNotification);

    if (header->getFont().getHeight() != 16.0f)
        header->setFont (header->getFont().withHeight (16.0f));

    addAndMakeVisible (*header);
    headers[rowIndex] = std::move (header);
}

// Returns null and keeps the existing row if the index is taken; addChoiceRow then leaves that row
// as it is.
std::shared_ptr<ZarvinComboBox> ZarvinPreferencesPanel::addRow (int rowIndex, const juce::String& text)
{
    if (rows.count (rowIndex) != 0)
        return {};

    Row row;
    row.label = std::make_unique<LightLabel>();
    row.label->setColour (juce::Label::textColourId, juce::Colours::white);
    row.label->setText (text, juce::dontSendNotification);
    addAndMakeVisible (*row.label);

    row.comboBox = std::make_shared<ZarvinComboBox>();
    addAndMakeVisible (*row.comboBox);

    // Copied before the move, which leaves row.comboBox empty.
    auto comboBox = row.comboBox;
    rows[rowIndex] = std::move (row);
    return comboBox;
}

void ZarvinPreferencesPanel::addChoiceRow (int rowIndex, const PreferenceChoice& choice)
{
    const auto comboBox = addRow (rowIndex, choice.label);

    if (comboBox == nullptr)
        return;

    // Ids start at 1 because a combo box uses 0 for no selection.
    comboBox->addItemList (choice.items, 1);

    // Selected with a notification that arrives once the handler is attached:
    // opening the page writes each setting once more, a value that names no
    // item of an id row as 0 (the box then has no selected id).
    const auto stored = settings->getValue (choice.setting);

    // A stored 2 selects the second item when it is an id, but the third when it is an index. The
    // handler below passes on the selected id in both cases.
    if (choice.stored == PreferenceChoice::Stored::itemId)
        comboBox->setSelectedId (stored, juce::sendNotificationAsync);
    else
        comboBox->setSelectedItemIndex (stored, juce::sendNotificationAsync);

    // A plain pointer, since a shared one held by the box's own handler would keep the box alive
    // for good. The handler also refers to choice itself, so the choice must outlive the panel.
    auto* box = comboBox.get();
    comboBox->onChange = [this, box, &choice] { choice.store (*settings, box->getSelectedId()); };
}

void ZarvinPreferencesPanel::layoutHeader (int rowIndex, juce::Rectangle<int>& area)
{
    const auto found = headers.find (rowIndex);

    if (found == headers.end())
        return;

    found->second->setBounds (area.removeFromTop (lineHeight));
    area.removeFromTop (gap);
}

// A maximum of 0 means no limit. In a panel 400 wide the row is 360, so a 120 box starts 240 in,
// and one limited to 100 starts 260 in. The label is 220 wide either way, as it is measured from
// comboWidth. A missing row takes no space.
void ZarvinPreferencesPanel::layoutRow (int rowIndex, juce::Rectangle<int>& area, int maximumComboWidth)
{
    const auto found = rows.find (rowIndex);

    if (found == rows.end())
        return;

    const auto row = area.removeFromTop (lineHeight);
    const auto width = maximumComboWidth > 0 ? juce::jmin (comboWidth, maximumComboWidth) : comboWidth;
    found->second.comboBox->setBounds (row.withTrimmedLeft (juce::jmax (0, row.getWidth() - width)));
    found->second.label->setBounds (row.withWidth (juce::jmax (0, row.getWidth() - comboWidth - margin)));
    area.removeFromTop (gap);
}

void ZarvinPreferencesPanel::resized()
{
    auto area = getLocalBounds().reduced (margin);

    layoutHeader (0, area);
    layoutRow (0, area, 0);
    area.removeFromTop (margin);
    layoutHeader (2, area);
    layoutRow (3, area, 0);
    layoutRow (4, area, 100);
}

void ZarvinPreferencesPanel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
    g.setColour (findColour (ZarvinLookAndFeel::grey3ColourId));
    // The frame lies 10 inside the edge, halfway to the content, which starts at margin.
    g.drawRect (getLocalBounds().reduced (10), 1);
}

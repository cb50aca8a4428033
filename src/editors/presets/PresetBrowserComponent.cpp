/*
 * Reads the preset files of the core and user folders, shows them in a table and loads, imports or
 * deletes the one the user picks. allPresets holds what was read, while shownPresets is the part
 * on display and is what the table's row numbers index; both share the same Preset objects. Table
 * events reach the model, which checks the row and calls the browser, and the filter controls lead
 * to applyFilters, which rebuilds shownPresets from allPresets. A change of allPresets therefore
 * shows up only after shownPresets has been rebuilt and the table refreshed.
 */
#include "editors/presets/PresetBrowserComponent.h"

#include "core/DialogService.h"
#include "model/Preset.h"
#include "model/PresetFiles.h"
#include "ui/ZarvinLookAndFeel.h"

#include <algorithm>

namespace
{
// These two texts are also the "no filter" values: applyFilters compares the boxes' text with
// them.
const juce::String allCreators{"All Creators"};
const juce::String allDevices{"All Devices"};

void fillFilter (juce::ComboBox& box, const juce::String& first, const juce::StringArray& items)
{
    box.clear (juce::dontSendNotification);
    box.addItem (first, 1);

    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], i + 2);

    // The change is announced later from the message loop, so the handler runs once both filter
    // boxes have been filled.
    box.setSelectedItemIndex (0, juce::sendNotificationAsync);
}

bool containsIgnoringCase (const juce::StringArray& texts, const juce::String& word)
{
    for (const auto& text : texts)
        if (text.containsIgnoreCase (word))
            return true;

    return false;
}
} // namespace

//==============================================================================
PresetTableListBoxModel::PresetTableListBoxModel (PresetBrowserComponent& browserToUse)
    : browser (browserToUse)
{
}

int PresetTableListBoxModel::getNumRows()
{
    return (int) browser.shownPresets.size();
}

void PresetTableListBoxModel::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    g.fillAll (rowIsSelected ? juce::Colour (0xff808080) : rowColour);
}

void PresetTableListBoxModel::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    // The table can ask to paint a row beyond the end of the list, for instance below the last
    // preset, so the index is checked before use.
    if (!juce::isPositiveAndBelow (rowNumber, (int) browser.shownPresets.size()))
        return;

    g.setFont (juce::Font (12.0f));
    g.setColour (juce::Colours::white);
    g.drawText (PresetBrowserComponent::getCellText (*browser.shownPresets[(size_t) rowNumber], columnId), 5, 0,
                width - 10, height, juce::Justification::centredLeft, true);
}

void PresetTableListBoxModel::cellClicked (int rowNumber, int, const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu() || !juce::isPositiveAndBelow (rowNumber, (int) browser.shownPresets.size()))
        return;

    // The menu callback keeps the preset itself and not its row, because the list may be filtered
    // or sorted again while the menu is open. Core presets get no menu.
    const auto preset = browser.shownPresets[(size_t) rowNumber];

    if (!preset->isUserPreset())
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Delete");
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safe = juce::Component::SafePointer<PresetBrowserComponent> (&browser), preset] (int chosen)
                        {
                            if (chosen == 1 && safe != nullptr)
                                safe->deletePreset (preset);
                        });
}

void PresetTableListBoxModel::cellDoubleClicked (int rowNumber, int, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (rowNumber, (int) browser.shownPresets.size()))
        browser.loadPreset (browser.shownPresets[(size_t) rowNumber]);
}

void PresetTableListBoxModel::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    browser.sortShownPresets (newSortColumnId, isForwards);
    browser.refreshTable();
}

void PresetTableListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    // When the selection is cleared the row is -1, which selectPreset ignores.
    browser.selectPreset (lastRowSelected);
}

//==============================================================================
PresetBrowserComponent::PresetBrowserComponent()
{
    table.setModel (&model);
    loadButton.setButtonText ("Load this preset");
    loadButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffa500));
    loadButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    importButton.setButtonText ("Import preset");

    // Both act once per click: neither stays lit as a toggle would.
    loadButton.setClickingTogglesState (false);
    importButton.setClickingTogglesState (false);

    for (auto* child : std::initializer_list<juce::Component*>{&table, &summary, &deviceFilter, &creatorFilter,
                                                               &searchBox, &loadButton, &importButton})
        addAndMakeVisible (child);

    setSize (1070, 400);
    refreshPresetList();

    model.setRowColour (findColour (ZarvinLookAndFeel::grey1ColourId));

    auto& header = table.getHeader();
    // The ids are the ones getCellText switches on; a column added here without a case there would
    // have empty cells and nothing to sort by. The widths add up to 770, the table's width in
    // resized().
    const std::tuple<int, const char*, int> columns[] = {
        {nameColumn, "Name", 120},         {creatorColumn, "Creator", 120},
        {devicesColumn, "Device(s)", 150}, {requirementsColumn, "Requirements", 150},
        {tagsColumn, "Tags", 150},         {groupColumn, "Group", 80}};

    for (const auto& [id, title, width] : columns)
        header.addColumn (title, id, width, 30);

    header.setSortColumnId (nameColumn, true);
    // The header reports the sort order to the model's sortOrderChanged, which is how the list
    // gets its first sorting.
    header.reSortTable();

    deviceFilter.onChange = [this] { applyFilters(); };
    creatorFilter.onChange = [this] { applyFilters(); };
    searchBox.onChange = [this] { applyFilters(); };
    importButton.onClick = [this] { importPreset(); };
    loadButton.onClick = [this] { loadSelectedPreset(); };
}

PresetBrowserComponent::~PresetBrowserComponent()
{
    // Detaches the model first, so that the table cannot call it while the members are being
    // destroyed.
    table.setModel (nullptr);
}

//==============================================================================
void PresetBrowserComponent::refreshPresetList()
{
    // Every Preset is created anew, so a pointer taken before this call no longer matches an entry
    // of allPresets.
    allPresets.clear();
    readPresetFolder (PresetFiles::getCorePresetFolder(), false);
    readPresetFolder (PresetFiles::getUserPresetFolder(), true);
    resetFilters();
}

void PresetBrowserComponent::readPresetFolder (const juce::File& folder, bool isUser)
{
    // A folder that does not exist simply adds no presets.
    if (!folder.isDirectory())
        return;

    // In the order of the paths, so the list does not depend on the file system's own order.
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*.preset");
    // Natural order compares digits as numbers, so "Preset 2" comes before "Preset 10".
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareNatural (b.getFullPathName()) < 0; });

    for (const auto& file : files)
    {
        // A file that is not a preset is left out; the others are still listed.
        juce::String error;
        const auto tree = PresetFiles::readPresetFile (file, error);

        if (!tree.isValid() || !Preset::isSupportedOnThisSystem (tree))
            continue;

        auto preset = Preset::createShared (tree);

        if (isUser)
            preset->markAsUserPreset();

        preset->setFilePath (file.getFullPathName());
        allPresets.push_back (std::move (preset));
    }
}

void PresetBrowserComponent::resetFilters()
{
    // Shows everything at once, before the boxes announce their new selection.
    shownPresets = allPresets;

    juce::StringArray creators, deviceNames;

    for (const auto& preset : allPresets)
    {
        // Trimmed so that "Studio" and "Studio " make one entry; applyFilters trims in the same
        // way when it compares.
        creators.addIfNotAlreadyThere (preset->getCreator().trim());

        for (const auto& name : preset->getDeviceNames())
            deviceNames.addIfNotAlreadyThere (name);
    }

    creators.sortNatural();
    deviceNames.sortNatural();
    fillFilter (creatorFilter, allCreators, creators);
    fillFilter (deviceFilter, allDevices, deviceNames);
}

// A preset stays when it passes the creator filter, the device filter and the search together. The
// result is built in the order of allPresets.
void PresetBrowserComponent::applyFilters()
{
    shownPresets.clear();

    const auto creatorText = creatorFilter.getText();
    const auto deviceText = deviceFilter.getText();
    const auto words = searchBox.getSearchWords();

    for (const auto& preset : allPresets)
    {
        const auto deviceNames = preset->getDeviceNames();

        if (creatorText != allCreators && preset->getCreator().trim() != creatorText.trim())
            continue;

        if (deviceText != allDevices && !deviceNames.contains (deviceText))
            continue;

        // The search covers the group name too, so "user" or "core" works as a search word.
        juce::StringArray searched{preset->getDescription().trim(), preset->getCreator(), preset->getName(),
                                   preset->isUserPreset() ? "User" : "Core"};
        searched.addArray (deviceNames);
        searched.addArray (preset->getRequirements());
        searched.addArray (preset->getTags());

        // Each word may be found in a different text: "user bass" matches a user preset with the
        // tag "Bass line". An empty word matches everything, and with no words all_of is true, so
        // an empty search hides nothing.
        const bool found = std::all_of (words.begin(), words.end(),
                                        [&] (const juce::String& word)
                                        { return word.isEmpty() || containsIgnoringCase (searched, word); });

        if (found)
            shownPresets.push_back (preset);
    }

    refreshTable();
}

void PresetBrowserComponent::refreshTable()
{
    // Makes the table ask for the number of rows again, which is needed whenever shownPresets has
    // changed.
    table.updateContent();
    resized();
    repaint();
}

// Supplies the text for painting and the key for sorting, so a column sorts by what it shows;
// device, requirement and tag lists compare as their joined text.
juce::String PresetBrowserComponent::getCellText (const Preset& preset, int columnId)
{
    switch (columnId)
    {
        case nameColumn:
            return preset.getName();
        case creatorColumn:
            return preset.getCreator();
        case devicesColumn:
            return preset.getDeviceNames().joinIntoString (", ");
        case requirementsColumn:
            return preset.getRequirements().joinIntoString (", ");
        case tagsColumn:
            return preset.getTags().joinIntoString (", ");
        case groupColumn:
            return preset.isUserPreset() ? "User" : "Core";
        default:
            return {};
    }
}

void PresetBrowserComponent::sortShownPresets (int columnId, bool isForwards)
{
    // Forwards lists Z before A.
    std::sort (shownPresets.begin(), shownPresets.end(),
               [columnId, isForwards] (const std::shared_ptr<Preset>& a, const std::shared_ptr<Preset>& b)
               {
                   const int order = getCellText (*a, columnId).compareNatural (getCellText (*b, columnId));
                   // Both comparisons are strict, because std::sort needs equal elements to
                   // compare false both ways; >= or <= would break that. For "A" against "B" order
                   // is negative, so forwards answers false and "B" comes first.
                   return isForwards ? order > 0 : order < 0;
               });
}

//==============================================================================
void PresetBrowserComponent::loadSelectedPreset()
{
    if (selectedPreset == nullptr)
    {
        DialogService::showNotice ("No Preset Selected", "Please select a preset to load", DialogService::Icon::NoIcon);
        return;
    }

    loadPreset (selectedPreset);
}

void PresetBrowserComponent::loadPreset (const std::shared_ptr<Preset>& preset)
{
    if (preset == nullptr)
        return;

    // Set before load() so that the callback is in place whenever loading finishes. The browser
    // may be closed by then, hence the SafePointer; when it sits in no DialogWindow, nothing is
    // closed.
    preset->onLoaded = [safe = juce::Component::SafePointer<PresetBrowserComponent> (this)]
    {
        if (safe != nullptr)
            if (auto* window = safe->findParentComponentOfClass<juce::DialogWindow>())
                window->exitModalState (0);
    };

    preset->load();
}

void PresetBrowserComponent::importPreset()
{
    const auto result = PresetFiles::chooseAndImportPresetFile();

    if (result == PresetFiles::ImportResult::cancelled)
        return;

    if (result == PresetFiles::ImportResult::failed)
    {
        DialogService::showNotice ("Error", "Preset could not be installed", DialogService::Icon::NoIcon);
        return;
    }

    // Reading the folders again sets both filter boxes back to their first entry. applyFilters
    // then follows directly, so the table is up to date before the notice appears; words in the
    // search box still apply.
    refreshPresetList();
    applyFilters();
    DialogService::showNotice ("Success", "Preset installed successfully", DialogService::Icon::NoIcon);
}

// Taking the pointer by value keeps the preset alive until the end, even after the lists have
// dropped it.
void PresetBrowserComponent::deletePreset (std::shared_ptr<Preset> preset)
{
    if (preset == nullptr)
        return;

    DialogService::Question question;
    question.title = "Delete Preset?";
    question.message = "This will permanently delete the preset, are you sure?";
    question.buttons = {"OK", "Cancel"};

    // Any answer other than 1 leaves the file and the lists untouched.
    if (DialogService::askQuestion (question) != 1)
        return;

    preset->deletePresetFile();
    // Takes the preset out of allPresets alone; applyFilters below then rebuilds shownPresets
    // without it.
    removePreset (preset);
    applyFilters();
}

void PresetBrowserComponent::selectPreset (int row)
{
    if (!juce::isPositiveAndBelow (row, (int) shownPresets.size()))
        return;

    // Remembers the preset and not the row, so the load button still means the same preset after
    // sorting or filtering. A row out of range keeps the previous selection and summary.
    selectedPreset = shownPresets[(size_t) row];
    summary.setPreset (selectedPreset);
}

void PresetBrowserComponent::removePreset (std::shared_ptr<Preset> preset)
{
    // Compares pointers, not contents, so a second preset with the same name stays. A preset that
    // is not in the list changes nothing.
    const auto found = std::find (allPresets.begin(), allPresets.end(), preset);

    if (found != allPresets.end())
        allPresets.erase (found);
}

//==============================================================================
void PresetBrowserComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey2ColourId));
}

void PresetBrowserComponent::resized()
{
    auto area = getLocalBounds().reduced (10);
    auto top = area.removeFromTop (45).withTrimmedTop (10).withTrimmedBottom (10);

    loadButton.setBounds (top.removeFromRight (100));
    top.removeFromRight (10);
    importButton.setBounds (top.removeFromRight (100));
    top.removeFromRight (10);
    deviceFilter.setBounds (top.removeFromLeft (150));
    top.removeFromLeft (10);
    creatorFilter.setBounds (top.removeFromLeft (150));
    top.removeFromLeft (10);
    searchBox.setBounds (top);

    // At the initial 1070 by 400 the area is 1050 wide after the margins. The table takes 770 on
    // the right, the gap 10, and the summary gets the remaining 270; a narrower window shrinks the
    // summary first and then the table.
    table.setBounds (area.removeFromRight (juce::jmin (770, area.getWidth())));
    area.removeFromRight (10);
    summary.setBounds (area);
}

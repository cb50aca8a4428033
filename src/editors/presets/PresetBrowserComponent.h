#pragma once

#include "editors/presets/PresetSearchComponent.h"
#include "editors/presets/PresetSummaryComponent.h"
#include "ui/ZarvinComboBox.h"
#include "ui/ZarvinTextButton.h"

#include <memory>
#include <vector>

class Preset;
class PresetBrowserComponent;

/** The rows of the preset browser's table: one per shown preset. */
class PresetTableListBoxModel : public juce::TableListBoxModel
{
public:
    explicit PresetTableListBoxModel (PresetBrowserComponent& browser);

    void setRowColour (juce::Colour colour) noexcept { rowColour = colour; }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    PresetBrowserComponent& browser;
    juce::Colour rowColour;
};

/** The window in which presets are found, inspected, loaded, imported and
    deleted: a sortable table of the core and user presets narrowed by a
    device filter, a creator filter and a search box, with the selected
    preset's summary beside it. Message thread. */
class PresetBrowserComponent : public juce::Component
{
public:
    enum ColumnIds
    {
        nameColumn = 1,
        creatorColumn,
        devicesColumn,
        requirementsColumn,
        tagsColumn,
        groupColumn
    };

    PresetBrowserComponent();
    ~PresetBrowserComponent() override;

    /** Rereads both preset folders and resets the filters. */
    void refreshPresetList();
    void readPresetFolder (const juce::File& folder, bool isUser);
    void resetFilters();
    void applyFilters();
    void refreshTable();

    void loadSelectedPreset();
    void loadPreset (const std::shared_ptr<Preset>& preset);
    void importPreset();
    void deletePreset (std::shared_ptr<Preset> preset);
    void selectPreset (int row);
    void removePreset (std::shared_ptr<Preset> preset);
    void sortShownPresets (int columnId, bool isForwards);

    /** The text a preset shows in a column, which sorting compares. */
    static juce::String getCellText (const Preset& preset, int columnId);

    const std::vector<std::shared_ptr<Preset>>& getShownPresets() const noexcept { return shownPresets; }
    const std::vector<std::shared_ptr<Preset>>& getAllPresets() const noexcept { return allPresets; }
    std::shared_ptr<Preset> getSelectedPreset() const { return selectedPreset; }

    juce::TableListBox& getTable() noexcept { return table; }
    ZarvinComboBox& getDeviceFilter() noexcept { return deviceFilter; }
    ZarvinComboBox& getCreatorFilter() noexcept { return creatorFilter; }
    PresetSearchComponent& getSearchBox() noexcept { return searchBox; }
    PresetSummaryComponent& getSummary() noexcept { return summary; }
    ZarvinTextButton& getLoadButton() noexcept { return loadButton; }
    ZarvinTextButton& getImportButton() noexcept { return importButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    friend class PresetTableListBoxModel;

    std::vector<std::shared_ptr<Preset>> shownPresets, allPresets;
    std::shared_ptr<Preset> selectedPreset;
    PresetTableListBoxModel model{*this};
    juce::TableListBox table;
    PresetSummaryComponent summary;
    ZarvinComboBox deviceFilter, creatorFilter;
    PresetSearchComponent searchBox;
    ZarvinTextButton loadButton, importButton;

    JUCE_DECLARE_NON_COPYABLE (PresetBrowserComponent)
};

#pragma once

#include "app/PreferenceChoices.h"
#include "ui/Labels.h"
#include "ui/ZarvinComboBox.h"

#include <map>
#include <memory>

class SettingsInterface;

/** The content of the "Preferences" dialog: the per-user settings of the
    preferences page as choice boxes under two headings. A choice is written
    to the settings as soon as its box changes; there is no OK or Cancel.
    Message thread only. */
class ZarvinPreferencesPanel final : public juce::Component
{
public:
    explicit ZarvinPreferencesPanel (SettingsInterface& settings);
    ~ZarvinPreferencesPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The choice box of a row (0, 3 or 4); null for any other row. */
    ZarvinComboBox* getComboBox (int rowIndex) const;

private:
    struct Row
    {
        std::unique_ptr<LightLabel> label;
        std::shared_ptr<ZarvinComboBox> comboBox;
    };

    void addHeader (int rowIndex, const juce::String& text);
    std::shared_ptr<ZarvinComboBox> addRow (int rowIndex, const juce::String& text);
    void addChoiceRow (int rowIndex, const PreferenceChoice& choice);

    void layoutHeader (int rowIndex, juce::Rectangle<int>& area);
    void layoutRow (int rowIndex, juce::Rectangle<int>& area, int maximumComboWidth);

    SettingsInterface* settings;
    std::map<int, std::unique_ptr<BoldLabel>> headers;
    std::map<int, Row> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvinPreferencesPanel)
};

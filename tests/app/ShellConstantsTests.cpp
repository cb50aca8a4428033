// The shell's constants and the preference choices' stored values.

#include "app/PreferenceChoices.h"
#include "app/ShellConstants.h"
#include "core/NoteNames.h"
#include "core/SettingsInterface.h"
#include "outputs/PrivateTempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Keeps each change as "key=value" text in order of arrival, so one comparison with a whole list
// catches a missing, extra or wrong notification.
struct Recorder : SettingsInterface::Listener
{
    void settingChanged (const juce::Identifier& key, const juce::var& value) override
    {
        changes.add (key.toString() + "=" + value.toString());
    }

    juce::StringArray changes;
};
} // namespace

TEST (ShellConstants, NamesAndLists)
{
    // The project window tests spell out this version too, in the text they replace and the
    // version they expect after a load, so the two change together.
    EXPECT_EQ (Shell::applicationName, "Zarvin");
    EXPECT_EQ (Shell::applicationVersion, "1.0.8");
    EXPECT_EQ (NoteNames::pitchClasses.joinIntoString (" "), "C C# D D# E F F# G G# A A# B");
}

TEST (PreferenceChoices, EachChoiceStoresItsIndexOrItsIdAndTellsTheListeners)
{
    struct Case
    {
        const PreferenceChoice& choice;
        const char* item;
        int stored;
    };

    // Two storing rules meet here: "OSC Message" is the third item, id 3, and stores its index 2,
    // while "Japan" also has id 3 and stores 3.
    const Case cases[] = {{PreferenceChoices::mappingOutputInitialContent(), "Empty", 0},
                          {PreferenceChoices::mappingOutputInitialContent(), "MIDI Message", 1},
                          {PreferenceChoices::mappingOutputInitialContent(), "OSC Message", 2},
                          {PreferenceChoices::routerRegion(), "USA", 1},
                          {PreferenceChoices::routerRegion(), "Europe", 2},
                          {PreferenceChoices::routerRegion(), "Japan", 3},
                          {PreferenceChoices::magnetometer(), "Disable", 0},
                          {PreferenceChoices::magnetometer(), "Enable", 1}};

    zarvin::test::PrivateTempFolder temp;
    SettingsInterface settings (temp.get());
    Recorder listener;
    settings.addListener (&listener);

    for (const auto& c : cases)
    {
        // Item ids start at 1. A text missing from the list gives -1 + 1 = 0, which the next check
        // stops before anything is stored.
        const auto itemId = c.choice.items.indexOf (c.item) + 1;
        ASSERT_GT (itemId, 0) << c.item;

        // Drops what earlier rows recorded, so the list checked below holds this store alone.
        listener.changes.clear();
        c.choice.store (settings, itemId);
        EXPECT_EQ (settings.getValue (c.choice.setting), c.stored) << c.item;
        // Exactly one notification per store, even for the first row, where "Empty" is already the
        // default.
        EXPECT_EQ (listener.changes, juce::StringArray (c.choice.setting.toString() + "=" + juce::String (c.stored)));

        // Opening the page again selects the same item.
        EXPECT_EQ (c.choice.selectedItemId (settings), itemId) << c.item;
    }

    // "Disable" reads back as false.
    PreferenceChoices::magnetometer().store (settings, 1);
    // The fallback is true, so a key missing from the file would fail here instead of passing as
    // "Disable".
    EXPECT_FALSE (
        settings.getPropertiesFile().getBoolValue (SettingsIds::NgimuGloveEnableMagnetometer.toString(), true));
    // The recorder is declared after the settings and so destroyed before them; it has to be
    // unregistered while it still exists.
    settings.removeListener (&listener);
}

TEST (PreferenceChoices, TheDefaultsSelectTheirItemsAndStrangeValuesSelectNothing)
{
    zarvin::test::PrivateTempFolder temp;
    SettingsInterface settings (temp.get());

    EXPECT_EQ (PreferenceChoices::mappingOutputInitialContent().selectedItemId (settings), 1); // "Empty"
    EXPECT_EQ (PreferenceChoices::routerRegion().selectedItemId (settings), 2);                // "Europe"
    EXPECT_EQ (PreferenceChoices::magnetometer().selectedItemId (settings), 2);                // "Enable"

    // Neither value names an item, and both must give id 0, no selection. For -3, adding 1 to the
    // index would give -2, so a range check is needed as well.
    settings.setValue (SettingsIds::NgimuGloveRouterRegion, 7);
    settings.setValue (SettingsIds::MappingOutputInitialContent, -3);
    EXPECT_EQ (PreferenceChoices::routerRegion().selectedItemId (settings), 0);
    EXPECT_EQ (PreferenceChoices::mappingOutputInitialContent().selectedItemId (settings), 0);

    EXPECT_EQ (PreferenceChoices::all().size(), 3u);
    EXPECT_EQ (PreferenceChoices::all()[0].label, "Mapping output initial content");
    EXPECT_EQ (PreferenceChoices::all()[1].label, "Router region for glove setup");
    EXPECT_EQ (PreferenceChoices::all()[2].label, "Enable magnetometer during glove setup");
}

// The tool windows of the main window's commands as a user meets them: the
// command opens its dialog, real clicks on the display change what is in it,
// and the effect lands in the settings file (and what the program does next).

#include "MainWindowFixture.h"
#include "app/AppServices.h"
#include "app/ZarvinCommandTarget.h"
#include "app/ZarvinComponent.h"
#include "app/ZarvinPreferencesPanel.h"
#include "app/ZarvinWindow.h"
#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "model/Arrangement.h"
#include "model/ArrangementManager.h"
#include "model/ProjectFiles.h"
#include "model/Scene.h"
#include "outputs/OutputIds.h"
#include "outputs/PrivateTempFolder.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using Ids = ZarvinCommandTarget::CommandIds;
namespace Input = zarvin::test::DesktopInput;

juce::File gallery()
{
    return juce::File (ZARVIN_GALLERY_DIR);
}

class ShellWindowTest : public zarvin::test::MainWindowFixture
{
protected:
    bool isActive (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        component->getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    /** The shown dialog window with the title; null when none is. */
    static juce::DialogWindow* dialogTitled (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
                if (dialog->getName() == title && dialog->isShowing())
                    return dialog;

        return nullptr;
    }

    /** The open pop-up menu's window; null when none is open. */
    static juce::Component* openMenu()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* shown = desktop.getComponent (i); shown->isShowing() && shown->getName() == "menu" &&
                                                        dynamic_cast<juce::DialogWindow*> (shown) == nullptr)
                return shown;

        return nullptr;
    }

    /** Picks the item with the text as a keyboard user does: the arrow keys
        on the focused box, from the item shown. */
    static void choose (juce::ComboBox& box, const juce::String& itemText)
    {
        int itemIndex = -1;

        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == itemText)
                itemIndex = i;

        ASSERT_GE (itemIndex, 0) << itemText;

        // A click would open the list, which takes keys of its own; the box takes the focus as a Tab would give it.
        box.grabKeyboardFocus();
        zarvin::test::pumpFor (50);
        ASSERT_TRUE (box.hasKeyboardFocus (false)) << itemText;

        const auto steps = itemIndex - juce::jmax (0, box.getSelectedItemIndex());
        juce::StringArray keys;

        for (int i = 0; i < std::abs (steps); ++i)
            keys.add (steps > 0 ? "Down" : "Up");

        if (!keys.isEmpty())
            Input::pressKeys (keys);

        ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return box.getText() == itemText; })) << itemText;
    }

    /** The value the settings file holds for the key, as a fresh reader sees it. */
    int storedValue (const juce::Identifier& key) const { return SettingsInterface (settingsFolder).getValue (key); }

    /** Waits until the settings file holds the value under the key (it is written a few seconds after a change). */
    bool waitForStoredValue (const juce::Identifier& key, int value) const
    {
        return zarvin::test::pumpUntil ([&] { return storedValue (key) == value; });
    }

    /** Opens the preferences page with its key (Ctrl+comma) on the main window and waits until it shows. */
    ZarvinPreferencesPanel* openPreferences()
    {
        EXPECT_TRUE (Input::showWindow (*window, {20, 20, 1240, 685}));

        Input::pressKeys ({"ctrl+comma"});
        juce::DialogWindow* dialog = nullptr;

        if (!zarvin::test::pumpUntil ([&] { return (dialog = dialogTitled ("Preferences")) != nullptr; }))
            return nullptr;

        Input::showWindow (*dialog, {100, 100, dialog->getWidth(), dialog->getHeight()});
        return dynamic_cast<ZarvinPreferencesPanel*> (dialog->getContentComponent());
    }
};
} // namespace

TEST_F (ShellWindowTest, ThePreferencesCommandOpensOnePageWithTheDefaults)
{
    EXPECT_TRUE (isActive (Ids::preferences));
    auto* page = openPreferences();
    ASSERT_NE (page, nullptr);

    const struct
    {
        int row;
        const char* text;
        int width;
    } rows[] = {{0, "Empty", 120}, {3, "Europe", 120}, {4, "Enable", 100}};

    for (const auto& row : rows)
    {
        auto* box = page->getComboBox (row.row);
        ASSERT_NE (box, nullptr) << row.row;
        EXPECT_EQ (box->getText(), row.text) << row.row;
        EXPECT_EQ (box->getWidth(), row.width) << row.row;
        EXPECT_EQ (box->getRight(), page->getWidth() - 20) << row.row;
    }

    // Opening writes each setting once more, with the value it already had.
    zarvin::test::pumpFor (200);
    EXPECT_EQ (services->getSettings().getValue (SettingsIds::MappingOutputInitialContent), 0);
    EXPECT_EQ (services->getSettings().getValue (SettingsIds::NgimuGloveRouterRegion), 2);
    EXPECT_EQ (services->getSettings().getValue (SettingsIds::NgimuGloveEnableMagnetometer), 1);

    Input::saveToGallery (*page, "preferences-page", gallery());
}

TEST_F (ShellWindowTest, ChoicesMadeWithTheKeysReachTheSettingsFileAndTheNextMappingOutput)
{
    auto* page = openPreferences();
    ASSERT_NE (page, nullptr);

    const struct
    {
        int row;
        const char* item;
        juce::Identifier setting;
        int stored;
    } choices[] = {
        {0, "OSC Message", SettingsIds::MappingOutputInitialContent, 2},
        {3, "Japan", SettingsIds::NgimuGloveRouterRegion, 3},
        {4, "Disable", SettingsIds::NgimuGloveEnableMagnetometer, 0},
        {0, "MIDI Message", SettingsIds::MappingOutputInitialContent, 1},
        {3, "USA", SettingsIds::NgimuGloveRouterRegion, 1},
        {4, "Enable", SettingsIds::NgimuGloveEnableMagnetometer, 1},
        {0, "OSC Message", SettingsIds::MappingOutputInitialContent, 2},
    };

    for (const auto& choice : choices)
    {
        choose (*page->getComboBox (choice.row), choice.item);
        EXPECT_EQ (page->getComboBox (choice.row)->getText(), choice.item);
        EXPECT_TRUE (zarvin::test::pumpUntil (
            [&] { return services->getSettings().getValue (choice.setting) == choice.stored; }))
            << choice.item;
    }

    Input::saveToGallery (*page, "preferences-page-changed", gallery());

    // Written to the file by the settings' own delayed save.
    EXPECT_TRUE (waitForStoredValue (SettingsIds::MappingOutputInitialContent, 2));
    EXPECT_EQ (storedValue (SettingsIds::NgimuGloveRouterRegion), 1);
    EXPECT_EQ (storedValue (SettingsIds::NgimuGloveEnableMagnetometer), 1);

    // At once: the next mapping output starts with an OSC output.
    Arrangement::addSceneIfEmpty (ArrangementManager::getInstance()->getCurrentArrangementTree());
    const auto output = Scene::createMappingOutput (Arrangement::getCurrentSceneTree(), nullptr);
    ASSERT_TRUE (output.isValid());
    ASSERT_EQ (output.getNumChildren(), 1);
    EXPECT_TRUE (output.getChild (0).hasType (OutputIds::OSCOUTPUT));
}

TEST_F (ShellWindowTest, StoredValuesThatNameNoItemLeaveTheBoxesEmpty)
{
    auto& settings = services->getSettings();
    settings.setValue (SettingsIds::NgimuGloveRouterRegion, 7);
    settings.setValue (SettingsIds::MappingOutputInitialContent, 5);

    auto* page = openPreferences();
    ASSERT_NE (page, nullptr);

    // The router region is written as 0 shortly after the page opens; the
    // index row that names no item writes nothing.
    EXPECT_TRUE (
        zarvin::test::pumpUntil ([&] { return settings.getValue (SettingsIds::NgimuGloveRouterRegion) == 0; }));
    zarvin::test::pumpFor (200);
    EXPECT_EQ (page->getComboBox (3)->getText(), "");
    EXPECT_EQ (page->getComboBox (0)->getText(), "");
    EXPECT_EQ (settings.getValue (SettingsIds::MappingOutputInitialContent), 5);
}

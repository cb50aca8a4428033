/*
 * Checks how OscDestinationManager keeps a list of OSC destinations in a ValueTree and mirrors it
 * into the settings. The manager loads the stored list when it is built, and adding, editing or
 * removing a destination writes the whole list back at once, while a mere change of order waits
 * for the next such write. Destinations are looked up by a generated id, which stays the same
 * across moves and restarts. The tests compare the live tree with the stored one, and a manager
 * uses its settings through a plain pointer, so the settings must outlive it.
 */
#include "PrivateTempFolder.h"
#include "core/SettingsInterface.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OutputIds.h"

#include <gtest/gtest.h>

namespace
{
class OscDestinationManagerTest : public ::testing::Test
{
protected:
    // Declared before settings, so the folder exists when the settings open their file in it and
    // goes away after them.
    zarvin::test::PrivateTempFolder temp;
    std::unique_ptr<SettingsInterface> settings = std::make_unique<SettingsInterface> (temp.get());
};
} // namespace

TEST_F (OscDestinationManagerTest, FirstRunStartsEmptyAndStoresANewDestination)
{
    OscDestinationManager manager (settings.get());
    EXPECT_EQ (manager.getTree().getType(), OutputIds::OSCDESTINATIONLIST);
    EXPECT_EQ (manager.getTree().getNumChildren(), 0);
    // Looking at an empty list stores nothing; the first entry appears with the first destination.
    EXPECT_FALSE (settings->getTreeValue (SettingsIds::OscDestinationList).isValid());

    auto destination = manager.addDestination();
    const auto id = destination.getProperty (OutputIds::UniqueId).toString();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));

    const auto stored = settings->getTreeValue (SettingsIds::OscDestinationList);
    ASSERT_EQ (stored.getNumChildren(), 1);
    const auto storedDestination = stored.getChild (0);
    EXPECT_EQ (storedDestination.getProperty (OutputIds::Name).toString(), "Destination");
    EXPECT_EQ (storedDestination.getProperty (OutputIds::IPAddress).toString(), "127.0.0.1");
    EXPECT_EQ ((int) storedDestination.getProperty (OutputIds::Port), 9000);
    // The order of the properties is part of the stored form: Name comes first and UniqueId
    // fourth.
    EXPECT_EQ (storedDestination.getPropertyName (0), OutputIds::Name);
    EXPECT_EQ (storedDestination.getPropertyName (3), OutputIds::UniqueId);

    // ValueTree equality means the same underlying node, not equal contents, so edits to the
    // result reach the manager's list.
    EXPECT_EQ (manager.getDestination (id), destination);
    EXPECT_EQ (manager.getDestinationName (id), "Destination");
    // An unknown id still gets a name that can be shown, while the lookup itself returns an
    // invalid tree.
    EXPECT_EQ (manager.getDestinationName ("0123"), "Missing OSC Destination");
    EXPECT_FALSE (manager.getDestination ("0123").isValid());
    EXPECT_EQ (manager.getDestinationAt (0), destination);
    EXPECT_FALSE (manager.getDestinationAt (1).isValid());
}

TEST_F (OscDestinationManagerTest, EditsAreSavedAtOnceButReorderingIsNot)
{
    juce::String firstId;

    {
        OscDestinationManager manager (settings.get());
        auto first = manager.addDestination();
        manager.addDestination().setProperty (OutputIds::Name, "Lights", nullptr);
        firstId = first.getProperty (OutputIds::UniqueId).toString();

        first.setProperty (OutputIds::Port, 9100, nullptr);
        EXPECT_EQ (
            (int) settings->getTreeValue (SettingsIds::OscDestinationList).getChild (0).getProperty (OutputIds::Port),
            9100);

        // The live order is now Lights, then first, but the stored list still begins with first.
        manager.getTree().moveChild (0, 1, nullptr);
        EXPECT_EQ (
            settings->getTreeValue (SettingsIds::OscDestinationList).getChild (0).getProperty (OutputIds::UniqueId),
            firstId);

        // The edit writes the whole list, and the new order goes along with it: first is now
        // stored at index 1.
        manager.getTree().getChild (1).setProperty (OutputIds::IPAddress, "127.0.0.2", nullptr);
        EXPECT_EQ (
            settings->getTreeValue (SettingsIds::OscDestinationList).getChild (1).getProperty (OutputIds::UniqueId),
            firstId);
    }

    // Read back by a new manager (and a new settings object over the same file).
    settings.reset();
    // The old settings object is gone by now, so the list can only come from the file.
    settings = std::make_unique<SettingsInterface> (temp.get());
    OscDestinationManager manager (settings.get());
    ASSERT_EQ (manager.getTree().getNumChildren(), 2);
    EXPECT_EQ (manager.getDestinationName (firstId), "Destination");
    EXPECT_EQ (manager.getDestination (firstId).getProperty (OutputIds::IPAddress).toString(), "127.0.0.2");

    manager.getTree().removeChild (0, nullptr);
    EXPECT_EQ (settings->getTreeValue (SettingsIds::OscDestinationList).getNumChildren(), 1);
}

TEST_F (OscDestinationManagerTest, AnUnreadableStoredListStartsEmptyAndIsOverwritten)
{
    // The text does not parse as XML. The manager must treat that as an empty list, and the next
    // addition replaces the bad value.
    settings->getPropertiesFile().setValue (SettingsIds::OscDestinationList.toString(), "not < xml");
    OscDestinationManager manager (settings.get());
    EXPECT_EQ (manager.getTree().getNumChildren(), 0);
    manager.addDestination();
    EXPECT_EQ (settings->getTreeValue (SettingsIds::OscDestinationList).getNumChildren(), 1);
}

TEST_F (OscDestinationManagerTest, TheInstanceReadsTheApplicationSettings)
{
    {
        OscDestinationManager manager (settings.get());
        manager.addDestination().setProperty (OutputIds::Name, "Mixer", nullptr);
    }

    // getInstance builds its manager from the settings set here, so this has to come before the
    // first call.
    SettingsInterface::setInstance (settings.get());
    auto* manager = OscDestinationManager::getInstance();
    EXPECT_EQ (manager, OscDestinationManager::getInstance());
    EXPECT_EQ (manager->getTree().getChild (0).getProperty (OutputIds::Name).toString(), "Mixer");
    // The shared manager goes first because it still uses the settings, which are withdrawn in the
    // next line and destroyed with the fixture.
    OscDestinationManager::deleteInstance();
    SettingsInterface::setInstance (nullptr);
}

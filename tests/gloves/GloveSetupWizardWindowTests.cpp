// The glove network set-up wizard in a real dialog window under Xvfb, driven with
// real clicks and typing, against fake NGIMU boards on pty pairs (USB) and on
// 127.0.0.x (UDP): what each page's choices send to the boards, how the boards'
// answers move the wizard on, and the failure page when a board stops answering.

#include "FakeNgimuBoard.h"
#include "RecordingUser.h"
#include "UsbModemName.h"
#include "core/BackgroundWork.h"
#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "diagnostics/views/glovesetup/BeginComponent.h"
#include "diagnostics/views/glovesetup/ConnectionTypeSelectionComponent.h"
#include "diagnostics/views/glovesetup/GloveScanResultsComponent.h"
#include "diagnostics/views/glovesetup/NetworkDetailsComponent.h"
#include "diagnostics/views/glovesetup/NgimuConfigurationComponent.h"
#include "diagnostics/views/glovesetup/ProcessCompletionComponent.h"
#include "diagnostics/views/glovesetup/ScanningComponent.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "outputs/PrivateTempFolder.h"
#include "platform/RuntimeEnvironment.h"
#include "support/DesktopInput.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"
#include "ui/Icons.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace zarvin::test;
using Wizard = NgimuConfigurationComponent;

namespace
{
struct Identity
{
    std::string serial;
    bool left = false;
};

const char* const identityQueries[] = {"/name",       "/serialnumber",  "/firmware",       "/hardware",
                                       "/bootloader", "/wifi/firmware", "/glove/firmware", "/glove/left"};

/** A board that knows what it is and confirms every setting the wizard writes. */
void answerAsGlove (FakeNgimuBoard& board, const Identity& id)
{
    const std::pair<const char*, std::string> texts[] = {
        {"/name", "NGIMU " + id.serial}, {"/serialnumber", id.serial}, {"/firmware", "v1.8"},
        {"/hardware", "v2.1"},           {"/bootloader", "v1.0"},      {"/wifi/firmware", "v1.3"},
        {"/glove/firmware", "g0.9"},
    };

    for (auto& [address, text] : texts)
        board.setAnswer (address, OscMessage (address, text));

    board.setAnswer ("/glove/left", OscMessage ("/glove/left", id.left));
    board.setAnswer ("/wifi/ap/ssid", OscMessage ("/wifi/ap/ssid", "NGIMU " + id.serial));

    for (const auto* setting :
         {"/default", "/wifi/throughput", "/rate/temperature", "/rate/humidity", "/auxserial/baud", "/auxserial/rtscts",
          "/auxserial/passthrough", "/battery/capacity", "/ahrs/magnetometer", "/wifi/region", "/wifi/ap/band",
          "/wifi/mode", "/wifi/client/ssid", "/wifi/client/key", "/mute"})
        board.setAnswer (setting, OscMessage (setting));
}

/** A message as the tests compare them: the address, then each argument's text form. */
std::string describe (const OscMessage& message)
{
    std::string text = message.address;
    for (const auto& argument : message.arguments)
        text += " " + argument.print();
    return text;
}

/** What the wizard wrote to a board, in order: probes, identity queries, the
    retargeting of a board on the network and repeated tries left out. */
std::vector<std::string> writtenTo (const FakeNgimuBoard& board, int retargetPort = -1)
{
    std::vector<std::string> written;

    for (const auto& packet : board.getReceived())
    {
        const auto& message = packet.message;
        const auto isQuery =
            message.arguments.empty() && std::any_of (std::begin (identityQueries), std::end (identityQueries),
                                                      [&] (const char* q) { return message.address == q; });
        const auto isRetarget = message.address == "/wifi/send/ip" || message.address == "/unmute" ||
                                (message.address == "/wifi/send/port" && message.arguments.size() == 1 &&
                                 message.arguments[0].getInt() == retargetPort);

        if (message.address == "/ahoy" || isQuery || isRetarget)
            continue;

        const auto text = describe (message);
        if (written.empty() || written.back() != text)
            written.push_back (text);
    }

    return written;
}

std::vector<std::string> defaultSettings (int magnetometer)
{
    return {"/default",
            describe (OscMessage ("/wifi/throughput", false)),
            "/rate/temperature 0.000000",
            "/rate/humidity 0.000000",
            "/auxserial/baud 921600",
            describe (OscMessage ("/auxserial/rtscts", true)),
            describe (OscMessage ("/auxserial/passthrough", true)),
            "/battery/capacity 2600.000000",
            "/ahrs/magnetometer " + std::to_string (magnetometer),
            "/apply"};
}

std::vector<std::string> concat (std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

std::string named (const char* address, const char* text)
{
    return describe (OscMessage (address, text));
}

/** A right glove of the project, connected by the program to a fake board on
    127.0.0.37 whenever it looks for its glove (the finder stands in for the scan). */
struct ProjectGlove : UdpBoardSetup
{
    ProjectGlove()
        : UdpBoardSetup ("NGIMU 0037")
    {
        NgimuHelpers::BoardNetwork network;
        network.retargetBasePort = computerPort - boardLastByte;
        network.replyWaitMs = 1000;
        host.boardNetwork = network;
        NgimuGlove::registerDeviceType();
        board->setAnswer ("/glove/left", OscMessage ("/glove/left", false));

        host.gloveFinder = (
            [this] (NgimuGlove& glove)
            {
                ++looks;
                NgimuGloveHelpers::GloveInfo info;
                info.serialNumber = "0037";
                info.settings = settings;
                info.settings.receivePort = 0; // learnt by retargeting
                glove.connectToFoundGlove (info);
            });

        manager = DeviceManager::getInstance();
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, NgimuGloveIds::deviceType.toString(), nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, id, nullptr);
        node.setProperty (NgimuGloveIds::Hand, 1, nullptr);
        root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr).appendChild (node, nullptr);
        manager->loadDevices (root);
    }

    ~ProjectGlove()
    {
        host.gloveFinder = {};
        DeviceManager::deleteInstance();
        pumpFor (20);
        host.boardNetwork.reset();
    }

    std::shared_ptr<NgimuGlove> glove() { return std::dynamic_pointer_cast<NgimuGlove> (manager->getDevice (id)); }

    int state() { return glove() != nullptr ? (int) glove()->getConnectionState().getValue() : -1; }

    static constexpr int id = 20037;
    zarvin::test::EngineTestHost host;
    DeviceManager* manager = nullptr;
    juce::ValueTree root{ModelIds::ZARVIN};
    int looks = 0;
};

/** The wizard in its dialog window, boards on USB (pty pairs listed under a USB
    modem's name) and on 127.0.0.x, settings in a private folder. */
struct GloveSetupWizard : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        SettingsInterface::setInstance (settings.get());
        const auto ports = findFreeUdpPorts (2);
        network.ahoyPort = ports[0];
        network.ahoyAnswerPort = ports[1];
        network.retargetBasePort = findRetargetBase (37, 38);
        network.listSerialPorts = usb.lister();
        // A board's answers are awaited a second per try: a loaded machine can delay
        // them past the board protocol's 200 ms, and these tests are not about that.
        network.replyWaitMs = 1000;
    }

    void TearDown() override
    {
        delete dialog.getComponent();
        pumpFor (50);
        SettingsInterface::setInstance (nullptr);
    }

    FakeSerialNgimuBoard& addUsbGlove (const Identity& id)
    {
        auto& board = usb.plugIn ("NGIMU " + id.serial);
        answerAsGlove (board, id);
        return board;
    }

    /** A board on the network at 127.0.0.<addressByte>, sending to where retargeting points it. */
    std::pair<FakeUdpNgimuBoard*, NgimuHelpers::ConnectionSettings> addWifiGlove (int addressByte, const Identity& id)
    {
        const auto address = "127.0.0." + juce::String (addressByte);
        wifiBoards.push_back (std::make_unique<FakeUdpNgimuBoard> (address, network.retargetBasePort + addressByte));
        auto& board = *wifiBoards.back();
        answerAsGlove (board, id);

        NgimuHelpers::ConnectionSettings settingsOfBoard;
        settingsOfBoard.type = 0;
        settingsOfBoard.ip = juce::IPAddress (address);
        settingsOfBoard.sendPort = board.getBoardPort();
        settingsOfBoard.receivePort = network.retargetBasePort + addressByte;
        settingsOfBoard.name = "NGIMU " + juce::String (id.serial);
        return {&board, settingsOfBoard};
    }

    void openWizard()
    {
        juce::DialogWindow::LaunchOptions options;
        wizard = new Wizard (network);
        options.content.setOwned (wizard.getComponent());
        options.dialogTitle = "Orbek Glove Setup";
        options.resizable = false;
        dialog = options.launchAsync();
        ASSERT_NE (dialog.getComponent(), nullptr);
        ASSERT_TRUE (DesktopInput::showWindow (*dialog, dialog->getBounds().withPosition (40, 40)));
        pumpFor (100);
    }

    template <typename Page>
    Page& page (int id)
    {
        return *dynamic_cast<Page*> (wizard->getPage (id));
    }

    /** Waits until the page has slid fully in and no scan covers it. */
    bool waitForPage (int id, int timeoutMs = 60000)
    {
        const auto shown = pumpUntil (
            [&]
            {
                return wizard != nullptr && wizard->getCurrentPage() == wizard->getPage (id) && !wizard->isScanning() &&
                       wizard->getCurrentPage()->getX() == 0 && !wizard->isSliding();
            },
            timeoutMs);
        pumpFor (400); // the slide's proxy images go
        return shown;
    }

    static void press (juce::Component& target)
    {
        DesktopInput::click (target);
        pumpFor (100);
        DesktopInput::waitOutDoubleClick();
    }

    void picture (const juce::String& name)
    {
        EXPECT_TRUE (DesktopInput::saveToGallery (*wizard, name, juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
    }

    /** "OK" on the start page, through the scan, to the results. */
    void scanFromStartPage()
    {
        press (page<ConfigScreens::BeginComponent> (Wizard::beginPage).okButton);
        ASSERT_TRUE (wizard->isScanning());
        ASSERT_TRUE (waitForPage (Wizard::scanResultsPage));
    }

    /** The boards' answers count only within the scan's fixed window (1.6 s for one
        port): on a loaded machine an answer can come late, so a person would press
        "Scan Again". Up to three times until that many gloves are listed. */
    void scanAgainUntilFound (size_t gloves)
    {
        for (int attempt = 0; attempt < 3 && wizard->getFoundGloves().size() < gloves; ++attempt)
        {
            press (page<ConfigScreens::GloveScanResultsComponent> (Wizard::scanResultsPage).scanAgainButton);
            ASSERT_TRUE (waitForPage (Wizard::scanResultsPage));
        }

        ASSERT_EQ (wizard->getFoundGloves().size(), gloves);
    }

    juce::String completionTitle()
    {
        return page<ConfigScreens::ProcessCompletionComponent> (Wizard::completionPage).title.getText();
    }

    ScopedZarvinLookAndFeel lookAndFeel;
    PrivateTempFolder folder;
    std::unique_ptr<SettingsInterface> settings = std::make_unique<SettingsInterface> (folder.get());
    RecordingUser user;
    DialogService::ScopedAnswerer answering{user};
    ScopedAdapters adapters{{"127.0.0.1"}};
    NgimuHelpers::BoardNetwork network;
    PluggedUsbBoards usb;
    std::vector<std::unique_ptr<FakeUdpNgimuBoard>> wifiBoards;
    juce::Component::SafePointer<Wizard> wizard;
    juce::Component::SafePointer<juce::DialogWindow> dialog;
};
} // namespace

//==============================================================================
TEST_F (GloveSetupWizard, AUsbGloveBecomesTheHostOfAGloveNetwork)
{
    auto& board = addUsbGlove ({"0042", true});
    settings->setValue (SettingsIds::NgimuGloveEnableMagnetometer, 0); // "Disable"
    settings->setValue (SettingsIds::NgimuGloveRouterRegion, 2);
    openWizard();
    picture ("glove-setup-0-begin");

    press (page<ConfigScreens::BeginComponent> (Wizard::beginPage).okButton);
    ASSERT_TRUE (wizard->isScanning());
    picture ("glove-setup-scanning");
    ASSERT_TRUE (waitForPage (Wizard::scanResultsPage));
    scanAgainUntilFound (1);

    auto& results = page<ConfigScreens::GloveScanResultsComponent> (Wizard::scanResultsPage);
    EXPECT_EQ (results.text.getText(), "glove(s) found: 1\n\nNGIMU 0042\n");
    EXPECT_TRUE (results.continueButton.isVisible());
    picture ("glove-setup-1-gloves-found");

    press (results.continueButton);
    ASSERT_TRUE (waitForPage (Wizard::connectionTypePage));
    auto& choice = page<ConfigScreens::ConnectionTypeSelectionComponent> (Wizard::connectionTypePage);
    EXPECT_EQ (choice.gloveNetworkButton.getBounds(), juce::Rectangle<int> (100, 120, 100, 100));
    EXPECT_EQ (choice.routerNetworkButton.getBounds(), juce::Rectangle<int> (100, 240, 100, 100));
    // A glove broadcasts the glove network: the choice shows a glove, not the drum hit.
    EXPECT_EQ (choice.gloveNetworkButton.getIcon().toString(), Icons::get (Icons::ngimuGlove).toString());
    picture ("glove-setup-2-network-choice");

    press (choice.gloveNetworkButton); // both passes run on a worker, under a cover
    ASSERT_TRUE (waitForPage (Wizard::completionPage));

    auto& completion = page<ConfigScreens::ProcessCompletionComponent> (Wizard::completionPage);
    EXPECT_TRUE (completion.isSuccess());
    EXPECT_EQ (completion.title.getText(), "Glove succesfully configured!");
    EXPECT_EQ (completion.button.getButtonText(), "Ok");
    EXPECT_TRUE (completion.instructions.isVisible());
    EXPECT_TRUE (
        completion.instructions.getText().contains ("following WiFi network...\n\nNGIMU 0042\n\n3. The white"));
    picture ("glove-setup-4-success");

    const auto expected =
        concat (defaultSettings (1), {named ("/name", "Orbek Glove (Left)"), "/wifi/region 2", "/wifi/ap/band 1",
                                      "/wifi/send/port 8001", "/mute", "/wifi/ap/ssid"});
    EXPECT_EQ (writtenTo (board), expected);

    // "Ok" closes the dialog.
    press (completion.button);
    EXPECT_TRUE (pumpUntil ([&] { return dialog == nullptr; }));
}

TEST_F (GloveSetupWizard, GlovesOnTheNetworkJoinARoutersNetworkWithTheTypedNameAndKey)
{
    auto [first, firstSettings] = addWifiGlove (37, {"0037", false});
    auto [second, secondSettings] = addWifiGlove (38, {"0038", true});
    settings->setValue (SettingsIds::NgimuGloveRouterRegion, 4); // no region is sent
    openWizard();

    // The boards answer on the network while the scan runs.
    press (page<ConfigScreens::BeginComponent> (Wizard::beginPage).okButton);
    ASSERT_TRUE (wizard->isScanning());
    wizard->boardFound (firstSettings);
    wizard->boardFound (secondSettings);
    ASSERT_TRUE (waitForPage (Wizard::scanResultsPage));
    EXPECT_EQ (page<ConfigScreens::GloveScanResultsComponent> (Wizard::scanResultsPage).text.getText(),
               "glove(s) found: 2\n\nNGIMU 0037\nNGIMU 0038\n");

    press (page<ConfigScreens::GloveScanResultsComponent> (Wizard::scanResultsPage).continueButton);
    ASSERT_TRUE (waitForPage (Wizard::connectionTypePage));
    press (page<ConfigScreens::ConnectionTypeSelectionComponent> (Wizard::connectionTypePage).routerNetworkButton);
    ASSERT_TRUE (waitForPage (Wizard::networkDetailsPage));

    auto& details = page<ConfigScreens::NetworkDetailsComponent> (Wizard::networkDetailsPage);
    EXPECT_EQ (details.title.getText(), "Type in the name and password for your router's network");
    EXPECT_TRUE (details.keyField.isVisible());
    EXPECT_EQ (details.keyField.getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    picture ("glove-setup-3-network-details-empty");

    DesktopInput::click (details.nameField);
    pumpFor (100);
    DesktopInput::typeText ("Stage");
    DesktopInput::click (details.keyField); // the name field loses the focus: its name is stored
    pumpFor (100);
    DesktopInput::typeText ("s3cret key");
    pumpFor (100);
    EXPECT_EQ (settings->getPropertiesFile().getValue ("NgimuConfigRouterName"), "Stage");
    picture ("glove-setup-3-network-details");

    press (details.configureButton);
    ASSERT_TRUE (waitForPage (Wizard::completionPage));
    EXPECT_EQ (completionTitle(), "Gloves succesfully configured!");
    EXPECT_TRUE (page<ConfigScreens::ProcessCompletionComponent> (Wizard::completionPage)
                     .instructions.getText()
                     .contains ("\n\nStage\n\n"));

    // In the order the gloves answered the scan: ports 8001 and 8002; the key after the name.
    const auto network = [] (const char* name, const char* port)
    {
        return std::vector<std::string>{named ("/name", name),
                                        "/wifi/mode 1",
                                        named ("/wifi/client/ssid", "Stage"),
                                        named ("/wifi/client/key", "s3cret key"),
                                        std::string ("/wifi/send/port ") + port,
                                        "/mute"};
    };
    EXPECT_EQ (writtenTo (*first, this->network.retargetBasePort + 37),
               concat (defaultSettings (0), network ("Orbek Glove (Right)", "8001")));
    EXPECT_EQ (writtenTo (*second, this->network.retargetBasePort + 38),
               concat (defaultSettings (0), network ("Orbek Glove (Left)", "8002")));

    // The key went to the boards only: not into the settings, neither in memory nor on disk.
    ASSERT_TRUE (settings->saveIfNeeded());
    EXPECT_FALSE (settings->getFile().loadFileAsString().contains ("s3cret"));
    for (const auto& key : settings->getPropertiesFile().getAllProperties().getAllKeys())
        EXPECT_FALSE (settings->getPropertiesFile().getValue (key).contains ("s3cret")) << key;

    // Closing the wizard overwrites its copy of the key.
    auto copy = wizard->routerKey;
    ASSERT_EQ (copy, "s3cret key");
    wizard->wipeRouterKey();
    EXPECT_TRUE (wizard->routerKey.isEmpty());
    EXPECT_EQ (copy.toRawUTF8()[0], 0) << "the shared characters are overwritten";
    EXPECT_TRUE (details.keyField.isEmpty());
}

TEST_F (GloveSetupWizard, ABoardThatStopsAnsweringGivesTheFailurePageAndRestartGoesBack)
{
    auto& board = addUsbGlove ({"0042", true});
    board.setSilent ("/auxserial/baud");
    openWizard();
    scanFromStartPage();
    scanAgainUntilFound (1);
    press (page<ConfigScreens::GloveScanResultsComponent> (Wizard::scanResultsPage).continueButton);
    ASSERT_TRUE (waitForPage (Wizard::connectionTypePage));
    press (page<ConfigScreens::ConnectionTypeSelectionComponent> (Wizard::connectionTypePage).gloveNetworkButton);
    ASSERT_TRUE (waitForPage (Wizard::completionPage));

    auto& completion = page<ConfigScreens::ProcessCompletionComponent> (Wizard::completionPage);
    EXPECT_FALSE (completion.isSuccess());
    EXPECT_EQ (completion.title.getText(), "Error sending glove configuration messages: NGIMU 0042");
    EXPECT_EQ (completion.button.getButtonText(), "Restart");
    EXPECT_FALSE (completion.instructions.isVisible());
    picture ("glove-setup-4-failure");

    // Six tries of the silent message, then nothing more.
    EXPECT_EQ (board.countReceived ("/auxserial/baud"), 6u);
    EXPECT_EQ (board.countReceived ("/battery/capacity"), 0u);

    press (completion.button);
    EXPECT_TRUE (waitForPage (Wizard::beginPage));
    EXPECT_EQ (wizard->connectionType, Wizard::gloveNetwork);
}

TEST_F (GloveSetupWizard, EachSilenceGivesItsOwnFailure)
{
    const struct
    {
        const char* silent;
        int connectionType;
        const char* message;
    } cases[] = {
        {"/default", Wizard::gloveNetwork, "Error sending glove configuration messages: NGIMU 0042"},
        {"/glove/firmware", Wizard::gloveNetwork, "Error reading quellar info for: NGIMU 0042"},
        {"/mute", Wizard::routerNetwork, "Error writing device info for NGIMU 0042"},
        {"/wifi/ap/ssid", Wizard::gloveNetwork, "Error reading SSID from the host glove"},
    };

    openWizard();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.silent);
        usb.unplugAll();
        auto& board = addUsbGlove ({"0042", true});
        board.setSilent (c.silent);
        wizard->showPage (Wizard::beginPage);
        ASSERT_TRUE (waitForPage (Wizard::beginPage));
        scanFromStartPage();
        scanAgainUntilFound (1);
        wizard->connectionType = c.connectionType;
        wizard->applyDefaultSettings();
        ASSERT_TRUE (waitForPage (Wizard::completionPage));
        EXPECT_EQ (completionTitle(), c.message);
    }
}

TEST_F (GloveSetupWizard, WithoutGlovesOnlyScanAgainIsOffered)
{
    openWizard();
    scanFromStartPage();

    auto& results = page<ConfigScreens::GloveScanResultsComponent> (Wizard::scanResultsPage);
    EXPECT_EQ (results.text.getText(),
               "Error: No glove(s) found. Make sure the glove(s) are switched on and connected by USB");
    EXPECT_FALSE (results.continueButton.isVisible());
    EXPECT_EQ (results.scanAgainButton.getBounds().getCentreX(), results.getWidth() / 2);
    picture ("glove-setup-1-no-gloves");

    // A glove plugged in since is found by the next scan.
    addUsbGlove ({"0042", true});
    scanAgainUntilFound (1);
    EXPECT_TRUE (results.continueButton.isVisible());

    // Glove Network with no glove left to write.
    usb.unplugAll();
    press (results.scanAgainButton);
    ASSERT_TRUE (waitForPage (Wizard::scanResultsPage));
    EXPECT_TRUE (wizard->getFoundGloves().empty());
    wizard->connectionType = Wizard::gloveNetwork;
    wizard->applyDefaultSettings();
    ASSERT_TRUE (waitForPage (Wizard::completionPage));
    EXPECT_EQ (completionTitle(), "No gloves were available during configuration");
}

TEST_F (GloveSetupWizard, TheTipsPageAndTheStoredRouterName)
{
    settings->setValue (SettingsIds::NgimuConfigRouterName, "Backstage");
    openWizard();

    wizard->showPage (Wizard::connectionTipsPage);
    ASSERT_TRUE (waitForPage (Wizard::connectionTipsPage));
    picture ("glove-setup-5-connection-tips");

    // Page 3 opens with the last name used.
    wizard->showPage (Wizard::networkDetailsPage);
    ASSERT_TRUE (waitForPage (Wizard::networkDetailsPage));
    EXPECT_EQ (page<ConfigScreens::NetworkDetailsComponent> (Wizard::networkDetailsPage).nameField.getText(),
               "Backstage");
    EXPECT_FALSE (page<ConfigScreens::NetworkDetailsComponent> (Wizard::networkDetailsPage).keyField.isVisible());
}

TEST_F (GloveSetupWizard, ClosingTheDialogDuringAScanLeavesTheDelayedStepWithoutEffect)
{
    addUsbGlove ({"0042", true});
    openWizard();
    press (page<ConfigScreens::BeginComponent> (Wizard::beginPage).okButton);
    ASSERT_TRUE (wizard->isScanning());

    delete dialog.getComponent();
    EXPECT_EQ (wizard, nullptr);
    pumpFor (5000); // past the scan's end
}

//==============================================================================
// Writing to the gloves waits on each board for every message: on a worker, under a
// cover that says so, while the window goes on answering.
TEST_F (GloveSetupWizard, WritingToTheGlovesKeepsTheWindowAnswering)
{
    // Each setting is confirmed 100 ms late, and a few only at their second try:
    // seconds of writing in all.
    auto& board = addUsbGlove ({"0042", true});
    for (const auto& message : Wizard::makeDefaultSettingsMessages())
        board.setAnswerDelay (message.address, 100);
    for (const auto* address : {"/name", "/wifi/ap/band", "/wifi/send/port", "/mute", "/wifi/ap/ssid"})
        board.setAnswerDelay (address, 100);
    for (const auto* address : {"/rate/humidity", "/auxserial/baud", "/battery/capacity", "/wifi/ap/band", "/mute"})
        board.ignoreFirst (address, 1);

    openWizard();
    scanFromStartPage();
    scanAgainUntilFound (1);
    press (page<ConfigScreens::GloveScanResultsComponent> (Wizard::scanResultsPage).continueButton);
    ASSERT_TRUE (waitForPage (Wizard::connectionTypePage));
    auto& choice = page<ConfigScreens::ConnectionTypeSelectionComponent> (Wizard::connectionTypePage);

    // From the click on, every gap of the message loop counts but those the test's own
    // input tool makes.
    MessageLoopGaps gaps;
    DesktopInput::click (choice.gloveNetworkButton);
    gaps.skipHeldByTest();
    ASSERT_TRUE (pumpUntil ([&] { return wizard->isWriting(); }));
    ASSERT_NE (wizard->getCover(), nullptr);
    EXPECT_EQ (wizard->getCover()->getText(), "Configuring...");

    // The cover takes the clicks: the other choice cannot start a second writing.
    DesktopInput::waitOutDoubleClick();
    DesktopInput::click (choice.routerNetworkButton);
    gaps.skipHeldByTest();
    pumpFor (300);
    EXPECT_EQ (wizard->connectionType, Wizard::gloveNetwork);
    EXPECT_EQ (wizard->getCurrentPage(), wizard->getPage (Wizard::connectionTypePage));
    EXPECT_TRUE (wizard->isWriting());
    picture ("glove-setup-configuring");
    gaps.skipHeldByTest();

    ASSERT_TRUE (waitForPage (Wizard::completionPage));
    EXPECT_EQ (completionTitle(), "Glove succesfully configured!");
    EXPECT_FALSE (wizard->isWriting());
    EXPECT_EQ (wizard->getFoundGloves()[0].serialNumber, "0042") << "the identity read on the way";

    // While the board was written to, the message loop ran (it could not, when the
    // passes ran on it) and never stopped for long.
    const auto first = board.getReceived ("/default");
    const auto last = board.getReceived ("/wifi/ap/ssid");
    ASSERT_FALSE (first.empty());
    ASSERT_FALSE (last.empty());
    const auto writing = gaps.getLongestGapBetween (first.front().timeMs, last.back().timeMs);
    EXPECT_TRUE (gaps.tickedBetween (first.front().timeMs, last.back().timeMs));
    EXPECT_LT (writing, 2000.0);
    std::cout << "longest message-loop gap while the glove was written to ("
              << juce::String (last.back().timeMs - first.front().timeMs, 0) << " ms): " << juce::String (writing, 1)
              << " ms; until the result page showed: " << juce::String (gaps.getLongestGapMs(), 1) << " ms"
              << std::endl;
}

// "OK" disconnects the project's gloves, so that their boards can be written to;
// however the wizard closes, those that were connected are connected again.
TEST_F (GloveSetupWizard, ClosingTheWizardConnectsAgainTheGlovesItDisconnected)
{
    enum class Way
    {
        escapeDuringTheScan,
        okAfterSuccess,
        escapeWhileWriting,
        escapeWithTheGloveDisconnectedBefore
    };

    const struct
    {
        const char* name;
        Way way;
    } cases[] = {
        {"Escape during the scan", Way::escapeDuringTheScan},
        {"Ok after success", Way::okAfterSuccess},
        {"Escape while writing", Way::escapeWhileWriting},
        {"a glove the user had disconnected", Way::escapeWithTheGloveDisconnectedBefore},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        usb.unplugAll();
        auto& wizardBoard = addUsbGlove ({"0042", true});
        ProjectGlove project;
        ASSERT_TRUE (pumpUntil ([&] { return project.state() == 1; }));
        ASSERT_TRUE (pumpUntil ([&] { return project.glove()->getBoard()->isEchoTimerRunning(); }));

        const bool wasConnected = c.way != Way::escapeWithTheGloveDisconnectedBefore;
        if (!wasConnected)
        {
            project.glove()->disconnect();
            ASSERT_TRUE (pumpUntil ([&] { return project.state() == 0; }));
        }

        const auto looksBefore = project.looks;
        openWizard();
        press (page<ConfigScreens::BeginComponent> (Wizard::beginPage).okButton);
        ASSERT_TRUE (pumpUntil ([&] { return project.state() == 0; })) << "OK disconnects the project's gloves";

        if (c.way == Way::okAfterSuccess)
        {
            ASSERT_TRUE (waitForPage (Wizard::scanResultsPage));
            scanAgainUntilFound (1);
            wizard->connectionType = Wizard::gloveNetwork;
            wizard->applyDefaultSettings();
            ASSERT_TRUE (waitForPage (Wizard::completionPage));
            EXPECT_EQ (project.state(), 0) << "the glove stays off while the wizard is open";
            press (page<ConfigScreens::ProcessCompletionComponent> (Wizard::completionPage).button);
        }
        else if (c.way == Way::escapeWhileWriting)
        {
            ASSERT_TRUE (waitForPage (Wizard::scanResultsPage));
            scanAgainUntilFound (1);
            // Four settings confirmed only at their third try: seconds to close the window in.
            for (const auto* address :
                 {"/rate/humidity", "/auxserial/baud", "/auxserial/rtscts", "/auxserial/passthrough"})
                wizardBoard.ignoreFirst (address, 2);
            wizard->connectionType = Wizard::gloveNetwork;
            wizard->applyDefaultSettings();
            ASSERT_TRUE (wizard->isWriting());
            ASSERT_TRUE (pumpUntil ([&] { return wizardBoard.countReceived ("/rate/humidity") > 0; }));
            DesktopInput::pressKeys ({"Escape"});
        }
        else
        {
            ASSERT_TRUE (wizard->isScanning());
            DesktopInput::pressKeys ({"Escape"});
        }

        ASSERT_TRUE (pumpUntil ([&] { return dialog == nullptr; }));

        if (wasConnected)
        {
            ASSERT_TRUE (pumpUntil ([&] { return project.state() == 1; }));
            EXPECT_EQ (project.looks, looksBefore + 1);
        }
        else
        {
            ASSERT_TRUE (pumpUntil ([] { return BackgroundWork::getNumJobs() == 0; }));
            pumpFor (500);
            EXPECT_EQ (project.state(), 0);
            EXPECT_EQ (project.looks, looksBefore);
        }

        if (c.way == Way::escapeWhileWriting)
        {
            // The writing stopped at its next message, and only then did the glove look again:
            // its board was told where to send after the last word to the wizard's board.
            ASSERT_TRUE (pumpUntil ([] { return BackgroundWork::getNumJobs() == 0; }));
            EXPECT_EQ (wizardBoard.countReceived ("/battery/capacity"), 0u);
            const auto retargeted = project.board->getReceived ("/wifi/send/ip");
            ASSERT_FALSE (retargeted.empty());
            EXPECT_GT (retargeted.back().timeMs, wizardBoard.getReceived().back().timeMs);
        }

        // A scan closed halfway ends by its delayed step, which finds no wizard.
        if (c.way == Way::escapeDuringTheScan || c.way == Way::escapeWithTheGloveDisconnectedBefore)
            pumpFor (3000);
    }
}

TEST (GloveSetupWizardMessages, NetworkMessagesFollowTheChoiceTheIndexAndTheRegion)
{
    ScopedZarvinLookAndFeel lookAndFeel;
    NgimuGloveHelpers::GloveInfo glove;
    glove.hand = "right ";
    Wizard wizard;

    wizard.connectionType = Wizard::routerNetwork;
    wizard.routerSsid = "Stage";
    const auto describeAll = [] (const std::vector<OscMessage>& messages)
    {
        std::vector<std::string> texts;
        for (const auto& m : messages)
            texts.push_back (describe (m));
        return texts;
    };

    // No key: no "/wifi/client/key"; region 1..3 only; the third glove sends to 8003.
    EXPECT_EQ (describeAll (wizard.makeNetworkMessages (glove, 2, {}, 0)),
               (std::vector<std::string>{named ("/name", "Orbek Glove (Right)"), "/wifi/mode 1",
                                         named ("/wifi/client/ssid", "Stage"), "/wifi/send/port 8003", "/mute"}));
    EXPECT_EQ (describeAll (wizard.makeNetworkMessages (glove, 0, {}, 3))[1], "/wifi/region 3");

    // A glove joining the host's network.
    wizard.connectionType = Wizard::gloveNetwork;
    glove.hand = "left";
    EXPECT_EQ (describeAll (wizard.makeNetworkMessages (glove, 1, "NGIMU 0001", -1)),
               (std::vector<std::string>{named ("/name", "Orbek Glove (Left)"), "/wifi/mode 1",
                                         named ("/wifi/client/ssid", "NGIMU 0001"), "/wifi/send/port 8002", "/mute"}));

    // No choice made: the name, the region and "/mute" only.
    wizard.connectionType = Wizard::noConnectionType;
    EXPECT_EQ (describeAll (wizard.makeNetworkMessages (glove, 0, {}, 1)),
               (std::vector<std::string>{named ("/name", "Orbek Glove (Left)"), "/wifi/region 1", "/mute"}));

    // The magnetometer: off only when the setting reads 0 ("Disable"); absent reads as on.
    EXPECT_EQ (describe (Wizard::makeDefaultSettingsMessages()[8]), "/ahrs/magnetometer 0");
}

TEST (GloveSetupWizardMessages, WipingATextOverwritesEveryCopySharingIt)
{
    auto key = juce::String ("s3cret");
    const auto copy = key;
    wipeText (key);
    EXPECT_TRUE (key.isEmpty());
    EXPECT_EQ (copy.toRawUTF8()[0], 0);

    std::string bytes = "s3cret";
    const auto* data = bytes.data();
    wipeText (bytes);
    EXPECT_TRUE (bytes.empty());
    EXPECT_EQ (data[1], 0); // the characters after the first, which clearing alone leaves
}

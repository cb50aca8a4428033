#include "diagnostics/views/glovesetup/NgimuConfigurationComponent.h"

#include "core/SettingsInterface.h"
#include "devices/DeviceManager.h"
#include "diagnostics/views/glovesetup/BeginComponent.h"
#include "diagnostics/views/glovesetup/ConnectionTipsComponent.h"
#include "diagnostics/views/glovesetup/ConnectionTypeSelectionComponent.h"
#include "diagnostics/views/glovesetup/GloveScanResultsComponent.h"
#include "diagnostics/views/glovesetup/NetworkDetailsComponent.h"
#include "diagnostics/views/glovesetup/ProcessCompletionComponent.h"
#include "diagnostics/views/glovesetup/ScanningComponent.h"
#include "gloves/NgimuConnection.h"
#include "gloves/NgimuGlove.h"

#include <algorithm>

namespace
{
void wipeBytes (char* bytes, size_t size)
{
    // Through a volatile pointer, so the writes are not left out as dead stores.
    volatile char* target = bytes;

    for (size_t i = 0; i < size; ++i)
        target[i] = 0;
}

int readSetting (const juce::Identifier& key)
{
    if (auto* settings = SettingsInterface::getInstance())
        return settings->getValue (key);

    return -1;
}

/** Overwrites the text arguments of the messages (the router key among them). */
void wipeArguments (std::vector<OscMessage>& messages)
{
    for (auto& message : messages)
        for (auto& argument : message.arguments)
            if (argument.isString())
                wipeText (const_cast<std::string&> (argument.getString()));
}
} // namespace

void wipeText (juce::String& text)
{
    if (text.isNotEmpty())
        wipeBytes (const_cast<char*> (text.toRawUTF8()), text.getNumBytesAsUTF8());

    text = juce::String();
}

void wipeText (std::string& text)
{
    if (!text.empty())
        wipeBytes (&text[0], text.size());

    text.clear();
}

//==============================================================================
NgimuConfigurationComponent::NgimuConfigurationComponent (NgimuHelpers::BoardNetwork networkToUse)
    : network (std::move (networkToUse))
{
    pages.add (beginPage, std::make_shared<ConfigScreens::BeginComponent> (this));
    pages.add (scanResultsPage, std::make_shared<ConfigScreens::GloveScanResultsComponent> (this));
    pages.add (connectionTypePage, std::make_shared<ConfigScreens::ConnectionTypeSelectionComponent> (this));
    pages.add (networkDetailsPage, std::make_shared<ConfigScreens::NetworkDetailsComponent> (this));
    pages.add (completionPage, std::make_shared<ConfigScreens::ProcessCompletionComponent> (this));
    pages.add (connectionTipsPage, std::make_shared<ConfigScreens::ConnectionTipsComponent> (this));

    setSize (wizardWidth, wizardHeight);
    showPage (beginPage);
}

NgimuConfigurationComponent::~NgimuConfigurationComponent()
{
    if (discoverer != nullptr)
        discoverer->removeListener (this);

    wipeRouterKey();

    pages.clear();
    scanningOverlay.reset();
    foundGloves.clear();
    discoverer.reset();
}

void NgimuConfigurationComponent::wipeRouterKey()
{
    wipeText (routerKey);

    if (auto* details = dynamic_cast<ConfigScreens::NetworkDetailsComponent*> (getPage (networkDetailsPage)))
        details->clearKey();
}

juce::Component* NgimuConfigurationComponent::getPage (int pageId) const
{
    return pages.get (pageId);
}

void NgimuConfigurationComponent::resized()
{
    pages.layOut();

    if (scanningOverlay != nullptr)
        scanningOverlay->setBounds (getLocalBounds());
}

void NgimuConfigurationComponent::showPage (int pageId)
{
    showScanning (false);
    pages.show (pageId);
}

void NgimuConfigurationComponent::showScanning (bool show)
{
    if (show)
    {
        if (scanningOverlay != nullptr)
            removeChildComponent (scanningOverlay.get());

        scanningOverlay = std::make_shared<ConfigScreens::ScanningComponent>();
        addAndMakeVisible (*scanningOverlay);
        scanningOverlay->toFront (false);
    }
    else if (scanningOverlay != nullptr)
    {
        removeChildComponent (scanningOverlay.get());
        scanningOverlay.reset();
    }

    resized();
}

void NgimuConfigurationComponent::disconnectProjectGloves()
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return;

    for (int i = 0; i < manager->getNumDevices(); ++i)
        if (auto glove = std::dynamic_pointer_cast<NgimuGlove> (manager->getDeviceAt (i)))
            glove->disconnect();
}

void NgimuConfigurationComponent::startScan()
{
    foundGloves.clear();

    if (discoverer != nullptr)
        discoverer->removeListener (this);

    discoverer = NgimuHelpers::Discoverer::create (network);
    discoverer->addListener (this);
    const auto scanMilliseconds = discoverer->scanSerialPorts();

    juce::Timer::callAfterDelay (scanMilliseconds + 1000,
                                 [safeThis = juce::WeakReference<NgimuConfigurationComponent> (this),
                                  finder = std::weak_ptr<NgimuHelpers::Discoverer> (discoverer)]
                                 {
                                     auto* wizard = safeThis.get();

                                     // A later scan replaced this one: its own step ends it.
                                     if (wizard == nullptr || finder.lock() != wizard->discoverer)
                                         return;

                                     wizard->finishScan();
                                 });
}

void NgimuConfigurationComponent::boardFound (const NgimuHelpers::ConnectionSettings& board)
{
    NgimuGloveHelpers::GloveInfo glove;
    glove.settings = board;
    foundGloves.push_back (std::move (glove));
}

void NgimuConfigurationComponent::finishScan()
{
    if (discoverer != nullptr)
        discoverer->removeListener (this);

    juce::StringArray names;

    for (const auto& glove : foundGloves)
        names.add (glove.settings.name);

    if (auto* results = dynamic_cast<ConfigScreens::GloveScanResultsComponent*> (getPage (scanResultsPage)))
        results->setFoundGloves (names);

    showPage (scanResultsPage);
}

std::vector<OscMessage> NgimuConfigurationComponent::makeDefaultSettingsMessages()
{
    const auto magnetometerOff = readSetting (SettingsIds::NgimuGloveEnableMagnetometer) == 0;

    std::vector<OscMessage> messages;
    messages.emplace_back ("/default");
    messages.emplace_back ("/wifi/throughput", false);
    messages.emplace_back ("/rate/temperature").addFloat (0.0f);
    messages.emplace_back ("/rate/humidity").addFloat (0.0f);
    messages.emplace_back ("/auxserial/baud").addInt (921600);
    messages.emplace_back ("/auxserial/rtscts", true);
    messages.emplace_back ("/auxserial/passthrough", true);
    messages.emplace_back ("/battery/capacity").addFloat (2600.0f);
    messages.emplace_back ("/ahrs/magnetometer").addInt (magnetometerOff ? 1 : 0);
    messages.emplace_back ("/apply");
    return messages;
}

std::vector<OscMessage> NgimuConfigurationComponent::makeNetworkMessages (const NgimuGloveHelpers::GloveInfo& glove,
                                                                          size_t k, const juce::String& hostSsid,
                                                                          int region) const
{
    const auto sendPort = 8001 + (int) k;
    std::vector<OscMessage> messages;
    messages.emplace_back ("/name", glove.hand == "left" ? "Orbek Glove (Left)" : "Orbek Glove (Right)");

    if (region >= 1 && region <= 3)
        messages.emplace_back ("/wifi/region").addInt (region);

    if (connectionType == gloveNetwork && k == 0)
    {
        messages.emplace_back ("/wifi/ap/band").addInt (1);
        messages.emplace_back ("/wifi/send/port").addInt (sendPort);
    }
    else if (connectionType == gloveNetwork || connectionType == routerNetwork)
    {
        const auto& ssid = connectionType == gloveNetwork ? hostSsid : routerSsid;
        messages.emplace_back ("/wifi/mode").addInt (1);
        messages.emplace_back ("/wifi/client/ssid", ssid.toStdString());

        if (connectionType == routerNetwork && routerKey.isNotEmpty())
            messages.emplace_back ("/wifi/client/key", routerKey.toStdString());

        messages.emplace_back ("/wifi/send/port").addInt (sendPort);
    }

    messages.emplace_back ("/mute");
    return messages;
}

bool NgimuConfigurationComponent::connectGlove (const NgimuGloveHelpers::GloveInfo& glove,
                                                const std::vector<OscMessage>& messages)
{
    NgimuHelpers::Connection connection (glove.settings, network.listSerialPorts);

    if (!connection.open())
    {
        reportResult (false, "Failed to connect to one of the gloves", {});
        return false;
    }

    const auto allAcknowledged = std::all_of (messages.begin(), messages.end(),
                                              [&connection] (const OscMessage& message)
                                              { return connection.sendAndWaitForAcknowledgement (message, retries); });
    connection.close();
    return allAcknowledged;
}

juce::String NgimuConfigurationComponent::readHostSsid (const NgimuGloveHelpers::GloveInfo& glove)
{
    NgimuHelpers::Connection connection (glove.settings, network.listSerialPorts);

    if (!connection.open())
        return {};

    const auto reply = connection.sendAndWaitForReply (OscMessage ("/wifi/ap/ssid"), retries);
    connection.close();

    if (reply.address != "/wifi/ap/ssid" || reply.arguments.size() != 1 || !reply.arguments[0].isString())
        return {};

    return NgimuGloveHelpers::textFromBoard (reply.arguments[0].getString());
}

void NgimuConfigurationComponent::applyDefaultSettings()
{
    const auto messages = makeDefaultSettingsMessages();

    for (auto& glove : foundGloves)
    {
        if (!connectGlove (glove, messages))
        {
            reportResult (false, "Error sending glove configuration messages: " + glove.settings.name, {});
            return;
        }

        NgimuGloveHelpers::queryGloveInfo (glove, network);

        if (!glove.isComplete())
        {
            reportResult (false, "Error reading quellar info for: " + glove.settings.name, {});
            return;
        }
    }

    configureGloves();
}

void NgimuConfigurationComponent::configureGloves()
{
    const auto region = readSetting (SettingsIds::NgimuGloveRouterRegion);
    juce::String hostSsid;

    for (size_t k = 0; k < foundGloves.size(); ++k)
    {
        const auto& glove = foundGloves[k];
        auto messages = makeNetworkMessages (glove, k, hostSsid, region);
        const auto written = connectGlove (glove, messages);
        wipeArguments (messages);

        if (!written)
        {
            reportResult (false, "Error writing device info for " + glove.settings.name, {});
            return;
        }

        if (connectionType == gloveNetwork && k == 0)
        {
            hostSsid = readHostSsid (glove);

            if (hostSsid.isEmpty())
            {
                reportResult (false, "Error reading SSID from the host glove", {});
                return;
            }
        }
    }

    if (foundGloves.empty())
    {
        reportResult (false, "No gloves were available during configuration", {});
        return;
    }

    reportResult (true, foundGloves.size() == 1 ? "Glove succesfully configured!" : "Gloves succesfully configured!",
                  connectionType == gloveNetwork ? hostSsid : routerSsid);
}

void NgimuConfigurationComponent::reportResult (bool success, const juce::String& message, const juce::String& ssid)
{
    if (auto* completion = dynamic_cast<ConfigScreens::ProcessCompletionComponent*> (getPage (completionPage)))
        completion->setResult (success, message, ssid);

    showPage (completionPage);
}

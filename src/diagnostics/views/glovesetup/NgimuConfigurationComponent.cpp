/*
 * Runs the glove set-up from the serial port scan to the final report, and holds the state the
 * pages fill in: network choice, router name and key. startScan gathers boards into foundGloves
 * and finishScan lists them. applyDefaultSettings copies that state into a WritePlan, has
 * BackgroundWork write it, and gets a WriteResult back for the completion page. The Session is
 * shared with that work and can outlive the wizard: writing bars a second pass, closed ends a
 * running one early, and the gloves noted in it are connected again by whichever finishes last,
 * wizard or writing.
 */
#include "diagnostics/views/glovesetup/NgimuConfigurationComponent.h"

#include "core/BackgroundWork.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceManager.h"
#include "devices/ThreadJobs.h"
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

// Without settings the result is -1. That is neither the 0 makeDefaultSettingsMessages tests for
// nor a region from 1 to 3, so no region is sent then.
int readSetting (const juce::Identifier& key)
{
    if (auto* settings = SettingsInterface::getInstance())
        return settings->getValue (key);

    return -1;
}

/** Overwrites the text arguments of the messages (the router key among them). */
void wipeArguments (std::vector<OscMessage>& messages)
{
    // The cast is there to reach the characters held by the message itself; wiping a copy of the
    // argument would leave them as they were.
    for (auto& message : messages)
        for (auto& argument : message.arguments)
            if (argument.isString())
                wipeText (const_cast<std::string&> (argument.getString()));
}
} // namespace

// Zeroes the characters in place before letting go of them. Copies of a juce::String share one
// buffer, so a copy still in use elsewhere is zeroed as well.
void wipeText (juce::String& text)
{
    if (text.isNotEmpty())
        wipeBytes (const_cast<char*> (text.toRawUTF8()), text.getNumBytesAsUTF8());

    text = juce::String();
}

void wipeText (std::string& text)
{
    // The bytes are zeroed while size() still counts them; clear() alone sets the length to 0 and
    // need not touch the characters.
    if (!text.empty())
        wipeBytes (&text[0], text.size());

    text.clear();
}

//==============================================================================
NgimuConfigurationComponent::NgimuConfigurationComponent (NgimuHelpers::BoardNetwork networkToUse)
    : network (std::move (networkToUse))
{
    // The pages are registered before setSize, which triggers resized and so lays them out, and
    // before showPage asks for the first one.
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

    // Passes still writing stop at their next message and connect the gloves when they end.
    session->closed = true;

    // With no pass under way the gloves are connected from here. Otherwise the closing step of
    // applyDefaultSettings finds the wizard gone and does it, so they are not connected while a
    // pass is still writing to them.
    if (!session->writing)
        reconnectGloves (session);

    // Before pages.clear(), as the key field is reached through the details page.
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
    // A page change takes the cover off, so "Scanning..." and "Configuring..." disappear when the
    // page with their outcome comes up.
    showScanning (false);
    pages.show (pageId);
}

void NgimuConfigurationComponent::showScanning (bool show)
{
    showCover (show ? "Scanning..." : juce::String());
}

// Keeps at most one cover: the old one goes first, and empty text, as from showScanning (false),
// puts up no new one.
void NgimuConfigurationComponent::showCover (const juce::String& text)
{
    if (scanningOverlay != nullptr)
    {
        removeChildComponent (scanningOverlay.get());
        scanningOverlay.reset();
    }

    if (text.isNotEmpty())
    {
        scanningOverlay = std::make_shared<ConfigScreens::ScanningComponent> (text);
        addAndMakeVisible (*scanningOverlay);
        scanningOverlay->toFront (false);
    }

    // A new cover has no bounds yet; this stretches it over the whole wizard.
    resized();
}

// Disconnects the gloves in the project and notes in the session those that were not at state 0.
// The notes are weak pointers, so they do not keep a deleted glove alive.
void NgimuConfigurationComponent::disconnectProjectGloves()
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return;

    for (int i = 0; i < manager->getNumDevices(); ++i)
    {
        auto glove = std::dynamic_pointer_cast<NgimuGlove> (manager->getDeviceAt (i));

        if (glove == nullptr)
            continue;

        // A glove the user had disconnected stays so afterwards.
        if ((int) glove->getConnectionState().getValue() != 0)
        {
            // Coming here twice must not list a glove twice, or it would be connected twice later.
            // An entry whose glove is gone locks to null and matches nothing.
            const auto known = std::any_of (session->disconnectedGloves.begin(), session->disconnectedGloves.end(),
                                            [&glove] (const std::weak_ptr<Device>& g) { return g.lock() == glove; });

            if (!known)
                session->disconnectedGloves.push_back (glove);
        }

        glove->disconnect();
    }
}

// Takes the session, not the wizard, because it also runs after the wizard has been deleted.
void NgimuConfigurationComponent::reconnectGloves (const std::shared_ptr<Session>& session)
{
    auto gloves = std::move (session->disconnectedGloves);
    // A moved-from vector has no promised content; the clear makes sure that a second call finds
    // nothing to connect.
    session->disconnectedGloves.clear();

    if (gloves.empty())
        return;

    // Posted: a wizard closed by the program's end connects nothing, as no message runs then.
    ThreadJobs::postToMessageThread (
        [gloves = std::move (gloves)]
        {
            // Looked up when the message runs, as the manager or a glove may have gone since it
            // was posted. A glove that was removed, or whose tree has no parent, stays
            // disconnected.
            auto* manager = DeviceManager::getInstanceWithoutCreating();

            for (const auto& weak : gloves)
                if (auto glove = weak.lock())
                    if (manager != nullptr && !glove->isRemoved() && glove->getTree().getParent().isValid())
                        glove->connect();
        });
}

void NgimuConfigurationComponent::startScan()
{
    foundGloves.clear();

    // The earlier discoverer is let go first, so its late answers do not mix with the new scan's.
    if (discoverer != nullptr)
        discoverer->removeListener (this);

    discoverer = NgimuHelpers::Discoverer::create (network);
    // Listening starts before the scan, so that a board answering straight away is not missed.
    discoverer->addListener (this);
    const auto scanMilliseconds = discoverer->scanSerialPorts();

    // The results come one second after the time scanSerialPorts returns: 3000 means 4000 ms. The
    // callback holds weak references, so it neither keeps the wizard or the discoverer alive nor
    // touches a deleted one.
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

// Only the connection settings are filled in here; queryGloveInfo adds to the entry during
// writing. The order of arrival matters: the first board found becomes the host of a glove
// network.
void NgimuConfigurationComponent::boardFound (const NgimuHelpers::ConnectionSettings& board)
{
    NgimuGloveHelpers::GloveInfo glove;
    glove.settings = board;
    foundGloves.push_back (std::move (glove));
}

void NgimuConfigurationComponent::finishScan()
{
    // From here foundGloves stays as listed to the user, even if a board answers late.
    if (discoverer != nullptr)
        discoverer->removeListener (this);

    juce::StringArray names;

    for (const auto& glove : foundGloves)
        names.add (glove.settings.name);

    if (auto* results = dynamic_cast<ConfigScreens::GloveScanResultsComponent*> (getPage (scanResultsPage)))
        results->setFoundGloves (names);

    showPage (scanResultsPage);
}

// Builds the list that goes to each glove before its network settings. The order is kept when
// sending, with "/default" first and "/apply" last.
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
    // The argument runs opposite to the setting: a stored 0 sends 1, while 1, or -1 for no
    // settings, sends 0.
    messages.emplace_back ("/ahrs/magnetometer").addInt (magnetometerOff ? 1 : 0);
    messages.emplace_back ("/apply");
    return messages;
}

std::vector<OscMessage> NgimuConfigurationComponent::makeNetworkMessages (const NgimuGloveHelpers::GloveInfo& glove,
                                                                          size_t k, const juce::String& hostSsid,
                                                                          int region) const
{
    WritePlan plan;
    fillWritePlan (plan);
    plan.region = region;
    auto messages = plan.makeNetworkMessages (glove, k, hostSsid);
    // Wipes the plan's copy of the key; for a router network the returned messages still carry
    // their own.
    wipeText (plan.routerKey);
    return messages;
}

// Builds the messages for the glove at index k. In a glove network the first one gets the access
// point band, and the others join hostSsid, which must have been read from the first by then. In a
// router network they all join routerSsid. Two gloves in a glove network: k = 0 gets the band and
// port 8001, k = 1 gets the client mode, the host's name and port 8002.
std::vector<OscMessage>
NgimuConfigurationComponent::WritePlan::makeNetworkMessages (const NgimuGloveHelpers::GloveInfo& glove, size_t k,
                                                             const juce::String& hostSsid) const
{
    const auto sendPort = 8001 + (int) k;
    std::vector<OscMessage> messages;
    // A hand other than "left", an empty one included, gives the right glove's name.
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

        // An empty key sends no key message at all.
        if (connectionType == routerNetwork && !routerKey.empty())
            messages.emplace_back ("/wifi/client/key", routerKey);

        messages.emplace_back ("/wifi/send/port").addInt (sendPort);
    }

    messages.emplace_back ("/mute");
    return messages;
}

bool NgimuConfigurationComponent::connectGlove (const NgimuGloveHelpers::GloveInfo& glove,
                                                const std::vector<OscMessage>& messages,
                                                const NgimuHelpers::BoardNetwork& network,
                                                const std::atomic<bool>& closed)
{
    NgimuHelpers::Connection connection (glove.settings, network);

    // A failure to open is told by the caller's own message, which would replace this one at once.
    if (!connection.open())
        return false;

    // Sends in order and stops at the first message that is not acknowledged or once closed is
    // set. Both give false; after a close, nobody is left to be shown the error.
    const auto allAcknowledged =
        std::all_of (messages.begin(), messages.end(),
                     [&connection, &closed] (const OscMessage& message)
                     { return !closed.load() && connection.sendAndWaitForAcknowledgement (message, retries); });
    connection.close();
    return allAcknowledged;
}

// Asks the host glove for its network name. Empty text stands for each kind of failure: the port
// did not open, or the reply has another address, another number of arguments or no string.
juce::String NgimuConfigurationComponent::readHostSsid (const NgimuGloveHelpers::GloveInfo& glove,
                                                        const NgimuHelpers::BoardNetwork& network)
{
    NgimuHelpers::Connection connection (glove.settings, network);

    if (!connection.open())
        return {};

    const auto reply = connection.sendAndWaitForReply (OscMessage ("/wifi/ap/ssid"), retries);
    connection.close();

    if (reply.address != "/wifi/ap/ssid" || reply.arguments.size() != 1 || !reply.arguments[0].isString())
        return {};

    return NgimuGloveHelpers::textFromBoard (reply.arguments[0].getString());
}

void NgimuConfigurationComponent::fillWritePlan (WritePlan& plan) const
{
    // Filled in place: a plan moved about would leave copies of the key behind.
    plan.gloves = foundGloves;
    // The settings are read here, while the plan is filled, so the writing works from fixed
    // values.
    plan.defaults = makeDefaultSettingsMessages();
    plan.connectionType = connectionType;
    plan.routerSsid = routerSsid;
    // A std::string with its own bytes: wiping the plan's key later leaves the wizard's routerKey
    // intact for another try.
    plan.routerKey = std::string (routerKey.toRawUTF8(), routerKey.getNumBytesAsUTF8());
    plan.region = readSetting (SettingsIds::NgimuGloveRouterRegion);
}

void NgimuConfigurationComponent::applyDefaultSettings()
{
    // A second request during a pass is dropped, so two passes do not write to the same gloves.
    if (session->writing)
        return;

    auto plan = std::make_shared<WritePlan>();
    fillWritePlan (*plan);
    auto result = std::make_shared<WriteResult>();
    session->writing = true;
    showCover ("Configuring...");

    // The writing uses the plan, a copy of the network and the shared session, never the wizard,
    // which may be deleted meanwhile. The second function then looks the wizard up through the
    // weak reference: if it is there it gets the result, if not the gloves are connected again.
    BackgroundWork::run (
        [plan, result, network = network, session = session]
        {
            *result = writeGloves (*plan, network, session->closed);
            // Reached after success and failure alike, as writeGloves reports errors in its
            // result.
            wipeText (plan->routerKey);
        },
        [safeThis = juce::WeakReference<NgimuConfigurationComponent> (this), result, session = session]
        {
            // Cleared before the wizard hears of the end, so a wizard closed from now on connects
            // the gloves itself.
            session->writing = false;

            if (auto* wizard = safeThis.get())
                wizard->writingEnded (std::move (*result));
            else
                reconnectGloves (session);
        });
}

// Works in two rounds: each glove first gets the defaults and has its identity read, and only when
// that has worked for all of them do the network settings follow. The second round needs those
// identities, as the hand decides a glove's name.
NgimuConfigurationComponent::WriteResult
NgimuConfigurationComponent::writeGloves (WritePlan& plan, const NgimuHelpers::BoardNetwork& network,
                                          const std::atomic<bool>& closed)
{
    WriteResult result;
    auto& gloves = plan.gloves;

    const auto fail = [&result] (const juce::String& message)
    {
        result.success = false;
        result.message = message;
        return result;
    };

    for (auto& glove : gloves)
    {
        // The first failure ends the pass. Later gloves are not touched, and result.gloves stays
        // empty.
        if (!connectGlove (glove, plan.defaults, network, closed))
            return fail ("Error sending glove configuration messages: " + glove.settings.name);

        NgimuGloveHelpers::queryGloveInfo (glove, network);

        if (!glove.isComplete())
            return fail ("Error reading quellar info for: " + glove.settings.name);
    }

    // The returned bool is not needed, since the outcome is in result; the identities are handed
    // back even if this round failed.
    configureGloves (plan, network, closed, result);
    result.gloves = gloves;
    return result;
}

bool NgimuConfigurationComponent::configureGloves (WritePlan& plan, const NgimuHelpers::BoardNetwork& network,
                                                   const std::atomic<bool>& closed, WriteResult& result)
{
    const auto& gloves = plan.gloves;
    juce::String hostSsid;

    const auto fail = [&result] (const juce::String& message)
    {
        result.success = false;
        result.message = message;
        return false;
    };

    // Goes in index order because the gloves after the first need the hostSsid read from it at the
    // end of the first turn.
    for (size_t k = 0; k < gloves.size(); ++k)
    {
        const auto& glove = gloves[k];
        auto messages = plan.makeNetworkMessages (glove, k, hostSsid);
        const auto written = connectGlove (glove, messages, network, closed);
        // Wiped before the outcome is looked at, so the key is gone from the messages on the
        // failure path too.
        wipeArguments (messages);

        if (!written)
            return fail ("Error writing device info for " + glove.settings.name);

        if (plan.connectionType == gloveNetwork && k == 0)
        {
            hostSsid = readHostSsid (glove, network);

            if (hostSsid.isEmpty())
                return fail ("Error reading SSID from the host glove");
        }
    }

    // With no gloves the loops do nothing and report no error, so the empty case is caught here
    // before success is set.
    if (gloves.empty())
        return fail ("No gloves were available during configuration");

    result.success = true;
    result.message = gloves.size() == 1 ? "Glove succesfully configured!" : "Gloves succesfully configured!";
    result.ssid = plan.connectionType == gloveNetwork ? hostSsid : plan.routerSsid;
    return true;
}

// The sizes tell whether the identities came back: with two gloves found, a failure in the first
// round returns 0, and foundGloves keeps what the scan gave it.
void NgimuConfigurationComponent::writingEnded (WriteResult result)
{
    // The identities read on the way; a pass that stopped early read only some.
    if (result.gloves.size() == foundGloves.size())
        foundGloves = std::move (result.gloves);

    reportResult (result.success, result.message, result.ssid);
}

// The completion page gets its result before it is shown; showPage then also takes the
// "Configuring..." cover off.
void NgimuConfigurationComponent::reportResult (bool success, const juce::String& message, const juce::String& ssid)
{
    if (auto* completion = dynamic_cast<ConfigScreens::ProcessCompletionComponent*> (getPage (completionPage)))
        completion->setResult (success, message, ssid);

    showPage (completionPage);
}

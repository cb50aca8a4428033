#pragma once

#include "devices/OscMessage.h"
#include "diagnostics/views/SlidingPages.h"
#include "gloves/NgimuBoardNetwork.h"
#include "gloves/NgimuDiscoverer.h"
#include "gloves/NgimuGloveInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class Device;

namespace ConfigScreens
{
class ScanningComponent;
}

/** The glove network set-up wizard: finds the NGIMU gloves plugged in by USB,
    writes the default settings to each, reads back what each glove is, then writes
    the network settings for a network one glove broadcasts (Glove Network) or a
    router's network (Router Network), and tells the user which network to join.

    Six pages (ConfigScreens) slide in and out; the wizard owns them. The gloves of
    the project are disconnected while it works on the boards, and connected again
    once it has closed, however it closes.

    Threads: the pages and the scan on the message thread; the writing passes,
    which wait for the boards (up to six tries of 200 ms per message), on a worker
    (BackgroundWork) under a cover, their result handed back to the message thread.

    The router's key is typed by the user and sent to the boards only: it is never
    stored, and the wizard overwrites its copies when it is done with them. */
class NgimuConfigurationComponent : public juce::Component, private NgimuHelpers::Discoverer::Listener
{
public:
    enum PageIds
    {
        beginPage = 0,
        scanResultsPage = 1,
        connectionTypePage = 2,
        networkDetailsPage = 3,
        completionPage = 4,
        connectionTipsPage = 5
    };

    enum ConnectionTypes
    {
        noConnectionType = 0,
        gloveNetwork = 1,
        routerNetwork = 2
    };

    /** Where the boards are looked for: the real serial ports and board ports unless a test gives its own. */
    explicit NgimuConfigurationComponent (NgimuHelpers::BoardNetwork network = NgimuHelpers::BoardNetwork());
    ~NgimuConfigurationComponent() override;

    void resized() override;

    void showPage (int pageId);
    void showScanning (bool show);
    /** The cover with another text, or none for an empty one. */
    void showCover (const juce::String& text);
    void startScan();
    void finishScan();
    /** Starts both writing passes on a worker, under a cover: the default settings
        and the identity of each glove, then the network settings (configureGloves);
        the result page follows. Nothing when they run already. */
    void applyDefaultSettings();
    void reportResult (bool success, const juce::String& message, const juce::String& ssid);

    /** "OK" on the start page: closes the board link of every NGIMU glove of the
        project, remembering those that were connected or connecting. */
    void disconnectProjectGloves();

    /** The discoverer's report of a board found, on the message thread. */
    void boardFound (const NgimuHelpers::ConnectionSettings& board) override;

    /** Overwrites the router key's characters wherever the wizard holds them, then forgets it. */
    void wipeRouterKey();

    // Set by the pages.
    int connectionType = noConnectionType;
    juce::String routerSsid;
    juce::String routerKey;

    juce::Component* getPage (int pageId) const;
    juce::Component* getCurrentPage() const noexcept { return pages.getCurrent(); }
    /** Whether the cover is up: a scan runs, or the gloves are being written to. */
    bool isScanning() const noexcept { return scanningOverlay != nullptr; }
    bool isWriting() const noexcept { return session->writing; }
    const ConfigScreens::ScanningComponent* getCover() const noexcept { return scanningOverlay.get(); }
    bool isSliding() const noexcept { return pages.isSliding(); }
    const std::vector<NgimuGloveHelpers::GloveInfo>& getFoundGloves() const noexcept { return foundGloves; }

    /** The messages of the default-settings pass, the magnetometer setting read once. */
    static std::vector<OscMessage> makeDefaultSettingsMessages();

    /** The network messages for the glove at index k, with the choices made so far. */
    std::vector<OscMessage> makeNetworkMessages (const NgimuGloveHelpers::GloveInfo& glove, size_t k,
                                                 const juce::String& hostSsid, int region) const;

    /** What the writing passes need, copied away from the wizard for the worker. */
    struct WritePlan
    {
        std::vector<NgimuGloveHelpers::GloveInfo> gloves;
        std::vector<OscMessage> defaults;
        int connectionType = noConnectionType;
        juce::String routerSsid;
        std::string routerKey; // a copy of its own, overwritten when the passes end
        int region = -1;

        std::vector<OscMessage> makeNetworkMessages (const NgimuGloveHelpers::GloveInfo& glove, size_t k,
                                                     const juce::String& hostSsid) const;
    };

    /** How the writing passes ended; the gloves with the identities they read. */
    struct WriteResult
    {
        bool success = false;
        juce::String message, ssid;
        std::vector<NgimuGloveHelpers::GloveInfo> gloves;
    };

    static constexpr int wizardWidth = 580;
    static constexpr int wizardHeight = 400;
    static constexpr int retries = 5;
    static constexpr int slideMilliseconds = 250;

private:
    /** Shared with the writing passes' worker, which may outlive the wizard. */
    struct Session
    {
        std::atomic<bool> closed{false};
        bool writing = false; // message thread
        std::vector<std::weak_ptr<Device>> disconnectedGloves;
    };

    void fillWritePlan (WritePlan& plan) const;
    void writingEnded (WriteResult result);

    /** Both passes, on a worker; stops early once the wizard has closed. */
    static WriteResult writeGloves (WritePlan& plan, const NgimuHelpers::BoardNetwork& network,
                                    const std::atomic<bool>& closed);
    static bool configureGloves (WritePlan& plan, const NgimuHelpers::BoardNetwork& network,
                                 const std::atomic<bool>& closed, WriteResult& result);
    static bool connectGlove (const NgimuGloveHelpers::GloveInfo& glove, const std::vector<OscMessage>& messages,
                              const NgimuHelpers::BoardNetwork& network, const std::atomic<bool>& closed);
    static juce::String readHostSsid (const NgimuGloveHelpers::GloveInfo& glove,
                                      const NgimuHelpers::BoardNetwork& network);
    /** Connects again the gloves "OK" disconnected, those still in the project; later, on the message thread. */
    static void reconnectGloves (const std::shared_ptr<Session>& session);

    NgimuHelpers::BoardNetwork network;
    std::shared_ptr<Session> session = std::make_shared<Session>();
    std::shared_ptr<NgimuHelpers::Discoverer> discoverer;
    std::vector<NgimuGloveHelpers::GloveInfo> foundGloves;
    SlidingPages pages{*this, slideMilliseconds};
    std::shared_ptr<ConfigScreens::ScanningComponent> scanningOverlay;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NgimuConfigurationComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NgimuConfigurationComponent)
};

/** Writes over the characters of a text (and every copy sharing them) before letting it go. */
void wipeText (juce::String& text);

/** The same for bytes held in a std::string. */
void wipeText (std::string& text);

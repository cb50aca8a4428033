#pragma once

#include "devices/OscMessage.h"
#include "diagnostics/views/SlidingPages.h"
#include "gloves/NgimuBoardNetwork.h"
#include "gloves/NgimuDiscoverer.h"
#include "gloves/NgimuGloveInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace ConfigScreens
{
class ScanningComponent;
}

/** The glove network set-up wizard: finds the NGIMU gloves plugged in by USB,
    writes the default settings to each, reads back what each glove is, then writes
    the network settings for a network one glove broadcasts (Glove Network) or a
    router's network (Router Network), and tells the user which network to join.

    Six pages (ConfigScreens) slide in and out; the wizard owns them. Everything runs
    on the message thread; the writing passes block it while they wait for the
    boards (up to six tries of 200 ms per message).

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
    void startScan();
    void finishScan();
    void applyDefaultSettings();
    void configureGloves();
    void reportResult (bool success, const juce::String& message, const juce::String& ssid);

    /** "OK" on the start page: closes the board link of every NGIMU glove of the project. */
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
    bool isScanning() const noexcept { return scanningOverlay != nullptr; }
    bool isSliding() const noexcept { return pages.isSliding(); }
    const std::vector<NgimuGloveHelpers::GloveInfo>& getFoundGloves() const noexcept { return foundGloves; }

    /** The messages of the default-settings pass, the magnetometer setting read once. */
    static std::vector<OscMessage> makeDefaultSettingsMessages();

    /** The network messages for the glove at index k. */
    std::vector<OscMessage> makeNetworkMessages (const NgimuGloveHelpers::GloveInfo& glove, size_t k,
                                                 const juce::String& hostSsid, int region) const;

    static constexpr int wizardWidth = 580;
    static constexpr int wizardHeight = 400;
    static constexpr int retries = 5;
    static constexpr int slideMilliseconds = 250;

private:
    bool connectGlove (const NgimuGloveHelpers::GloveInfo& glove, const std::vector<OscMessage>& messages);
    juce::String readHostSsid (const NgimuGloveHelpers::GloveInfo& glove);

    NgimuHelpers::BoardNetwork network;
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

#pragma once

#include "gloves/NgimuDiscoverer.h"
#include "gloves/NgimuGloveInfo.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace NgimuGloveHelpers
{

/** One waiting request for gloves. */
struct ScanRequest
{
    enum Hand
    {
        left = 1,
        right = 2
    };

    enum ConnectionType
    {
        wifiOnly = 0,
        usbOnly = 1,
        either = 2
    };

    int hand = left;
    int connectionType = either;
    juce::String serialNumber; // empty: any glove
    /** Called once with the gloves that answer the request. */
    std::function<void (std::vector<GloveInfo>)> callback;

    /** The request a glove device makes from its stored properties: its Hand (non-zero
        is right), its ConnectionType (0 Wi-Fi, 1 USB, anything else either) and the
        serial number of the glove it last used. */
    static ScanRequest fromGloveProperties (const juce::var& hand, const juce::var& connectionType,
                                            const juce::String& serialNumber);
};

/** The ConnectionType a glove device stores after connecting to a glove: 1 USB, 0 Wi-Fi. */
int connectionTypeOf (const GloveInfo& glove);

/** Finds the gloves the glove devices ask for: runs a network and then a serial
    discovery, asks each newly found board for its identity, and answers every request
    that waited meanwhile with the matching gloves (relaxing a request that nothing
    matches). Known gloves are kept from scan to scan, so a glove still found is not
    asked again.

    Threads: scans, their steps and the answers run on the message thread, except
    the identity queries of new gloves (seconds each), which run on a worker
    (BackgroundWork) while the scan goes on; the request lock only guards the list
    against a request from another thread. The callbacks run without the lock, so a
    callback may show a dialog or ask again. */
class Scanner : public NgimuHelpers::Discoverer::Listener, public std::enable_shared_from_this<Scanner>
{
public:
    using Callback = std::function<void (std::vector<GloveInfo>)>;

    /** The program's one scanner, made on the first call, on the ports and serial
        ports given then (the real ones unless a test gives its own). Message thread. */
    static std::shared_ptr<Scanner> getInstance (const NgimuHelpers::BoardNetwork& network = {});

    /** Lets go of the program's scanner (at shut-down); glove devices that still hold
        it keep it alive until they go. */
    static void releaseInstance();

    /** A scanner of its own, on the given ports and serial ports (tests). */
    static std::shared_ptr<Scanner> create (NgimuHelpers::BoardNetwork network = NgimuHelpers::BoardNetwork());

    ~Scanner() override;

    /** Queues the request and starts a scan unless one is running; a running scan
        answers it when it completes. */
    void scan (int hand, int connectionType, const juce::String& serialNumber, Callback callback);
    void scan (ScanRequest request);

    bool isScanning() const noexcept { return scanning.load(); }

    /** The gloves known after the last completed scan. */
    const std::vector<GloveInfo>& getKnownGloves() const noexcept { return gloves; }

    /** The gloves of a request: the exact match, else with either transport, else with
        either transport and any serial number. Keeps the order of gloves. */
    static std::vector<GloveInfo> select (const std::vector<GloveInfo>& gloves, int hand, int connectionType,
                                          const juce::String& serialNumber);

    /** One pass of the selection, without relaxing. */
    static std::vector<GloveInfo> filter (const std::vector<GloveInfo>& gloves, int hand, int connectionType,
                                          const juce::String& serialNumber);

    // NgimuHelpers::Discoverer::Listener
    void boardFound (const NgimuHelpers::ConnectionSettings& settings) override;

    /** Use create() or getInstance(). */
    struct PrivateTag
    {
    };
    Scanner (PrivateTag, NgimuHelpers::BoardNetwork network);

private:
    void startScan();
    void scanSerialPorts();
    void complete();
    void answerRequests();

    NgimuHelpers::BoardNetwork network;
    std::shared_ptr<NgimuHelpers::Discoverer> discoverer;
    std::vector<NgimuHelpers::ConnectionSettings> foundBoards;
    std::vector<GloveInfo> gloves;
    std::mutex requestLock;
    std::vector<ScanRequest> requests;
    std::atomic<bool> scanning{false};

    JUCE_DECLARE_NON_COPYABLE (Scanner)
};

} // namespace NgimuGloveHelpers

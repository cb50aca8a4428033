#pragma once

#include "devices/Device.h"
#include "devices/OscMessage.h"
#include "devices/UdpReceiveThread.h"
#include "inputdevices/OSCInput.h"
#include "inputdevices/OscInterfaceDatagram.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct DeviceFamily;

/** The generic OSC device ("OscInterfaceDevice"): listens on one UDP port and
    turns the arguments of the messages whose address matches an input the
    user defined (alone or inside bundles, each bundled message as if sent alone) (OSCInput, one per "OSCINPUT" node)
   into device-input values. Its input list is rebuilt whenever the user adds, removes or edits an input.

    Threads: construction, the tree handlers, the timers, the port and the
    OSCInput objects on the message thread. The receive thread "JUCE OSC
    server" reads only an immutable copy of the inputs' settings, published by
    the rebuild (updateInputs, on the "DeviceManager" thread) together with the
    device's input table, and freed only once no message is being matched
    against it. */
class OSCInterface : public Device,
                     private UdpReceiveThread::Handler,
                     private juce::AsyncUpdater,
                     private juce::MultiTimer
{
public:
    static constexpr int defaultReceivePort = 7050;
    /** More "OSCINPUT" nodes than this get no input. */
    static constexpr int maxInputs = 256;
    /** The rebuild stops adding device inputs (items included) at this many. */
    static constexpr int maxDeviceInputs = 1024;
    /** Distinct addresses the device tells of ignoring; later ones are ignored silently. */
    static constexpr int maxAddressNotices = 256;

    static constexpr int rateTimerId = 0;
    static constexpr int retryTimerId = 1;
    static constexpr int rateIntervalMs = 1000;
    static constexpr int retryIntervalMs = 1500;

    explicit OSCInterface (const juce::ValueTree& deviceNode);
    ~OSCInterface() override;

    /** Adds the device to the device factory under "OscInterfaceDevice" ("OSC Device"). Start-up, message thread. */
    /** The family's description, which DeviceFamilies::all() lists. */
    static const DeviceFamily& getFamily();
    static void registerDeviceType();

    //==============================================================================
    /** Message thread: appends an input with default settings and its node;
        false (and nothing added) at maxInputs. */
    bool addInput();

    /** At least one message arrived in the last complete second. */
    bool isReceiving() const noexcept { return messagesInLastSecond.load() > 0; }

    /** Message thread: (re)binds the receiver to the ReceivePort; on failure
        retries every 1500 ms and tells the user once per port. The ports
        that several devices could not bind in one turn of the message loop
        (a project loading) are told in one notice. */
    void connectReceiver();

    /** Message thread: copies the inputs' settings for the receive thread and
        queues a rebuild of the device inputs unless one is queued already
        (done at once without a device manager). */
    void postUpdateInputs();

    /** Message thread: drops the inputs whose node was removed. */
    void purgeDeletedInputs();

    int getNumOscInputs() const noexcept { return oscInputs.size(); }
    OSCInput* getOscInput (int index) const noexcept { return oscInputs[index]; }

    /** The bound port, -1 while not bound. Message thread. */
    int getBoundPort() const;

    /** Messages taken (matched or not), bundled ones included, since the device was made. Any thread. */
    uint32_t getNumMessagesReceived() const noexcept { return messagesReceived.load(); }
    /** Messages, alone or bundled, dropped as malformed or unusable, and bundles
        whose framing the codec would refuse (one each). Any thread. */
    uint32_t getNumDatagramsIgnored() const noexcept { return datagramsIgnored.load(); }
    /** The addresses the device told of ignoring, oldest first. Message thread. */
    const juce::StringArray& getIgnoredAddresses() const noexcept { return ignoredAddresses; }

    //==============================================================================
    void updateInputs() override;
    void sendOutput (const juce::Identifier&, juce::var, float) override {}
    /** Builds the inputs on the "DeviceManager" thread, which owns their listener lists. */
    void connect() override;
    /** Frees the port for good: the device binds nothing any more. */
    void disconnect() override;
    bool hasConfigurableInputs() const override { return true; }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

protected:
    void rebuildFromTree() override;

private:
    /** The settings of every input, in oscInputs order. */
    struct Routes
    {
        std::vector<OSCInputSettings> inputs;
    };

    void datagramReceived (const char* data, size_t size, uint32_t senderAddress) override;
    /** Sorts one message (or a bundle, left to the caller) and takes it: counted and matched, or ignored. */
    OscInterfaceDatagram::Kind takeMessage (const char* data, size_t size);
    void matchMessage (const OscMessage& received) noexcept;
    void noteUnusableAddress (const char* data, size_t size) noexcept;
    void timerCallback (int timerId) override;
    void handleAsyncUpdate() override;

    void storePendingRoutes();
    void publishRoutes (std::shared_ptr<const Routes> next);
    void reportIgnoredAddresses();

    int receivePort = 7000;
    juce::OwnedArray<OSCInput> oscInputs;
    std::atomic<int> messagesInLastSecond{0};
    std::atomic<int> messageCounter{0};
    std::atomic<uint32_t> messagesReceived{0};
    std::atomic<uint32_t> datagramsIgnored{0};
    int reportedBusyPort = -1;
    bool disconnected = false;
    bool bindingInputs = false;
    const std::shared_ptr<std::atomic<bool>> rebuildPosted = std::make_shared<std::atomic<bool>> (false);

    // From the message thread to the next rebuild.
    std::mutex pendingLock;
    std::shared_ptr<const Routes> pendingRoutes;
    // Keeps a rebuild called directly (connect) apart from a posted one.
    std::mutex rebuildLock;

    // What the receive thread matches against; replaced by the rebuild, which
    // frees the old settings once no reader counts itself any more.
    std::atomic<const Routes*> routes{nullptr};
    std::shared_ptr<const Routes> publishedRoutes; // owns what routes points to
    std::atomic<int> routeReaders{0};

    // Addresses the receive thread could not use, on their way to a notice.
    static constexpr int noticeSlots = 16;
    juce::AbstractFifo noticeFifo{noticeSlots};
    std::array<std::array<char, OscInterfaceDatagram::maxDescriptionLength + 1>, noticeSlots> noticeTexts{};
    std::array<uint32_t, maxAddressNotices> noticedAddressHashes{}; // receive thread only
    int numNoticedAddresses = 0;                                    // receive thread only
    juce::StringArray ignoredAddresses;

    OscMessage message; // receive thread only, reused for every datagram
    UdpReceiveThread receiver{"JUCE OSC server", *this};

    JUCE_DECLARE_NON_COPYABLE (OSCInterface)
};

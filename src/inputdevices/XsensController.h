#pragma once

#include "devices/Device.h"
#include "devices/UdpReceiveThread.h"
#include "diagnostics/ConnectionAnalyser.h"
#include "inputdevices/XsensBody.h"
#include "inputdevices/XsensFrame.h"
#include "motion/PostureClassifier.h"
#include "platform/UdpSocket.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct DeviceFamily;

/** The motion-capture suit ("XsensSuitDevice"). A streaming application on
    the network is asked by a broadcast handshake to send the suit's segments;
    it answers with a port offset and then streams fixed-size frames there.
    Each frame becomes position inputs per segment (relative to the hips), four
    body features and the results of a lower-body and an upper-body posture
    classifier.

    Threads: construction, the handshake, the reply, the time-out, the
    connection state, every replacement of the receive socket, properties and
    the posture owner operations on the message thread. The receive thread
    "XsensDataReceiver" reads the socket, counts frames, decodes them, sets the
    input values and runs both classifiers; the body tables are its alone. */
/** Where the handshake goes and which port the reply and frames arrive on
    (plus the reply's offset). The streamer's are the defaults; tests give
    free ports of their own (EngineHost::getXsensLinkPorts). */
struct XsensLinkPorts
{
    int handshakePort = XsensFrame::handshakePort;
    int receivePort = XsensFrame::handshakePort;
};

class XsensController : public Device,
                        private UdpReceiveThread::Handler,
                        public PostureClassifierOwner,
                        private juce::Timer
{
public:
    using LinkPorts = XsensLinkPorts;

    /** Where a reply to the handshake may come from: the host it was sent
        to, or, for the limited broadcast, this computer (127.0.0.1 and every
        adapter address) and the hosts of the adapters' /24 networks, which
        the broadcast reaches. Addresses in host byte order. */
    struct ReplySenders
    {
        static ReplySenders forTarget (uint32_t target, const std::vector<uint32_t>& adapterAddresses);
        bool accepts (uint32_t sender) const noexcept;

        std::vector<uint32_t> hosts, networks;
    };

    static constexpr int connectTimeoutMs = 3000;
    static constexpr int numPostures = 9;
    static constexpr float expectedFrameRate = 200.0f;

    explicit XsensController (const juce::ValueTree& deviceState);
    ~XsensController() override;

    /** Adds the suit to the device factory under "XsensSuitDevice". Start-up, message thread. */
    /** The family's description, which DeviceFamilies::all() lists. */
    static const DeviceFamily& getFamily();
    static void registerDeviceType();

    /** The host's stand-in ports, else the streamer's; read at each handshake. */
    static LinkPorts getLinkPorts();

    static juce::StringArray getDefaultPostureNames();

    //==============================================================================
    /** Starts the handshake: state 3 (connecting), the time-out, the receive
        socket on the receive port, then the broadcast. The tile's connection
        button calls it; the factory's connect() does not. After the time-out
        (state 0) the request still stands: a late reply to it connects, until
        the next handshake replaces it. */
    void startHandshake();

    /** Stops the receive thread and drops the receive socket. */
    void stopReceiving();

    /** Replaces the receive socket by one bound to the port and starts the
        receive thread; false when binding fails (the thread stays stopped). */
    bool openSocket (int port);

    /** Message thread, for a reply to our standing request. */
    void replyReceived (int portOffset, uint32_t senderAddress);

    /** Whether a reply may come from the sender (host byte order): from where
        the last handshake went (ReplySenders). Any thread. */
    bool isRepliedToFrom (uint32_t senderAddress) const;

    /** Receive thread: one datagram as read from the receive socket. */
    void handleDatagram (const uint8_t* data, size_t size, uint32_t senderAddress);

    /** Receive thread: the 23 records of one accepted frame. */
    void processFrame (const XsensSegmentRecord* records);

    //==============================================================================
    void sendOutput (const juce::Identifier&, juce::var, float) override {}
    /** The suit connects when its tile's button asks, not when it is made. */
    void connect() override {}
    /** Stops receiving and a handshake waiting for its reply. */
    void disconnect() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==============================================================================
    juce::ValueTree& getDeviceState() override { return getTree(); }
    void storePostureTrainingSet (PostureClassifier* source, const juce::String& text) override;
    juce::Value getPostureNameValue (PostureClassifier* source, int index) override;

    //==============================================================================
    juce::Value& getConnectionState() noexcept { return connectionState; }
    ConnectionAnalyser& getConnectionAnalyser() noexcept { return connectionAnalyser; }
    PostureClassifier& getLowerBodyClassifier() noexcept { return lowerBodyClassifier; }
    PostureClassifier& getUpperBodyClassifier() noexcept { return upperBodyClassifier; }

    /** The bound port of the receive socket, -1 without one. Message thread. */
    int getReceivePort() const noexcept;
    bool isReceiving() const noexcept { return receiver.isConnected(); }

    /** Frames accepted from the streamer and decoded. Any thread. */
    uint32_t getNumFramesReceived() const noexcept { return framesReceived.load(); }
    /** Datagrams that were neither an accepted frame nor a reply taken up:
        other lengths, frames from another sender, replies nobody asked for or
        from where no handshake went. */
    uint32_t getNumDroppedDatagrams() const noexcept { return droppedDatagrams.load(); }

protected:
    void rebuildFromTree() override;

private:
    void datagramReceived (const char* data, size_t size, uint32_t senderAddress) override;
    void timerCallback() override;
    /** Message thread, before each handshake: where its replies may come from. */
    void noteWhereTheHandshakeGoes();

    void createInputs();
    void updatePostureFeatures();
    void setPostureInputs (const std::array<int, numPostures>& inputs, int result) noexcept;

    zarvin::platform::UdpSocket sendSocket{true};
    juce::Value connectionState{juce::var (0)};
    PostureClassifier lowerBodyClassifier{XsensBody::numLowerBodyFeatures, this};
    PostureClassifier upperBodyClassifier{XsensBody::numUpperBodyFeatures, this};
    XsensBody::Pose pose; // receive thread only
    ConnectionAnalyser connectionAnalyser{this};
    std::shared_ptr<StreamAnalyser> packetStream;

    // Input indexes, fixed by createInputs before any frame can arrive, so the
    // receive thread never looks an identifier up.
    std::array<int, numPostures> lowerBodyPostureInputs{};
    std::array<int, numPostures> upperBodyPostureInputs{};
    std::array<std::array<int, 3>, XsensBody::numSegments> positionInputs{};
    int handsDistanceInput = -1, headAngleInput = -1, leftHandAngleInput = -1, rightHandAngleInput = -1;

    // Per-frame feature arrays, allocated once.
    juce::Array<float> lowerBodyFeatures, upperBodyFeatures;

    // The handshake's state, shared with the receive thread: a reply is taken
    // only while one is awaited, from where the handshake went, and while no
    // other is on its way to the message thread; frames only from the
    // streamer whose reply was taken.
    mutable std::mutex replySendersLock;
    ReplySenders replySenders;
    std::atomic<bool> awaitingReply{false};
    std::atomic<bool> replyPosted{false};
    std::atomic<bool> hasStreamer{false};
    std::atomic<uint32_t> streamerAddress{0};

    std::atomic<uint32_t> framesReceived{0};
    std::atomic<uint32_t> droppedDatagrams{0};

    UdpReceiveThread receiver{"XsensDataReceiver", *this}; // last: it stops before the members it calls into go

    JUCE_DECLARE_NON_COPYABLE (XsensController)
};

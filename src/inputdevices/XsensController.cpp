/*
 * Connects to the suit's streaming application and turns its frames into input values.
 * startHandshake opens the receive socket and broadcasts a request; handleDatagram, on the receive
 * thread, posts the matching reply to the message thread, where replyReceived rebinds the socket
 * to the offered port. From then on frames from that sender pass through the pose to the position
 * and body inputs, and through the two classifiers to the posture inputs. The threads share the
 * atomics and the locked list of reply senders; the socket is replaced on the message thread only
 * after the receive thread has stopped.
 */
#include "inputdevices/XsensController.h"
#include "core/IconIndex.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceFamily.h"
#include "devices/ThreadJobs.h"

#include "core/EngineHost.h"
#include "core/InputType.h"
#include "devices/DeviceManager.h"
#include "inputdevices/XsensIds.h"
#include "platform/NetworkAdapters.h"
#include "platform/RuntimeEnvironment.h"

#include <algorithm>

namespace
{
constexpr const char* broadcastAddress = "255.255.255.255";
// The same address as the text above, in the host byte order that routeTarget and ReplySenders
// work with.
constexpr uint32_t limitedBroadcast = 0xffffffff;
constexpr uint32_t loopback = 0x7f000001;
constexpr uint32_t network24 = 0xffffff00;

uint32_t toHostOrder (const juce::IPAddress& address)
{
    return (uint32_t (address.address[0]) << 24) | (uint32_t (address.address[1]) << 16) |
           (uint32_t (address.address[2]) << 8) | uint32_t (address.address[3]);
}
} // namespace

XsensController::XsensController (const juce::ValueTree& deviceState)
    : Device (XsensIds::deviceType, "Xsens")
{
    // The pose writes straight into the arrays' storage, so they need their full length up front:
    // 3 × 6 = 18 and 3 × 10 = 30 floats.
    lowerBodyFeatures.resize (XsensBody::numLowerBodyFeatures);
    upperBodyFeatures.resize (XsensBody::numUpperBodyFeatures);

    // handleDatagram uses packetStream without a null check, so the stream must exist before a
    // socket is opened.
    packetStream = connectionAnalyser.addStream ("Packet Rate", expectedFrameRate);
    connectionAnalyser.start();

    addProperty (XsensIds::LowerBodyPostureTrainingSet, juce::String());
    addProperty (XsensIds::UpperBodyPostureTrainingSet, juce::String());

    const auto names = getDefaultPostureNames();
    for (int i = 0; i < numPostures; ++i)
        addProperty (XsensIds::lowerBodyPostureName (i), names[i]);
    for (int i = 0; i < numPostures; ++i)
        addProperty (XsensIds::upperBodyPostureName (i), names[i]);

    // Must come before the tree is set: rebuildFromTree and valueTreePropertyChanged reach the
    // inputs through the indexes stored here.
    createInputs();
    setTree (deviceState);
}

XsensController::~XsensController()
{
    // Nothing may call in from the receive thread while the members go.
    stopReceiving();
    stopTimer();
}

const DeviceFamily& XsensController::getFamily()
{
    static const DeviceFamily description = []
    {
        DeviceFamily family;
        family.type = XsensIds::deviceType;
        family.listName = "Xsens";
        family.make = DeviceFamily::factoryOf<XsensController>();
        family.kinds = {{11, -1, "Xsens Suit", Icons::xsensSuit}};
        family.menuSection = "Xsens";
        family.shownBySetting = SettingsIds::EnableXsensSuitDevice;
        return family;
    }();
    return description;
}

void XsensController::registerDeviceType()
{
    DeviceFamilies::registerFactory (getFamily());
}

XsensController::LinkPorts XsensController::getLinkPorts()
{
    const auto* ports = EngineHost::get().getXsensLinkPorts();
    return ports != nullptr ? *ports : LinkPorts();
}

juce::StringArray XsensController::getDefaultPostureNames()
{
    return {"Neutral", "Open", "Raised", "Crossed", "Posture 5", "Posture 6", "Posture 7", "Posture 8", "Posture 9"};
}

void XsensController::createInputs()
{
    const auto qualifier = toInt (InputType::qualifier);
    const auto movement = toInt (InputType::movement);
    const auto names = getDefaultPostureNames();

    int set = addInputSet ("Lower Body Posture");
    for (int i = 0; i < numPostures; ++i)
    {
        // Each index is read straight after its addInput, so no other input may be added in
        // between.
        addInput (XsensIds::lowerBodyPostureInput (i), names[i], qualifier, set);
        lowerBodyPostureInputs[(size_t) i] = getNumInputs() - 1;
    }

    set = addInputSet ("Upper Body Posture");
    for (int i = 0; i < numPostures; ++i)
    {
        addInput (XsensIds::upperBodyPostureInput (i), names[i], qualifier, set);
        upperBodyPostureInputs[(size_t) i] = getNumInputs() - 1;
    }

    set = addInputSet ("Position");
    // Covers every named segment, 24 × 3 = 72 inputs, whereas processFrame writes only as many
    // segments as a frame has records.
    for (int segment = 0; segment < XsensBody::numSegments; ++segment)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            addInput (XsensIds::positionInput (XsensBody::segmentNames[(size_t) segment], axis), {}, movement, set);
            positionInputs[(size_t) segment][(size_t) axis] = getNumInputs() - 1;
        }
    }

    set = addInputSet ("Body Features");
    addInput (XsensIds::HandsDistance, "Hands Distance", movement, set);
    handsDistanceInput = getNumInputs() - 1;
    addInput (XsensIds::HeadAngle, "Head Angle", movement, set);
    headAngleInput = getNumInputs() - 1;
    addInput (XsensIds::LeftHandAngle, "Left Hand Angle", movement, set);
    leftHandAngleInput = getNumInputs() - 1;
    addInput (XsensIds::RightHandAngle, "Right Hand Angle", movement, set);
    rightHandAngleInput = getNumInputs() - 1;
}

//==============================================================================
void XsensController::rebuildFromTree()
{
    // Brings the classifiers and the input descriptions in line with the stored properties. The
    // training sets are read here and not in valueTreePropertyChanged, which follows only the
    // posture names.
    lowerBodyClassifier.loadTrainingSet (getProperty (XsensIds::LowerBodyPostureTrainingSet).toString());
    upperBodyClassifier.loadTrainingSet (getProperty (XsensIds::UpperBodyPostureTrainingSet).toString());

    for (int i = 0; i < numPostures; ++i)
    {
        getInput (lowerBodyPostureInputs[(size_t) i])->description =
            getProperty (XsensIds::lowerBodyPostureName (i)).toString();
        getInput (upperBodyPostureInputs[(size_t) i])->description =
            getProperty (XsensIds::upperBodyPostureName (i)).toString();
    }
}

void XsensController::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    // Changes in other nodes, such as child trees, are not the device's own properties.
    if (changedTree != getTree())
        return;

    for (int i = 0; i < numPostures; ++i)
    {
        if (property == XsensIds::lowerBodyPostureName (i))
            getInput (lowerBodyPostureInputs[(size_t) i])->description = getProperty (property).toString();
        else if (property == XsensIds::upperBodyPostureName (i))
            getInput (upperBodyPostureInputs[(size_t) i])->description = getProperty (property).toString();
    }
}

void XsensController::storePostureTrainingSet (PostureClassifier* source, const juce::String& text)
{
    // The classifier is recognised by its address; an unknown source stores nothing.
    if (source == &lowerBodyClassifier)
        setProperty (XsensIds::LowerBodyPostureTrainingSet, text);
    else if (source == &upperBodyClassifier)
        setProperty (XsensIds::UpperBodyPostureTrainingSet, text);
}

juce::Value XsensController::getPostureNameValue (PostureClassifier* source, int index)
{
    const auto name = source == &lowerBodyClassifier ? XsensIds::lowerBodyPostureName (index)
                                                     : XsensIds::upperBodyPostureName (index);
    // The Value stays bound to the tree's property, so an edit made through it changes the stored
    // name. The null undo manager keeps such edits out of any undo history.
    return getTree().getPropertyAsValue (name, nullptr);
}

//==============================================================================
void XsensController::startHandshake()
{
    const auto ports = getLinkPorts();

    connectionState = 3;
    startTimer (connectTimeoutMs);

    // From here on frames of an earlier streamer are dropped, until a reply to this handshake is
    // taken.
    hasStreamer = false;
    // Done before awaitingReply goes up, because handleDatagram tests the flag first and the
    // senders second. In the other order a reply could be judged by where the previous handshake
    // went.
    noteWhereTheHandshakeGoes();
    awaitingReply = true;
    openSocket (ports.receivePort); // without it no reply can arrive, and the time-out says so

    const auto handshake = XsensFrame::makeHandshake();
    // Sent last, so that even an immediate reply finds the port bound.
    sendSocket.write (broadcastAddress, ports.handshakePort, handshake.data(), handshake.size());
}

void XsensController::timerCallback()
{
    if ((int) connectionState.getValue() != 3)
        return;

    // Not connected, but the request stands: the socket stays, and a late reply connects.
    connectionState = 0;
    stopTimer();
}

XsensController::ReplySenders XsensController::ReplySenders::forTarget (uint32_t target,
                                                                        const std::vector<uint32_t>& adapterAddresses)
{
    ReplySenders senders;

    if (target != limitedBroadcast)
    {
        senders.hosts.push_back (target);
        return senders;
    }

    senders.hosts.push_back (loopback);

    for (const auto address : adapterAddresses)
    {
        senders.hosts.push_back (address);
        senders.networks.push_back (address & network24);
    }

    return senders;
}

bool XsensController::ReplySenders::accepts (uint32_t sender) const noexcept
{
    // Empty lists accept nobody.
    return std::find (hosts.begin(), hosts.end(), sender) != hosts.end() ||
           std::find (networks.begin(), networks.end(), sender & network24) != networks.end();
}

void XsensController::noteWhereTheHandshakeGoes()
{
    // Where the program's socket really sends the broadcast (only to 127.0.0.1 in loopback-only runs).
    const auto target = zarvin::platform::UdpSocket::routeTarget (limitedBroadcast, zarvin::platform::isLoopbackOnly());
    // Stays empty when no route is found, and then every reply is turned away until the next
    // handshake.
    ReplySenders senders;

    if (target)
    {
        std::vector<uint32_t> adapters;
        juce::Array<juce::IPAddress> found;
        getNetworkAdapters (found);

        for (const auto& address : found)
            if (!address.isIPv6)
                adapters.push_back (toHostOrder (address));

        senders = ReplySenders::forTarget (*target, adapters);
    }

    // The lists are built before the lock is taken, so the receive thread waits for no more than
    // the move.
    const std::lock_guard<std::mutex> lock (replySendersLock);
    replySenders = std::move (senders);
}

bool XsensController::isRepliedToFrom (uint32_t senderAddress) const
{
    const std::lock_guard<std::mutex> lock (replySendersLock);
    return replySenders.accepts (senderAddress);
}

bool XsensController::openSocket (int port)
{
    stopReceiving();
    // Cleared only once the old receive thread has stopped; otherwise that thread could set the
    // flag again and block the replies arriving on the new socket.
    replyPosted = false;
    return receiver.connect (port);
}

void XsensController::disconnect()
{
    stopTimer();
    // Also turns away a reply already posted to the message thread, since replyReceived tests the
    // flag again.
    awaitingReply = false;
    stopReceiving();
}

void XsensController::stopReceiving()
{
    receiver.disconnect();
}

int XsensController::getReceivePort() const noexcept
{
    return receiver.isConnected() ? receiver.getPort() : -1;
}

void XsensController::replyReceived (int portOffset, uint32_t senderAddress)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // Cleared before any early return, so that a refused reply does not keep later ones from being
    // posted.
    replyPosted = false;

    // Only the reply to a handshake of ours rebinds: a stray or repeated one
    // must not move a running stream. One that comes after the time-out still counts.
    if ((int) connectionState.getValue() == 1 || !awaitingReply.load())
    {
        ++droppedDatagrams;
        return;
    }

    // The address is stored before hasStreamer, and both before the socket opens, because the new
    // receive thread may get a frame at once and checks it against them.
    streamerAddress = senderAddress;
    hasStreamer = true;

    // The mask keeps the offset within 0 to 255. An offset of 5 binds receivePort + 5, and 0 binds
    // the same port again.
    if (!openSocket (getLinkPorts().receivePort + (portOffset & 0xff)))
    {
        // The old socket is already gone here, so nothing is received until another one is opened,
        // as startHandshake does.
        hasStreamer = false;
        return; // the time-out gives up, or has given up already
    }

    // Taken back only after the bind has succeeded; from here further replies are counted as
    // dropped.
    awaitingReply = false;
    connectionState = 1;
    stopTimer();
}

//==============================================================================
void XsensController::datagramReceived (const char* data, size_t size, uint32_t senderAddress)
{
    handleDatagram (reinterpret_cast<const uint8_t*> (data), size, senderAddress);
}

void XsensController::handleDatagram (const uint8_t* data, size_t size, uint32_t senderAddress)
{
    const auto datagram = XsensFrame::classify (data, size);

    if (datagram.kind == XsensFrame::DatagramKind::frame)
    {
        // A frame counts only if it comes from the host whose reply was taken. The check precedes
        // packetReceived, so foreign frames do not affect the measured packet rate.
        if (!hasStreamer.load() || streamerAddress.load() != senderAddress)
        {
            ++droppedDatagrams;
            return;
        }

        packetStream->packetReceived();

        XsensSegmentRecord records[XsensFrame::numRecords];
        XsensFrame::decodeRecords (data, size, records);
        processFrame (records);
        ++framesReceived;
        return;
    }

    // The exchange must stay last, because it claims the single slot for a pending reply. Were it
    // tested earlier, a reply from a wrong sender would set the flag and shut out the real one.
    if (datagram.kind == XsensFrame::DatagramKind::reply && awaitingReply.load() && isRepliedToFrom (senderAddress) &&
        !replyPosted.exchange (true))
    {
        // replyReceived stops the receive thread, so it cannot run on that thread and is posted
        // instead. The weak pointer lets the device go before the message is handled. It needs the
        // device to be owned by a shared_ptr; without one, lock() gives null and the reply is
        // lost.
        std::weak_ptr<Device> weak = weak_from_this();
        const int offset = datagram.portOffset;
        ThreadJobs::postToMessageThread (
            [weak, offset, senderAddress]
            {
                if (auto device = weak.lock())
                    static_cast<XsensController&> (*device).replyReceived (offset, senderAddress);
            });
        return;
    }

    ++droppedDatagrams;
}

void XsensController::processFrame (const XsensSegmentRecord* records)
{
    // Must come first: the inputs and the posture features below are read from the pose.
    pose.update (records);

    for (int k = 0; k < XsensFrame::numRecords; ++k)
    {
        const auto& p = pose.positions[(size_t) k];
        const auto& inputs = positionInputs[(size_t) k];
        setInputValueAt (inputs[0], p.x);
        setInputValueAt (inputs[1], p.y);
        setInputValueAt (inputs[2], p.z);
    }

    setInputValueAt (handsDistanceInput, pose.handsDistance);
    setInputValueAt (headAngleInput, pose.headAngle);
    setInputValueAt (leftHandAngleInput, pose.leftHandAngle);
    setInputValueAt (rightHandAngleInput, pose.rightHandAngle);

    updatePostureFeatures();
}

void XsensController::updatePostureFeatures()
{
    pose.getLowerBodyFeatures (lowerBodyFeatures.getRawDataPointer());
    pose.getUpperBodyFeatures (upperBodyFeatures.getRawDataPointer());

    // Each classifier gets its features before it is asked, so both results belong to the frame
    // just decoded.
    lowerBodyClassifier.setFeatures (lowerBodyFeatures);
    const int lower = lowerBodyClassifier.classifyCurrentFeatures();
    upperBodyClassifier.setFeatures (upperBodyFeatures);
    const int upper = upperBodyClassifier.classifyCurrentFeatures();

    setPostureInputs (lowerBodyPostureInputs, lower);
    setPostureInputs (upperBodyPostureInputs, upper);
}

void XsensController::setPostureInputs (const std::array<int, numPostures>& inputs, int result) noexcept
{
    // Without a new result the inputs keep the posture they last showed.
    if (result == PostureClassifier::nothingNew)
        return;

    // Sets one input and clears the others: a result of 2 puts input 2 at 1 and the other eight at
    // 0. A result outside 0 to 8 clears all nine.
    for (int i = 0; i < numPostures; ++i)
        setInputValueAt (inputs[(size_t) i], i == result ? 1 : 0);
}

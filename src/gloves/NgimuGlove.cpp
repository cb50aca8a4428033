/*
 * Presents one glove to the program as a device: board messages become input values, and stored
 * output values become LED, vibration and forward-direction commands. Callbacks from the link
 * handle their data at once and post what concerns properties, status or the connection value to
 * the message thread. sendOutput runs on the device thread and uses that thread's own reference to
 * the link, which posted jobs replace. A connection goes from findAndConnectGlove through a scan
 * and a choice to connectToGlove, whose blocking part runs on a worker. boardGeneration and
 * connectAttempts tell late results of an earlier link or attempt from current ones.
 */
#include "gloves/NgimuGlove.h"
#include "core/IconIndex.h"
#include "devices/DeviceFamily.h"
#include "devices/ThreadJobs.h"

#include "core/BackgroundWork.h"
#include "core/DialogService.h"
#include "core/EngineHost.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "gloves/DeviceOutputValue.h"
#include "gloves/NgimuGloveChooser.h"
#include "gloves/NgimuGloveIds.h"
#include "gloves/NgimuGloveScanner.h"

#include <cmath>

namespace
{
NgimuHelpers::BoardNetwork boardNetwork()
{
    const auto* network = EngineHost::get().getBoardNetwork();
    return network != nullptr ? *network : NgimuHelpers::BoardNetwork();
}

juce::String defaultUserDeviceName (const juce::ValueTree& node)
{
    if (!node.hasProperty (NgimuGloveIds::Hand))
        return "Orbek Glove";

    return (int) node.getProperty (NgimuGloveIds::Hand) != 0 ? "Orbek Glove Right" : "Orbek Glove Left";
}

/** Board links own a timer and a transport: they are deleted on the message
    thread, and only once the "DeviceManager" thread has let go of them. */
void releaseOnMessageThread (std::shared_ptr<Ngimu> link)
{
    if (link == nullptr)
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // This drops one reference; the link is deleted here only when no other holder is left.
    // Without a message manager there is no thread to post to, so it is let go on the spot.
    if (mm == nullptr || mm->isThisTheMessageThread())
        link.reset();
    else
        ThreadJobs::postToMessageThread ([last = std::move (link)]() mutable { last.reset(); });
}

/** Asks the board which hand it is; the answer itself is handled as it arrives,
    like any "/glove/left" message. Whether it answered. Worker thread. */
bool askForHand (Ngimu& link)
{
    // A request to stop is looked at before each attempt, so the worker ends after the try under
    // way at the latest.
    for (int attempt = 0; attempt < NgimuGlove::handDetectionAttempts && !BackgroundWork::shouldStop(); ++attempt)
        if (!link.sendAndWaitForReply (OscMessage ("/glove/left")).isEmpty())
            return true;

    return false;
}

void tellHandNotDetected()
{
    DialogService::showNotice ("Connection Error", "Could not detect which hand", DialogService::Icon::NoIcon);
}

constexpr int hapticForButton = 14; // "Strong Pulse Short"
constexpr float maxBlinkSeconds = 3600.0f;
} // namespace

/** The board link as the "DeviceManager" thread sees it: replaced only by jobs
    on that thread, so a link is never deleted while feedback goes through it. */
struct NgimuGlove::FeedbackLink
{
    // Whichever thread drops the last reference to this struct, the link it holds is passed on to
    // the message thread.
    ~FeedbackLink() { releaseOnMessageThread (std::move (board)); }

    std::shared_ptr<Ngimu> board;
};

// The Vibration output stores an index into this table: a stored 2 plays "Soft Pulse Short" with
// pattern 13. Reordering the rows would change what stored values play.
const NgimuGlove::VibrationPattern NgimuGlove::vibrationPatterns[numVibrationPatterns] = {
    {"Strong Pulse Short", 14}, {"Strong Pulse Long", 15}, {"Soft Pulse Short", 13}, {"Soft Pulse Long", 58},
    {"Ramp Down", 70},          {"Ramp Up", 82},           {"Double Tap", 12}};

//==============================================================================
NgimuHelpers::BoardNetwork NgimuGlove::getBoardNetwork()
{
    return boardNetwork();
}

const DeviceFamily& NgimuGlove::getFamily()
{
    static const DeviceFamily description = []
    {
        DeviceFamily family;
        family.type = NgimuGloveIds::deviceType;
        family.listName = "Orbek Glove";
        family.make = DeviceFamily::factoryOf<NgimuGlove>();
        family.kinds = {{3, 0, "Orbek Glove (Left)", Icons::ngimuGlove},
                        {4, 1, "Orbek Glove (Right)", Icons::ngimuGloveOtherHand}};
        family.menuSection = "Orbek";
        family.convertItem = 2;
        family.convertName = "Orbek Glove";
        return family;
    }();
    return description;
}

void NgimuGlove::registerDeviceType()
{
    DeviceFamilies::registerFactory (getFamily());
}

juce::StringArray NgimuGlove::setDefaultPostureNames()
{
    return GloveMotion::defaultPostureNames();
}

//==============================================================================
NgimuGlove::NgimuGlove (const juce::ValueTree& deviceState)
    : Device (NgimuGloveIds::deviceType, defaultUserDeviceName (deviceState))
    , feedbackLink (std::make_shared<FeedbackLink>())
{
    bendValues.resize (GloveMotion::numFlexSensors);

    // rebuildFromTree writes posture names into the inputs by index, so these must exist before it
    // runs.
    declareInputsAndOutputs();

    orientationProcessor.setSign (-1.0f);
    orientationProcessor.setWristFlickGain (0.25f);
    orientationProcessor.addListener (this);

    addProperty (NgimuGloveIds::Hand, 0);
    addProperty (NgimuGloveIds::PredefinedButtonBehaviour, 0);
    addProperty (NgimuGloveIds::PostureTrainingSet, juce::String());
    addProperty (NgimuGloveIds::CalibrationParameters, juce::String());
    addProperty (NgimuGloveIds::ConnectionType, 2);
    addProperty (NgimuGloveIds::SerialNumber, juce::String());

    const auto names = setDefaultPostureNames();
    for (int i = 0; i < numPostures; ++i)
        addProperty (NgimuGloveIds::postureName (i), names[i]);

    orientationStream = connectionAnalyser.addStream ("Orientation", 50.0f);
    flexStream = connectionAnalyser.addStream ("Flex Sensors", 50.0f);
    connectionAnalyser.start();

    // Last, so that the inputs, the default properties and the streams are in place when the saved
    // state comes in.
    setTree (deviceState);
}

NgimuGlove::~NgimuGlove()
{
    orientationProcessor.removeListener (this);

    // Once removed (under the link's listener lock) no data callback of ours is running.
    if (board != nullptr)
    {
        board->removeListener (this);
        board->disconnect();
    }

    // The device thread may still hold the link through feedbackLink, which passes it on in the
    // same way when it goes.
    releaseOnMessageThread (std::move (board));
}

void NgimuGlove::declareInputsAndOutputs()
{
    GloveMotion::declareInputs (*this, true);
    jassert (getNumInputs() == numInputs);

    const juce::Colour defaultColour (defaultLedColour);
    // Stored as hexadecimal ARGB text, which sendOutput reads back as a number. The ramp, flash
    // and blink outputs hold a colour packed with one parameter instead, the gradient two colours
    // and two numbers.
    addOutput (NgimuGloveIds::LEDColour, "LED Colour (Solid)", juce::String::toHexString ((int) defaultLedColour));
    addOutput (NgimuGloveIds::LEDColourWithRamp, "LED Colour (Fade)",
               DeviceOutputValue::encodeColourWithParameter (defaultColour, 1.0f));
    addOutput (NgimuGloveIds::LEDColourFlash, "LED Colour (Flash)",
               DeviceOutputValue::encodeColourWithParameter (defaultColour, 1.0f));
    addOutput (NgimuGloveIds::LEDColourBlink, "LED Colour (Blink)",
               DeviceOutputValue::encodeColourWithParameter (defaultColour, 1.0f));
    addOutput (
        NgimuGloveIds::LEDColourGradient, "LED Colour (Gradient)",
        DeviceOutputValue::encodeColourGradient (defaultColour, juce::Colour (defaultGradientEnd), 1.0f, 127.0f));
    addOutput (NgimuGloveIds::VibrationMotor, "Vibration", 0);
    addOutput (NgimuGloveIds::SetForwards, "Set Forwards", 0);
    giveOutputEditors();
}

//==============================================================================
void NgimuGlove::rebuildFromTree()
{
    // Properties are copied into members here, so the callbacks that run on other threads need not
    // read the tree.
    buttonBehaviour = (int) getProperty (NgimuGloveIds::PredefinedButtonBehaviour);
    postureClassifier.loadTrainingSet (getProperty (NgimuGloveIds::PostureTrainingSet).toString());

    const auto calibration = getProperty (NgimuGloveIds::CalibrationParameters).toString();
    if (calibration.isNotEmpty())
        flexCalibration.restoreState (calibration);

    for (int i = 0; i < numPostures; ++i)
        getInput (firstPostureInput + i)->description = getProperty (NgimuGloveIds::postureName (i)).toString();

    hand = (int) getProperty (NgimuGloveIds::Hand);
    orientationProcessor.setAxisMode (hand.load());
}

void NgimuGlove::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    // A ValueTree listener also hears of changes in child trees, which are not properties of this
    // glove.
    if (changedTree != getTree())
        return;

    // setHand writes just the property; this branch carries the change on to the orientation
    // processor and to the value quaternionReceived reads.
    if (property == NgimuGloveIds::Hand)
    {
        hand = (int) getProperty (property);
        orientationProcessor.setAxisMode (hand.load());
    }
    else if (property == NgimuGloveIds::PredefinedButtonBehaviour)
    {
        buttonBehaviour = (int) getProperty (property);
    }
    else
    {
        for (int i = 0; i < numPostures; ++i)
            if (property == NgimuGloveIds::postureName (i))
                getInput (firstPostureInput + i)->description = getProperty (property).toString();
    }
}

bool NgimuGlove::isRightHand() const
{
    return (int) getProperty (NgimuGloveIds::Hand) != 0;
}

void NgimuGlove::setHand (int newHand)
{
    setProperty (NgimuGloveIds::Hand, newHand);
}

//==============================================================================
bool NgimuGlove::matchesPresetDevice (const juce::ValueTree& presetDevice) const
{
    const auto& node = getTree();

    // A missing Hand would read as 0 and pass for a left glove, so both sides must have one.
    if (!presetDevice.isValid() || !node.isValid() || !presetDevice.hasProperty (NgimuGloveIds::Hand) ||
        !node.hasProperty (NgimuGloveIds::Hand))
        return false;

    return (int) presetDevice.getProperty (NgimuGloveIds::Hand) == (int) node.getProperty (NgimuGloveIds::Hand);
}

void NgimuGlove::importPresetDevice (const juce::ValueTree& presetDevice)
{
    setProperty (NgimuGloveIds::Hand, presetDevice.getProperty (NgimuGloveIds::Hand));

    DialogService::Question question;
    question.title = "Import Posture names?";
    question.message = "Would you like to import the posture names from the preset to replace the names on " +
                       getProperty (DeviceIds::UserDeviceName).toString();
    question.buttons = {"Yes", "No"};
    question.icon = DialogService::Icon::NoIcon;

    if (DialogService::askQuestion (question) == 1)
    {
        for (int i = 0; i < numPostures; ++i)
            setProperty (NgimuGloveIds::postureName (i), presetDevice.getProperty (NgimuGloveIds::postureName (i)));

        // Goes with the names, so that a name keeps describing the posture that was trained for
        // it.
        setProperty (NgimuGloveIds::PostureTrainingSet, presetDevice.getProperty (NgimuGloveIds::PostureTrainingSet));
    }

    // valueTreePropertyChanged does not handle the training set, so the classifier gets the new
    // one through this call.
    rebuildFromTree();
}

void NgimuGlove::storePostureTrainingSet (PostureClassifier*, const juce::String& text)
{
    setProperty (NgimuGloveIds::PostureTrainingSet, text);
}

juce::Value NgimuGlove::getPostureNameValue (PostureClassifier*, int index)
{
    // The Value is bound to the property, so a name edited through it reaches the input's
    // description by way of valueTreePropertyChanged. The null undo manager keeps such edits out
    // of the undo history.
    return getTree().getPropertyAsValue (NgimuGloveIds::postureName (index), nullptr);
}

//==============================================================================
void NgimuGlove::findAndConnectGlove()
{
    // The link reports 0 to 2, so 3 is free to stand for a search under way. gloveNotFound or the
    // link's next report replaces it.
    connectionState = 3;

    if (const auto finder = EngineHost::get().getGloveFinder())
    {
        finder (*this);
        return;
    }

    auto request = NgimuGloveHelpers::ScanRequest::fromGloveProperties (
        getProperty (NgimuGloveIds::Hand), getProperty (NgimuGloveIds::ConnectionType),
        getProperty (NgimuGloveIds::SerialNumber).toString());

    std::weak_ptr<Device> weak = weak_from_this();
    request.callback = [weak] (std::vector<NgimuGloveHelpers::GloveInfo> gloves)
    {
        if (auto device = weak.lock())
            static_cast<NgimuGlove&> (*device).connectToOneOf (gloves);
    };

    NgimuGloveHelpers::Scanner::getInstance (boardNetwork())->scan (std::move (request));
}

void NgimuGlove::connectToOneOf (const std::vector<NgimuGloveHelpers::GloveInfo>& gloves)
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::weak_ptr<Device> weak = weak_from_this();
    // Notes whether the glove has a parent tree now. One that never had a parent must not count as
    // removed for lacking it later; losing it does count.
    const bool listed = getTree().getParent().isValid();

    // With several gloves the user's choice comes later: the glove may have been removed by then.
    NgimuGloveHelpers::chooseGlove (gloves, this,
                                    [weak, listed] (const NgimuGloveHelpers::GloveInfo& chosen)
                                    {
                                        auto device = weak.lock();

                                        if (device == nullptr || device->isRemoved() ||
                                            (listed && !device->getTree().getParent().isValid()))
                                            return;

                                        auto& glove = static_cast<NgimuGlove&> (*device);

                                        if (chosen.isComplete())
                                            glove.connectToFoundGlove (chosen);
                                        else
                                            glove.gloveNotFound();
                                    });
}

void NgimuGlove::setConnectionTypeAndReconnect()
{
    // Puts back the constructor's default, so the type stored by the last connection is not passed
    // to the new scan.
    setProperty (NgimuGloveIds::ConnectionType, 2);
    findAndConnectGlove();
}

void NgimuGlove::gloveNotFound()
{
    connectionState = 0;
}

void NgimuGlove::connectToFoundGlove (const NgimuGloveHelpers::GloveInfo& glove)
{
    gloveInfo = glove;
    // Stored before connecting and kept if that fails, so the next search is given this glove's
    // serial number and type.
    setProperty (NgimuGloveIds::SerialNumber, glove.serialNumber);
    setProperty (NgimuGloveIds::ConnectionType, NgimuGloveHelpers::connectionTypeOf (glove));
    connectToGlove (glove.settings);
}

void NgimuGlove::connectToGlove (const NgimuHelpers::ConnectionSettings& settings)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (!weak_from_this().expired()); // posted work holds weak references

    // The old link is unregistered first, so two links never feed this glove at once.
    retireBoard();
    ++boardGeneration; // states the old link posted and that arrive late are ignored

    board = std::make_shared<Ngimu> (settings, boardNetwork());
    // Registered before connect runs, so that the opening and the answer about the hand are heard.
    board->addListener (this);
    shareBoardWithDeviceThread (board);

    // Telling a board on the network where to send, and asking for the hand, wait on
    // the board for up to three seconds: on a worker, not in the window's way.
    struct Outcome
    {
        bool connected = false;
        bool handAnswered = false;
    };

    auto outcome = std::make_shared<Outcome>();
    std::weak_ptr<Device> weak = weak_from_this();

    // The attempt number is taken when the completion step is made, not when it runs. If this is
    // attempt 4 and disconnect raises the counter to 5 meanwhile, the comparison fails and the
    // link is closed again. The step holds the glove weakly and the link strongly, so the link can
    // be closed even when the glove is gone.
    BackgroundWork::run (
        [link = board, outcome]
        {
            outcome->connected = link->connect();

            if (outcome->connected)
                outcome->handAnswered = askForHand (*link);
        },
        [weak, link = board, outcome, attempt = ++connectAttempts]
        {
            auto device = weak.lock();
            auto* glove = static_cast<NgimuGlove*> (device.get());

            // Replaced, disconnected or removed meanwhile: an open it made late is undone.
            if (glove == nullptr || glove->isRemoved() || glove->board != link || glove->connectAttempts != attempt)
            {
                link->disconnect();
                return;
            }

            if (!outcome->connected)
                return;

            if (!outcome->handAnswered)
                tellHandNotDetected();

            link->startEchoTimer (1000);
        });
}

void NgimuGlove::retireBoard()
{
    if (board == nullptr)
        return;

    // Listener first, then the closing: the old link's state 0 could otherwise overwrite the state
    // of the new connection.
    board->removeListener (this);
    board->disconnect();
    releaseOnMessageThread (std::move (board));
}

void NgimuGlove::shareBoardWithDeviceThread (std::shared_ptr<Ngimu> link)
{
    // The job holds the shared struct instead of the glove, so it can still run after the glove is
    // gone. Jobs and sendOutput share one thread, so the swap cannot happen in the middle of an
    // output.
    ThreadJobs::postToDeviceThread (
        [target = feedbackLink, link = std::move (link)]() mutable
        {
            std::swap (target->board, link);
            releaseOnMessageThread (std::move (link)); // the previous link
        });
}

void NgimuGlove::detectHand()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (board == nullptr)
        return;

    auto answered = std::make_shared<bool> (false);
    // The link is captured by value, so it outlives a reconnection during the wait. The hand is
    // set by messageReceived when the answer arrives; the flag here just decides about the notice.
    BackgroundWork::run ([link = board, answered] { *answered = askForHand (*link); },
                         [answered]
                         {
                             if (!*answered)
                                 tellHandNotDetected();
                         });
}

void NgimuGlove::disconnect()
{
    ++connectAttempts; // a connection still being made is closed when it is done

    if (board != nullptr)
        board->disconnect();
}

void NgimuGlove::connectionStateChanged (int state, const juce::String&)
{
    if (state < 0 || state > 2)
        return;

    // The link calls from whichever thread opened or closed it; the Value belongs to the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        connectionState = state;
    else
        GloveMotion::postToMessageThread (*this,
                                          [state, generation = boardGeneration.load()] (NgimuGlove& glove)
                                          {
                                              // The generation was noted at posting. If
                                              // connectToGlove has raised it from 2 to 3 since,
                                              // this report belongs to the replaced link and is
                                              // dropped.
                                              if (glove.boardGeneration.load() == generation)
                                                  glove.connectionState = state;
                                          });

    if (state != 0 && flashOnConnectPending.load())
        GloveMotion::postToMessageThread (*this,
                                          [] (NgimuGlove& glove)
                                          {
                                              // The load before posting just spares needless jobs;
                                              // the exchange decides, so two opening reports in a
                                              // row give one flash.
                                              if (!glove.flashOnConnectPending.exchange (false))
                                                  return;

                                              if (glove.board != nullptr)
                                                  glove.board->flashLed (connectFlashColour, connectFlashRate);

                                              glove.updateLedColour (juce::Colour (connectFlashColour));
                                          });
}

//==============================================================================
void NgimuGlove::quaternionReceived (Ngimu*, const float* q)
{
    Matrix3 sensor;
    sensor.fromQuaternion (q[0], q[1], q[2], q[3]);

    // A right glove's board sits mirrored: its first two axes are reversed.
    const float s = hand.load() != 0 ? -1.0f : 1.0f;
    // Reversing two axes keeps the determinant at 1, so the matrix is still a rotation; reversing
    // one would make it a reflection.
    for (auto& row : sensor.m)
    {
        row[0] *= s;
        row[1] *= s;
    }

    Matrix3 reference;
    {
        // setForwards may run on another thread, so both matrices are copied under the lock and
        // are not seen half written. The arithmetic stays outside to keep the spin lock short.
        const juce::SpinLock::ScopedLockType lock (orientationLock);
        orientation = sensor;
        reference = forwardReference;
    }

    Matrix3 m;
    // Angles and directions are measured from the orientation last fixed by setForwards; the
    // sensor matrix itself is stored without the reference, so the next setForwards does not build
    // on the previous one.
    Matrix3::multiply (m, reference, sensor);

    const auto angles = GloveMotion::anglesOf (m);
    orientationProcessor.updateDirection (m);

    setInputValueAt (pitchInput, angles.pitch);
    setInputValueAt (rollInput, angles.roll);
    setInputValueAt (yawInput, angles.yaw);

    const int tilt = GloveMotion::palmTiltOf (angles.roll);
    // exchange gives back the previous tilt, so the tilt inputs are written on a change and not on
    // every quaternion.
    if (palmTilt.exchange (tilt) != tilt)
        GloveMotion::setOneOf (*this, firstPalmTiltInput, GloveMotion::numPalmTilts, tilt);

    ++messagesHandled;
}

void NgimuGlove::setForwards()
{
    // Works from the last orientation received. The button calls it on the message thread and the
    // Set Forwards output on the device thread, while quaternions keep arriving, hence the lock.
    const juce::SpinLock::ScopedLockType lock (orientationLock);
    forwardReference = GloveMotion::forwardReferenceFor (orientation);
}

void NgimuGlove::sensorsReceived (Ngimu*, const float* v)
{
    SensorRecord record;
    // v holds nine values, three for each sensor. The first and third axes are reversed, a half
    // turn about the second: a reading of 1, 2, 3 becomes -1, 2, -3.
    record.gyroscope = {-v[0], v[1], -v[2]};
    record.accelerometer = {-v[3], v[4], -v[5]};
    record.magnetometer = {-v[6], v[7], -v[8]};
    orientationProcessor.processGyroscope (record);

    rateIndicator.countEvent (1);
    orientationStream->packetReceived();
    ++messagesHandled;
}

void NgimuGlove::messageReceived (Ngimu*, const OscMessage& message)
{
    const auto& arguments = message.arguments;
    // A hand or button message without exactly one boolean falls through to the last branch and is
    // ignored.
    const bool oneBool = arguments.size() == 1 && arguments[0].isBool();

    if (message.address == "/glove/bend")
    {
        if (arguments.size() != (size_t) GloveMotion::numFlexSensors)
            return;

        // The board lists the sensors from the thumb to the little finger.
        for (int i = 0; i < GloveMotion::numFlexSensors; ++i)
            bendValues.set (i, Ngimu::payloadAsFloat (arguments[(size_t) (GloveMotion::numFlexSensors - 1 - i)]));

        processFlex (bendValues);
        rateIndicator.countEvent (0);
        flexStream->packetReceived();
    }
    else if (message.address == "/glove/imu")
    {
        // Missing values stay 0 and extra ones are ignored. The signs are kept as sent, unlike in
        // sensorsReceived.
        float values[6] = {};
        for (size_t i = 0; i < 6 && i < arguments.size(); ++i)
            values[i] = Ngimu::payloadAsFloat (arguments[i]);

        SensorRecord record;
        record.gyroscope = {values[0], values[1], values[2]};
        record.accelerometer = {values[3], values[4], values[5]};
        orientationProcessor.processGyroscope (record);
    }
    else if (message.address == "/glove/left" && oneBool)
    {
        const int newHand = arguments[0].isTrue() ? 0 : 1;
        // The job carries no value but takes the stored one when it runs, and is posted only when
        // put asks for it by returning true. setHand writes a property, so it waits for the
        // message thread.
        if (reportedHand.put (newHand))
            GloveMotion::postToMessageThread (*this,
                                              [] (NgimuGlove& glove) { glove.setHand (glove.reportedHand.take()); });
    }
    else if (message.address == "/glove/button" && oneBool)
    {
        const int pressed = arguments[0].isTrue() ? 1 : 0;

        // A repeated state does nothing, so a button held over several messages counts as one
        // press.
        if (buttonDown.exchange (pressed) != pressed)
        {
            // While a press waits for the message thread, further presses post no second job;
            // releases run no behaviour.
            if (pressed == 1 && !buttonBehaviourPending.exchange (true))
                GloveMotion::postToMessageThread (*this,
                                                  [] (NgimuGlove& glove)
                                                  {
                                                      glove.buttonBehaviourPending = false;
                                                      glove.runButtonBehaviour();
                                                  });

            setInputValueAt (buttonUpInput, 1 - pressed);
            setInputValueAt (buttonDownInput, pressed);
        }
    }
    else
    {
        return;
    }

    ++messagesHandled;
}

void NgimuGlove::processFlex (juce::Array<float>& values)
{
    const int posture =
        GloveMotion::processFlex (*this, postureClassifier, flexCalibration, values, firstFlexInput, firstPostureInput);
    if (posture != PostureClassifier::nothingNew)
        currentPosture = posture;
}

void NgimuGlove::runButtonBehaviour()
{
    const int behaviour = buttonBehaviour.load();

    // 1 sets forwards, 2 sets forwards and answers with a vibration, other values do nothing.
    // Forwards needs no board, as it works on the stored orientation.
    if (behaviour == 1 || behaviour == 2)
        setForwards();

    if (behaviour == 2 && board != nullptr)
        board->sendHaptic (hapticForButton);
}

void NgimuGlove::directionChanged (OrientationProcessor*, int direction)
{
    GloveMotion::setOneOf (*this, firstDirectionInput, HandDirection::numDirections, direction);

    setInputValueAt (currentDirectionInput, direction);
    currentDirection = direction;
}

void NgimuGlove::movementDetected (OrientationProcessor*, int movement, float strength)
{
    if (movement == MovementType::WristFlick)
        setInputValueAt (wristFlickInput, strength);
    else if (movement == MovementType::Slap)
        setInputValueAt (slapInput, strength);
    else if (movement == MovementType::DrumHit)
        setInputValueAt (drumHitInput, strength);
}

void NgimuGlove::batteryReceived (Ngimu*, const NgimuBatteryStatus& status)
{
    if (batteryReports.put (status))
        GloveMotion::postToMessageThread (*this, [] (NgimuGlove& glove)
                                          { glove.handleBatteryStatus (glove.batteryReports.take()); });
    // The board's own figure as a fraction, 75 becoming 0.75, available without waiting for the
    // message thread.
    boardBatteryLevel = status.percentage / 100.0f;
    ++messagesHandled;
}

void NgimuGlove::handleBatteryStatus (const NgimuBatteryStatus& status)
{
    batteryEstimator.addVoltage (status.voltage);
    const float level = batteryEstimator.getLevel();

    batteryLog.addSample (status.percentage, status.minutesRemaining, status.voltage, status.current,
                          status.isCharging);

    // This is the estimator's level, worked out from the voltages; the board's own percentage goes
    // to the log above instead.
    sendStatus (DeviceIds::BatteryPercentage, level);
    sendStatus (DeviceIds::BatteryMinutesRemaining, status.minutesRemaining);
    sendStatus (DeviceIds::BatteryIsCharging, status.isCharging ? 1 : 0);
}

//==============================================================================
void NgimuGlove::updateLedColour (juce::Colour colour)
{
    const auto argb = colour.getARGB();
    // Set at once on the calling thread, because a blink reads it as the colour to return to; the
    // status follows on the message thread.
    ledColour = argb;
    GloveMotion::postToMessageThread (*this, [argb] (NgimuGlove& glove)
                                      { glove.sendLEDColourStatus (juce::String::toHexString ((int) argb)); });
}

void NgimuGlove::setLedColour (juce::Colour colour)
{
    // This method and the three LED methods after it use board, which belongs to the message
    // thread; sendOutput reaches the link through feedbackLink instead. The colour is recorded
    // even without a board.
    if (board != nullptr)
        board->setLedColour (colour.getARGB());

    updateLedColour (colour);
}

void NgimuGlove::rampLed (juce::Colour colour, float seconds)
{
    if (board != nullptr)
        board->rampLed (colour.getARGB(), seconds);

    updateLedColour (colour);
}

void NgimuGlove::flashLed (juce::Colour colour, float hertz)
{
    if (board != nullptr)
        board->flashLed (colour.getARGB(), hertz);

    updateLedColour (colour);
}

void NgimuGlove::blinkLed (juce::Colour colour, float seconds)
{
    if (board != nullptr)
        board->blinkLed (colour.getARGB(), seconds);

    updateLedColour (colour);
}

void NgimuGlove::sendHaptic (int patternId)
{
    if (board != nullptr)
        board->sendHaptic (patternId);
}

void NgimuGlove::sendOutput (const juce::Identifier& outputId, juce::var storedValue, float value)
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    // The plain pointer holds for the whole call, as only jobs on this same thread replace the
    // link. It is null before the first connection, and the colour is still recorded then.
    auto* link = feedbackLink->board.get();
    juce::Colour colour;
    float parameter = 0.0f;

    if (outputId == NgimuGloveIds::LEDColourGradient)
    {
        colour = DeviceOutputValue::colourOfGradient (storedValue, value);
        if (link != nullptr)
            link->setLedColour (colour.getARGB());
        updateLedColour (colour);
        // 0 makes endBlink go back to a steady colour, 1 to flashing at lastFlashRate.
        ledMode = 0;
    }
    else if (outputId == NgimuGloveIds::LEDColour)
    {
        // An opaque colour has its top bit set and reads as a negative int; the cast keeps the
        // bits.
        colour = juce::Colour ((uint32_t) storedValue.toString().getHexValue32());
        if (link != nullptr)
            link->setLedColour (colour.getARGB());
        updateLedColour (colour);
        ledMode = 0;
    }
    else if (outputId == NgimuGloveIds::LEDColourWithRamp)
    {
        DeviceOutputValue::decodeColourWithParameter (storedValue, colour, parameter);
        if (link != nullptr)
            link->rampLed (colour.getARGB(), parameter);
        updateLedColour (colour);
        ledMode = 0;
    }
    else if (outputId == NgimuGloveIds::LEDColourFlash)
    {
        DeviceOutputValue::decodeColourWithParameter (storedValue, colour, parameter);
        if (link != nullptr)
            link->flashLed (colour.getARGB(), parameter);
        updateLedColour (colour);
        lastFlashRate = parameter;
        ledMode = 1;
    }
    else if (outputId == NgimuGloveIds::LEDColourBlink)
    {
        // Further blinks are ignored until this one has ended.
        if (blinkPending.exchange (true))
            return;

        // Taken before updateLedColour below replaces it with the blink colour.
        const uint32_t returnColour = ledColour.load();
        DeviceOutputValue::decodeColourWithParameter (storedValue, colour, parameter);
        if (link != nullptr)
            link->blinkLed (colour.getARGB(), parameter);
        updateLedColour (colour);

        // A stored time can be anything: NaN or a value past int must not reach the conversion.
        const float seconds = std::isfinite (parameter) ? juce::jlimit (0.0f, maxBlinkSeconds, parameter) : 0.0f;
        // A parameter of 0.5 gives 0.5 x 1000 x 2 = 1000 ms; 0, a negative number or NaN gives the
        // minimum of 1 ms, and the cap of 3600 s gives 7,200,000 ms, which fits an int.
        const int delayMs = juce::jmax (1, (int) (seconds * 1000.0f * 2.0f));
        // The delay runs from the moment the job is handled. The timer keeps a weak reference, so
        // it does nothing for a glove deleted meanwhile.
        GloveMotion::postToMessageThread (*this,
                                          [returnColour, delayMs] (NgimuGlove& glove)
                                          {
                                              std::weak_ptr<Device> weak = glove.weak_from_this();
                                              juce::Timer::callAfterDelay (
                                                  delayMs,
                                                  [weak, returnColour]
                                                  {
                                                      if (auto device = weak.lock())
                                                          static_cast<NgimuGlove&> (*device).endBlink (returnColour);
                                                  });
                                          });
    }
    else if (outputId == NgimuGloveIds::VibrationMotor)
    {
        const int index = (int) storedValue;
        if (index >= 0 && index < numVibrationPatterns && link != nullptr)
            link->sendHaptic (vibrationPatterns[index].patternId);
    }
    else if (outputId == NgimuGloveIds::SetForwards)
    {
        setForwards();
    }
}

void NgimuGlove::endBlink (uint32_t returnColour)
{
    blinkPending = false;

    if (board != nullptr)
    {
        // A blink does not change ledMode, so it still tells whether the last other colour command
        // was steady or flashing.
        if (ledMode.load() == 0)
            board->setLedColour (returnColour);
        else
            board->flashLed (returnColour, lastFlashRate.load());
    }

    updateLedColour (juce::Colour (returnColour));
}

//==============================================================================
void NgimuGlove::runFlexCalibration()
{
    JUCE_ASSERT_MESSAGE_THREAD
    flexCalibration.start();

    // A complete calibration passes through this method twice: the first pass shows the dialog,
    // and the call at its end reaches this branch, which stores the result.
    if (flexCalibration.getCalibrationState() == RangeCalibration::finished)
    {
        setProperty (NgimuGloveIds::CalibrationParameters, flexCalibration.getState());
        return;
    }

    // No lock is held while the dialog runs: bend data keeps arriving and widens the ranges.
    DialogService::Question question;
    question.title = "Calibrating...";
    question.message = "Close and open your hand slowly for about 10 seconds. Click 'OK' when done.";
    question.buttons = {"OK"};
    question.icon = DialogService::Icon::NoIcon;
    DialogService::askQuestion (question);

    const int state = flexCalibration.cancelStart();

    if (state == RangeCalibration::startRequested)
    {
        // No bend data came: keep the calibration stored before.
        const auto stored = getProperty (NgimuGloveIds::CalibrationParameters).toString();
        if (stored.isNotEmpty())
            flexCalibration.restoreState (stored);
    }
    else if (state == RangeCalibration::calibrating)
    {
        runFlexCalibration(); // finishes and stores
    }
}

NgimuGlove::BatteryReportData NgimuGlove::queryBatteryHealthAndCycles()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    JUCE_ASSERT_MESSAGE_THREAD
    BatteryReportData data;

    if (board == nullptr)
        return data;

    const auto ask = [this] (const char* address, float& result)
    {
        // Blocks the message thread until the answer or the end of the wait. Without a reply of
        // exactly one argument, result keeps the default it had.
        const auto reply = board->sendAndWaitForReply (OscMessage (address));
        if (!reply.isEmpty() && reply.arguments.size() == 1)
            result = Ngimu::payloadAsFloat (reply.arguments[0]);
    };

    ask ("/battery/health", data.health);
    ask ("/battery/cycles", data.chargeCycles);
    return data;
}

void NgimuGlove::queryBatteryAndSaveReport()
{
    // Without a board this returns the defaults at once, and the report is saved all the same.
    const auto data = queryBatteryHealthAndCycles();

    BatteryLog::GloveDetails details;
    details.rightHand = isRightHand();
    details.serialNumber = getProperty (NgimuGloveIds::SerialNumber).toString();
    details.connectionState = (int) connectionState.getValue();
    details.info = gloveInfo;
    batteryLog.saveReport (details, data.health, data.chargeCycles);
}

#include "outputs/OutputDeviceFactory.h"

#include "outputs/DeviceFeedbackOutputDevice.h"
#include "outputs/GlobalMuteOutputDevice.h"
#include "outputs/MidiOutputDevice.h"
#include "outputs/OscOutputDevice.h"
#include "outputs/OutputIds.h"
#include "outputs/SceneSwitchOutputDevice.h"
#include "outputs/SpeechOutputDevice.h"
#include "outputs/SystemControlOutputDevice.h"

std::shared_ptr<OutputDevice> createOutputDevice (const juce::ValueTree& node)
{
    const auto type = node.getType();

    if (type == OutputIds::MIDIOUTPUT)
        return std::make_shared<MidiOutputDevice> (node);
    if (type == OutputIds::OSCOUTPUT)
        return std::make_shared<OscOutputDevice> (node);
    if (type == OutputIds::SCENESWITCHOUTPUT)
        return std::make_shared<SceneSwitchOutputDevice> (node);
    if (type == OutputIds::DEVICEFEEDBACKOUTPUT)
        return std::make_shared<DeviceFeedbackOutputDevice> (node);
    if (type == OutputIds::GLOBALMUTEOUTPUT)
        return std::make_shared<GlobalMuteOutputDevice> (node);
    if (type == OutputIds::SPEECHOUTPUT)
        return std::make_shared<SpeechOutputDevice> (node);
    if (type == OutputIds::SYSTEMCONTROLOUTPUT)
        return std::make_shared<SystemControlOutputDevice> (node);

    return {};
}

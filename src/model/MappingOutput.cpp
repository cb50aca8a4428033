/*
 * Passes the values of a mapping to its output devices and keeps the state that decides whether
 * they may pass. Tree values are read on the message thread and copied into atomics, so that send,
 * on the "DeviceManager" thread, needs no access to the tree. Child nodes become outputs through
 * createOutputFor, and removed ones leave through retire, which goes by way of the device thread.
 * Property changes refresh the atomics one at a time, while rebuildFromTree refreshes them
 * together.
 */
#include "model/MappingOutput.h"

#include "core/DialogService.h"
#include "core/EngineHost.h"
#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "devices/ThreadJobs.h"
#include "model/UniqueIdGenerator.h"
#include "outputs/OutputDevice.h"
#include "outputs/OutputIds.h"
#include "outputs/OutputKind.h"

namespace
{
// Every MappingOutput draws from this one generator. The function-local static is built on the
// first call, whichever caller that is.
UniqueIdGenerator& idGenerator()
{
    static UniqueIdGenerator generator;
    return generator;
}

// Draw the generator's start reading at program start, not at the first id.
[[maybe_unused]] const auto& generatorAtStart = idGenerator();
} // namespace

MappingOutput::MappingOutput (const juce::ValueTree& node)
    : PropertyOwner (ModelIds::MAPPINGOUTPUT)
    , outputs ([] (const juce::ValueTree&) { return true; },
               [this] (const juce::ValueTree& child) { return createOutputFor (child); },
               [this] (std::shared_ptr<OutputDevice> output)
               {
                   // The flag is declared before the list in the class, so it still exists while
                   // the list is being destroyed and can be read here.
                   if (!destroying)
                       retire (std::move (output));
               })
{
    // Removing a soloed child changes no property, so the cached solo state has to be worked out
    // again here.
    outputs.onRemoved = [this] (auto&&...) { anyOutputSoloed = hasSoloedOutput(); };

    // Taken before any default or unique id is set up, since the test is for a node without
    // properties and children. An invalid node does not count as empty and gets no initial output.
    const bool wasEmpty = node.isValid() && node.getNumProperties() == 0 && node.getNumChildren() == 0;

    addProperty (ModelIds::Mute, false);
    addProperty (ModelIds::Solo, false);
    addProperty (ModelIds::Name, "");
    addPropertyMadeWhenMissing (ModelIds::UniqueId, [] { return juce::var (createUniqueId()); });
    addProperty (ModelIds::Initialiser, false);
    addProperty (ModelIds::ExitMessage, false);
    addProperty (ModelIds::OutputValue, 1);
    addProperty (ModelIds::LabelColour, "ffffffff");
    addProperty (ModelIds::ViewIsExpanded, false);
    setTree (node);

    if (!wasEmpty)
        return;

    auto* settings = SettingsInterface::getInstance();
    const int content = settings != nullptr ? settings->getValue (SettingsIds::MappingOutputInitialContent) : 0;

    // 1 adds a MIDI output and 2 an OSC output; any other setting, or no settings object, leaves
    // the mapping without outputs.
    if (content == 1)
        getTree().appendChild (juce::ValueTree (OutputIds::MIDIOUTPUT), nullptr);
    else if (content == 2)
        getTree().appendChild (juce::ValueTree (OutputIds::OSCOUTPUT), nullptr);
}

MappingOutput::~MappingOutput()
{
    // Its own removal already went through the "DeviceManager" thread, so no
    // send can still hold an output: they go with it, without another pass.
    destroying = true;
}

juce::int64 MappingOutput::createUniqueId()
{
    return idGenerator().next();
}

bool MappingOutput::checkCanBeInitialiser (const juce::ValueTree& mappingOutputNode)
{
    // Looks at direct children only. The first scene switch ends the search, so several of them
    // still give a single notice.
    for (const auto& child : mappingOutputNode)
    {
        if (child.hasType (OutputIds::SCENESWITCHOUTPUT))
        {
            DialogService::showNotice (
                "Scene Switches can't be Initialisers or Exit Messages",
                "One of the items in your mapping output is a scene switch - these can't be "
                "made initialisers or exit messages. Please remove the scene switch and try again",
                DialogService::Icon::NoIcon);
            return false;
        }
    }

    return true;
}

//==============================================================================
void MappingOutput::send (float value)
{
    // Read once, so that the gate below and every output of this pass work with the same solo
    // state.
    const bool ownerSoloed = soloed.load();

    // With a solo count of 1 and the solo elsewhere, nothing is sent. If one of this mapping's own
    // outputs is soloed, the value goes on to all of them, and sendIfAllowed decides for each one.
    if (muted.load() || !(ownerSoloed || OutputDevice::getSoloCount() == 0 || anyOutputSoloed.load()))
        return;

    // Each output is taken under the list's lock and sent to without it.
    for (int i = 0; i < outputs.size(); ++i)
    {
        // The output's own step skips it while the global mute is on, unless it is the global-mute output.
        if (auto output = outputs.getPointer (i))
            output->sendIfAllowed (value, ownerSoloed);
    }
}

bool MappingOutput::hasSoloedOutput() const
{
    for (const auto& child : getTree())
        if ((bool) child.getProperty (ModelIds::Solo, false))
            return true;

    return false;
}

int MappingOutput::getNumOutputs() const
{
    return outputs.size();
}

std::shared_ptr<OutputDevice> MappingOutput::getOutput (int index) const
{
    return outputs.getPointer (index);
}

//==============================================================================
void MappingOutput::rebuildFromTree()
{
    // Copies the node's values for the device thread. The unique id is read only here; the other
    // values are also followed in valueTreePropertyChanged.
    const auto& node = getTree();
    muted = (bool) node.getProperty (ModelIds::Mute, false);
    soloed = (bool) node.getProperty (ModelIds::Solo, false);
    uniqueId = (juce::int64) node.getProperty (ModelIds::UniqueId, 0);
    initialiser = (bool) node.getProperty (ModelIds::Initialiser, false);
    exitMessage = (bool) node.getProperty (ModelIds::ExitMessage, false);
    outputValue = (double) node.getProperty (ModelIds::OutputValue, 0);
    anyOutputSoloed = hasSoloedOutput();
    outputs.setNode (node);
}

std::shared_ptr<OutputDevice> MappingOutput::createOutputFor (const juce::ValueTree& child) const
{
    const auto* kind = OutputKind::find (child.getType());

    // The null becomes an empty list entry. The test comes before the host is asked, so the host
    // sees only children of a known kind.
    if (kind == nullptr)
        return nullptr;

    // The host has first choice; the kind's own factory is used only when the host returns null.
    if (auto made = EngineHost::get().createOutput (child))
        return made;

    return kind->create (child);
}

void MappingOutput::retire (std::shared_ptr<OutputDevice> output)
{
    // A send running on the "DeviceManager" thread may still hold the output:
    // let that thread finish its pass, then let go of it on the message thread.
    if (output != nullptr)
        ThreadJobs::postToDeviceThread ([output]() mutable
                                        { ThreadJobs::releaseOnMessageThread (std::move (output)); });
}

void MappingOutput::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != getTree())
    {
        // Counted afresh instead of copying the new value: when one of two soloed outputs is
        // switched off, the result must stay true.
        if (property == ModelIds::Solo && node.isAChildOf (getTree()))
            anyOutputSoloed = hasSoloedOutput();

        return;
    }

    // The node is this mapping's own from here on. The button property works as a trigger: its
    // value is not read, and the send moves to the device thread, where it is dropped if the
    // mapping is gone by then.
    if (property == ModelIds::Mute)
        muted = (bool) node.getProperty (property);
    else if (property == ModelIds::Solo)
        soloed = (bool) node.getProperty (property);
    else if (property == ModelIds::Initialiser)
        initialiser = (bool) node.getProperty (property);
    else if (property == ModelIds::ExitMessage)
        exitMessage = (bool) node.getProperty (property);
    else if (property == ModelIds::OutputValue)
        outputValue = (double) node.getProperty (property);
    else if (property == ModelIds::SendMessageButtonPressed)
        ThreadJobs::callOnDeviceThread (weak_from_this(), [] (MappingOutput& self) { self.sendOutputValue(); });
}

/*
 * Holds the one table that ties an output node type to what the editors show of it. Callers reach
 * an entry by index through get or by node type through find, and both hand out entries of the
 * constant table itself, so nobody has to free them. An editor is described by two plain function
 * pointers, so the table makes no component: create builds one on demand and show binds it to a
 * node through its setOutputTree.
 */
#include "editors/outputs/OutputKindView.h"

#include "editors/outputs/DeviceFeedbackOutputComponent.h"
#include "editors/outputs/MIDIOutputComponent.h"
#include "editors/outputs/OSCOutputComponent.h"
#include "editors/outputs/SceneSwitchOutputComponent.h"
#include "editors/outputs/SpeechOutputComponent.h"
#include "outputs/MidiOutputDevice.h"
#include "outputs/OutputIds.h"
#include "outputs/SceneSwitchOutputDevice.h"
#include "ui/Icons.h"

namespace
{
// Each component type has its own static Editor, built on the first call; a later call for the
// same type returns that one and ignores its caption. The cast in show requires a component that
// came from the same entry's create.
template <typename Component>
const OutputKindView::Editor* editorOf (const char* caption)
{
    static const OutputKindView::Editor editor{
        caption, [] { return std::unique_ptr<juce::Component> (std::make_unique<Component>()); },
        [] (juce::Component& shown, const juce::ValueTree& node)
        { static_cast<Component&> (shown).setOutputTree (node); }};
    return &editor;
}

juce::String systemControlText (const juce::ValueTree& output)
{
    const auto action = output[OutputIds::Action].toString();

    if (action == OutputIds::KeynoteNextSlide.toString())
        return "Keynote: Next Slide";
    if (action == OutputIds::KeynotePreviousSlide.toString())
        return "Keynote: Previous Slide";

    // Any other action ends here, as does a node without the property.
    return "System Control Name Error";
}

using Row = OutputKindView::NodeRow;

// The size of this array is what count returns, and find takes the first match, so a node type
// belongs here once. The numbers of a row are textWidth, then nameWidth; those left out are 0.
const OutputKindView views[] = {
    {OutputIds::MIDIOUTPUT,
     Icons::midiOutput,
     MidiOutputDevice::getDescription,
     editorOf<MIDIOutputComponent> ("MIDI Message"),
     {Row::textBesideName, 60, 140}},
    {OutputIds::OSCOUTPUT,
     Icons::oscOutput,
     [] (const juce::ValueTree& output) { return output[OutputIds::AddressPattern].toString(); },
     editorOf<OSCOutputComponent> ("OSC Message"),
     {Row::textBesideName, 200, 100}},
    {OutputIds::SCENESWITCHOUTPUT,
     Icons::sceneSwitchOutput,
     SceneSwitchOutputDevice::getTargetSceneTitle,
     editorOf<SceneSwitchOutputComponent> ("Scene Switch"),
     {Row::textBesideName, 200, 100}},
    {OutputIds::DEVICEFEEDBACKOUTPUT,
     Icons::deviceFeedbackOutput,
     [] (const juce::ValueTree&) { return juce::String ("Feedback"); },
     editorOf<DeviceFeedbackOutputComponent> ("Feedback"),
     {Row::deviceSummary, 120}},
    {OutputIds::GLOBALMUTEOUTPUT,
     Icons::globalMuteOutput,
     [] (const juce::ValueTree&) { return juce::String ("Global Mute"); },
     nullptr,
     {Row::textBesideName, 60, 140}},
    {OutputIds::SYSTEMCONTROLOUTPUT,
     Icons::systemControlOutput,
     systemControlText,
     editorOf<SystemControlOutputComponent> ("System Control"),
     {Row::textBesideName, 60, 140}},
    {OutputIds::SPEECHOUTPUT,
     Icons::speechOutput,
     [] (const juce::ValueTree& output) { return output[OutputIds::Text].toString(); },
     editorOf<SpeechOutputComponent> ("Speech"),
     {Row::textAlone}},
};
} // namespace

int OutputKindView::count() noexcept
{
    return (int) std::size (views);
}

const OutputKindView& OutputKindView::get (int index) noexcept
{
    // The check exists in debug builds only, so the caller must keep the index between 0 and
    // count() - 1.
    jassert (juce::isPositiveAndBelow (index, count()));
    return views[index];
}

const OutputKindView* OutputKindView::find (const juce::Identifier& nodeType) noexcept
{
    for (const auto& view : views)
        if (view.nodeType == nodeType)
            return &view;

    return nullptr;
}

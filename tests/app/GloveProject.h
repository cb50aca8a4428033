#pragma once

#include "core/InputType.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "gloves/XoscGloveIds.h"
#include "model/InputCombination.h"
#include "model/MappingInput.h"
#include "model/Scene.h"
#include "outputs/OutputIds.h"

#include <utility>
#include <vector>

namespace zarvin::test
{
/** Builds projects whose x-OSC glove is a scripted board on 127.0.0.1, with
    the program's own model, as the editors would. */
struct GloveProject
{
    static constexpr int gloveId = 12345;

    /** Adds the glove to the project's devices: it talks to the board on
        boardPort and hears it on appPort. */
    static void addGlove (juce::ValueTree project, int boardPort, int appPort)
    {
        juce::ValueTree glove (ModelIds::DEVICE);
        glove.setProperty (DeviceIds::DeviceType, XoscGloveIds::deviceType.toString(), nullptr);
        glove.setProperty (DeviceIds::DeviceUniqueId, gloveId, nullptr);
        glove.setProperty (XoscGloveIds::CustomConnectionData, true, nullptr);
        glove.setProperty (XoscGloveIds::IPAddress, "127.0.0.1", nullptr);
        glove.setProperty (XoscGloveIds::SendPort, boardPort, nullptr);
        glove.setProperty (XoscGloveIds::ReceivePort, appPort, nullptr);
        project.getChildWithName (ModelIds::DEVICEMANGER).appendChild (glove, nullptr);
    }

    /** A mapping input on one of the glove's inputs, corded to a new mapping
        output holding the given output node; both nodes are returned. */
    static std::pair<juce::ValueTree, juce::ValueTree> map (juce::ValueTree scene, const juce::String& inputId,
                                                            InputType inputType, juce::ValueTree output)
    {
        auto input = Scene::createMappingInput (scene, nullptr);
        InputCombination::addInput (input.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr), gloveId,
                                    XoscGloveIds::deviceType.toString(), inputId, toInt (inputType));
        auto mappingOutput = Scene::createMappingOutput (scene, nullptr);
        mappingOutput.appendChild (output, nullptr);
        Scene::connect (scene, input[ModelIds::UniqueId], mappingOutput[ModelIds::UniqueId], 0, nullptr);
        return {input, mappingOutput};
    }

    /** The glove's button held down turns the global mute on: held, it sends
        its value (127: mute on); released, its second value (0: mute off)
        through the cord on the second port. */
    static void addMuteButton (juce::ValueTree scene)
    {
        auto [mute, muteOutput] =
            map (scene, "ButtonDown", InputType::qualifier, juce::ValueTree (OutputIds::GLOBALMUTEOUTPUT));
        mute.setProperty (ModelIds::ToggleMode, (int) MappingInput::gate, nullptr);
        Scene::connect (scene, mute[ModelIds::UniqueId], muteOutput[ModelIds::UniqueId], 1, nullptr);
    }

    /** The analogue inputs of the board with the little finger's sensor at value. */
    static std::vector<float> flexAt (float value)
    {
        std::vector<float> analogue (16, 0.0f);
        analogue[4] = value;
        return analogue;
    }

    /** The board's digital inputs; the thirteenth low is the button held down. */
    static std::vector<int> button (bool down)
    {
        std::vector<int> states (16, 1);
        states[12] = down ? 0 : 1;
        return states;
    }
};
} // namespace zarvin::test

#pragma once

#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/OscBundle.h"
#include "devices/OscMessage.h"
#include "ui/ZarvinLookAndFeel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

/** What the fuzz targets share: a check that stops the run where libFuzzer
    sees it, and the datagram reading every OSC receiver does. */
namespace FuzzSupport
{
/** Ends the run as a crash when the condition does not hold. */
inline void check (bool condition)
{
    if (!condition)
        std::abort();
}

/** The program's look as the application installs it, the default of every
    component while this lives: devices make their editors as they are made. */
struct ProgramLook
{
    ProgramLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ProgramLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    ZarvinLookAndFeel look;
};

/** Makes the one T of a run and deletes it at exit, before the program's
    statics: the framework checks there that its singletons went and none of
    its objects is left. */
template <typename T>
T& makeForRun()
{
    static T* instance = nullptr;
    instance = new T();
    std::atexit (
        []
        {
            delete instance;
            instance = nullptr;
        });
    return *instance;
}

/** A device's "DEVICE" node of the given type, as a project holds it. */
inline juce::ValueTree deviceNode (const juce::Identifier& deviceType)
{
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, deviceType.toString(), nullptr);
    return node;
}

/** One device made from a project's node as the program makes it, with the
    framework and the program's look around it. makeForRun makes the one
    instance of a run and deletes it at exit, before the program's statics:
    the framework checks there that its singletons went and none of its
    objects is left. */
template <typename DeviceType>
struct DeviceUnderTest
{
    explicit DeviceUnderTest (const juce::Identifier& deviceType)
        : device (std::make_shared<DeviceType> (deviceNode (deviceType)))
    {
    }

    static DeviceUnderTest& makeForRun (const juce::Identifier& deviceType)
    {
        instance = new DeviceUnderTest (deviceType);
        std::atexit (
            []
            {
                delete instance;
                instance = nullptr;
            });
        return *instance;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ProgramLook look;
    std::shared_ptr<DeviceType> device;

    static inline DeviceUnderTest* instance = nullptr;
};

/** Calls deliver with the datagram as one message, or with each message of
    the bundle it is, as a receive thread would hand them on. */
template <typename Deliver>
void forEachOscMessage (const uint8_t* data, size_t size, Deliver&& deliver)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    OscMessage message;

    if (message.parse (bytes, size) == OscContent::parsedOk && message.isValid())
        deliver (message);

    OscBundle bundle;

    if (bundle.parse (bytes, size) == OscContent::parsedOk)
        bundle.forEachMessage (deliver);
}
} // namespace FuzzSupport

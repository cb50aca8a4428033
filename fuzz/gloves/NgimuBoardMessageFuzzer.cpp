// Any datagram from an NGIMU board, through the board link into a glove
// device: the link decodes it as a message or a bundle and the glove turns it
// into orientation, flex, posture, button and battery values. Nothing may read
// or write outside its memory, divide or convert into undefined values, or
// leave unbounded work queued for the message thread.

#include "FuzzSupport.h"
#include "gloves/Ngimu.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
struct Setup
{
    Setup()
    {
        glove = std::make_shared<NgimuGlove> (FuzzSupport::deviceNode (NgimuGloveIds::deviceType));
        link = std::make_unique<Ngimu> (NgimuHelpers::ConnectionSettings());
        link->addListener (glove.get());
    }

    juce::ScopedJuceInitialiser_GUI juce;
    FuzzSupport::ProgramLook look;
    std::shared_ptr<NgimuGlove> glove;
    std::unique_ptr<Ngimu> link;
};

Setup* setup = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    setup = new Setup();
    // Gone before the program's statics: the framework checks at exit that
    // its singletons were deleted and no object of its classes is left.
    std::atexit ([] { delete setup; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::forEachOscMessage (data, size, [] (const OscMessage& m) { setup->link->oscMessageReceived (m); });

    // What the glove posted runs here, as the message thread would run it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    return 0;
}

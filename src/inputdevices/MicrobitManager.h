#pragma once

#include <juce_events/juce_events.h>

#include <string>

/** The program-wide registry of micro:bit boards: the ids of the connected
    boards and of those known but not connected, the listeners that hear the
    boards' events, and a change broadcaster for views.

    No link to the boards is part of this program yet: nothing fills the
    lists or calls the listeners, so every micro:bit device stays
    unconnected. The device and its views are built against this registry.

    Threads: the instance is made under a static lock; the lists are read and
    replaced on the message thread. The device manager deletes the instance
    when it goes. */
class MicrobitManager : public juce::ChangeBroadcaster
{
public:
    /** What a board reports, delivered on the thread that talks to the boards. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void microbitDiscovered (const std::string& id) = 0;
        virtual void microbitConnected (const std::string& id) = 0;
        virtual void microbitDisconnected (const std::string& id) = 0;
        /** 1 micro:bit V1, 2 micro:bit V2. */
        virtual void modelReceived (const std::string& id, int model) = 0;
        /** Milli-g, 1024 = 1 g. */
        virtual void accelerometerReceived (const std::string& id, int x, int y, int z) = 0;
        /** Button 0 = A, 1 = B; state 0 released, above 0 pressed, 2 a long press. */
        virtual void buttonReceived (const std::string& id, int button, int state) = 0;
        /** Slot 0..16 = pins 0..16, 17 = pin 19, 18 = pin 20; the level as read on the board. */
        virtual void pinReceived (const std::string& id, int pinSlot, bool level) = 0;
        virtual void headingReceived (const std::string& id, int degrees) = 0;
        virtual void temperatureReceived (const std::string& id, int temperature) = 0;
    };

    ~MicrobitManager() override;

    /** The instance, made on first use; null while it is being made (a call from its own constructor). */
    static MicrobitManager* getInstance();
    static MicrobitManager* getInstanceWithoutCreating() noexcept;
    static void deleteInstance();

    const juce::StringArray& getConnectedMicrobits() const noexcept { return connectedMicrobits; }
    int getNumConnectedMicrobits() const noexcept { return connectedMicrobits.size(); }
    /** Exact, case-sensitive. */
    bool isConnected (const std::string& id) const;
    bool isAvailable (const std::string& id) const;

    /** For the link that finds boards: replaces both lists and tells the
        change listeners. Message thread. */
    void setMicrobits (const juce::StringArray& connected, const juce::StringArray& available);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    int getNumListeners() const;

private:
    MicrobitManager() = default;

    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;
    juce::StringArray connectedMicrobits;
    juce::StringArray availableMicrobits;

    JUCE_DECLARE_NON_COPYABLE (MicrobitManager)
};

/*
 * Gives the program MIDI ports that other programs reach through an ALSA sequencer client and
 * peers in this process reach by name. One registry lists the open ports and peers, and its mutex
 * also guards the count of receive callbacks that peers have started. Outgoing bytes go to the
 * matching peers first and then to the sequencer; incoming ones reach the receive callback from a
 * reader thread or on the sending peer's own thread. Closing unlists the port, waits for the
 * peers' callbacks, then joins the reader before the memory is freed, and that order has to stay.
 */
#include "platform/VirtualMidiDriver.h"

#include "platform/MidiSequencer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#if __has_include(<alsa/asoundlib.h>)
#define ZARVIN_VIRTUAL_MIDI_ALSA 1
#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>
#else
#define ZARVIN_VIRTUAL_MIDI_ALSA 0
#endif

namespace zarvin::platform
{

namespace
{
thread_local int lastError = 0;

bool fail (int code)
{
    lastError = code;
    return false;
}
} // namespace

#if ZARVIN_VIRTUAL_MIDI_ALSA
/** The sequencer side of a port: a client named after the port with one
    readable and writable port, and a thread that reads what others write. */
class AlsaPort
{
public:
    /** Null when the sequencer cannot carry the port; the reason is the thread's last error. */
    static std::unique_ptr<AlsaPort> open (const juce::String& name, size_t maxLength, VirtualMidiPortHandle* owner)
    {
        // Without a sequencer device, snd_seq_open would print to stderr.
        if (const int error = midiSequencerError(); error != 0)
        {
            fail (error);
            return {};
        }

        // Owned from the start, so the early returns below run the destructor, which frees only
        // what is no longer null.
        std::unique_ptr<AlsaPort> port (new AlsaPort());

        if (const int result = snd_seq_open (&port->seq, "default", SND_SEQ_OPEN_DUPLEX, 0); result < 0)
        {
            port->seq = nullptr;
            fail (-result);
            return {};
        }

        snd_seq_set_client_name (port->seq, name.toRawUTF8());
        port->portId = snd_seq_create_simple_port (port->seq, name.toRawUTF8(),
                                                   SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                                       SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);

        if (port->portId < 0 || snd_midi_event_new (maxLength, &port->encoder) < 0 ||
            snd_midi_event_new (maxLength, &port->decoder) < 0)
        {
            fail (port->portId < 0 ? -port->portId : ENOMEM);
            return {};
        }

        // Switches running status off, so each decoded message carries its own status byte: a
        // second note-on comes out as 90 3e 40, not as 3e 40.
        snd_midi_event_no_status (port->decoder, 1);
        port->maxLength = maxLength;
        port->owner = owner;
        return port;
    }

    ~AlsaPort()
    {
        // The reader uses seq and decoder, so it has to end before they are freed.
        stopReading();

        if (encoder != nullptr)
            snd_midi_event_free (encoder);
        if (decoder != nullptr)
            snd_midi_event_free (decoder);
        if (seq != nullptr)
            snd_seq_close (seq);
    }

    void startReading (VirtualMidiReceiveCallback callback, void* instance)
    {
        if (callback == nullptr)
            return;

        reader = std::thread ([this, callback, instance] { readLoop (callback, instance); });
    }

    // Takes up to one poll timeout (100 ms) plus the time of a callback in progress. The receive
    // callback must not lead here, since the reader cannot join itself.
    void stopReading()
    {
        stop = true;

        if (reader.joinable())
            reader.join();
    }

    bool send (const uint8_t* data, size_t length)
    {
        // Senders on different threads share the encoder, and a sysex event points into its
        // buffer, so the lock is held until the event is out.
        const std::lock_guard<std::mutex> lock (outputMutex);
        snd_midi_event_reset_encode (encoder);

        size_t done = 0;

        // One call may hold several messages: 90 3c 40 80 3c 00 gives a note-on with used = 3,
        // then a note-off that brings done to 6.
        while (done < length)
        {
            snd_seq_event_t event;
            snd_seq_ev_clear (&event);
            const auto used = snd_midi_event_encode (encoder, data + done, (long) (length - done), &event);

            // Zero has to end the loop as well, or done would never reach length.
            if (used <= 0)
                return false;

            done += (size_t) used;

            if (event.type != SND_SEQ_EVENT_NONE)
            {
                snd_seq_ev_set_source (&event, portId);
                snd_seq_ev_set_subs (&event);
                snd_seq_ev_set_direct (&event);

                if (snd_seq_event_output_direct (seq, &event) < 0)
                    return false;
            }
        }

        return true;
    }

private:
    AlsaPort() = default;

    void readLoop (VirtualMidiReceiveCallback callback, void* instance)
    {
        const auto count = snd_seq_poll_descriptors_count (seq, POLLIN);
        std::vector<pollfd> fds ((size_t) std::max (count, 1));
        snd_seq_poll_descriptors (seq, fds.data(), (unsigned int) fds.size(), POLLIN);
        // Non-blocking input lets the inner loop drain the queue and then fall back to poll(),
        // where stop is seen again within 100 ms.
        snd_seq_nonblock (seq, 1);
        std::vector<uint8_t> bytes (maxLength);

        while (!stop)
        {
            if (::poll (fds.data(), (nfds_t) fds.size(), 100) <= 0)
                continue;

            snd_seq_event_t* event = nullptr;

            while (!stop && snd_seq_event_input (seq, &event) >= 0 && event != nullptr)
            {
                snd_midi_event_reset_decode (decoder);
                const auto length = snd_midi_event_decode (decoder, bytes.data(), (long) bytes.size(), event);

                // Events without a MIDI form give no positive length and are skipped. The buffer
                // is reused for the next event, so the callback must copy what it keeps.
                if (length > 0)
                    callback (owner, bytes.data(), (size_t) length, instance);
            }
        }
    }

    snd_seq_t* seq = nullptr;
    int portId = -1;
    snd_midi_event_t* encoder = nullptr;
    snd_midi_event_t* decoder = nullptr;
    size_t maxLength = 0;
    VirtualMidiPortHandle* owner = nullptr;
    std::mutex outputMutex;
    std::thread reader;
    std::atomic<bool> stop{false};
};
#else
// Without the ALSA headers open() gives null every time, so the callers' null checks keep the port
// in-process.
class AlsaPort
{
public:
    static std::unique_ptr<AlsaPort> open (const juce::String&, size_t, VirtualMidiPortHandle*)
    {
        fail (ENOSYS);
        return {};
    }
    void startReading (VirtualMidiReceiveCallback, void*) {}
    bool send (const uint8_t*, size_t) { return false; }
};
#endif

} // namespace zarvin::platform

struct zarvin::platform::VirtualMidiPortHandle
{
    juce::String name;
    VirtualMidiReceiveCallback callback = nullptr;
    void* instance = nullptr;
    size_t maxLength = 0;
    std::unique_ptr<AlsaPort> alsa;
    int activeCallbacks = 0; // guarded by the registry's mutex
};

namespace zarvin::platform
{

/** Ports and peers of this process, matched by name. */
struct VirtualMidiRegistry
{
    std::mutex mutex;
    std::condition_variable callbacksDone;
    std::vector<VirtualMidiPortHandle*> ports;
    std::vector<VirtualMidiPeer*> peers;

    static VirtualMidiRegistry& get()
    {
        static VirtualMidiRegistry registry;
        return registry;
    }

    // The caller holds the mutex. Creation refuses a taken name, so the first match is the only
    // one.
    VirtualMidiPortHandle* findPort (const juce::String& name) const
    {
        for (auto* port : ports)
            if (port->name == name)
                return port;

        return nullptr;
    }

    void deliverToPeers (const VirtualMidiPortHandle& port, const uint8_t* data, size_t length)
    {
        // Held while onBytes runs, so a peer cannot be destroyed in mid-call; onBytes must
        // therefore not call anything that takes this mutex.
        const std::lock_guard<std::mutex> lock (mutex);

        for (auto* peer : peers)
            if (peer->portName == port.name && peer->onBytes)
                peer->onBytes (data, length);
    }
};

VirtualMidiPortHandle* virtualMidiCreatePort (const juce::String& name, VirtualMidiReceiveCallback callback,
                                              void* instance, size_t maxSysexLength, uint32_t /*flags*/)
{
    if (name.isEmpty() || maxSysexLength == 0)
    {
        fail (EINVAL);
        return nullptr;
    }

    auto& registry = VirtualMidiRegistry::get();
    auto port = std::make_unique<VirtualMidiPortHandle>();
    port->name = name;
    port->callback = callback;
    port->instance = instance;
    port->maxLength = maxSysexLength;

    {
        // The check and the insertion share one lock, or two threads could both take the same
        // name.
        const std::lock_guard<std::mutex> lock (registry.mutex);

        if (registry.findPort (name) != nullptr)
        {
            fail (EEXIST);
            return nullptr;
        }

        registry.ports.push_back (port.get());
    }

    // Null is no failure here: the port goes on in-process and open() has left the reason in
    // lastError.
    port->alsa = AlsaPort::open (name, maxSysexLength, port.get());

    if (port->alsa != nullptr)
        port->alsa->startReading (callback, instance);

    return port.release();
}

bool virtualMidiSendData (VirtualMidiPortHandle* port, const uint8_t* data, size_t length)
{
    if (port == nullptr)
        return fail (EBADF);

    if (data == nullptr || length == 0 || length > port->maxLength)
        return fail (EINVAL);

    // Peers have the bytes before the sequencer is tried, so after EIO a second attempt reaches
    // them twice.
    VirtualMidiRegistry::get().deliverToPeers (*port, data, length);

    if (port->alsa != nullptr && !port->alsa->send (data, length))
        return fail (EIO);

    return true;
}

void virtualMidiClosePort (VirtualMidiPortHandle* port)
{
    if (port == nullptr)
        return;

    auto& registry = VirtualMidiRegistry::get();

    {
        std::unique_lock<std::mutex> lock (registry.mutex);
        // Unlisting first stops peers from starting new callbacks; the wait then releases the
        // mutex so that those in progress can count themselves out.
        registry.ports.erase (std::remove (registry.ports.begin(), registry.ports.end(), port), registry.ports.end());
        registry.callbacksDone.wait (lock, [port] { return port->activeCallbacks == 0; });
    }

    port->alsa.reset();
    delete port;
}

bool virtualMidiIsSystemPort (const VirtualMidiPortHandle* port)
{
    return port != nullptr && port->alsa != nullptr;
}

juce::String virtualMidiGetVersion()
{
    return "1.0.0";
}

juce::String virtualMidiGetDriverVersion()
{
#if ZARVIN_VIRTUAL_MIDI_ALSA
    return juce::String ("ALSA ") + snd_asoundlib_version();
#else
    return "in-process";
#endif
}

int virtualMidiGetLastError()
{
    return lastError;
}

VirtualMidiPeer::VirtualMidiPeer (const juce::String& name, BytesCallback callback)
    : portName (name)
    , onBytes (std::move (callback))
{
    auto& registry = VirtualMidiRegistry::get();
    const std::lock_guard<std::mutex> lock (registry.mutex);
    registry.peers.push_back (this);
}

VirtualMidiPeer::~VirtualMidiPeer()
{
    auto& registry = VirtualMidiRegistry::get();
    // Waits for a delivery in progress, so onBytes must not destroy its own peer.
    const std::lock_guard<std::mutex> lock (registry.mutex);
    registry.peers.erase (std::remove (registry.peers.begin(), registry.peers.end(), this), registry.peers.end());
}

bool VirtualMidiPeer::send (const uint8_t* data, size_t length)
{
    auto& registry = VirtualMidiRegistry::get();
    VirtualMidiPortHandle* port = nullptr;

    {
        const std::lock_guard<std::mutex> lock (registry.mutex);
        port = registry.findPort (portName);

        if (port == nullptr)
            return fail (ENOENT);

        if (data == nullptr || length == 0 || length > port->maxLength)
            return fail (EINVAL);

        if (port->callback == nullptr)
            return true;

        // Counted under the lock that found the port, so closing cannot free it before the
        // callback has returned.
        ++port->activeCallbacks;
    }

    // The callback may send (and so take the registry's lock): call it unlocked.
    port->callback (port, data, length, port->instance);

    {
        const std::lock_guard<std::mutex> lock (registry.mutex);
        // Once this is done and the lock released, a waiting close may free the port, so nothing
        // below may touch it.
        --port->activeCallbacks;
    }

    registry.callbacksDone.notify_all();
    return true;
}

size_t formatMidiBytes (const uint8_t* data, size_t length, char* buffer, size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
        return 0;

    static constexpr char digits[] = "0123456789abcdef";
    const size_t capacity = bufferSize - 1;
    const size_t fullLength = length == 0 ? 0 : length * 3 - 1;
    size_t count = length;
    bool truncated = false;

    // With bufferSize 12 the capacity is 11; 5 bytes need 14, so count is (11 - 3 + 1) / 3 = 3,
    // which gives 8 characters and three dots.
    if (fullLength > capacity)
    {
        // k bytes take 3k - 1 characters, and "..." three more.
        count = capacity >= 3 ? (capacity - 3 + 1) / 3 : 0;
        truncated = true;
    }

    size_t written = 0;

    for (size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            buffer[written++] = ':';

        buffer[written++] = digits[data[i] >> 4];
        buffer[written++] = digits[data[i] & 0x0f];
    }

    // A capacity under 3 gets only as many dots as fit: bufferSize 3 gives two.
    if (truncated)
        for (int i = 0; i < 3 && written < capacity; ++i)
            buffer[written++] = '.';

    buffer[written] = '\0';
    return written;
}

} // namespace zarvin::platform

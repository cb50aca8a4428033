#pragma once

// Small fixtures shared by the OSC transport suites: a listener that records
// what arrives on the transport's thread, and a pty pair standing in for a
// serial board.

#include "devices/OscConnection.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zarvin::test
{

/** Records messages and state changes from any thread; tests wait on it. */
class RecordingOscListener : public OscConnection::Listener
{
public:
    void connectionStateChanged (int state, const juce::String& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        states.emplace_back (state, message.toStdString());
        changed.notify_all();
    }

    void oscMessageReceived (const OscMessage& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        messages.push_back (message);
        changed.notify_all();
    }

    /** Waits until at least count messages arrived; false after the timeout. */
    bool waitForMessages (size_t count, int timeoutMs = 20000)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return messages.size() >= count; });
    }

    bool waitForStates (size_t count, int timeoutMs = 20000)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return states.size() >= count; });
    }

    std::vector<OscMessage> getMessages()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return messages;
    }

    std::vector<std::pair<int, std::string>> getStates()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return states;
    }

    std::vector<std::string> getAddresses()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::vector<std::string> addresses;
        for (const auto& message : messages)
            addresses.push_back (message.address);
        return addresses;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<OscMessage> messages;
    std::vector<std::pair<int, std::string>> states;
};

/** The bytes of an encoded packet. */
inline std::vector<char> encodePacket (const OscContent& content)
{
    std::vector<char> bytes (content.getSize(), 0);
    content.encode (bytes.data(), bytes.size());
    return bytes;
}

} // namespace zarvin::test

#pragma once

#include "platform/UdpSocket.h"

#include <array>
#include <cstddef>
#include <vector>

/** Datagrams a thread sends during one step of its work, handed to the
    system together when the step ends (or the batch fills): the ten datagrams
    of a value mapped to ten OSC outputs take one system call instead of ten.

    A thread installs a batch while it runs (Installed). Senders on that
    thread add to current(); on any other thread current() is null and they
    send at once. A batch holds datagrams of one socket: one of another socket
    first sends those waiting. Plain C++; the installing thread only. */
class DatagramBatch
{
public:
    static constexpr int capacity = 64;
    /** Longer datagrams are not copied: they go out at once, after those waiting. */
    static constexpr size_t maxDatagramBytes = 512;

    DatagramBatch();
    ~DatagramBatch();

    /** The batch installed on the calling thread, null when none is. */
    static DatagramBatch* current() noexcept;

    /** Installs a batch on the calling thread for its lifetime; sends what is
        left when it ends. */
    class Installed
    {
    public:
        explicit Installed (DatagramBatch& batch) noexcept;
        ~Installed();

        Installed (const Installed&) = delete;
        Installed& operator= (const Installed&) = delete;

    private:
        DatagramBatch& batch;
        DatagramBatch* previous;
    };

    /** Queues a copy of the datagram for the socket to send; the socket must
        stay open until flush(). */
    void add (zarvin::platform::UdpSocket& socket, const zarvin::platform::UdpSocket::Target& target, const void* data,
              size_t size);

    /** Sends what waits, in the order added. */
    void flush();

    int getNumWaiting() const noexcept { return numWaiting; }

private:
    zarvin::platform::UdpSocket* socket = nullptr;
    std::vector<char> bytes; // capacity slots of maxDatagramBytes
    std::array<zarvin::platform::UdpSocket::Datagram, capacity> datagrams{};
    int numWaiting = 0;

    DatagramBatch (const DatagramBatch&) = delete;
    DatagramBatch& operator= (const DatagramBatch&) = delete;
};

/*
 * Copies small datagrams into fixed slots and sends them with one writeMany call when the batch
 * fills, the socket changes, a long datagram comes or the installation ends. The thread_local
 * pointer gives each thread its own current batch.
 */
#include "devices/DatagramBatch.h"

#include <cstring>

namespace
{
thread_local DatagramBatch* installedBatch = nullptr;
} // namespace

DatagramBatch::DatagramBatch()
    : bytes ((size_t) capacity * maxDatagramBytes)
{
}

DatagramBatch::~DatagramBatch()
{
    flush();
}

DatagramBatch* DatagramBatch::current() noexcept
{
    return installedBatch;
}

DatagramBatch::Installed::Installed (DatagramBatch& batchToInstall) noexcept
    : batch (batchToInstall)
    , previous (installedBatch)
{
    installedBatch = &batch;
}

DatagramBatch::Installed::~Installed()
{
    // Sent before the previous batch is put back, so installations can nest.
    batch.flush();
    installedBatch = previous;
}

void DatagramBatch::add (zarvin::platform::UdpSocket& target, const zarvin::platform::UdpSocket::Target& to,
                         const void* data, size_t size)
{
    // Those waiting belong to the old socket, so they must leave before the pointer changes.
    if (socket != &target)
    {
        flush();
        socket = &target;
    }

    if (size > maxDatagramBytes)
    {
        flush();
        target.write (to, data, size);
        return;
    }

    char* slot = bytes.data() + (size_t) numWaiting * maxDatagramBytes;
    if (size > 0)
        std::memcpy (slot, data, size);
    datagrams[(size_t) numWaiting++] = {to, slot, size};

    if (numWaiting == capacity)
        flush();
}

void DatagramBatch::flush()
{
    if (numWaiting == 0)
        return;

    socket->writeMany (datagrams.data(), numWaiting);
    numWaiting = 0;
}

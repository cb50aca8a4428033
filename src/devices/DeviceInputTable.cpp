#include "devices/DeviceInputTable.h"
#include "devices/ThreadJobs.h"

#include "devices/DeviceManager.h"

#include <juce_events/juce_events.h>

#include <thread>

/** Tables taken off the retired list together; frees them when the last job holding it lets go. */
struct DeviceInputTablePublisher::Batch
{
    Batch (std::shared_ptr<DeviceInputTablePublisher> ownerToUse, Retired* listToFree)
        : owner (std::move (ownerToUse))
        , list (listToFree)
    {
    }
    ~Batch() { owner->free (list); }

    std::shared_ptr<DeviceInputTablePublisher> owner;
    Retired* list;

    JUCE_DECLARE_NON_COPYABLE (Batch)
};

DeviceInputTablePublisher::DeviceInputTablePublisher()
    : table (new DeviceInputTable())
{
}

DeviceInputTablePublisher::~DeviceInputTablePublisher()
{
    free (retired.exchange (nullptr));
    delete table.load();
}

void DeviceInputTablePublisher::clear()
{
    const std::lock_guard<std::mutex> lock (writeLock);
    publish (std::make_unique<DeviceInputTable>());
}

void DeviceInputTablePublisher::publish (std::unique_ptr<DeviceInputTable> next)
{
    auto entry = std::make_unique<Retired>();
    entry->table.reset (table.exchange (next.release()));
    ++numRetired;

    auto* head = retired.load();

    do
        entry->next = head;
    while (!retired.compare_exchange_weak (head, entry.get()));

    entry.release();
    postRelease();
}

void DeviceInputTablePublisher::postRelease()
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();

    // One job takes every table retired until it runs.
    if (manager == nullptr || releasePosted.exchange (true))
        return;

    /** Lets the next retirement post again, also when a device manager that
        is going away destroys the job without running it. */
    struct Posted
    {
        explicit Posted (std::shared_ptr<DeviceInputTablePublisher> p)
            : publisher (std::move (p))
        {
        }
        ~Posted() { publisher->releasePosted = false; }

        std::shared_ptr<DeviceInputTablePublisher> publisher;
    };

    ThreadJobs::postToDeviceThread (
        [posted = std::make_shared<Posted> (shared_from_this())]
        {
            auto self = posted->publisher;
            self->releasePosted = false;

            // Every table on the list was replaced before this exchange, so a
            // reader that starts from now on sees a newer one.
            if (auto* list = self->retired.exchange (nullptr))
                releaseOnDeviceThread (std::make_shared<Batch> (self, list));
        });
}

void DeviceInputTablePublisher::releaseOnDeviceThread (std::shared_ptr<Batch> batch)
{
    if (batch->owner->readers.load() != 0)
    {
        // A receive thread may still read one of them: look again on the next pass.
        if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        {
            ThreadJobs::postToDeviceThread ([batch] { releaseOnDeviceThread (batch); });
            return;
        }

        while (batch->owner->readers.load() != 0)
            std::this_thread::yield();
    }

    // Views and the model may hold an input of the table for the rest of the
    // message-thread callback they are in.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        ThreadJobs::postToMessageThread ([batch] {});
}

void DeviceInputTablePublisher::free (Retired* list) noexcept
{
    while (list != nullptr)
    {
        std::unique_ptr<Retired> entry (list);
        list = entry->next;
        --numRetired;
    }
}

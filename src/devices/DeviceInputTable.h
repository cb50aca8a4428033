#pragma once

#include "devices/DeviceInput.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

/** One version of a device's input list: the inputs in index order, the
    identifier -> index table and the input-set names. Never changed once
    published; an edit publishes an edited copy, which shares the DeviceInput
    objects that stay (with their listeners and values). */
struct DeviceInputTable
{
    std::vector<std::shared_ptr<DeviceInput>> inputs;
    juce::NamedValueSet indexById;
    juce::StringArray inputSetNames;

    DeviceInput* getInput (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, (int) inputs.size()) ? inputs[(size_t) index].get() : nullptr;
    }

    /** -1 when no input has that identifier. */
    int getIndex (const juce::Identifier& id) const noexcept
    {
        const auto* index = indexById.getVarPointer (id);
        return index != nullptr ? (int) *index : -1;
    }
};

/** Publishes a device's DeviceInputTable behind an atomically swapped pointer,
    so that a device may rebuild its inputs while its receive thread sets
    values and views read the list.

    A replaced table is retired in stages: a job on the "DeviceManager" thread
    (never dropped) takes it once no receive thread reads it (readers count
    themselves with a Reader), and the message thread frees it, so that
    neither a pass of the "DeviceManager" thread nor a message-thread callback
    still holds one of its inputs. Without a device manager, replaced tables
    wait until a later retirement or the publisher's end.

    Threads: edits from one thread at a time (the device's constructor, then
    updateInputs on the "DeviceManager" thread; a lock keeps writers apart);
    current() on the "DeviceManager" and message threads; Reader on any thread. */
class DeviceInputTablePublisher : public std::enable_shared_from_this<DeviceInputTablePublisher>
{
public:
    DeviceInputTablePublisher();
    ~DeviceInputTablePublisher();

    const DeviceInputTable& current() const noexcept { return *table.load(); }

    /** Publishes a copy of the current table edited by edit (DeviceInputTable&). */
    template <typename Edit>
    auto update (Edit&& edit)
    {
        const std::lock_guard<std::mutex> lock (writeLock);
        auto next = std::make_unique<DeviceInputTable> (current());

        if constexpr (std::is_void_v<decltype (edit (*next))>)
        {
            edit (*next);
            publish (std::move (next));
        }
        else
        {
            auto result = edit (*next);
            publish (std::move (next));
            return result;
        }
    }

    /** Publishes an empty table. */
    void clear();

    /** Keeps the table it saw alive while a thread other than the
        "DeviceManager" and message threads reads it. Lock-free. */
    class Reader
    {
    public:
        explicit Reader (const DeviceInputTablePublisher& p) noexcept
            : publisher (p)
        {
            publisher.readers.fetch_add (1);
            seen = publisher.table.load();
        }
        ~Reader() { publisher.readers.fetch_sub (1); }

        const DeviceInputTable& operator*() const noexcept { return *seen; }
        const DeviceInputTable* operator->() const noexcept { return seen; }

    private:
        const DeviceInputTablePublisher& publisher;
        const DeviceInputTable* seen;

        JUCE_DECLARE_NON_COPYABLE (Reader)
    };

    /** Replaced tables not freed yet. */
    int getNumRetired() const noexcept { return numRetired.load(); }

private:
    struct Retired
    {
        std::unique_ptr<const DeviceInputTable> table;
        Retired* next = nullptr;
    };

    struct Batch;

    void publish (std::unique_ptr<DeviceInputTable> next);
    void postRelease();
    static void releaseOnDeviceThread (std::shared_ptr<Batch> batch);
    void free (Retired* list) noexcept;

    std::atomic<const DeviceInputTable*> table;
    mutable std::atomic<int> readers{0};
    std::mutex writeLock;
    std::atomic<Retired*> retired{nullptr};
    std::atomic<int> numRetired{0};
    std::atomic<bool> releasePosted{false};

    JUCE_DECLARE_NON_COPYABLE (DeviceInputTablePublisher)
};

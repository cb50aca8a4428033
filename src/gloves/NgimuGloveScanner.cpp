/*
 * Runs one discovery at a time for any number of waiting requests. The first request starts a
 * chain on the message thread: network search, serial search, then complete(), which reconciles
 * the boards found with the known gloves and has a worker query the new ones. answerRequests()
 * ends the chain by matching each queued request against the list. The scanning flag is set and
 * cleared under requestLock, which ties every queued request to a scan that will answer it.
 * Delayed steps hold only weak pointers, so a pending step does not keep the scanner alive.
 */
#include "gloves/NgimuGloveScanner.h"

#include "core/BackgroundWork.h"
#include "devices/ThreadJobs.h"

#include <juce_events/juce_events.h>

namespace NgimuGloveHelpers
{

namespace
{
std::mutex instanceLock;
std::shared_ptr<Scanner> instance;
} // namespace

//==============================================================================
ScanRequest ScanRequest::fromGloveProperties (const juce::var& hand, const juce::var& connectionType,
                                              const juce::String& serialNumber)
{
    ScanRequest request;
    request.hand = static_cast<int> (hand) != 0 ? right : left;

    // Stored values other than the two known transports fall to the default, so 7 or a missing
    // property's non-matching number does not restrict the search.
    switch (static_cast<int> (connectionType))
    {
        case wifiOnly:
            request.connectionType = wifiOnly;
            break;
        case usbOnly:
            request.connectionType = usbOnly;
            break;
        default:
            request.connectionType = either;
            break;
    }

    request.serialNumber = serialNumber;
    return request;
}

int connectionTypeOf (const GloveInfo& glove)
{
    return glove.settings.type != 0 ? ScanRequest::usbOnly : ScanRequest::wifiOnly;
}

//==============================================================================
std::shared_ptr<Scanner> Scanner::getInstance (const NgimuHelpers::BoardNetwork& network)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    const std::lock_guard<std::mutex> lock (instanceLock);

    if (instance == nullptr)
        instance = create (network);

    return instance;
}

void Scanner::releaseInstance()
{
    // Declared outside the locked block so that, if this was the last reference, the scanner is
    // destroyed after instanceLock has been released.
    std::shared_ptr<Scanner> released;

    {
        const std::lock_guard<std::mutex> lock (instanceLock);
        released = std::move (instance);
    }
}

std::shared_ptr<Scanner> Scanner::create (NgimuHelpers::BoardNetwork network)
{
    // make_shared needs a public constructor; the tag argument keeps creation here, where a
    // shared_ptr owner exists for weak_from_this().
    return std::make_shared<Scanner> (PrivateTag(), std::move (network));
}

Scanner::Scanner (PrivateTag, NgimuHelpers::BoardNetwork boardNetwork)
    : network (std::move (boardNetwork))
{
}

Scanner::~Scanner()
{
    // The discoverer exists only between startScan() and complete(), so this matters when the
    // scanner goes in the middle of a discovery.
    if (discoverer != nullptr)
        discoverer->removeListener (this);
}

//==============================================================================
void Scanner::scan (int hand, int connectionType, const juce::String& serialNumber, Callback callback)
{
    scan ({hand, connectionType, serialNumber, std::move (callback)});
}

void Scanner::scan (ScanRequest request)
{
    bool start = false;

    {
        const std::lock_guard<std::mutex> lock (requestLock);
        requests.push_back (std::move (request));
        // exchange returns the previous value, so only the request that finds no scan running gets
        // start = true. Doing this under the same lock as the push means answerRequests() cannot
        // clear the flag between the two steps.
        start = !scanning.exchange (true);
    }

    if (!start)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        startScan();
        return;
    }

    // Discovery and its timers belong to the message thread, so a request from elsewhere only
    // posts the start. The request is already queued by then.
    ThreadJobs::postToMessageThread (
        [weak = weak_from_this()]
        {
            if (auto scanner = weak.lock())
                scanner->startScan();
        });
}

void Scanner::startScan()
{
    foundBoards.clear();
    discoverer = NgimuHelpers::Discoverer::create (network);
    discoverer->addListener (this);

    // The discoverer returns how long its search needs; the serial search begins after that time,
    // and boards report through boardFound() meanwhile.
    const auto delay = discoverer->scanNetwork();

    juce::Timer::callAfterDelay (delay,
                                 [weak = weak_from_this()]
                                 {
                                     if (auto scanner = weak.lock())
                                         scanner->scanSerialPorts();
                                 });
}

void Scanner::scanSerialPorts()
{
    const auto delay = discoverer->scanSerialPorts();

    juce::Timer::callAfterDelay (delay,
                                 [weak = weak_from_this()]
                                 {
                                     if (auto scanner = weak.lock())
                                         scanner->complete();
                                 });
}

void Scanner::boardFound (const NgimuHelpers::ConnectionSettings& settings)
{
    foundBoards.push_back (settings);
}

void Scanner::complete()
{
    // From here on no further board can be added, so foundBoards stays fixed while the list is
    // reconciled.
    discoverer->removeListener (this);
    discoverer.reset();

    // Known gloves no longer found go; boards found for the first time join with empty texts.
    const auto isFound = [this] (const GloveInfo& glove)
    { return std::find (foundBoards.begin(), foundBoards.end(), glove.settings) != foundBoards.end(); };

    // Gloves are matched by their whole connection settings. A glove that moved from Wi-Fi to USB
    // therefore counts as gone, and its new connection is queried afresh.
    gloves.erase (std::remove_if (gloves.begin(), gloves.end(), [&] (const GloveInfo& g) { return !isFound (g); }),
                  gloves.end());

    for (const auto& board : foundBoards)
    {
        // The check runs against the growing list, so a board reported twice in one scan joins
        // only once.
        const auto known =
            std::any_of (gloves.begin(), gloves.end(), [&] (const GloveInfo& g) { return g.settings == board; });

        if (!known)
        {
            GloveInfo glove;
            glove.settings = board;
            gloves.push_back (glove);
        }
    }

    // Also true for an empty list, so a scan that found nothing answers at once without using a
    // worker.
    if (std::all_of (gloves.begin(), gloves.end(), [] (const GloveInfo& g) { return g.isComplete(); }))
    {
        answerRequests();
        return;
    }

    // The new gloves are asked what they are on a worker: seconds per glove that the
    // window must not wait for. Nothing else touches the list until the answers come
    // back, since no scan starts while this one runs.
    auto asked = std::make_shared<std::vector<GloveInfo>> (gloves);

    // The worker fills a shared copy and never touches the scanner's own list. The second function
    // moves the results back, and only if the scanner still exists.
    BackgroundWork::run (
        [asked, network = network]
        {
            for (auto& glove : *asked)
                if (!glove.isComplete() && !BackgroundWork::shouldStop())
                    queryGloveInfo (glove, network);
        },
        [weak = weak_from_this(), asked]
        {
            if (auto scanner = weak.lock())
            {
                scanner->gloves = std::move (*asked);
                scanner->answerRequests();
            }
        });
}

void Scanner::answerRequests()
{
    // A glove whose queries failed is dropped rather than remembered, so the next scan that finds
    // it treats it as new and asks again.
    gloves.erase (std::remove_if (gloves.begin(), gloves.end(), [] (const GloveInfo& g) { return !g.isComplete(); }),
                  gloves.end());

    // The requests are taken and the scan ends under the lock, so a request arriving
    // later starts a scan of its own instead of waiting for answers already given.
    std::vector<ScanRequest> answered;

    {
        const std::lock_guard<std::mutex> lock (requestLock);
        answered.swap (requests);
        scanning = false;
    }

    // Every answer is chosen before any callback runs: a callback may show a dialog,
    // whose message loop can run another scan that changes the known gloves.
    std::vector<std::vector<GloveInfo>> results;

    for (const auto& request : answered)
        results.push_back (select (gloves, request.hand, request.connectionType, request.serialNumber));

    // Index i pairs each request with its own result; neither vector is a member, so a callback
    // that starts another scan cannot change them.
    for (size_t i = 0; i < answered.size(); ++i)
        if (answered[i].callback != nullptr)
            answered[i].callback (std::move (results[i]));
}

//==============================================================================
std::vector<GloveInfo> Scanner::filter (const std::vector<GloveInfo>& gloves, int hand, int connectionType,
                                        const juce::String& serialNumber)
{
    std::vector<GloveInfo> result;

    for (const auto& glove : gloves)
    {
        // Only the opposite hand is rejected: a glove whose hand is unknown passes for left and
        // for right.
        if (hand == ScanRequest::left && glove.hand == "right")
            continue;

        if (hand == ScanRequest::right && glove.hand == "left")
            continue;

        if (connectionType == ScanRequest::wifiOnly && glove.settings.type == 1)
            continue;

        if (connectionType == ScanRequest::usbOnly && glove.settings.type == 0)
            continue;

        if (serialNumber.isNotEmpty() && glove.serialNumber != serialNumber)
            continue;

        result.push_back (glove);
    }

    return result;
}

std::vector<GloveInfo> Scanner::select (const std::vector<GloveInfo>& gloves, int hand, int connectionType,
                                        const juce::String& serialNumber)
{
    // Each pass runs only if the one before found nothing. A request for a right glove on USB with
    // serial "A" first needs all three, then accepts "A" on Wi-Fi, then any right or unknown-hand
    // glove on either transport. The hand is never relaxed, so the result can still be empty.
    auto result = filter (gloves, hand, connectionType, serialNumber);

    if (result.empty())
        result = filter (gloves, hand, ScanRequest::either, serialNumber);

    if (result.empty())
        result = filter (gloves, hand, ScanRequest::either, {});

    return result;
}

} // namespace NgimuGloveHelpers

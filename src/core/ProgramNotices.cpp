/*
 * Keeps one text per key in a static list and tells the followers of changes. Posting and
 * withdrawing change the list first, then log, then notify, so a callback that calls getTexts sees
 * the new state. Followers enter a second static list when constructed and leave it when
 * destroyed.
 */
#include "core/ProgramNotices.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace ProgramNotices
{
namespace
{
struct Notice
{
    juce::String key, text;
};

std::vector<Notice>& notices()
{
    static std::vector<Notice> list;
    return list;
}

std::vector<Follower*>& followers()
{
    static std::vector<Follower*> list;
    return list;
}
} // namespace

void log (const juce::String& text)
{
    std::cerr << "Zarvin: " << text << std::endl;
}

void notifyFollowers()
{
    // A copy: a follower may go while it is told.
    const auto current = followers();

    // Each pointer is looked up in the live list before use, since an earlier callback may have
    // destroyed that follower. One added meanwhile waits for the next change.
    for (auto* follower : current)
        if (std::find (followers().begin(), followers().end(), follower) != followers().end() && follower->onChange)
            follower->onChange();
}

void post (const juce::String& key, const juce::String& text)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& list = notices();
    auto found = std::find_if (list.begin(), list.end(), [&] (const Notice& n) { return n.key == key; });

    if (found != list.end() && found->text == text)
        return;

    // A changed text keeps its place in the order; only a new key goes to the end.
    if (found != list.end())
        found->text = text;
    else
        list.push_back ({key, text});

    log (text);
    notifyFollowers();
}

void withdraw (const juce::String& key, const juce::String& doneText)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& list = notices();
    auto found = std::find_if (list.begin(), list.end(), [&] (const Notice& n) { return n.key == key; });

    if (found == list.end())
        return;

    list.erase (found);

    if (doneText.isNotEmpty())
        log (doneText);

    notifyFollowers();
}

juce::StringArray getTexts()
{
    juce::StringArray texts;

    for (const auto& notice : notices())
        texts.add (notice.text);

    return texts;
}

Follower::Follower (std::function<void()> callback)
    : onChange (std::move (callback))
{
    followers().push_back (this);
}

Follower::~Follower()
{
    auto& list = followers();
    list.erase (std::remove (list.begin(), list.end(), this), list.end());
}
} // namespace ProgramNotices

/*
 * Draws the networks of a list as triangles above a strip of channel numbers, one band at a time.
 * The thread's run() calls scanStep() at intervals, and a list with networks in it travels through
 * deliver() to the message thread, where currentList and the notice texts are changed. The atomic
 * scanPending links the two sides: it stays set until a list has been taken over or a step has
 * ended without networks. Callbacks hold a weak pointer to the component, since it may be gone
 * when they run.
 */
#include "diagnostics/views/WifiAnalyserComponent.h"

#include "core/Utf8Text.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
const juce::Identifier networkType{"NETWORK"};
const juce::Identifier ssidProperty{"SSID"};
const juce::Identifier colourProperty{"Colour"};

constexpr int margin = 10;
constexpr int stripHeight = 20;
constexpr float nameFontHeight = 14.0f;

// The 2.4 GHz band gives 13 channels, the 5 GHz band 15 from 36 to 64 and 23 from 100 to 144, so
// 38. The step of 2 includes the centre numbers of wider channels, such as 38 for the pair 36 and
// 40. A network on a channel missing here is not drawn.
std::vector<int> makeChannels (bool is5GHz)
{
    std::vector<int> channels;

    if (!is5GHz)
    {
        for (int channel = 1; channel <= 13; ++channel)
            channels.push_back (channel);
        return channels;
    }

    for (int channel = 36; channel <= 64; channel += 2)
        channels.push_back (channel);
    for (int channel = 100; channel <= 144; channel += 2)
        channels.push_back (channel);
    return channels;
}

/** The width of a channel's cell: the whole band fits the strip, with one empty cell on its left. */
int getCellWidth (bool is5GHz, int stripWidth)
{
    // The added 1 is the empty cell. A strip of 960 px gives 960 / 39 = 24 px per cell on 5 GHz
    // and 960 / 14 = 68 px on 2.4 GHz; what the integer division leaves over stays free on the
    // right.
    return juce::jmax (0, stripWidth) / ((int) NetworkStrengthGraph::getChannels (is5GHz).size() + 1);
}

/** The cells of the channel strip, left to right, each with its channel. */
std::vector<std::pair<int, juce::Rectangle<int>>> layOutCells (bool is5GHz, juce::Rectangle<int> strip)
{
    std::vector<std::pair<int, juce::Rectangle<int>>> cells;
    const int cellWidth = getCellWidth (is5GHz, strip.getWidth());
    strip.removeFromLeft (juce::jmin (strip.getWidth(), cellWidth));

    for (const auto channel : NetworkStrengthGraph::getChannels (is5GHz))
        cells.emplace_back (channel, strip.removeFromLeft (juce::jmin (strip.getWidth(), cellWidth)));

    return cells;
}

juce::Rectangle<int> graphArea (int width, int height)
{
    return {margin, margin, juce::jmax (width - 2 * margin, 0), juce::jmax (height - 2 * margin, 0)};
}
} // namespace

//==============================================================================
NetworkStrengthGraph::NetworkStrengthGraph (WifiAnalyserComponent* ownerToUse)
    : owner (ownerToUse)
{
    // A starting size only; the owner's resized() later fits the width to the window.
    setSize (980, graphHeight);
}

const std::vector<int>& NetworkStrengthGraph::getChannels (bool is5GHz)
{
    // Each list is built once, on first use, and lives until the program ends, so the returned
    // reference stays valid.
    static const auto band24 = makeChannels (false);
    static const auto band5 = makeChannels (true);
    return is5GHz ? band5 : band24;
}

std::optional<float> NetworkStrengthGraph::getChannelCentre (int channel, bool is5GHz, int width)
{
    // Uses the same cell layout as paint(), so for equal widths both agree on the x position. At
    // width 980 on 5 GHz the cells are 24 px wide, channel 36 covers x = 34 to 58 and its centre
    // is 46. A channel outside the band gives no value.
    auto area = graphArea (width, graphHeight);

    for (const auto& [cellChannel, cell] : layOutCells (is5GHz, area.removeFromBottom (stripHeight)))
        if (cellChannel == channel)
            return (float) cell.getCentreX();

    return std::nullopt;
}

juce::Rectangle<float> NetworkStrengthGraph::getNameArea (const juce::String& text, float centreX, float peakY,
                                                          int width)
{
    // As wide as the text, over the peak, moved in from the sides so that it is never cut.
    const auto textWidth = juce::Font (nameFontHeight).getStringWidthFloat (text) + 4.0f;
    const auto left = (float) margin, right = (float) juce::jmax (margin, width - margin);
    // At width 980, a text 100 px wide may start between x = 10 and 870, so one centred on x = 46
    // moves from -4 to 10. For a text wider than the room, the inner jmax keeps the upper limit
    // from falling below the lower one; it then starts at the margin with its area cut to the
    // room.
    const auto x = juce::jlimit (left, juce::jmax (left, right - textWidth), centreX - textWidth / 2.0f);
    return {x, peakY - 20.0f, juce::jmin (textWidth, right - left), 20.0f};
}

int NetworkStrengthGraph::getQuality (int signalDbm)
{
    // Maps -100 dBm to 0 and -50 dBm to 100, two points per dBm between them; -70 dBm gives 60.
    // Stronger and weaker signals are held at the ends.
    return juce::jlimit (0, 100, 2 * (100 + signalDbm));
}

// Network names arrive as raw bytes, so this always yields something that can be drawn on one
// line. In the fallback both byte tests are needed because char may be signed or unsigned; a zero
// byte also becomes '?'.
juce::String NetworkStrengthGraph::toDisplayName (const std::string& ssid)
{
    juce::String text;

    if (const auto decoded = Utf8Text::decode (ssid))
    {
        text = *decoded;
    }
    else
    {
        // Bytes that are not UTF-8 (the air carries any bytes): ASCII kept, the rest shown as '?'.
        for (const auto byte : ssid)
            text += (byte > 0 && static_cast<unsigned char> (byte) < 0x80)
                        ? juce::String::charToString ((juce::juce_wchar) byte)
                        : juce::String ("?");
    }

    // One line of plain text: control characters become spaces.
    juce::String line;

    for (auto character : text)
        line += juce::String::charToString (character < 0x20 || character == 0x7f ? (juce::juce_wchar) ' ' : character);

    return line;
}

// Returns one or two lines. paint() still reads the second without checking, because a StringArray
// gives an empty string for an index past its end.
juce::StringArray NetworkStrengthGraph::getNotice() const
{
    if (owner->getScanMessage().isEmpty())
        return {"Loading..."};

    juce::StringArray lines{owner->getScanMessage()};

    if (owner->isNothingHeard())
        lines.add ("(Turn on Wi-Fi)");

    return lines;
}

juce::Colour NetworkStrengthGraph::colourFor (const juce::String& name)
{
    // The colour is remembered by display name, so a network keeps it across repaints and scans,
    // and networks with equal names share one.
    const auto known = colourTree.getChildWithProperty (ssidProperty, name);

    // The colour is stored as hexadecimal ARGB text. With full alpha the number exceeds a signed
    // 32-bit integer, hence the 64-bit read before the cast.
    if (known.isValid())
        return juce::Colour ((juce::uint32) known[colourProperty].toString().getHexValue64());

    juce::Random random;
    juce::uint8 components[3]; // blue, green, red

    for (auto& component : components)
        component = (juce::uint8) (random.nextInt() % 128 + 128);

    const auto colour = juce::Colour (components[2], components[1], components[0]);
    juce::ValueTree child (networkType);
    child.setProperty (ssidProperty, name, nullptr);
    child.setProperty (colourProperty, colour.toString(), nullptr);
    colourTree.appendChild (child, nullptr);
    return colour;
}

void NetworkStrengthGraph::paint (juce::Graphics& g)
{
    const bool is5GHz = owner->is5GHzShown();
    auto area = graphArea (getWidth(), getHeight());
    const auto strip = area.removeFromBottom (juce::jmin (area.getHeight(), stripHeight));

    g.setColour (juce::Colours::white);
    const auto cells = layOutCells (is5GHz, strip);
    const auto cellWidth = cells.empty() ? 0 : cells.front().second.getWidth();
    // The channel numbers as large as 14 px while the widest fits its cell.
    juce::Font numberFont (14.0f);
    // Scales the font so that "144" fits the cell less 2 px: if it were 28 px wide at height 14, a
    // cell of 24 would give 14 * 22 / 28 = 11. The lower limits keep the height positive when the
    // cells shrink to nothing.
    numberFont.setHeight (juce::jlimit (
        1.0f, 14.0f, 14.0f * (float) juce::jmax (1, cellWidth - 2) / numberFont.getStringWidthFloat ("144")));
    g.setFont (numberFont);

    std::map<int, float> centres;

    for (const auto& [channel, cell] : cells)
    {
        g.drawText (juce::String (channel), cell, juce::Justification::centred, false);
        centres[channel] = (float) cell.getCentreX();
    }

    const auto& list = owner->getCurrentList();

    // The list is null before the first delivery and again after a change of band.
    if (list == nullptr || list->networks.empty())
    {
        // One notice: waiting for the first scan, or why the last one found nothing.
        const auto lines = getNotice();
        g.setColour (juce::Colour (0xffd3d3d3));
        auto box = juce::Rectangle<int> (100, 100, 700, juce::jmax (getHeight() - 200, 0));
        g.setFont (juce::Font (24.0f));
        g.drawFittedText (lines[0], box.removeFromTop (juce::jmin (box.getHeight(), 100)), juce::Justification::centred,
                          3);
        box.removeFromTop (juce::jmin (box.getHeight(), 10));
        g.setFont (juce::Font (18.0f));
        g.drawFittedText (lines[1], box.removeFromTop (juce::jmin (box.getHeight(), 50)), juce::Justification::centred,
                          3);
        return;
    }

    // The area begins at y = 10, so the base line lies 20 px above the channel strip.
    const auto base = (float) (area.getHeight() - 10);
    // On 2.4 GHz a network overlaps its neighbours, so its triangle spans five cells: with 68 px
    // cells, 170 px to each side. On 5 GHz it stays within its own cell.
    const auto halfWidth = (is5GHz ? 0.5f : 2.5f) * (float) cellWidth;
    g.setFont (juce::Font (nameFontHeight));

    for (const auto& network : list->networks)
    {
        const auto name = toDisplayName (network.ssid);
        // Asked for before the channel is checked, so a network that is not drawn on this band
        // gets its lasting colour too.
        const auto colour = colourFor (name);
        const auto centre = centres.find (network.channel);

        if (centre == centres.end())
            continue;

        const auto quality = getQuality (network.signalDbm);
        // Four pixels per percent: a quality of 60 puts the peak 240 px above the base line.
        const auto peak = base - 4.0f * (float) quality;
        const auto x = centre->second;

        juce::Path triangle;
        triangle.addTriangle (x - halfWidth, base, x + halfWidth, base, x, peak);
        // An alpha of 0x66 is 40 percent, which leaves overlapping networks visible through each
        // other.
        g.setColour (colour.withAlpha ((juce::uint8) 0x66));
        g.fillPath (triangle);
        g.setColour (colour);
        g.strokePath (triangle, juce::PathStrokeType (2.0f));

        const auto text = name + " (" + juce::String (quality) + "%)";
        g.drawText (text, getNameArea (text, x, peak, getWidth()), juce::Justification::centred, true);
    }
}

//==============================================================================
WifiAnalyserComponent::WifiAnalyserComponent()
    : juce::Thread ("WifiScannerThread")
{
    // Made here, on the message thread, before the scanner thread can ask for it.
    self = this;

    graph.setVisible (true);
    // The graph is a member, so false stops the viewport from deleting it.
    viewport.setViewedComponent (&graph, false);
    // No scroll bars are shown, but sideways scrolling without a bar remains allowed.
    viewport.setScrollBarsShown (false, false, false, true);

    bandBox.addItem ("2.4 GHz", 1);
    bandBox.addItem ("5 GHz", 2);
    bandBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xffffa500));
    bandBox.onChange = [this] { bandChanged(); };
    // The change is sent asynchronously, so bandChanged() first runs after the constructor has
    // finished. Item ids start at 1 because a combo box uses 0 for no selection.
    bandBox.setSelectedId (2, juce::sendNotificationAsync);

    titleLabel.setText ("Wireless Network Analyser", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (20.0f));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff5f5f5));

    addAndMakeVisible (viewport);
    addAndMakeVisible (bandBox);
    addAndMakeVisible (titleLabel);
    setSize (1000, 600);

    // Started last, so that the thread finds every member it uses already set up.
    startThread();
}

WifiAnalyserComponent::~WifiAnalyserComponent()
{
    // The thread must have ended before the members it uses are destroyed. Stopping also wakes it
    // from its wait(), so it usually ends early; 3000 ms is the limit.
    stopThread (3000);
    currentList.reset();
}

void WifiAnalyserComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
}

void WifiAnalyserComponent::resized()
{
    const auto w = juce::jmax (getWidth() - 20, 0);
    const auto h = juce::jmax (getHeight() - 20, 0);
    const auto row = juce::jmin (h, 20);
    const auto titleWidth = juce::jmin (w, 400);
    const auto rest = w - titleWidth;
    // The title takes up to 400 px first and the box gets what is left. At window width 1000, w is
    // 980 and the box is 100 wide at x = 890; in a narrow window it shrinks to nothing rather than
    // covering the title.
    const auto boxWidth = juce::jmin (rest, 100);

    titleLabel.setBounds (10, 10, titleWidth, row);
    bandBox.setBounds (10 + w - boxWidth, 10, boxWidth, row);

    const auto gap = juce::jmin (h - row, 10);
    // The whole band is as wide as the window: every channel shows without scrolling.
    graph.setSize (w, NetworkStrengthGraph::graphHeight);
    // Read after the graph has been sized, because the viewport is never taller than the graph. At
    // window height 600 it gets at most 550 px.
    viewport.setBounds (10, 10 + row + gap, w, juce::jmin (h - row - gap, graph.getHeight()));
}

void WifiAnalyserComponent::bandChanged()
{
    is5GHz = bandBox.getSelectedId() == 2;
    // The list is dropped so that the graph shows its notice until the next list arrives.
    currentList.reset();
    repaint();
    resized();
}

void WifiAnalyserComponent::run()
{
    int pauses = 0;

    while (!threadShouldExit())
    {
        if (pauses > 0)
        {
            --pauses;
        }
        else
        {
            scanStep();
            // The first pass scans at once. With a count of 3, four waits lie between two scans:
            // one after the scan itself and one for each countdown pass.
            pauses = pausesBetweenScans;
        }

        wait (pauseMilliseconds);
    }
}

void WifiAnalyserComponent::scanStep()
{
    // exchange() tests and sets the flag in one step. If it was already set, a list is still on
    // its way to the message thread and this step is skipped, so lists do not pile up there.
    if (scanPending.exchange (true))
        return;

    auto list = std::make_shared<zarvin::platform::NetworkList>();

    if (!list->networks.empty())
    {
        // A delivery also clears the message on screen, so the same problem has to count as new
        // when it returns.
        lastPostedMessage.clear();
        deliver (std::move (list));
        return;
    }

    // No delivery follows on this path, so the flag is cleared here; left set, it would block
    // every later step.
    scanPending = false;

    // Why nothing was found, told to the window once per change.
    if (list->problem.message != lastPostedMessage)
    {
        lastPostedMessage = list->problem.message;
        // The texts are copied into the callback because it runs later, when this list may no
        // longer exist. A message that is not valid UTF-8 becomes empty, which getNotice() shows
        // as "Loading...".
        juce::MessageManager::callAsync (
            [weak = self, message = Utf8Text::decode (list->problem.message).value_or (juce::String()),
             nothingHeard = list->problem.nothingHeard]
            {
                if (auto* component = weak.get())
                {
                    component->scanMessage = message;
                    component->nothingHeard = nothingHeard;
                    component->graph.repaint();
                }
            });
    }
}

void WifiAnalyserComponent::requestScan()
{
    // Set without looking at its old value, so this goes ahead even while a list is on its way,
    // and the scanner thread skips its steps until the flag is cleared. Finding no networks posts
    // no message here.
    scanPending = true;
    auto list = std::make_shared<zarvin::platform::NetworkList>();

    if (list->networks.empty())
        scanPending = false;
    else
        deliver (std::move (list));
}

void WifiAnalyserComponent::deliver (std::shared_ptr<zarvin::platform::NetworkList> list)
{
    // The callback shares ownership of the list, which keeps it alive until the message thread has
    // run. If the component is gone by then, the list is simply released.
    juce::MessageManager::callAsync (
        [weak = self, list = std::move (list)]
        {
            auto* component = weak.get();

            if (component == nullptr)
                return;

            component->currentList = list;
            component->scanMessage.clear();
            component->nothingHeard = false;
            // Cleared only once the new list is in place, which lets the scanner thread begin its
            // next step.
            component->scanPending = false;
            component->repaint();
            component->graph.repaint();
            component->resized();
        });
}

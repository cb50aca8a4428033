// The Wireless Network Analyser in a real window under Xvfb, fed by a fixed
// list of networks in place of the system's scanner.

#include "diagnostics/views/WifiAnalyserComponent.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "support/PopupMenuInput.h"
#include "ui/UiTestSupport.h"

#include <atomic>
#include <mutex>
#include <thread>

using namespace zarvin::test;
using zarvin::platform::WifiNetwork;

namespace
{
/** The networks a scan finds, or its problem, as the test sets them; counts the scans. A scan
    waits while the test holds it. */
class FixedNetworks : public zarvin::platform::WifiNetworkSource
{
public:
    explicit FixedNetworks (std::vector<WifiNetwork> networksToUse,
                            zarvin::platform::WifiScanProblem problemToTell = {"No Wi-Fi scanner on this computer"})
        : networks (std::move (networksToUse))
        , problem (std::move (problemToTell))
    {
    }

    std::vector<WifiNetwork> scan (zarvin::platform::WifiScanProblem& told) override
    {
        while (held)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        ++scans;
        if (networks.empty())
            told = problem;
        return networks;
    }

    std::vector<WifiNetwork> networks;
    const zarvin::platform::WifiScanProblem problem;
    std::atomic<bool> held{false};
    std::atomic<int> scans{0};
};

constexpr int baseY = NetworkStrengthGraph::graphHeight - 20 - 20 - 10; // 20 px above the channel strip

bool isDrawnAt (const juce::Image& image, float x, int y)
{
    return image.getPixelAt (juce::roundToInt (x), y).getAlpha() > 0;
}

/** The channels of the band whose cell shows a triangle just above the base line. */
std::vector<int> channelsWithTriangles (NetworkStrengthGraph& graph, bool is5GHz)
{
    const auto image = render (graph);
    std::vector<int> channels;

    for (const auto channel : NetworkStrengthGraph::getChannels (is5GHz))
        if (isDrawnAt (image, *NetworkStrengthGraph::getChannelCentre (channel, is5GHz, graph.getWidth()), baseY - 10))
            channels.push_back (channel);

    return channels;
}

struct AnalyserWindow
{
    /** With holdScans, the scanner's first scan waits until the test lets it go. */
    explicit AnalyserWindow (std::vector<WifiNetwork> networks,
                             zarvin::platform::WifiScanProblem problem = {"No Wi-Fi scanner on this computer"},
                             bool holdScans = false)
        : source (std::move (networks), std::move (problem))
    {
        source.held = holdScans;
        analyser = std::make_unique<WifiAnalyserComponent>();
        analyser->setName ("Wireless Network Analyser");
    }

    ScopedZarvinLookAndFeel lookAndFeel;
    FixedNetworks source;
    zarvin::platform::ScopedWifiNetworkSource scope{source};
    std::unique_ptr<WifiAnalyserComponent> analyser;
};
} // namespace

TEST (WifiAnalyser, ChannelsQualityAndNames)
{
    EXPECT_EQ (NetworkStrengthGraph::getChannels (false).size(), 13u);
    ASSERT_EQ (NetworkStrengthGraph::getChannels (true).size(), 38u);
    EXPECT_EQ (NetworkStrengthGraph::getChannels (true)[15], 100);

    // The band spread over the graph's width, 10 px margins, an empty cell first: 64 px cells here.
    EXPECT_EQ (*NetworkStrengthGraph::getChannelCentre (1, false, 20 + 14 * 64), 74.0f + 32.0f);
    EXPECT_EQ (*NetworkStrengthGraph::getChannelCentre (38, true, 20 + 39 * 64), 74.0f + 64.0f + 32.0f);
    EXPECT_EQ (*NetworkStrengthGraph::getChannelCentre (144, true, 20 + 39 * 32), 10.0f + 38 * 32 + 16);
    EXPECT_FALSE (NetworkStrengthGraph::getChannelCentre (14, false, 916));
    EXPECT_FALSE (NetworkStrengthGraph::getChannelCentre (165, true, 2516));
    EXPECT_FALSE (NetworkStrengthGraph::getChannelCentre (6, true, 2516));

    // A name is written over its peak but never past the graph's sides.
    EXPECT_EQ (NetworkStrengthGraph::getNameArea ("Stage", 500.0f, 100.0f, 1000).getCentreX(), 500.0f);
    EXPECT_EQ (NetworkStrengthGraph::getNameArea ("Stage", 995.0f, 100.0f, 1000).getRight(), 990.0f);
    EXPECT_EQ (NetworkStrengthGraph::getNameArea ("Stage", 2.0f, 100.0f, 1000).getX(), 10.0f);

    const std::pair<int, int> qualities[] = {{-30, 100}, {-50, 100}, {-70, 60}, {-99, 2}, {-100, 0}, {-120, 0}};
    for (const auto& [dbm, quality] : qualities)
        EXPECT_EQ (NetworkStrengthGraph::getQuality (dbm), quality) << dbm;

    // Names are plain single-line text; bytes that are not UTF-8 do not reach the font.
    EXPECT_EQ (NetworkStrengthGraph::toDisplayName ("<b>Stage</b>"), "<b>Stage</b>");
    EXPECT_EQ (NetworkStrengthGraph::toDisplayName ("two\nlines"), "two lines");
    EXPECT_EQ (NetworkStrengthGraph::toDisplayName ("bad\xff\xfe"), "bad??");
    EXPECT_EQ (NetworkStrengthGraph::toDisplayName ("Caf\xc3\xa9"), juce::String::fromUTF8 ("Caf\xc3\xa9"));
}

TEST (WifiAnalyser, DrawsEachNetworkOverItsChannelOnBothBands)
{
    AnalyserWindow window (
        {{"Stage", -50, 36}, {"Backstage", -70, 64}, {"Bar 2.4", -60, 6}, {"Far", -60, 165}, {"Stage", -80, 144}});
    auto& analyser = *window.analyser;
    ASSERT_TRUE (DesktopInput::showWindow (analyser, {0, 0, 1000, 600}));
    ASSERT_TRUE (pumpUntil ([&] { return analyser.getCurrentList() != nullptr; }));
    pumpFor (100);

    // 5 GHz at first: a narrow triangle within each network's own cell.
    EXPECT_TRUE (analyser.is5GHzShown());
    EXPECT_EQ (channelsWithTriangles (analyser.getGraph(), true), (std::vector<int>{36, 64, 144}));

    // Heights: -70 dBm is 60 %, a peak 240 px above the base.
    const auto image = render (analyser.getGraph());
    const auto graphWidth = analyser.getGraph().getWidth();
    const auto x64 = *NetworkStrengthGraph::getChannelCentre (64, true, graphWidth);
    EXPECT_TRUE (isDrawnAt (image, x64, baseY - 240 + 6));
    EXPECT_FALSE (isDrawnAt (image, x64, baseY - 240 - 30));
    const auto x36 = *NetworkStrengthGraph::getChannelCentre (36, true, graphWidth);
    EXPECT_TRUE (isDrawnAt (image, x36, baseY - 400 + 6));

    // The whole band shows in the window, the last channel's network and every name whole.
    const auto shown = analyser.getViewport().getViewArea().toFloat();
    for (const auto& [channel, name] :
         {std::pair<int, juce::String> (36, "Stage (100%)"), {64, "Backstage (60%)"}, {144, "Stage (40%)"}})
    {
        const auto x = *NetworkStrengthGraph::getChannelCentre (channel, true, graphWidth);
        EXPECT_TRUE (shown.contains (NetworkStrengthGraph::getNameArea (name, x, 100.0f, graphWidth))) << channel;
    }

    // Every name has a colour, the one on the other band and the one without a cell too;
    // the same name twice shares one.
    const auto& colours = analyser.getGraph().getColourTree();
    EXPECT_EQ (colours.getNumChildren(), 4);
    const auto stageColour = colours.getChildWithProperty ("SSID", "Stage")["Colour"].toString();
    const juce::Colour expected ((juce::uint32) stageColour.getHexValue64());
    const auto inside = image.getPixelAt (juce::roundToInt (x36), baseY - 200); // filled at 40 %
    EXPECT_NEAR (inside.getAlpha(), 0x66, 2);
    EXPECT_NEAR (inside.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (inside.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (inside.getBlue(), expected.getBlue(), 3);
    EXPECT_TRUE (
        DesktopInput::saveToGallery (analyser, "wifi-analyser-5ghz", juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());

    // The band box, as a person uses it: the networks go at once, the channels are relabelled.
    // The next scan waits meanwhile, so that it cannot bring them back before they are looked at.
    window.source.held = true;
    const auto scansBefore = window.source.scans.load();
    ASSERT_TRUE (chooseFromComboBox (analyser.getBandBox(), 0));
    EXPECT_FALSE (analyser.is5GHzShown());
    EXPECT_EQ (analyser.getCurrentList(), nullptr);
    EXPECT_TRUE (channelsWithTriangles (analyser.getGraph(), false).empty());
    EXPECT_EQ (analyser.getGraph().getNotice(), juce::StringArray ("Loading..."));
    EXPECT_TRUE (DesktopInput::saveToGallery (analyser, "wifi-analyser-loading", juce::File (ZARVIN_GALLERY_DIR))
                     .existsAsFile());
    window.source.held = false;

    // The next scan (5.2 s after the last) brings the 2.4 GHz network: a wide triangle over five cells.
    ASSERT_TRUE (pumpUntil ([&] { return analyser.getCurrentList() != nullptr; }));
    EXPECT_GT (window.source.scans.load(), scansBefore);
    pumpFor (100);
    EXPECT_EQ (channelsWithTriangles (analyser.getGraph(), false), (std::vector<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ (colours.getNumChildren(), 4);
    EXPECT_EQ (colours.getChildWithProperty ("SSID", "Stage")["Colour"].toString(), stageColour);
    EXPECT_TRUE (
        DesktopInput::saveToGallery (analyser, "wifi-analyser-2ghz", juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
}

TEST (WifiAnalyser, WithoutNetworksTheGraphSaysOnlyWhyAndKeepsScanning)
{
    struct Case
    {
        zarvin::platform::WifiScanProblem problem;
        juce::StringArray notice;
        const char* picture;
    };
    const Case cases[] = {
        {{"No Wi-Fi scanner on this computer", false}, {"No Wi-Fi scanner on this computer"}, "wifi-analyser-empty"},
        {{"No Wi-Fi networks found", true}, {"No Wi-Fi networks found", "(Turn on Wi-Fi)"}, "wifi-analyser-none-heard"},
    };

    for (const auto& c : cases)
    {
        AnalyserWindow window ({}, c.problem, true);
        auto& analyser = *window.analyser;
        ASSERT_TRUE (DesktopInput::showWindow (analyser, {0, 0, 1000, 600}));

        // Until the first scan comes back it is loading, and says nothing else.
        EXPECT_EQ (analyser.getGraph().getNotice(), juce::StringArray ("Loading..."));
        window.source.held = false;
        ASSERT_TRUE (pumpUntil ([&] { return analyser.getScanMessage().isNotEmpty(); }));
        pumpFor (100);

        // Then why nothing shows, asking to turn the Wi-Fi on only when the scanner heard nothing.
        EXPECT_EQ (analyser.getCurrentList(), nullptr);
        EXPECT_EQ (analyser.getGraph().getNotice(), c.notice) << c.picture;
        const auto image = render (analyser.getGraph());
        int lightGrey = 0;
        for (int y = 100; y < 300; ++y)
            for (int x = 100; x < 800; ++x)
                lightGrey += image.getPixelAt (x, y) == juce::Colour (0xffd3d3d3) ? 1 : 0;
        EXPECT_GT (lightGrey, 50);
        EXPECT_TRUE (channelsWithTriangles (analyser.getGraph(), true).empty());
        EXPECT_TRUE (DesktopInput::saveToGallery (analyser, c.picture, juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());

        // A scan at once, the next one 5.2 s later.
        ASSERT_TRUE (pumpUntil ([&] { return window.source.scans.load() >= 2; }, 30000));
    }
}

TEST (WifiAnalyser, ClosingTheWindowWhileAScanIsOnItsWayIsSafe)
{
    ScopedZarvinLookAndFeel lookAndFeel;
    FixedNetworks source ({{"Stage", -50, 36}});
    zarvin::platform::ScopedWifiNetworkSource scope (source);

    for (int i = 0; i < 5; ++i)
    {
        auto analyser = std::make_unique<WifiAnalyserComponent>();
        pumpUntil ([&] { return source.scans.load() > i; });
        analyser.reset(); // the posted delivery finds the window gone
        pumpFor (20);
    }
}

// The Wi-Fi network list: the system scanners' output read into networks, and
// network names cut to what an SSID can hold.

#include "platform/WifiNetworks.h"

#include <gtest/gtest.h>

using zarvin::platform::cutSsid;
using zarvin::platform::SystemWifiNetworkSource;
using zarvin::platform::WifiNetwork;

TEST (WifiNetworks, NamesAreCutTo32BytesWithoutSplittingACharacter)
{
    const std::string thirtyOne (31, 'a');
    struct Case
    {
        std::string name, expected;
    };
    // The limit counts bytes, not characters. In the last case 29 + 3 = 32 takes the first
    // three-byte character whole, while the second would end at byte 35 and is dropped entirely.
    const Case cases[] = {
        {"Stage", "Stage"},
        {std::string (32, 'x'), std::string (32, 'x')},
        {std::string (40, 'x'), std::string (32, 'x')},
        {thirtyOne + "\xc3\xa9", thirtyOne},                                            // é would end at byte 33
        {std::string (30, 'a') + "\xc3\xa9" + "b", std::string (30, 'a') + "\xc3\xa9"}, // é fits whole
        {thirtyOne + "\xf0\x9f\x8e\xb8" + "z", thirtyOne},                              // a 4-byte character cut
        {std::string (29, 'a') + "\xe2\x80\xa2\xe2\x80\xa2", std::string (29, 'a') + "\xe2\x80\xa2"},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (cutSsid (c.name), c.expected);
        EXPECT_LE (cutSsid (c.name).size(), 32u);
    }
}

TEST (WifiNetworks, NmcliTerseOutputGivesNameSignalAndChannel)
{
    // Six lines, of which four give a network: the one without fields and the one whose signal is
    // not a number are skipped, without ending the parse.
    const std::string output = "Home:80:6\n"
                               "Caf\\:e \\\\ Bar:100:36\n" // ':' and '\' escaped inside the name
                               ":40:11\n"                  // a hidden network
                               "Broken line\n"
                               "NoNumber:abc:6\n" +
                               std::string (40, 'L') + ":0:149\r\n";

    const auto networks = SystemWifiNetworkSource::parseNmcli (output);

    ASSERT_EQ (networks.size(), 4u);
    EXPECT_EQ (networks[0].ssid, "Home");
    // The percentage is halved and lowered by 100: 80 / 2 - 100 = -60. The ends of the scale, 100
    // and 0, give -50 and -100 below.
    EXPECT_EQ (networks[0].signalDbm, -60); // 80 % is q 80 again in the analyser
    EXPECT_EQ (networks[0].channel, 6);
    EXPECT_EQ (networks[1].ssid, "Caf:e \\ Bar");
    EXPECT_EQ (networks[1].signalDbm, -50);
    EXPECT_EQ (networks[1].channel, 36);
    // A hidden network stays in the list with an empty name.
    EXPECT_EQ (networks[2].ssid, "");
    EXPECT_EQ (networks[2].signalDbm, -80);
    // The parser itself cuts the name, here from 40 bytes to 32.
    EXPECT_EQ (networks[3].ssid, std::string (32, 'L'));
    EXPECT_EQ (networks[3].signalDbm, -100);
    // The carriage return at the end of this line must not spoil the channel number.
    EXPECT_EQ (networks[3].channel, 149);
}

TEST (WifiNetworks, IwScanOutputGivesOneNetworkPerBssBlock)
{
    // The two blocks name their channel in different places, the first in the DS Parameter set,
    // the second in the HT operation part, and the second has no frequency line. Both must yield a
    // channel.
    const std::string output = "BSS 11:22:33:44:55:66(on wlan0)\n"
                               "\tfreq: 2437\n"
                               "\tsignal: -47.00 dBm\n"
                               "\tSSID: Home\n"
                               "\tDS Parameter set: channel 6\n"
                               "BSS aa:bb:cc:dd:ee:ff(on wlan0)\n"
                               "\tsignal: -71.50 dBm\n"
                               "\tSSID: Caf\\xc3\\xa9 <b>5G</b>\n"
                               "\tHT operation:\n"
                               "\t\t * primary channel: 44\n";

    const auto networks = SystemWifiNetworkSource::parseIwScan (output);

    ASSERT_EQ (networks.size(), 2u);
    EXPECT_EQ (networks[0].ssid, "Home");
    EXPECT_EQ (networks[0].signalDbm, -47);
    EXPECT_EQ (networks[0].channel, 6);
    // The escapes written out as \xc3\xa9 are turned back into the two bytes they stand for, while
    // the angle brackets stay as plain text.
    EXPECT_EQ (networks[1].ssid, "Caf\xc3\xa9 <b>5G</b>");
    // -71.50 is rounded away from zero to -72; plain truncation would give -71.
    EXPECT_EQ (networks[1].signalDbm, -72);
    EXPECT_EQ (networks[1].channel, 44);
}

TEST (WifiNetworks, OnlyPlainInterfaceNamesAreTakenFromIw)
{
    // Of the four Interface lines two are dropped: a name with a leading dash would read as an
    // option on a command line, and one with a space is not a single word. The other lines name no
    // interface.
    const auto names = SystemWifiNetworkSource::parseIwInterfaces ("phy#0\n"
                                                                   "\tInterface wlan0\n"
                                                                   "\t\ttype managed\n"
                                                                   "\tInterface -rf\n"
                                                                   "\tInterface a b\n"
                                                                   "\tInterface wlp2s0\n");
    EXPECT_EQ (names, (std::vector<std::string>{"wlan0", "wlp2s0"}));
}

TEST (WifiNetworks, KeptToThisComputerTheSystemSourceScansNothingAndSaysWhy)
{
    // The test run sets ZARVIN_LOOPBACK_ONLY=1: no radio scan is started.
    SystemWifiNetworkSource source;
    zarvin::platform::WifiScanProblem problem;
    // An empty list alone could also mean that no network is near, so the message has to tell the
    // difference.
    EXPECT_TRUE (source.scan (problem).empty());
    EXPECT_FALSE (problem.message.empty());
    EXPECT_FALSE (problem.nothingHeard) << "no scan ran, so nothing says the Wi-Fi is off";
}

TEST (WifiNetworks, AListTakesItsNetworksFromTheSourceInPlaceAndCutsTheirNames)
{
    struct Fixed : zarvin::platform::WifiNetworkSource
    {
        std::vector<WifiNetwork> scan (zarvin::platform::WifiScanProblem&) override
        {
            return {{std::string (33, 'n'), -40, 1}};
        }
    } fixed;
    // Must be in place before the list is made, since the list is filled on construction. The
    // source is declared first and so outlives this scope.
    zarvin::platform::ScopedWifiNetworkSource scope (fixed);

    const zarvin::platform::NetworkList list;
    ASSERT_EQ (list.networks.size(), 1u);
    // The source returned 33 bytes uncut; the list has shortened the name.
    EXPECT_EQ (list.networks[0].ssid, std::string (32, 'n'));
    EXPECT_EQ (list.networks[0].signalDbm, -40);
}

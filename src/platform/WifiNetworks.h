#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zarvin::platform
{

/** One Wi-Fi network heard by a scan. */
struct WifiNetwork
{
    std::string ssid;     // UTF-8 as the air carried it, at most 32 bytes, never a split character
    int signalDbm = -100; // negative
    int channel = 0;
};

/** Why a scan found no network: what to tell the user, and whether the scanner itself ran and
    heard nothing (then the computer's Wi-Fi may be off) rather than could not scan at all. */
struct WifiScanProblem
{
    std::string message;
    bool nothingHeard = false;
};

/** Where the list of Wi-Fi networks around the computer comes from: the
    system's scanner (NetworkManager's nmcli, or iw) unless a test puts its own
    list in place with ScopedWifiNetworkSource. */
class WifiNetworkSource
{
public:
    virtual ~WifiNetworkSource() = default;

    /** Scans on the calling thread (may block for seconds). An empty list
        comes with the problem said; otherwise the problem is left empty. */
    virtual std::vector<WifiNetwork> scan (WifiScanProblem& problem) = 0;
};

/** Asks nmcli, else iw, found at their usual absolute places, each started with
    an argument vector (never through a shell) and given at most a few seconds. */
class SystemWifiNetworkSource : public WifiNetworkSource
{
public:
    std::vector<WifiNetwork> scan (WifiScanProblem& problem) override;

    /** Reads `nmcli -t -f SSID,SIGNAL,CHAN device wifi list`: terse fields,
        ':' inside a field escaped as "\:", the signal as 0..100 percent. */
    static std::vector<WifiNetwork> parseNmcli (const std::string& output);

    /** Reads `iw dev <interface> scan`: one "BSS" block per network with its
        "signal:", "SSID:" and channel lines ("DS Parameter set: channel" or
        "primary channel:"). */
    static std::vector<WifiNetwork> parseIwScan (const std::string& output);

    /** The interface names of `iw dev` ("Interface wlan0"). */
    static std::vector<std::string> parseIwInterfaces (const std::string& output);
};

/** The source in use (the system's unless replaced). Any thread. */
WifiNetworkSource& getWifiNetworkSource();

/** Replaces the Wi-Fi source for its lifetime (tests). */
class ScopedWifiNetworkSource
{
public:
    explicit ScopedWifiNetworkSource (WifiNetworkSource& replacement);
    ~ScopedWifiNetworkSource();

    ScopedWifiNetworkSource (const ScopedWifiNetworkSource&) = delete;
    ScopedWifiNetworkSource& operator= (const ScopedWifiNetworkSource&) = delete;

private:
    WifiNetworkSource* previous;
};

/** A network name cut to the 32 bytes an SSID can hold, cut before a character
    that would not fit whole. */
std::string cutSsid (std::string ssid);

/** The result of one scan of the Wi-Fi networks around the computer, made on
    the thread that constructs it (the scan runs in the constructor). */
struct NetworkList
{
    NetworkList();

    std::vector<WifiNetwork> networks;
    WifiScanProblem problem; // why the list is empty, when it is
};

} // namespace zarvin::platform

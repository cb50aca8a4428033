#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What the board links ask about this computer's network. Addresses are
// IPv4 juce::IPAddress values. Any thread; nothing here throws or reports.

/** Appends every IPv4 address of every adapter that is up, in the system's
    order, skipping addresses the array already holds. On failure the array
    is left as it was. */
void getNetworkAdapters (juce::Array<juce::IPAddress>& addresses);

/** The first three address bytes are equal (a /24 comparison). */
bool isSameSubnet (const juce::IPAddress& a, const juce::IPAddress& b);

/** The first adapter address in the board's /24 network, else 0.0.0.0. */
juce::IPAddress findAdapterInSameSubnet (const juce::IPAddress& boardAddress);

/** The adapter addresses except 127.0.0.1, in order. */
std::vector<juce::IPAddress> getNonLoopbackAdapters();

/** Four dot-separated decimal parts, each non-empty and below 256, nothing else. */
bool isValidIPv4Address (const juce::String& text);

// How the generic OSC device sorts datagrams before and around the OSC codec.

#include "devices/OscTestSupport.h"
#include "inputdevices/OscInterfaceDatagram.h"

#include <gtest/gtest.h>

using Kind = OscInterfaceDatagram::Kind;

namespace
{
// Takes ints so that a case can list values above 127, such as 0xc3, in braces; as char elements
// they would be a narrowing error where char is signed.
std::vector<char> bytes (std::initializer_list<int> values)
{
    std::vector<char> result;
    for (const int v : values)
        result.push_back (char (v));
    return result;
}

// The decoded message is dropped, as the callers compare the kind alone. An empty vector may pass
// a null pointer here, together with size 0.
Kind kindOf (const std::vector<char>& data)
{
    OscMessage message;
    return OscInterfaceDatagram::read (data.data(), data.size(), message);
}
} // namespace

TEST (OscInterfaceDatagram, DatagramsAreSortedByWhatTheDeviceCanDoWithThem)
{
    // One argument of each type the device takes: float, int, string, colour and blob. A double or
    // a bool is enough to make a message unusable.
    OscMessage good ("/a/b");
    good.addFloat (1.0f);
    good.addInt (2);
    good.addString ("s");
    good.arguments.emplace_back().setRgba (0x11223344);
    good.arguments.emplace_back().setBlob ("xy", 2);

    OscMessage doubleArg ("/a");
    doubleArg.addDouble (1.0);
    OscMessage boolArg ("/a");
    boolArg.addBool (true);
    OscMessage noArgs ("/a");

    // Unusable cases keep the OSC layout but carry an address character or argument type that is
    // refused; malformed ones break the layout itself. For example, "/a" and its zero fill three
    // bytes and are padded to four, so a comma at offset 3 is malformed. The cut-short float has
    // two of its four bytes.
    const struct
    {
        const char* name;
        std::vector<char> data;
        Kind kind;
    } cases[] = {
        {"five usable types", zarvin::test::encodePacket (good), Kind::message},
        {"no arguments", zarvin::test::encodePacket (noArgs), Kind::message},
        {"a double", zarvin::test::encodePacket (doubleArg), Kind::unusable},
        {"a true", zarvin::test::encodePacket (boolArg), Kind::unusable},
        {"a bundle", bytes ({'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1}), Kind::bundle},
        {"a space", bytes ({'/', ' ', 0, 0, ',', 0, 0, 0}), Kind::unusable},
        {"a hash", bytes ({'/', '#', 0, 0, ',', 0, 0, 0}), Kind::unusable},
        {"a high byte", bytes ({'/', 0xc3, 0xa9, 0, ',', 0, 0, 0}), Kind::unusable},
        {"no slash", bytes ({'a', 0, 0, 0, ',', 0, 0, 0}), Kind::malformed},
        {"empty", {}, Kind::malformed},
        {"no type tags", bytes ({'/', 'a', 0, 0}), Kind::malformed},
        {"tags not after the padding", bytes ({'/', 'a', 0, ',', 'f', 0, 0, 0, 0, 0, 0, 0}), Kind::malformed},
        {"address not ended", bytes ({'/', 'a', 'b', 'c'}), Kind::malformed},
        {"argument cut short", bytes ({'/', 'a', 0, 0, ',', 'f', 0, 0, 0, 0}), Kind::malformed},
        {"tags not ended", bytes ({'/', 'a', 0, 0, ',', 'f', 'f', 'f'}), Kind::malformed},
    };

    for (const auto& c : cases)
        EXPECT_EQ (kindOf (c.data), c.kind) << c.name;

    // Read once more into a message that is kept, to check that the address and all five arguments
    // come through as well as the kind.
    OscMessage read;
    const auto data = zarvin::test::encodePacket (good);
    ASSERT_EQ (OscInterfaceDatagram::read (data.data(), data.size(), read), Kind::message);
    EXPECT_EQ (read.address, "/a/b");
    EXPECT_EQ (read.arguments.size(), 5u);
}

TEST (OscInterfaceDatagram, LongAddressesAreNotTaken)
{
    for (const size_t length : {OscInterfaceDatagram::maxAddressLength, OscInterfaceDatagram::maxAddressLength + 1})
    {
        // The slash counts towards the length, hence length - 1 letters. The limit itself is still
        // accepted; one character more is unusable.
        OscMessage message (("/" + std::string (length - 1, 'a')).c_str());
        EXPECT_EQ (kindOf (zarvin::test::encodePacket (message)),
                   length <= OscInterfaceDatagram::maxAddressLength ? Kind::message : Kind::unusable);
    }
}

TEST (OscInterfaceDatagram, AddressesAreDescribedInPrintableTextOfBoundedLength)
{
    const auto describe = [] (const std::vector<char>& data)
    { return OscInterfaceDatagram::describeAddress (data.data(), data.size()); };

    // The text ends at the first zero, so the 'z' is left out. A space is printable and stays,
    // although read() refuses such an address.
    EXPECT_EQ (describe (bytes ({'/', 'a', ' ', 'b', 0, 'z'})), "/a b");
    EXPECT_EQ (describe (bytes ({'/', 0xff, 0x01, 0})), "/\\xff\\x01");
    // Without a closing zero, the datagram's size is what ends the text.
    EXPECT_EQ (describe (bytes ({'/', 'u', 'n', 'e', 'n', 'd', 'e', 'd'})), "/unended");
    EXPECT_EQ (describe ({}), "");

    // Each 0x80 byte is written as four characters, so 500 bytes would give 2000. The bound
    // therefore has to hold for the escaped text, with the closing dots counted in.
    const std::vector<char> longAddress (500, '\x80');
    const auto text = describe (longAddress);
    EXPECT_LE (text.size(), OscInterfaceDatagram::maxDescriptionLength);
    EXPECT_TRUE (juce::String (text).endsWith ("..."));
}

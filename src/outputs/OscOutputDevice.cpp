/*
 * Turns a mapped value into an OSC datagram in two stages. Tree changes prepare the work: parse
 * turns the address pattern into a message, its encoded bytes and the value's offset, while
 * updateTarget resolves the host and port. sendValue then only overwrites the value in those bytes
 * and passes them to the current batch or straight to the socket. Both stages meet in the fields
 * under the lock, and a property change redoes only the stage it affects.
 */
#include "outputs/OscOutputDevice.h"

#include "devices/DatagramBatch.h"
#include "devices/OscWire.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OutputIds.h"

#include <cstring>

namespace
{
// The point is required so that "12" goes on to the integer test. "1.2.3" has two points and
// "-1.5" a sign outside the set, so both end up as strings.
bool isDecimalWithOnePoint (const juce::String& token)
{
    return token.containsOnly ("0123456789.") && token.indexOfChar ('.') >= 0 &&
           token.indexOfChar ('.') == token.lastIndexOfChar ('.');
}

// Up to 18 digits always fit in 64 bits, so only longer runs skip the conversion. "3000000000" is
// converted and then limited to 2147483647.
int32_t toInt32 (const juce::String& digits)
{
    // Digit runs past the int range are limited rather than wrapped.
    const auto value = digits.length() > 18 ? std::numeric_limits<int64_t>::max() : digits.getLargeIntValue();
    return (int32_t) juce::jlimit<int64_t> (std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                            value);
}
} // namespace

OscOutputDevice::OscOutputDevice (const juce::ValueTree& node)
    : OutputDevice (OutputIds::OSCOUTPUT)
{
    // A listener belongs to the ValueTree object it was added to, so this handle is kept as a
    // member for the destructor to remove it from.
    destinationList = OscDestinationManager::getInstance()->getTree();
    destinationList.addListener (this);

    addProperty (OutputIds::AddressPattern, "/address");
    addProperty (OutputIds::IPAddress, "127.0.0.1");
    addProperty (OutputIds::SendPort, 9000);
    addProperty (OutputIds::OscOutputType, 1);
    addProperty (OutputIds::OscDestination, juce::String());
    setTree (node);
}

OscOutputDevice::~OscOutputDevice()
{
    destinationList.removeListener (this);
}

// "/mix 3 $ on" gives the int 3, a float placeholder and the string "on", and returns 1. A first
// token without a leading slash sets no address and is not read as an argument either.
int OscOutputDevice::parseAddressPattern (const juce::String& pattern, OscMessage& message)
{
    message.clear();

    auto tokens = juce::StringArray::fromTokens (pattern.trim(), " ", "");
    tokens.removeEmptyStrings (false);

    if (tokens.isEmpty())
        return -1;

    if (tokens[0].startsWithChar ('/'))
        message.setAddress (tokens[0].toRawUTF8());

    int valueIndex = -1;

    for (int i = 1; i < tokens.size(); ++i)
    {
        const auto& token = tokens[i];

        // Only the first "$" takes the value; a later one fails both number tests and is added as
        // the string "$".
        if (token == "$" && valueIndex < 0)
        {
            valueIndex = (int) message.arguments.size();
            message.addFloat (0.0f);
        }
        else if (isDecimalWithOnePoint (token))
        {
            message.addFloat (token.getFloatValue());
        }
        else if (token.containsOnly ("0123456789"))
        {
            message.addInt (toInt32 (token));
        }
        else
        {
            message.addString (token.toStdString());
        }
    }

    // Without a "$" the value becomes the last argument: "/mix 3" also returns 1.
    if (valueIndex < 0)
    {
        valueIndex = (int) message.arguments.size();
        message.addFloat (0.0f);
    }

    return valueIndex;
}

void OscOutputDevice::parse()
{
    const juce::ScopedLock sl (lock);
    valueArgumentIndex = parseAddressPattern (addressPattern, message);

    datagram.assign (message.getSize(), 0);
    datagram.resize (message.encode (datagram.data(), datagram.size()));

    // The value's argument is a float; those after it follow it on the wire.
    size_t after = 0;
    // The offset is found by counting back from the end. For "/mix 3 $ on" the address, the type
    // tags and the int take 8 + 8 + 4 bytes and the float and the padded "on" 4 + 4, so the
    // datagram has 28 bytes, `after` is 8 and the offset 20.
    for (size_t i = (size_t) juce::jmax (0, valueArgumentIndex); i < message.arguments.size(); ++i)
        after += message.arguments[i].getSize();

    valueOffset = valueArgumentIndex >= 0 && after <= datagram.size() ? datagram.size() - after : 0;
}

void OscOutputDevice::rebuildFromTree()
{
    bindMuteAndSolo (getTree());
    addressPattern = getProperty (OutputIds::AddressPattern).toString();
    parse();
    // The type has to be set before updateTarget, which chooses the source of the address by it.
    outputType = (int) getProperty (OutputIds::OscOutputType);
    updateTarget();
}

void OscOutputDevice::setTarget (const juce::String& host, int port)
{
    // The target is made before the lock is taken, so a send on the other thread does not wait for
    // it.
    auto checked = zarvin::platform::UdpSocket::makeTarget (host.toStdString(), port);
    const juce::ScopedLock sl (lock);
    targetHost = host;
    targetPort = port;
    target = checked;
}

zarvin::platform::UdpSocket& OscOutputDevice::sharedSocket()
{
    // A function static is constructed once, on first use, even when two threads arrive together.
    static zarvin::platform::UdpSocket socket (true);
    return socket;
}

// Type 1 uses the node's own address and type 2 a named destination; another type leaves the
// target as it was.
void OscOutputDevice::updateTarget()
{
    const auto& node = getTree();

    if (outputType == 1)
    {
        setTarget (node.getProperty (OutputIds::IPAddress).toString(), node.getProperty (OutputIds::SendPort));
    }
    else if (outputType == 2)
    {
        const auto id = node.getProperty (OutputIds::OscDestination).toString();
        const auto destination =
            id.isNotEmpty() ? OscDestinationManager::getInstance()->getDestination (id) : juce::ValueTree();

        // An empty or unknown id sets an empty host, so that values no longer go to the
        // destination used before.
        if (destination.isValid())
            setTarget (destination.getProperty (OutputIds::IPAddress).toString(),
                       destination.getProperty (OutputIds::Port));
        else
            setTarget ({}, 8000);
    }
}

void OscOutputDevice::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Callbacks arrive here from two trees, the output's own node and the destination list. An
    // address or port change in a listed destination resolves the target again without checking
    // whether it is the one in use; a new name changes nothing here.
    if (isOwnNode (node))
    {
        if (property == OutputIds::AddressPattern)
        {
            addressPattern = node.getProperty (property).toString();
            parse();
        }
        else if (property == OutputIds::IPAddress || property == OutputIds::SendPort)
        {
            setTarget (node.getProperty (OutputIds::IPAddress).toString(), node.getProperty (OutputIds::SendPort));
        }
        else if (property == OutputIds::OscOutputType)
        {
            outputType = (int) node.getProperty (property);
            updateTarget();
        }
        else if (property == OutputIds::OscDestination)
        {
            updateTarget();
        }
    }
    else if (node.hasType (OutputIds::OSCDESTINATION) &&
             (property == OutputIds::IPAddress || property == OutputIds::Port))
    {
        updateTarget();
    }
}

void OscOutputDevice::sendValue (float value)
{
    const juce::ScopedLock sl (lock);

    // The index is -1 after an empty pattern, and the size test keeps the four-byte write inside
    // the datagram.
    if (valueArgumentIndex >= 0 && valueArgumentIndex < (int) message.arguments.size() &&
        valueOffset + sizeof (float) <= datagram.size())
    {
        // The message is updated along with the bytes, so getMessage shows the last value even
        // when there is no target.
        message.arguments[(size_t) valueArgumentIndex].setFloat (value);
        uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        OscWire::write32 (datagram.data() + valueOffset, bits);
    }

    // An empty or unusable host sends nothing; the next value tries again.
    if (!target)
        return;

    // The lock is still held, so parse cannot replace the bytes while they are handed over.
    if (auto* batch = DatagramBatch::current())
        batch->add (sharedSocket(), *target, datagram.data(), datagram.size());
    else
        sharedSocket().write (*target, datagram.data(), datagram.size());
}

OscMessage OscOutputDevice::getMessage() const
{
    const juce::ScopedLock sl (lock);
    return message;
}

int OscOutputDevice::getValueArgumentIndex() const
{
    const juce::ScopedLock sl (lock);
    return valueArgumentIndex;
}

juce::String OscOutputDevice::getTargetHost() const
{
    const juce::ScopedLock sl (lock);
    return targetHost;
}

int OscOutputDevice::getTargetPort() const
{
    const juce::ScopedLock sl (lock);
    return targetPort;
}

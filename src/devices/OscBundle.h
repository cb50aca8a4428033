#pragma once

#include "devices/OscContent.h"
#include "devices/OscMessage.h"

#include <memory>
#include <string>
#include <vector>

/** An OSC bundle: a time tag and nested packets (messages or bundles) in
    wire order. Every element of a received bundle takes the bundle's time
    tag. A failed parse leaves the bundle without elements and invalid. */
class OscBundle : public OscContent
{
public:
    OscBundle() = default;
    /** Parses the data; callers test isValid(). */
    OscBundle (const char* data, size_t size);

    /** Bundles nested deeper than this are rejected as invalid elements, so
        that parsing and flattening never exhaust the stack. */
    static constexpr int maxNestingDepth = 32;

    int getTypeChar() const override { return '#'; }
    bool isEmpty() const override { return elements.empty(); }
    bool isValid() const override { return !text.empty() && text[0] == '#'; }
    /** Time tag 0, no elements; the text stays. The messages among the
        elements are kept for the next addMessage or parse. */
    void clear() override;

    /** Appends a message with the address and no arguments and returns it for
        its arguments. The message is one kept by clear() or an earlier parse
        when there is one: a bundle that is cleared and built again for every
        send allocates nothing once its messages have held as many arguments. */
    OscMessage& addMessage (const char* address);
    size_t getSize() const override;
    size_t encode (char* destination, size_t capacity) const override;
    int parse (const char* data, size_t size) override;

    /** Calls visit (const OscMessage&) for every valid message, nested bundles
        flattened in wire order. */
    template <typename Visitor>
    void forEachMessage (Visitor&& visit) const;

    std::string text = "#bundle";
    std::vector<std::unique_ptr<OscContent>> elements;

private:
    int parse (const char* data, size_t size, int depth);
    std::unique_ptr<OscMessage> takeSpareMessage();

    // Messages of the previous parse or build, reused by the next one: a
    // bundle that parses or builds packet after packet allocates nothing once
    // warmed up.
    std::vector<std::unique_ptr<OscMessage>> spareMessages;
};

template <typename Visitor>
void OscBundle::forEachMessage (Visitor&& visit) const
{
    for (const auto& element : elements)
    {
        if (element == nullptr || !element->isValid())
            continue;

        if (element->getTypeChar() == '/')
            visit (static_cast<const OscMessage&> (*element));
        else
            static_cast<const OscBundle&> (*element).forEachMessage (visit);
    }
}

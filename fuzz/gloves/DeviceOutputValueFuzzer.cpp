// Any text as a stored LED value: both decoders and the gradient's colour must
// accept it without reading or writing outside their buffers, and a value the
// encoder made must decode back to the colour that was encoded.

#include "core/Utf8Text.h"
#include "gloves/DeviceOutputValue.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Stored values come out of a checked project file: valid text, whatever it says.
    const auto text = Utf8Text::decode (data, size);

    if (!text)
        return 0;

    const juce::var value (*text);
    juce::Colour colour, colour2;
    float parameter = 0.0f, start = 0.0f, end = 0.0f;

    DeviceOutputValue::decodeColourWithParameter (value, colour, parameter);
    DeviceOutputValue::decodeColourGradient (value, colour, colour2, start, end);
    DeviceOutputValue::colourOfGradient (value, parameter);

    juce::Colour again;
    float parameterAgain = 0.0f;
    DeviceOutputValue::decodeColourWithParameter (DeviceOutputValue::encodeColourWithParameter (colour, parameter),
                                                  again, parameterAgain);

    if ((again.getARGB() & 0xffffffu) != (colour.getARGB() & 0xffffffu))
        std::abort();

    return 0;
}

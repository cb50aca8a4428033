#include "core/XmlReader.h"
#include "outputs/PrivateTempFolder.h"

#include <gtest/gtest.h>

namespace
{
const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

TEST (XmlReader, OrdinaryDocumentsAreRead)
{
    const juce::String accepted[] = {
        "<ZARVIN/>",
        header + "<ZARVIN version=\"1.0.8\"><SCENE Name=\"a &lt;b&gt; &amp; &#233;\"/></ZARVIN>",
        "\n  <ZARVIN><!-- a comment --><A x='/>' y=\"'\"><![CDATA[<b>&</b>]]></A></ZARVIN>",
        "<ZARVIN>" + nested (XmlReader::Limits().maxDepth - 1) + "</ZARVIN>",
    };

    for (const auto& text : accepted)
    {
        SCOPED_TRACE (text.substring (0, 80));
        const auto xml = XmlReader::parse (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("ZARVIN"));
    }

    EXPECT_EQ (XmlReader::parse (accepted[1])->getChildByName ("SCENE")->getStringAttribute ("Name"),
               juce::String::fromUTF8 ("a <b> & \xc3\xa9"));
}

TEST (XmlReader, HostileMarkupIsRefusedBeforeTheParserSeesIt)
{
    const juce::String refused[] = {
        // A processing instruction inside an element: XmlDocument loops for ever.
        "<a>t<?x?>m</a>",
        "<a><b/><?x y?></a>",
        header + "<?second?><a/>",
        "<a><!-- <?x?> --></a>",
        // Declarations, external entities among them.
        "<!DOCTYPE a [<!ENTITY s SYSTEM \"/etc/hostname\">]><a>&s;</a>",
        header + "<!DOCTYPE a SYSTEM \"/dev/zero\"><a/>",
        "<a><!ELEMENT b ANY></a>",
        // Nesting past the bound, also when hidden behind "/>" inside values.
        "<ZARVIN>" + nested (XmlReader::Limits().maxDepth) + "</ZARVIN>",
        juce::String::repeatedString ("<a x=\"/>\">", 5000),
        // Unterminated constructs and stray closes.
        "<a><!-- open",
        "<a><![CDATA[ open</a>",
        "<a x=\"open></a>",
        "</a><a/>",
        "<?xml version=\"1.0\"",
    };

    for (const auto& text : refused)
    {
        SCOPED_TRACE (text.substring (0, 80));
        EXPECT_FALSE (XmlReader::hasSafeMarkup (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        EXPECT_EQ (XmlReader::parse (text), nullptr);
    }
}

TEST (XmlReader, BytesMustBeUtf8AndWithinTheSizeLimit)
{
    struct Case
    {
        std::string bytes;
        bool accepted;
    };

    const Case cases[] = {
        {"<a b=\"\xc3\xa9\"/>", true},
        {"\xef\xbb\xbf<a/>", true},
        {"<a b=\"\xc0\x80x\"/>", false}, // an overlong NUL
        {"<a b=\"\xff\"/>", false},
        {"<a b=\"\xe2\x82\"/>", false}, // cut short
        {std::string ("<a/>\0<b/>", 9), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        EXPECT_EQ (XmlReader::parse (c.bytes.data(), c.bytes.size()) != nullptr, c.accepted);
    }

    XmlReader::Limits small;
    small.maxBytes = 8;
    EXPECT_NE (XmlReader::parse ("<a></a>", 7, small), nullptr);
    EXPECT_EQ (XmlReader::parse ("<a>  </a>", 9, small), nullptr);
}

TEST (XmlReader, FilesAreReadWithABoundAndWithoutTheirEntities)
{
    zarvin::test::PrivateTempFolder temp;
    const auto folder = temp.get();
    const auto secret = folder.getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("SECRET"));

    const auto entity = folder.getChildFile ("entity.xml");
    ASSERT_TRUE (entity.replaceWithText ("<!DOCTYPE a [<!ENTITY s SYSTEM \"secret.txt\">]><a v=\"&s;\"/>"));
    const auto plain = folder.getChildFile ("plain.xml");
    ASSERT_TRUE (plain.replaceWithText ("<a v=\"1\"/>"));

    EXPECT_EQ (XmlReader::parse (entity), nullptr);
    ASSERT_NE (XmlReader::parse (plain), nullptr);
    EXPECT_EQ (XmlReader::parse (plain)->getIntAttribute ("v"), 1);
    EXPECT_EQ (XmlReader::parse (folder), nullptr);
    EXPECT_EQ (XmlReader::parse (folder.getChildFile ("missing.xml")), nullptr);

    // A device that never ends is read up to the limit and refused.
    XmlReader::Limits limits;
    limits.maxBytes = 1024 * 1024;
    EXPECT_EQ (XmlReader::parse (juce::File ("/dev/zero"), limits), nullptr);
}

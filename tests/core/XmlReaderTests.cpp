/*
 * Hands XmlReader text, raw bytes and files, and checks both forms of its result: readTree gives a
 * ValueTree or an error text, parse an XmlElement or a null pointer. The tests built on a table
 * run each row through the same expectations and name the row in a trace, so a failure tells which
 * one it was. Refusals are set beside similar documents that must be accepted, so that a reader
 * refusing too much fails as well. The decoding of byte blocks is tested both by direct calls and
 * through attributes with the "base64:" prefix.
 */
#include "core/XmlReader.h"
#include "outputs/PrivateTempFolder.h"

#include <gtest/gtest.h>

namespace
{
const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The outermost element counts as one level: nested (2) is "<a><a></a></a>".
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

// Gives each document the name "test.xml", which error texts are expected to begin with.
XmlReader::TreeResult read (const juce::String& text, const XmlReader::Limits& limits = {})
{
    return XmlReader::readTree (text, "test.xml", limits);
}
} // namespace

TEST (XmlReader, TreesAreBuiltAsTheProjectFormatHasThem)
{
    const auto text = header +
                      "<ZARVIN version=\"1.0.8\" b=\"2\" a=\"1\">\r\n"
                      "  <SCENE Name=\"a &lt;b&gt; &amp; &#233;&#x41;\" base64:Data=\"3.gI1X\">text</SCENE>\r\n"
                      "  <!-- a comment --><?skipped instruction?>\r\n"
                      "  <DEVICE base64:Bad=\"99999999.A\" base64:Empty=\"0.\"><![CDATA[<b>&</b>]]><X/></DEVICE>\r\n"
                      "</ZARVIN>\r\n";
    const auto result = read (text);
    ASSERT_TRUE (result.tree.isValid()) << result.error;
    EXPECT_TRUE (result.error.isEmpty());

    const auto& root = result.tree;
    EXPECT_EQ (root.getType().toString(), "ZARVIN");
    ASSERT_EQ (root.getNumProperties(), 3);
    EXPECT_EQ (root.getPropertyName (0).toString(), "version");
    EXPECT_EQ (root.getPropertyName (1).toString(), "b"); // document order, as written
    EXPECT_EQ (root.getPropertyName (2).toString(), "a");
    ASSERT_EQ (root.getNumChildren(), 2);

    const auto scene = root.getChild (0);
    // The literal is split because a hex escape takes in every hex digit that follows it: written
    // together, the A would become part of the escape.
    EXPECT_EQ (scene["Name"].toString(), juce::String::fromUTF8 ("a <b> & \xc3\xa9"
                                                                 "A"));
    // The prefix is dropped from the property's name once its value has been decoded to bytes.
    ASSERT_NE (scene["Data"].getBinaryData(), nullptr);
    EXPECT_EQ (scene["Data"].getBinaryData()->toString(), "abc");
    // Text between tags is not carried into the tree, so SCENE has no child for it.
    EXPECT_EQ (scene.getNumChildren(), 0);

    // A byte block that claims more than its characters hold stays text: it
    // must never make the reader allocate what it claims.
    const auto device = root.getChild (1);
    // A value that stays text also keeps its full attribute name, prefix included, so the lookup
    // has to use it.
    EXPECT_EQ (device["base64:Bad"].toString(), "99999999.A");
    // So does an empty one: JUCE compares two blocks without data through null pointers.
    EXPECT_EQ (device["base64:Empty"].toString(), "0.");
    // Only X counts: the markup inside the CDATA section is plain text and makes no element.
    EXPECT_EQ (device.getNumChildren(), 1);

    // Where XML itself is kept, text stays.
    const auto xml = XmlReader::parse (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("SCENE")->getAllSubText(), "text");
    EXPECT_EQ (xml->getChildByName ("DEVICE")->getAllSubText(), "<b>&</b>");
    // The detour through an XmlElement has to give the same tree as reading directly, including
    // the kept text of the two odd byte blocks.
    EXPECT_TRUE (XmlReader::toTree (*xml).isEquivalentTo (root));
}

TEST (XmlReader, RefusedDocumentsSayWhereAndWhy)
{
    struct Case
    {
        juce::String text;
        // A part of the error to look for. Where it ends after the line number, the wording of the
        // reason is left open.
        juce::String where;
    };

    const Case cases[] = {
        // External and internal entities, and any other declaration.
        {"<!DOCTYPE a [<!ENTITY s SYSTEM \"/etc/hostname\">]><a>&s;</a>", "line 1: a DOCTYPE"},
        {header + "<!DOCTYPE a SYSTEM \"/dev/zero\"><a/>", "line 2: a DOCTYPE"},
        {"<a>\n<b>\n<c x=b/>\n</b></a>", "line 3: "}, // an unquoted value
        {"<a>\n\n<b></a>", "line 3: mismatched tag"},
        {"<a><!-- open", "line 1: "},
        {"</a><a/>", "line 1: "},
        {"", "no element"},
        {"<a/><b/>", "line 1: junk after document element"},
        {"<a>&undefined;</a>", "line 1: undefined entity"},
    };

    for (const auto& c : cases)
    {
        // Only the start of the document goes into the trace, which keeps failure messages short.
        SCOPED_TRACE (c.text.substring (0, 80));
        const auto result = read (c.text);
        EXPECT_FALSE (result.tree.isValid());
        EXPECT_TRUE (result.error.startsWith ("test.xml, ")) << result.error;
        EXPECT_TRUE (result.error.contains (c.where)) << result.error;
        EXPECT_EQ (XmlReader::parse (c.text), nullptr);
    }
}

TEST (XmlReader, EachLimitRefusesTheDocumentThatPassesIt)
{
    using Limits = XmlReader::Limits;

    struct Case
    {
        const char* name;
        // Changes the limit under test and leaves the others at their defaults, so that a refusal
        // can be laid to that one.
        std::function<void (Limits&)> set;
        juce::String withinLimit;
        juce::String pastLimit;
        juce::String reason;
    };

    // The pairs lie close to the limit: with 16 bytes allowed, nine spaces between "<a>" and
    // "</a>" make 3 + 9 + 4 = 16 and ten make 17. Attribute length is measured after references
    // are replaced, so "&#65;bcd" counts as 4. The text limit takes in more than values, as an
    // 11-character value is refused under a limit of 12.
    const Case cases[] = {
        {"size", [] (Limits& l) { l.maxBytes = 16; }, "<a>         </a>", "<a>          </a>", "larger than"},
        {"depth", [] (Limits& l) { l.maxDepth = 3; }, nested (3), nested (4), "nested deeper"},
        {"elements", [] (Limits& l) { l.maxElements = 3; }, "<a><b/><b/></a>", "<a><b/><b/><b/></a>", "elements"},
        {"attributes", [] (Limits& l) { l.maxAttributes = 3; }, "<a x='1'><b x='1' y='2'/></a>",
         "<a x='1'><b x='1' y='2'/><b z='3'/></a>", "attributes"},
        {"attributes of one element", [] (Limits& l) { l.maxAttributesPerElement = 2; }, "<a x='1' y='2'/>",
         "<a x='1' y='2' z='3'/>", "attributes"},
        {"attribute length", [] (Limits& l) { l.maxAttributeBytes = 4; }, "<a x='&#65;bcd'/>", "<a x='abcde'/>",
         "attribute longer"},
        {"text", [] (Limits& l) { l.maxTextBytes = 12; }, "<a x='1234567890'/>", "<a x='12345678901'/>",
         "bytes of text"},
        {"text between elements", [] (Limits& l) { l.maxTextBytes = 12; }, "<a>1234567890</a>", "<a>123456789012</a>",
         "bytes of text"},
        {"references", [] (Limits& l) { l.maxReferences = 3; }, "<a x='&#65;&amp;'>&lt;</a>",
         "<a x='&#65;&amp;'>&lt;&gt;</a>", "character references"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Made afresh for each row, so that one row's limit does not carry over into the next.
        Limits limits;
        c.set (limits);

        const auto accepted = read (c.withinLimit, limits);
        EXPECT_TRUE (accepted.tree.isValid()) << accepted.error;

        const auto refused = read (c.pastLimit, limits);
        EXPECT_FALSE (refused.tree.isValid());
        // The reason is checked too, since a document refused by another limit would otherwise
        // pass for a success.
        EXPECT_TRUE (refused.error.contains (c.reason)) << refused.error;
        EXPECT_EQ (XmlReader::parse (c.pastLimit, limits), nullptr);
    }
}

TEST (XmlReader, BytesMustBeWellFormedUtf8)
{
    struct Case
    {
        // A std::string carries its length, which the row with a NUL inside needs: it is built
        // with an explicit 9, being 4 + 1 + 4 bytes, as a plain literal would stop at the NUL.
        std::string bytes;
        bool accepted;
    };

    const Case cases[] = {
        {"<a b=\"\xc3\xa9\"/>", true},
        {"\xef\xbb\xbf<a/>", true},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xc3\xa9\"/>", true}, // read as UTF-8 always
        {"<a b=\"\xc0\x80x\"/>", false},                                              // an overlong NUL
        {"<a\xc0\xae b=\"\"/>", false},                                               // an overlong '.' in a name
        {"<a b=\"\xed\xa0\x80\"/>", false},                                           // a surrogate
        {"<a b=\"\xf4\x90\x80\x80\"/>", false},                                       // past U+10FFFF
        {"<a b=\"\xff\"/>", false},
        {"<a b=\"\xe2\x82\"/>", false}, // cut short
        {"<a b=\"&#0;\"/>", false},
        {"<a b=\"&#xD800;\"/>", false},
        {std::string ("<a/>\0<b/>", 9), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        // Passes pointer and length, so the bytes reach the reader as they are, without first
        // becoming a juce::String.
        const auto result = XmlReader::readTree (c.bytes.data(), c.bytes.size(), "bytes");
        EXPECT_EQ (result.tree.isValid(), c.accepted) << result.error;
        EXPECT_EQ (XmlReader::parse (c.bytes.data(), c.bytes.size()) != nullptr, c.accepted);
    }
}

TEST (XmlReader, FilesAreReadWithABoundAndWithoutTheirEntities)
{
    zarvin::test::PrivateTempFolder temp;
    const auto folder = temp.get();
    const auto secret = folder.getChildFile ("secret.txt");
    // The entity below names this file. It has to exist, so that the refusal cannot come from a
    // file that could not be found.
    ASSERT_TRUE (secret.replaceWithText ("SECRET"));

    const auto entity = folder.getChildFile ("entity.xml");
    ASSERT_TRUE (entity.replaceWithText ("<!DOCTYPE a [<!ENTITY s SYSTEM \"secret.txt\">]><a v=\"&s;\"/>"));
    const auto plain = folder.getChildFile ("plain.xml");
    ASSERT_TRUE (plain.replaceWithText ("<a v=\"1\"/>"));

    const auto refused = XmlReader::readTree (entity);
    EXPECT_FALSE (refused.tree.isValid());
    // The whole message is compared, so the full path, the line and the reason are all fixed by
    // this test.
    EXPECT_EQ (refused.error, entity.getFullPathName() + ", line 1: a DOCTYPE declaration is not accepted");

    const auto read = XmlReader::readTree (plain);
    ASSERT_TRUE (read.tree.isValid());
    EXPECT_EQ ((int) read.tree["v"], 1);
    ASSERT_NE (XmlReader::parse (plain), nullptr);

    // A folder exists but cannot be read as a document, which is a different failure from the
    // missing file on the next line.
    EXPECT_FALSE (XmlReader::readTree (folder).tree.isValid());
    EXPECT_TRUE (XmlReader::readTree (folder.getChildFile ("missing.xml")).error.contains ("missing.xml"));

    // A device that never ends is refused: at its first byte that is not
    // XML, or at the size limit.
    XmlReader::Limits limits;
    limits.maxBytes = 1024 * 1024;
    EXPECT_FALSE (XmlReader::readTree (juce::File ("/dev/zero"), limits).tree.isValid());
    EXPECT_EQ (XmlReader::parse (juce::File ("/dev/zero"), limits), nullptr);

    const auto endless = folder.getChildFile ("endless.xml");
    // Two mebibytes of spaces inside a well-formed element against a limit of one: nothing but the
    // size can be the reason here.
    ASSERT_TRUE (endless.replaceWithText ("<a>" + juce::String::repeatedString (" ", 2 * 1024 * 1024) + "</a>"));
    EXPECT_TRUE (XmlReader::readTree (endless, limits).error.contains ("larger than"));
}

TEST (XmlReader, ByteBlocksAreDecodedOnlyWhenTheTextHoldsWhatItClaims)
{
    struct Case
    {
        juce::String text;
        bool decoded;
        juce::int64 size;
    };

    // The number before the dot is the byte count, and each character after it carries 6 bits.
    // Four characters hold 24 bits, so claims of 3 or 2 bytes are met and 4 is refused.
    // "2147483647.AB" has only 12 bits to back its claim, and the 14-digit count does not even fit
    // a 32-bit integer.
    const Case cases[] = {
        {"3.gI1X", true, 3},           {"0.", true, 0},        {"2.gI1X", true, 2}, {"4.gI1X", false, 0},
        {"-1.gI1X", false, 0},         {"no dot", false, 0},   {".gI1X", false, 0}, {"2147483647.AB", false, 0},
        {"99999999999999.", false, 0}, {"1e3.gI1X", false, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::MemoryBlock block;
        EXPECT_EQ (XmlReader::decodeBase64 (c.text, block), c.decoded);
        // A refused text must leave the block empty, so the size is checked for those rows as
        // well.
        EXPECT_EQ ((juce::int64) block.getSize(), c.size);
    }

    juce::MemoryBlock block;
    // The last argument caps the decoded size: the same text that was accepted above holds 3
    // bytes, one more than allowed here.
    EXPECT_FALSE (XmlReader::decodeBase64 ("3.gI1X", block, 2));
}

TEST (XmlReaderSharing, EqualShortValuesReadShareOneTextAndStayApart)
{
    auto root = read (R"(<ROOT><A Colour="ffffffff" Name="a"/><A Colour="ffffffff" Name="b"/></ROOT>)").tree;
    ASSERT_EQ (root.getNumChildren(), 2);
    auto first = root.getChild (0);
    auto second = root.getChild (1);

    // One text for the repeated value, as thousands of mappings repeat it.
    EXPECT_EQ (first["Colour"].toString().toRawUTF8(), second["Colour"].toString().toRawUTF8());
    EXPECT_EQ (first["Name"].toString(), "a");
    EXPECT_EQ (second["Name"].toString(), "b");

    // Setting the property gives the first child a new value and leaves the shared text as it was,
    // so the second still reads the old one.
    first.setProperty ("Colour", "ff000000", nullptr);
    EXPECT_EQ (second["Colour"].toString(), "ffffffff");
}

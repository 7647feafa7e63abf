/*
 * Tests StrictXml, a size-capped XML parser that reports events to a Handler. passes runs a
 * document through a new parser with no handler and says whether it was accepted. Recorder logs
 * each event with the parser's current depth and the exact source bytes the event covers, read
 * back through getEventByteIndex and getEventByteCount. The tests cover what is refused, input
 * longer than one read, the order of events, and a handler stopping the parse with refuse, after
 * which the same parser must read a new document.
 */
#include <gtest/gtest.h>

#include "platform/StrictXml.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Builds that many nested <a> elements, e.g. 2 gives <a><a></a></a>, to probe the depth limit.
std::string nested (int levels)
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += "<a>";

    for (int i = 0; i < levels; ++i)
        text += "</a>";

    return text;
}

// A document of exactly the size given.
std::string documentOf (size_t numBytes)
{
    // The 7 bytes of <r> and </r> are subtracted, so documentOf (1000) wraps 993 x characters to
    // exactly 1000 bytes.
    const std::string head = "<r>", tail = "</r>";
    return head + std::string (numBytes - head.size() - tail.size(), 'x') + tail;
}

bool passes (const std::string& document, size_t maxBytes = 1 << 20)
{
    // A new parser for each call, so no state carries from one case to the next.
    StrictXml xml (maxBytes);
    return xml.parse (document.data(), document.size());
}

// Notes each event as text: its kind, depth and bytes.
class Recorder : public StrictXml::Handler
{
public:
    // Holds references, so the parser and the document must outlive the recorder.
    explicit Recorder (StrictXml& parser, const std::string& doc) : xml (parser), document (doc) {}

    void startElement (const char* tag, const char**) override
    {
        add ("start " + std::string (tag));

        // Calling refuse from inside the callback stops the parse at the named tag.
        if (std::string (tag) == refuseAt)
            xml.refuse();
    }

    void endElement (const char* tag) override { add ("end " + std::string (tag)); }
    void characterData (const char* data, int length) override { add ("text " + std::string (data, (size_t) length)); }
    void startCdata() override { add ("cdata"); }
    void endCdata() override { add ("cdata end"); }

    std::string refuseAt;
    std::vector<std::string> events;

private:
    void add (const std::string& event)
    {
        // The index and count are offsets into the document given to parse, so substr yields the
        // event's source text, e.g. &#65; for a reference reported as A.
        const auto bytes = document.substr ((size_t) xml.getEventByteIndex(), (size_t) xml.getEventByteCount());
        events.push_back (event + " @" + std::to_string (xml.getDepth()) + " [" + bytes + "]");
    }

    StrictXml& xml;
    const std::string& document;
};
} // namespace

TEST (StrictXml, RefusesWhatTheFrameworkCannotReadSafely)
{
    struct Case
    {
        const char* name;
        std::string document;
        bool passes;
    };

    // Processing instructions pass only outside the root; 32 levels of nesting pass and 33 fail; a
    // 1000-byte cap admits exactly 1000 bytes and not 1001.
    const Case cases[] = {
        { "plain", "<?xml version=\"1.0\"?><r a=\"1\"><b>text</b><!-- c --><![CDATA[<x>]]></r>", true },
        { "DOCTYPE", "<!DOCTYPE r><r/>", false },
        { "DOCTYPE with an entity", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", false },
        { "processing instruction before the root", "<?pi x?><r/>", true },
        { "processing instruction after the root", "<r/><?pi x?>", true },
        { "processing instruction inside the root", "<r><?pi x?></r>", false },
        { "processing instruction deeper down", "<r><a><?pi?></a></r>", false },
        { "32 levels", nested (32), true },
        { "33 levels", nested (33), false },
        { "at the size cap", documentOf (1000), true },
        { "one byte over the size cap", documentOf (1001), false },
        { "empty", "", false },
        { "unclosed element", "<r><a></r>", false },
        { "text after the root", "<r/>x", false },
        { "undeclared entity", "<r>&e;</r>", false },
        { "invalid UTF-8", "<r>\xc0\xaf</r>", false },
        { "encoded surrogate", "<r>\xed\xa0\x80</r>", false },
        { "other encoding declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9</r>", false },
        { "zero byte", std::string ("<r>\0</r>", 8), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (passes (c.document, 1000), c.passes) << c.name;

    StrictXml xml (1000);
    // A null pointer with a nonzero length is refused.
    EXPECT_FALSE (xml.parse (nullptr, 5));
}

TEST (StrictXml, LongDocumentsAreReadWhole)
{
    // Longer than expat reads at once, with an element across the boundary.
    const auto document = "<r>" + std::string ((1 << 16) - 5, 'x') + "<abcdef/>" + std::string (1 << 17, 'y') + "</r>";
    // The text before the element is 2^16 - 5 bytes, which with <r> puts <abcdef/> at byte 65534,
    // so the element straddles the 65536 boundary. The cap equals the document's size.
    StrictXml xml (document.size());
    Recorder recorder (xml, document);
    ASSERT_TRUE (xml.parse (document.data(), document.size(), recorder));
    // Finding the element with all nine of its bytes shows its event was not split across reads;
    // its depth is 2 because r is 1.
    EXPECT_NE (std::find (recorder.events.begin(), recorder.events.end(), "start abcdef @2 [<abcdef/>]"), recorder.events.end());
}

TEST (StrictXml, HandlerSeesEventsWithTheirDepthAndBytes)
{
    // An attribute, a character reference and a CDATA section, so each kind of event appears.
    const std::string document = "<r><a k=\"v\">t&#65;<![CDATA[c]]></a></r>";
    StrictXml xml (document.size());
    Recorder recorder (xml, document);
    ASSERT_TRUE (xml.parse (document.data(), document.size(), recorder));

    // The reference splits the text into two events, and CDATA start and end are events of their
    // own whose bytes are their delimiters. Depth counts the element being opened or closed, so r
    // is 1 and a is 2.
    const std::vector<std::string> expected {
        "start r @1 [<r>]",
        "start a @2 [<a k=\"v\">]",
        "text t @2 [t]",
        "text A @2 [&#65;]",
        "cdata @2 [<![CDATA[]",
        "text c @2 [c]",
        "cdata end @2 []]>]",
        "end a @2 [</a>]",
        "end r @1 [</r>]",
    };
    EXPECT_EQ (recorder.events, expected);
}

TEST (StrictXml, HandlerMayRefuseAndHearsNothingMore)
{
    const std::string document = "<r><a/><b/><c/></r>";
    StrictXml xml (document.size());
    Recorder recorder (xml, document);
    recorder.refuseAt = "a";
    // The parse returns false, and b and c are never reported.
    EXPECT_FALSE (xml.parse (document.data(), document.size(), recorder));
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "start r @1 [<r>]", "start a @2 [<a/>]" }));

    // The same parser reads the next document afresh.
    const std::string next = "<r/>";
    Recorder second (xml, next);
    EXPECT_TRUE (xml.parse (next.data(), next.size(), second));
    // For an empty element the end event covers no bytes, since the start event reports all of
    // <r/>.
    EXPECT_EQ (second.events, (std::vector<std::string> { "start r @1 [<r/>]", "end r @1 []" }));
}

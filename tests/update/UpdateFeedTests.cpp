/*
 * Checks how UpdateFeed turns feed text into the fields of one product, and how UpdateOffer, made
 * from a read feed and the running version, decides whether to offer an update and lays out its
 * texts. The helpers build feeds from parts: feedWith wraps products in a root element, product
 * writes one product element with a file name, a version and any extra children, and offerFor
 * reads a feed and makes the offer. The case tables fix root and tag matching, the limits of the
 * strict reader, version comparison, file-name rules, the price text and the layout of the notes
 * and the notice.
 */
#include <gtest/gtest.h>

#include "update/UpdateFeed.h"
#include "update/UpdateOffer.h"

#include <iterator>

namespace
{
// The default root is the one the reader expects; the tests pass other roots to check its
// matching.
juce::String feedWith (const juce::String& products, const juce::String& root = "updates")
{
    return "<?xml version=\"1.0\"?><" + root + ">" + products + "</" + root + ">";
}

// The extra children go after the version element inside the product, so later elements can
// override or add to earlier ones.
juce::String product (const juce::String& version, const juce::String& extra = {}, const juce::String& id = "fwin")
{
    return "<product id=\"" + id + "\"><filenamex64>Ferrowin_setup</filenamex64><version>" + version + "</version>" + extra + "</product>";
}

// Uses EXPECT because gtest's ASSERT cannot be used in a function that returns a value. An
// unreadable feed is reported and the offer is still made.
UpdateOffer offerFor (const juce::String& feedText, const juce::String& current = "2.2.2.2")
{
    UpdateFeed feed;
    EXPECT_TRUE (feed.read (feedText));
    return UpdateOffer (feed, current);
}
} // namespace

TEST (UpdateFeed, RootAndProductMatching)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool readable;
        const char* version;
    };

    // The root name matches in any letter case, but the product tag, the version tag and the id
    // value match only exactly. A feed whose product does not match is still readable and leaves
    // version empty. A version holding a child element reads as empty, an empty element keeps the
    // earlier value, and a later non-empty element replaces it.
    const Case cases[] = {
        { "plain", feedWith (product ("3.0")), true, "3.0" },
        { "root in capitals", feedWith (product ("3.0"), "UPDATES"), true, "3.0" },
        { "root in mixed case", feedWith (product ("3.0"), "UpDates"), true, "3.0" },
        { "other root", feedWith (product ("3.0"), "update"), false, "" },
        { "not xml", "this is not a feed", false, "" },
        { "empty", "", false, "" },
        { "truncated", "<updates><product id=\"fwin\"><version>3.0</version>", false, "" },
        { "id in capitals", feedWith (product ("3.0", {}, "FWIN")), true, "" },
        { "other product", feedWith (product ("3.0", {}, "other")), true, "" },
        { "no id", feedWith ("<product><version>3.0</version></product>"), true, "" },
        { "product tag in capitals", feedWith ("<Product id=\"fwin\"><version>3.0</version></Product>"), true, "" },
        { "version tag in capitals", feedWith ("<product id=\"fwin\"><Version>3.0</Version></product>"), true, "" },
        { "other elements ignored", feedWith ("<news>x</news><!-- c --><product id=\"fwin\" x=\"1\"><junk>1</junk><version>3.1</version></product>"), true, "3.1" },
        { "entities decoded", feedWith (product ("3&#46;2")), true, "3.2" },
        { "element as first child", feedWith ("<product id=\"fwin\"><version><b>3</b></version></product>"), true, "" },
        { "empty element keeps earlier value", feedWith ("<product id=\"fwin\"><version>3.3</version><version/></product>"), true, "3.3" },
        { "later element replaces", feedWith ("<product id=\"fwin\"><version>3.3</version><version>3.4</version></product>"), true, "3.4" },
    };

    // A fresh feed for each case, so version is empty unless this case's text set it.
    for (const auto& c : cases)
    {
        UpdateFeed feed;
        EXPECT_EQ (feed.read (c.text), c.readable) << c.name;
        EXPECT_EQ (feed.version, juce::String (c.version)) << c.name;
    }
}

TEST (UpdateFeed, OnlyStrictlyWellFormedFeedsAreRead)
{
    // levels counts the root: nested (32) is the root with 31 a elements inside it, the deepest
    // accepted, and 33 is refused.
    const auto nested = [] (int levels)
    {
        // Each level is opened and closed again, so the 50,000-level case is well formed and
        // refused only for its depth.
        return "<updates>" + juce::String::repeatedString ("<a>", levels - 1) + juce::String::repeatedString ("</a>", levels - 1) + "</updates>";
    };

    // Elements of as many distinct tag names, or one element with as many distinct attribute names.
    const auto namedElements = [] (int count)
    {
        juce::String text;

        for (int i = 0; i < count; ++i)
            text << "<e" << i << "/>";

        return text;
    };

    const auto namedAttributes = [] (int count)
    {
        juce::MemoryOutputStream text;

        // One element per attribute name, so each of the 200,000 elements brings a new distinct
        // name.
        for (int i = 0; i < count; ++i)
            text << "<e a" << i << "=\"\"/>";

        return text.toString();
    };

    struct Case
    {
        const char* name;
        juce::String text;
        bool readable;
    };

    // Several of these hang the framework's own reader, overflow its stack or read past its end.
    const Case cases[] = {
        { "empty processing instruction and text", "<r><?"
                                                   "?>a",
          false },
        { "empty processing instruction in the root", "<updates><?"
                                                      "?>a</updates>",
          false },
        { "processing instruction and text in the root", feedWith ("<?pi x?>a" + product ("3.0")), false },
        { "processing instruction in a product", feedWith ("<product id=\"fwin\"><?pi?><version>3.0</version></product>"), false },
        { "processing instruction before the root", "<?pi x?><updates>" + product ("3.0") + "</updates>", true },
        { "truncated character reference", "<updates><product id=\"fwin\"><version>3.0&#x", false },
        { "truncated decimal reference", "<updates><product id=\"fwin\"><version>3.0&#", false },
        { "50,000 unclosed elements", "<updates>" + juce::String::repeatedString ("<a>", 50000), false },
        { "50,000 closed elements", nested (50000), false },
        { "32 levels", nested (32), true },
        { "33 levels", nested (33), false },
        { "doctype", "<!DOCTYPE updates><updates>" + product ("3.0") + "</updates>", false },
        { "internal entity", "<!DOCTYPE updates [<!ENTITY v \"3.0\">]><updates><product id=\"fwin\"><version>&v;</version></product></updates>", false },
        { "undeclared entity", feedWith (product ("&v;")), false },
        { "text after the root", feedWith (product ("3.0")) + "junk", false },
        { "two roots", feedWith (product ("3.0")) + "<updates/>", false },
        { "mismatched end tag", "<updates><product id=\"fwin\"><version>3.0</vers></product></updates>", false },
        { "repeated attribute", "<updates><product id=\"fwin\" id=\"x\"><version>3.0</version></product></updates>", false },
        { "character 0 by reference", feedWith (product ("3&#0;")), false },
        { "start tag of 64 KiB", "<updates a=\"" + juce::String::repeatedString ("x", 65536 - 14) + "\">" + product ("3.0") + "</updates>", true },
        { "longer start tag", "<updates a=\"" + juce::String::repeatedString ("x", 65536 - 13) + "\">" + product ("3.0") + "</updates>", false },
        { "4 MiB of references in an attribute", "<updates a=\"" + juce::String::repeatedString ("&amp;", (4 << 20) / 5) + "\">" + product ("3.0") + "</updates>", false },
        { "1,024 names", "<updates>" + namedElements (1024 - 5) + product ("3.0") + "</updates>", true },
        { "1,025 names", "<updates>" + namedElements (1024 - 4) + product ("3.0") + "</updates>", false },
        { "200,000 attribute names", "<updates>" + namedAttributes (200000) + product ("3.0") + "</updates>", false },
        { "4 MiB of references in text", feedWith (product ("3.0", "<releasenotes>" + juce::String::repeatedString ("&amp;", (4 << 20) / 5) + "</releasenotes>")), true },
        { "another encoding declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><updates>" + product (juce::String::fromUTF8 ("3.0\xc3\xa9")) + "</updates>", true },
        { "utf-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><updates>" + product ("3.0") + "</updates>", true },
    };

    // Both outcomes are checked for every case, in either direction.
    for (const auto& c : cases)
    {
        UpdateFeed feed;
        EXPECT_EQ (feed.read (c.text), c.readable) << c.name;

        // A refused feed must leave version empty, even when its product came before the point
        // where reading failed, as in the case with text after the root.
        if (! c.readable)
            EXPECT_EQ (feed.version, "") << c.name;
    }

    UpdateFeed declared;
    // The next-to-last case declares ISO-8859-1. Its non-ASCII version must come back exactly as
    // the UTF-8 bytes that were written.
    ASSERT_TRUE (declared.read (cases[std::size (cases) - 2].text));
    EXPECT_EQ (declared.version, juce::String::fromUTF8 ("3.0\xc3\xa9")); // read as UTF-8 whatever the declaration says
}

TEST (UpdateFeed, SeveralProductsAndEarlierNotes)
{
    const auto text = feedWith (
        product ("3.0", "<price>49</price><releasenotes>first</releasenotes>"
                        "<previous><releasenotes id=\"2.2.2.1\">one</releasenotes><other id=\"x\">no</other>"
                        "<releasenotes id=\"skip\"/><releasenotes>no id</releasenotes></previous>")
        + product ("9.9", {}, "other")
        + "<product id=\"fwin\"><version>3.1</version><previous><releasenotes id=\"2.2.2.0\">two</releasenotes></previous></product>");

    UpdateFeed feed;
    // There are two products with the expected id. Fields set by the later one replace earlier
    // values, and fields it lacks keep the first one's.
    ASSERT_TRUE (feed.read (text));
    EXPECT_EQ (feed.fileName, "Ferrowin_setup");
    // The later product's 3.1 replaces 3.0, while file name, price and first notes come from the
    // first product.
    EXPECT_EQ (feed.version, "3.1");
    EXPECT_EQ (feed.price, "49");
    EXPECT_EQ (feed.releaseNotes, "first");
    // Earlier notes build up across both products in document order. An empty entry with an id is
    // skipped, an entry without an id is kept with an empty id, and other elements inside previous
    // are ignored.
    ASSERT_EQ (feed.earlierNotes.size(), 3u);
    EXPECT_EQ (feed.earlierNotes[0].id, "2.2.2.1");
    EXPECT_EQ (feed.earlierNotes[0].text, "one");
    EXPECT_EQ (feed.earlierNotes[1].id, "");
    EXPECT_EQ (feed.earlierNotes[1].text, "no id");
    EXPECT_EQ (feed.earlierNotes[2].id, "2.2.2.0");
    EXPECT_EQ (feed.earlierNotes[2].text, "two");
}

TEST (UpdateOffer, Versions)
{
    struct Case
    {
        const char* available;
        const char* current;
        bool offered;
        const char* shownAvailable;
        const char* shownCurrent;
    };

    const Case cases[] = {
        { "2.3", "2.2.2.2", true, "2.3.0.0", "2.2.2.2" },
        { "2.2.2.2", "2.2.2.2", false, "2.2.2.2", "2.2.2.2" },
        { "2.2.2.2", "2.2.2.2 beta 3", true, "2.2.2.2", "2.2.2.2" },
        { "2.2.2.1", "2.2.2.2 beta", false, "2.2.2.1", "2.2.2.2" },
        { "2.2.2.10", "2.2.2.2", true, "2.2.2.10", "2.2.2.2" },
        { "2.10.0.0", "3.0.0.0", false, "2.10.0.0", "3.0.0.0" },
        { "3.0.0.0", "2.10.0.0", true, "3.0.0.0", "2.10.0.0" },
        { "10", "9.9.9.9", true, "10.0.0.0", "9.9.9.9" },
        { "2.2.2.2.1", "2.2.2.2", true, "2.2.2.2.1", "2.2.2.2" },
        { "2.2.2.2.0", "2.2.2.2", false, "2.2.2.2.0", "2.2.2.2" },
        { "2.2", "2.2.0.0", false, "2.2.0.0", "2.2.0.0" },
        { "", "2.2.2.2", false, ".0.0.0", "2.2.2.2" },
        { "99999999999999999999999.0", "2.2.2.2", true, "99999999999999999999999.0.0.0", "2.2.2.2" },
        { "3x.0", "2.2.2.2", true, "3x.0.0.0", "2.2.2.2" },
        { "junk", "2.2.2.2", false, "junk.0.0.0", "2.2.2.2" },
        { "2. 3", "2.2.2.2", true, "2. 3.0.0", "2.2.2.2" }, // white space before a part's digits is skipped
        { "2.\t1", "2.2.2.2", false, "2.\t1.0.0", "2.2.2.2" },
        { "2..3", "2.0.2", true, "2..3.0", "2.0.2.0" }, // an empty part is 0
    };

    // Each case reads a fresh feed with that single version and compares it against the given
    // running version.
    for (const auto& c : cases)
    {
        auto offer = offerFor (feedWith (product (c.available)), c.current);
        EXPECT_EQ (offer.isUpdateAvailable(), c.offered) << c.available << " vs " << c.current;
        EXPECT_EQ (offer.getAvailableVersion(), juce::String (c.shownAvailable)) << c.available;
        EXPECT_EQ (offer.getCurrentVersion(), juce::String (c.shownCurrent)) << c.current;
    }
}

TEST (UpdateOffer, NoMatchingProductOffersNothing)
{
    // A product with another id, or a matching product with no version, offers nothing.
    EXPECT_FALSE (offerFor (feedWith (product ("9.0", {}, "other"))).isUpdateAvailable());
    EXPECT_FALSE (offerFor (feedWith ("<product id=\"fwin\"><filenamex64>a</filenamex64></product>")).isUpdateAvailable());
}

TEST (UpdateOffer, FileNameMustBePlain)
{
    struct Case
    {
        juce::String name;
        bool plain;
    };

    // The accepted names here use only ASCII letters, digits, underscore, dash and inner dots, and
    // are 1 to 100 characters long. A leading dot, a separator, a space, an escape or query
    // character, a semicolon or a non-ASCII letter makes a name not plain.
    const Case cases[] = {
        { "Ferrowin_setup", true },
        { "Ferrowin-2.3.0_x64", true },
        { juce::String::repeatedString ("a", 100), true },
        { juce::String::repeatedString ("a", 101), false },
        { "", false },
        { ".hidden", false },
        { "..", false },
        { "../evil", false },
        { "dir/setup", false },
        { "dir\\setup", false },
        { "/abs", false },
        { "a b", false },
        { "a&f=b", false },
        { "a%2f", false },
        { "setup;rm", false },
        { juce::String (juce::CharPointer_UTF8 ("s\xc3\xa9tup")), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (UpdateOffer::isPlainFileName (c.name), c.plain) << c.name;

        // The feed is read with an empty file name, which is then set directly, so the offer's
        // verdict depends on the name alone: an update is offered only for a plain name.
        auto feed = feedWith ("<product id=\"fwin\"><filenamex64></filenamex64><version>9.0</version></product>");
        UpdateFeed parsed;
        ASSERT_TRUE (parsed.read (feed));
        parsed.fileName = c.name;
        EXPECT_EQ (UpdateOffer (parsed, "2.2.2.2").isUpdateAvailable(), c.plain) << c.name;
    }
}

TEST (UpdateOffer, PriceText)
{
    const juce::String free = "This is a free update.";
    const auto paid = [] (const juce::String& price)
    { return "This is a paid update. The price for this update is " + price + " Euro ex. VAT."; };

    struct Case
    {
        juce::String priceElement;
        const char* available;
        juce::String expected;
    };

    // The update is paid only when the first version part is above the running one's (2 here) and
    // the price is not empty, blank or exactly 0. The price is shown as written, spaces and comma
    // included, so " 0" counts as a paid price. A leading space before the first part's digits is
    // skipped, so " 3" counts as 3.
    const Case cases[] = {
        { "<price>49</price>", "3.0.0.0", paid ("49") },
        { "<price> 49,00 </price>", "3", paid (" 49,00 ") },
        { "<price>49</price>", "2.3.0.0", free },
        { "<price>49</price>", "1.0", free },
        { "<price>0</price>", "3.0.0.0", free },
        { "<price> 0</price>", "3.0.0.0", paid (" 0") },
        { "<price></price>", "3.0.0.0", free },
        { "<price>   </price>", "3.0.0.0", free },
        { "", "3.0.0.0", free },
        { "<price>49</price>", "10.0", paid ("49") },
        { "<price>49</price>", " 3", paid ("49") },
        { "<price>49</price>", " 2. 9", free },
    };

    for (const auto& c : cases)
    {
        auto offer = offerFor (feedWith (product (c.available, c.priceElement)));
        EXPECT_EQ (offer.getPriceText(), c.expected) << c.priceElement << " " << c.available;
    }

    // The first parts compare as numbers: 10 is after 9.
    EXPECT_EQ (offerFor (feedWith (product ("10.0", "<price>49</price>"))).getPriceText(), paid ("49"));
    // A first part of 9 against a running 10 is free, because only a first part above the running
    // one's is paid.
    EXPECT_EQ (offerFor (feedWith (product ("9.0", "<price>49</price>")), "10.0.0.0").getPriceText(), free);
}

TEST (UpdateOffer, ReleaseNotesLayout)
{
    struct Case
    {
        const char* name;
        juce::String extra;
        juce::String notes;
    };

    // A dash followed by a blank gets a line break before it, and a dash followed by anything else
    // does not. Earlier notes follow a heading; each entry adds a blank line, its id and a line
    // break before its text, and the dash rule then breaks again before a leading "- ".
    const Case cases[] = {
        { "no earlier notes", "<releasenotes>Fixes.</releasenotes>", "Fixes." },
        { "dash lines", "<releasenotes>New:- one- two</releasenotes>", "New:\r\n- one\r\n- two" },
        { "dash without blank", "<releasenotes>a-b -c</releasenotes>", "a-b -c" },
        { "seven character id with dash text",
          "<releasenotes>Now.</releasenotes><previous><releasenotes id=\"2.2.2.1\">- fixed</releasenotes></previous>",
          "Now.\r\n\r\nPrevious release notes:\r\n\r\n2.2.2.1\r\n\r\n- fixed" },
        { "long id kept whole",
          "<previous><releasenotes id=\"2.2.2.10\">Text</releasenotes></previous>",
          "\r\n\r\nPrevious release notes:\r\n\r\n2.2.2.10\r\nText" },
        { "short id",
          "<previous><releasenotes id=\"2.3\">Text</releasenotes><releasenotes id=\"2.2\">More</releasenotes></previous>",
          "\r\n\r\nPrevious release notes:\r\n\r\n2.3\r\nText\r\n\r\n2.2\r\nMore" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (offerFor (feedWith (product ("3.0", c.extra))).getReleaseNotes(), c.notes) << c.name;
}

TEST (UpdateOffer, NoticeText)
{
    auto offer = offerFor (feedWith (product ("2.3", "<price>49</price><releasenotes>Better.- Faster</releasenotes>")));
    // The notice stacks a heading, both shown versions, the price text and the notes, with blank
    // lines between them and a final line break.
    EXPECT_EQ (offer.getNoticeText(),
               "A new version is available!\r\n\r\nCurrent version = 2.2.2.2\r\nAvailable version = 2.3.0.0\r\n\r\n"
               "This is a free update.\r\n\r\nRelease notes for this version:\r\nBetter.\r\n- Faster\r\n");

    // The running version is written with no space before beta, but the notice shows a space
    // before it.
    auto beta = offerFor (feedWith (product ("2.2.2.2", "<price>49</price><releasenotes>x</releasenotes>")), "2.2.2.2beta");
    EXPECT_TRUE (beta.isUpdateAvailable());
    EXPECT_EQ (beta.getNoticeText(),
               "A new version is available!\r\n\r\nCurrent version = 2.2.2.2 beta\r\nAvailable version = 2.2.2.2\r\n\r\n"
               "This is a free update.\r\n\r\nRelease notes for this version:\r\nx\r\n");

    // With no release notes the section is still written, ending in an empty line.
    auto paid = offerFor (feedWith (product ("3", "<price>49</price>")), "2.2");
    EXPECT_EQ (paid.getNoticeText(),
               "A new version is available!\r\n\r\nCurrent version = 2.2.0.0\r\nAvailable version = 3.0.0.0\r\n\r\n"
               "This is a paid update. The price for this update is 49 Euro ex. VAT.\r\n\r\nRelease notes for this version:\r\n\r\n");
}

TEST (UpdateOffer, HugeReleaseNotesAreLaidOutWhole)
{
    // 4 MiB of "- ", the most a feed may hold.
    const auto dashes = juce::String::repeatedString ("- ", 2 << 20);
    EXPECT_EQ (offerFor (feedWith (product ("3.0", "<releasenotes>" + dashes + "</releasenotes>"))).getReleaseNotes(),
               juce::String::repeatedString ("\r\n- ", 2 << 20));

    // 100,000 earlier entries, each laid out in full and in order after the heading.
    const auto entries = juce::String::repeatedString ("<releasenotes id=\"1\">- x</releasenotes>", 100000);
    EXPECT_EQ (offerFor (feedWith (product ("3.0", "<previous>" + entries + "</previous>"))).getReleaseNotes(),
               "\r\n\r\nPrevious release notes:" + juce::String::repeatedString ("\r\n\r\n1\r\n\r\n- x", 100000));
}

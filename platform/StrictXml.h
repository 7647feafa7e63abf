#pragma once

#include <juce_core/juce_core.h>

#include <memory>

struct XML_ParserStruct;

// Reads XML from outside with expat, strictly: a document passes only when it is well-formed
// UTF-8 (whatever its declaration says), of at most maxBytes, without a DOCTYPE, at most maxDepth
// elements deep, and without a processing instruction inside its root element. A reader sees the
// document's events through a Handler, and may refuse the document from any of them.
class StrictXml
{
public:
    static constexpr int maxDepth = 32;

    // Called for each event of a document that has passed so far; after a refusal, for none.
    class Handler
    {
    public:
        virtual ~Handler() = default;

        virtual void startElement (const char* tag, const char** attributes);
        virtual void endElement (const char* tag);
        virtual void characterData (const char* data, int length);
        virtual void startCdata();
        virtual void endCdata();
    };

    explicit StrictXml (size_t maxBytes);
    ~StrictXml();

    // True when the document passes and no handler refused it.
    bool parse (const char* utf8, size_t numBytes, Handler& handler);
    bool parse (const char* utf8, size_t numBytes);

    // Ends the parse: the document does not pass.
    void refuse();

    // Of the event being handled: how deep it lies (the root element is at depth 1), where its
    // bytes start in the document and how many there are.
    int getDepth() const noexcept { return depth; }
    juce::int64 getEventByteIndex() const;
    int getEventByteCount() const;

private:
    struct ParserDeleter
    {
        void operator() (XML_ParserStruct* parser) const;
    };

    struct Callbacks;

    const size_t maxBytes;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser;
    Handler* handler = nullptr;
    int depth = 0;
    bool refused = false;

    JUCE_DECLARE_NON_COPYABLE (StrictXml)
};

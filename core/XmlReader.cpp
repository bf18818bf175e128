/*
 * Turns a block of bytes into an element tree in two stages: an encoding is picked from the
 * leading bytes or a full UTF-8 check, then one expat pass runs callbacks that build the tree. The
 * callbacks share a stack of open elements and a text buffer. Each accepted tag first flushes the
 * buffer into the innermost open element, which keeps text and children in document order. A
 * refusal sets a flag and stops expat, so the caller gets nothing and the partial tree dies with
 * the builder.
 */
#include "core/XmlReader.h"

#include <expat.h>

#include <vector>

namespace
{
// Builds the element tree while expat reads; stops the parse at the first thing refused.
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser p, int limit) : parser (p), maxNesting (limit)
    {
        // Expat hands this pointer to the callbacks as userData, so the builder must stay at this
        // address until parsing ends.
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characterData);
        XML_SetStartDoctypeDeclHandler (parser, refuseDoctype);
        XML_SetEntityDeclHandler (parser, refuseEntity);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    // Gives up ownership of the root, so a second call returns null.
    std::unique_ptr<juce::XmlElement> takeRoot()
    {
        return refused || ! open.empty() ? nullptr : std::move (root);
    }

private:
    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    static juce::String text (const XML_Char* s) { return juce::String::fromUTF8 (s); }

    static void startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& builder = of (userData);

        // The stack size is the number of open ancestors: with a limit of 2, a root and its child
        // pass, while a grandchild finds two open elements and is refused.
        if ((int) builder.open.size() >= builder.maxNesting)
            return builder.refuse();

        builder.flushText();

        auto element = std::make_unique<juce::XmlElement> (text (name));

        // Names and values alternate and a null ends the array, hence the step of two.
        for (auto** a = attributes; a[0] != nullptr; a += 2)
            element->setAttribute (text (a[0]), text (a[1]));

        auto* raw = element.get();

        if (builder.open.empty())
            builder.root = std::move (element);
        else
            builder.open.back()->addChildElement (element.release());

        builder.open.push_back (raw);
    }

    static void endElement (void* userData, const XML_Char*)
    {
        auto& builder = of (userData);
        // The flush must precede the pop, or the text would land in the parent, or find no open
        // element when the root closes.
        builder.flushText();
        builder.open.pop_back();
    }

    static void characterData (void* userData, const XML_Char* s, int length)
    {
        auto& builder = of (userData);

        // Keeping text only inside an element guarantees flushText an open.back() whenever the
        // buffer is not empty.
        if (! builder.open.empty())
            builder.pendingText.append (s, (size_t) length);
    }

    static void refuseDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse();
    }

    static void refuseEntity (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                              const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse();
    }

    void refuse()
    {
        refused = true;
        // XML_FALSE makes the stop final, so XML_Parse reports an error rather than a suspended
        // parse.
        XML_StopParser (parser, XML_FALSE);
    }

    // Expat hands text over in pieces; one text element per run, as the framework makes.
    void flushText()
    {
        if (pendingText.empty())
            return;

        auto content = juce::String::fromUTF8 (pendingText.data(), (int) pendingText.size());
        pendingText.clear();

        // A run with one visible character is kept whole, so " x " stays three characters long.
        if (content.containsNonWhitespaceChars())
            open.back()->addTextElement (content);
    }

    XML_Parser parser;
    const int maxNesting;
    bool refused = false;
    std::unique_ptr<juce::XmlElement> root;
    // The path from the root to the innermost open element; the tree under root owns them.
    std::vector<juce::XmlElement*> open;
    std::string pendingText;
};

struct ParserDeleter
{
    void operator() (XML_Parser p) const { XML_ParserFree (p); }
};

bool isUtf16ByteOrderMark (const juce::uint8* bytes, size_t numBytes)
{
    return numBytes >= 2 && ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe));
}

bool isUtf8ByteOrderMark (const juce::uint8* bytes, size_t numBytes)
{
    return numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf;
}
} // namespace

//==============================================================================
bool XmlReader::isValidUtf8 (const void* data, size_t numBytes) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        // The minimum is the smallest code point that needs this length, which exposes overlong
        // forms: c0 80 decodes to 0, below 0x80.
        juce::uint32 codePoint = 0, minimum = 0;

        if ((lead & 0xe0) == 0xc0)
            extra = 1, codePoint = lead & 0x1fu, minimum = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, codePoint = lead & 0x0fu, minimum = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, codePoint = lead & 0x07u, minimum = 0x10000;
        else
            return false;

        // Since i < numBytes the subtraction cannot wrap. A final e2 82 leaves 2 bytes where extra
        // is 2, so it fails before a third is read.
        if (numBytes - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

            // Each continuation byte adds six bits: e2 82 ac goes from 2 to 0x82 to 0x20ac.
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }

        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> XmlReader::parse (const void* data, size_t numBytes, Encoding encoding, int maxNesting)
{
    // XML_Parse takes its length as an int, so larger input is turned away before the cast.
    if (data == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const char* expatEncoding = "UTF-8";

    if (encoding == Encoding::detect && isUtf16ByteOrderMark (bytes, numBytes))
    {
        expatEncoding = "UTF-16";
    }
    else
    {
        // The mark goes first, because the blank-skipping loop would stop at it.
        if (isUtf8ByteOrderMark (bytes, numBytes))
            bytes += 3, numBytes -= 3;

        // The framework's parser allowed blank lines before the declaration; expat does not.
        while (numBytes > 0 && (*bytes == ' ' || *bytes == '\t' || *bytes == '\r' || *bytes == '\n'))
            ++bytes, --numBytes;

        // Latin-1 has a character for every high byte, so a lone e9 is read as a letter where
        // UTF-8 would fail.
        if (encoding == Encoding::detect && ! isValidUtf8 (bytes, numBytes))
            expatEncoding = "ISO-8859-1";
    }

    // The named encoding overrides the document's own declaration, as the framework ignored it too.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser (XML_ParserCreate (expatEncoding));

    if (parser == nullptr)
        return {};

    TreeBuilder builder (parser.get(), maxNesting);

    // XML_TRUE marks the data as complete, so a truncated document is an error here instead of a
    // wait for more.
    if (XML_Parse (parser.get(), reinterpret_cast<const char*> (bytes), (int) numBytes, XML_TRUE) != XML_STATUS_OK)
        return {};

    return builder.takeRoot();
}

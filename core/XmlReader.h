#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/*  Reads XML that comes from outside the plug-in (host state chunks, preset
    files) into the framework's XmlElement tree. The framework's own parser
    reads past the end of some truncated text, expands entities until the stack
    overflows and loops on some processing instructions, so such text is parsed
    by expat instead: a document type declaration is refused (so no entity
    exists beyond the predefined ones and character references), and so is any
    document nested deeper than the given limit or not well-formed.

    Whitespace-only text is dropped, as the framework's parser does.
*/
class XmlReader
{
public:
    /** How the bytes are decoded. */
    enum class Encoding
    {
        utf8,    // always UTF-8, whatever the document declares
        detect,  // a UTF-16 byte-order mark, else UTF-8 when valid, else Latin-1
    };

    /** The root element, or nothing when the text is not one well-formed, shallow enough document. Any thread. */
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes, Encoding encoding, int maxNesting);

    /** True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF). */
    static bool isValidUtf8 (const void* data, size_t numBytes) noexcept;
};

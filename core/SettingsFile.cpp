/*
 * Converts between a flat set of string pairs and an XML document with one element per pair.
 * Reading takes size-limited bytes, parses them and collects the pairs; writing builds the tree
 * and hands it to the framework to store. Both directions treat a value that is itself XML as a
 * child element, so it survives the round trip.
 */
#include "core/SettingsFile.h"

#include "core/RegularFile.h"
#include "core/XmlReader.h"

namespace
{
// The framework's names.
constexpr const char* fileTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

// Values are flat; only a value stored as XML adds levels.
constexpr int maxElementNesting = 32;

// Null means plain text: "0.75" does not parse and stays an attribute, while "<a/>" becomes an
// element.
std::unique_ptr<juce::XmlElement> asXml (const juce::String& value)
{
    return XmlReader::parse (value.toRawUTF8(), value.getNumBytesAsUTF8(), XmlReader::Encoding::utf8, maxElementNesting);
}
} // namespace

std::optional<juce::StringPairArray> SettingsFile::read (const juce::File& file)
{
    const auto bytes = RegularFile::read (file, maxFileBytes);

    if (! bytes.has_value())
        return {};

    const auto root = XmlReader::parse (bytes->getData(), bytes->getSize(), XmlReader::Encoding::detect, maxElementNesting);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (fileTag))
        return {};

    // Keys are case-sensitive, so "Scale" and "scale" stay separate; a repeated name keeps its
    // last value.
    juce::StringPairArray values { false };

    for (auto* element : root->getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase (valueTag))
            continue;

        const auto name = element->getStringAttribute (nameAttribute);

        if (name.isEmpty())
            continue;

        // A child element wins over the attribute, and only the first one counts. It is flattened
        // to one line without a header, text that write() can parse again.
        auto* child = element->getFirstChildElement();
        values.set (name, child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                           : element->getStringAttribute (valueAttribute));
    }

    return values;
}

bool SettingsFile::write (const juce::File& file, const juce::StringPairArray& values)
{
    juce::XmlElement document (fileTag);

    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = document.createNewChildElement (valueTag);
        element->setAttribute (nameAttribute, values.getAllKeys()[i]);

        // As the framework stores them: a value that is itself XML goes in as an element.
        if (auto xml = asXml (values.getAllValues()[i]))
            element->addChildElement (xml.release());
        else
            element->setAttribute (valueAttribute, values.getAllValues()[i]);
    }

    return document.writeTo (file, {});
}

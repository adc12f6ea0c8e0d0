// An XML document that owns its parser tree (or wraps one owned elsewhere); parses and prints text.
#pragma once

#include <cstddef>
#include <string>

#include "tw/XMLElement.h"
#include "tw/XMLNode.h"

namespace tinyxml2 {
class XMLDocument;
}

namespace tw {

class XMLDocument : public XMLNode {
public:
    // Texts longer than this are refused unparsed; no record comes near it.
    static constexpr std::size_t maxTextSize = 64u * 1024u * 1024u;

    XMLDocument();
    explicit XMLDocument(tinyxml2::XMLDocument* document);
    ~XMLDocument() override;

    XMLDocument(const XMLDocument&) = delete;
    XMLDocument& operator=(const XMLDocument&) = delete;

    // Replaces the content; false for text that is not well-formed XML, nests too deep or is too long.
    bool parseXMLString(const std::string& text);
    std::string toXMLString(bool withDeclaration, bool indented) const;
    XMLElement rootElement();
    XMLElement appendChild(const std::string& name);

private:
    tinyxml2::XMLDocument* document() const;

    bool wrapped;
};

} // namespace tw

/*
 * Turns text into a tinyxml2 tree and back, and hands out XMLElement handles into that tree. A
 * document built by default owns its tree and deletes it, while one built around an existing
 * pointer leaves deletion to others. Handles only borrow nodes, so they must not be used after a
 * later parse or after the tree is deleted.
 */
#include "tw/XMLDocument.h"

#include <tinyxml2.h>

namespace tw {

XMLDocument::XMLDocument() : XMLNode(new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE)), wrapped(false) {}

XMLDocument::XMLDocument(tinyxml2::XMLDocument* doc) : XMLNode(doc), wrapped(true) {}

XMLDocument::~XMLDocument()
{
    if (!wrapped)
        delete document();
}

tinyxml2::XMLDocument* XMLDocument::document() const { return node != nullptr ? node->ToDocument() : nullptr; }

bool XMLDocument::parseXMLString(const std::string& text)
{
    tinyxml2::XMLDocument* doc = document();
    if (doc == nullptr)
        return false;
    if (text.size() > maxTextSize) {
        // Refused like a failed parse: the old content is gone either way.
        doc->Clear();
        return false;
    }
    // The parser refuses nesting deeper than TINYXML2_MAX_ELEMENT_DEPTH, so a hostile
    // text cannot exhaust the stack.
    return doc->Parse(text.c_str()) == tinyxml2::XML_SUCCESS;
}

std::string XMLDocument::toXMLString(bool withDeclaration, bool indented) const
{
    const tinyxml2::XMLDocument* doc = document();
    if (doc == nullptr)
        return std::string();
    // The second argument is tinyxml2's compact flag, hence the negation. The declaration has to
    // be pushed before the tree is printed.
    tinyxml2::XMLPrinter printer(nullptr, !indented, 0);
    if (withDeclaration)
        printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"");
    doc->Print(&printer);
    // CStrSize counts the closing NUL, which must not end up in the string.
    return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

XMLElement XMLDocument::rootElement()
{
    tinyxml2::XMLDocument* doc = document();
    if (doc == nullptr)
        return XMLElement();
    return XMLElement(doc->RootElement());
}

XMLElement XMLDocument::appendChild(const std::string& name)
{
    tinyxml2::XMLDocument* doc = document();
    if (doc == nullptr)
        return XMLElement();
    tinyxml2::XMLElement* child = doc->NewElement(name.c_str());
    return XMLElement(doc->InsertEndChild(child));
}

} // namespace tw

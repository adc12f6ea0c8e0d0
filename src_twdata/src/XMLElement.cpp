/*
 * Reads and writes elements of a tinyxml2 tree through small handles that own nothing. A reader
 * returns a handle to the element it read, or an invalid one when there was nothing to read, and
 * in that case leaves the output value alone so that earlier contents survive. Overloads taking a
 * child name look the child up first, and overloads taking a property record the outcome in its
 * present flag. Writers append nodes created by the element's own document, and numbers, booleans
 * and lists all pass through appendChildString as text.
 */
#include "tw/XMLElement.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstring>

#include "NumberText.h"
#include "tw/split_string.h"

namespace tw {
namespace {

// A separator that can neither start nor continue a number, so a number read in place stops at it.
bool endsNumbers(const std::string& separator)
{
    // Empty and longer separators go through split_string instead.
    if (separator.size() != 1)
        return false;
    // NUL is ruled out because strchr would find the terminator and the loop in readList would
    // step past the text. A digit is ruled out because, with separator "0", the text "102" has the
    // pieces "1" and "2" but would be read in place as 102.
    const char c = separator[0];
    return c != '\0' && c != '+' && c != '-' && !(c >= '0' && c <= '9') && c != ' ' && c != '\t' && c != '\n' &&
           c != '\r' && c != '\f' && c != '\v';
}

// Replaces the contents of out with the converted non-empty pieces of text. A null text returns
// false before the clear, so a missing element leaves the old list as it was.
template <typename T, typename Convert>
bool readList(const char* text, std::vector<T>& out, const std::string& separator, Convert convert)
{
    if (text == nullptr)
        return false;
    out.clear();
    if (endsNumbers(separator)) {
        // Same pieces as split_string gives, converted in place: LUTs run to thousands of entries.
        const char sep = separator[0];
        const char* piece = text;
        // With "3,,5," this stores 3, skips the second piece because the separator stands at its
        // start, stores 5, then meets the terminator, where nothing is stored and strchr finds no
        // further separator. The result is 3 and 5.
        for (;;) {
            const char* end = std::strchr(piece, sep);
            if (end != piece && *piece != '\0')
                out.push_back(convert(piece));
            if (end == nullptr)
                break;
            piece = end + 1;
        }
        return true;
    }
    for (const std::string& piece : split_string(text, separator)) {
        if (!piece.empty())
            out.push_back(convert(piece.c_str()));
    }
    return true;
}

// The exact inverse of readList for a non-empty list: no separator is written before the first
// value or after the last.
template <typename T>
std::string joinList(const std::vector<T>& values, const std::string& separator)
{
    std::string text;
    // The longest 32-bit value, -2147483648, takes 11 characters, so one allocation is enough and
    // the 16-byte buffer cannot run out.
    text.reserve(values.size() * (11 + separator.size()));
    char digits[16];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0)
            text += separator;
        // to_chars writes no terminator, so the text is appended by its end pointer.
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, values[i]);
        text.append(digits, r.ptr);
    }
    return text;
}

// Turns the validity of a read into the present flag. The value itself was already stored, or left
// alone, by the plain overload that produced result, so an absent property can still hold an
// earlier value.
template <typename T>
XMLElement mark(XMLElement result, property<T>& out)
{
    out.present = result.isValid();
    return result;
}

} // namespace

XMLElement::XMLElement() : XMLNode() {}

XMLElement::XMLElement(tinyxml2::XMLNode* n) : XMLNode(n) {}

// Null for an invalid handle and also for a node that is not an element, such as the document
// itself. Callers therefore test this pointer and not isValid().
tinyxml2::XMLElement* XMLElement::element() const { return node != nullptr ? node->ToElement() : nullptr; }

// Gives the text for numbers, booleans and lists, treating an empty element like a missing one.
// Both <Index/> and <Index></Index> yield null, so neither is converted to 0.
const char* XMLElement::numberText() const
{
    const tinyxml2::XMLElement* el = element();
    if (el == nullptr)
        return nullptr;
    const char* text = el->GetText();
    return (text != nullptr && *text != '\0') ? text : nullptr;
}

std::string XMLElement::elementName() const
{
    const tinyxml2::XMLElement* el = element();
    return el != nullptr ? std::string(el->Name()) : std::string();
}

// Looks at direct children only and takes the first match. Because an invalid handle gives another
// invalid handle, lookups can be chained and checked once at the end.
XMLElement XMLElement::getElement(const std::string& name)
{
    tinyxml2::XMLElement* el = element();
    if (el == nullptr)
        return XMLElement();
    return XMLElement(el->FirstChildElement(name.c_str()));
}

// Collects the matching direct children in document order; the list is empty when there are none
// or the handle is invalid.
std::vector<XMLElement> XMLElement::getElements(const std::string& name)
{
    std::vector<XMLElement> found;
    tinyxml2::XMLElement* el = element();
    if (el == nullptr)
        return found;
    for (tinyxml2::XMLElement* child = el->FirstChildElement(name.c_str()); child != nullptr;
         child = child->NextSiblingElement(name.c_str())) {
        found.push_back(XMLElement(child));
    }
    return found;
}

// Unlike the number readers, this succeeds on an element without text. The returned handle is
// valid but out keeps its earlier contents, so <Name></Name> counts as present without clearing
// the string.
XMLElement XMLElement::getStringValue(std::string& out)
{
    const tinyxml2::XMLElement* el = element();
    if (el == nullptr)
        return XMLElement();
    if (const char* text = el->GetText())
        out = text;
    return *this;
}

XMLElement XMLElement::getIntValue(int& out)
{
    const char* text = numberText();
    if (text == nullptr)
        return XMLElement();
    out = number_text::toInt(text);
    return *this;
}

XMLElement XMLElement::getUIntValue(unsigned int& out)
{
    const char* text = numberText();
    if (text == nullptr)
        return XMLElement();
    out = number_text::toUInt(text);
    return *this;
}

// Only the two exact spellings give true. Other non-empty text, such as "True" or "1", stores
// false and still counts as a successful read.
XMLElement XMLElement::getBoolValue(bool& out)
{
    const char* text = numberText();
    if (text == nullptr)
        return XMLElement();
    const std::string value(text);
    out = value == "true" || value == "TRUE";
    return *this;
}

// An empty element is reported as missing and leaves out untouched. Text holding nothing but
// separators, such as ",,", is a successful read of an empty list.
XMLElement XMLElement::getIntArray(std::vector<int>& out, const std::string& separator)
{
    return readList(numberText(), out, separator, number_text::toInt) ? *this : XMLElement();
}

XMLElement XMLElement::getUIntArray(std::vector<unsigned int>& out, const std::string& separator)
{
    return readList(numberText(), out, separator, number_text::toUInt) ? *this : XMLElement();
}

// The overloads with a name delegate to the child's own reader. A missing child is an invalid
// handle, whose reader stores nothing and returns invalid, so no separate check is needed.
XMLElement XMLElement::getStringValue(const std::string& name, std::string& out)
{
    return getElement(name).getStringValue(out);
}

XMLElement XMLElement::getIntValue(const std::string& name, int& out) { return getElement(name).getIntValue(out); }

XMLElement XMLElement::getUIntValue(const std::string& name, unsigned int& out)
{
    return getElement(name).getUIntValue(out);
}

XMLElement XMLElement::getBoolValue(const std::string& name, bool& out) { return getElement(name).getBoolValue(out); }

XMLElement XMLElement::getIntArray(const std::string& name, std::vector<int>& out, const std::string& separator)
{
    return getElement(name).getIntArray(out, separator);
}

XMLElement XMLElement::getUIntArray(const std::string& name, std::vector<unsigned int>& out,
                                    const std::string& separator)
{
    return getElement(name).getUIntArray(out, separator);
}

// The plain overload runs first and writes into out.value; mark then sets present from what it
// returned.
XMLElement XMLElement::getStringValue(property<std::string>& out) { return mark(getStringValue(out.value), out); }

XMLElement XMLElement::getIntValue(property<int>& out) { return mark(getIntValue(out.value), out); }

XMLElement XMLElement::getUIntValue(property<unsigned int>& out) { return mark(getUIntValue(out.value), out); }

XMLElement XMLElement::getBoolValue(property<bool>& out) { return mark(getBoolValue(out.value), out); }

XMLElement XMLElement::getIntArray(property<std::vector<int>>& out, const std::string& separator)
{
    return mark(getIntArray(out.value, separator), out);
}

XMLElement XMLElement::getUIntArray(property<std::vector<unsigned int>>& out, const std::string& separator)
{
    return mark(getUIntArray(out.value, separator), out);
}

// A missing child still reaches mark through the child's reader, so present is actively set to
// false and does not keep a flag from an earlier read.
XMLElement XMLElement::getStringValue(const std::string& name, property<std::string>& out)
{
    return getElement(name).getStringValue(out);
}

XMLElement XMLElement::getIntValue(const std::string& name, property<int>& out)
{
    return getElement(name).getIntValue(out);
}

XMLElement XMLElement::getUIntValue(const std::string& name, property<unsigned int>& out)
{
    return getElement(name).getUIntValue(out);
}

XMLElement XMLElement::getBoolValue(const std::string& name, property<bool>& out)
{
    return getElement(name).getBoolValue(out);
}

XMLElement XMLElement::getIntArray(const std::string& name, property<std::vector<int>>& out,
                                   const std::string& separator)
{
    return getElement(name).getIntArray(out, separator);
}

XMLElement XMLElement::getUIntArray(const std::string& name, property<std::vector<unsigned int>>& out,
                                    const std::string& separator)
{
    return getElement(name).getUIntArray(out, separator);
}

// An attribute that exists but is empty is a successful read and stores the empty string. Only a
// missing attribute gives an invalid handle.
XMLElement XMLElement::getAttributeString(const std::string& name, std::string& out)
{
    const tinyxml2::XMLElement* el = element();
    if (el == nullptr)
        return XMLElement();
    const char* value = el->Attribute(name.c_str());
    if (value == nullptr)
        return XMLElement();
    out = value;
    return *this;
}

// Here an empty attribute counts as missing, in contrast to getAttributeString, so it leaves out
// unchanged instead of converting nothing.
XMLElement XMLElement::getAttributeInt(const std::string& name, int& out)
{
    const tinyxml2::XMLElement* el = element();
    if (el == nullptr)
        return XMLElement();
    const char* value = el->Attribute(name.c_str());
    if (value == nullptr || *value == '\0')
        return XMLElement();
    out = number_text::toInt(value);
    return *this;
}

XMLElement XMLElement::getAttributeUInt(const std::string& name, unsigned int& out)
{
    const tinyxml2::XMLElement* el = element();
    if (el == nullptr)
        return XMLElement();
    const char* value = el->Attribute(name.c_str());
    if (value == nullptr || *value == '\0')
        return XMLElement();
    out = number_text::toUInt(value);
    return *this;
}

XMLElement XMLElement::getAttributeString(const std::string& name, property<std::string>& out)
{
    return mark(getAttributeString(name, out.value), out);
}

XMLElement XMLElement::getAttributeInt(const std::string& name, property<int>& out)
{
    return mark(getAttributeInt(name, out.value), out);
}

XMLElement XMLElement::getAttributeUInt(const std::string& name, property<unsigned int>& out)
{
    return mark(getAttributeUInt(name, out.value), out);
}

// Adds the attribute or overwrites one of the same name. Returning the same handle lets calls be
// chained, and on an invalid handle the call does nothing.
XMLElement XMLElement::setAttributeString(const std::string& name, const std::string& value)
{
    if (tinyxml2::XMLElement* el = element())
        el->SetAttribute(name.c_str(), value.c_str());
    return *this;
}

XMLElement XMLElement::setAttributeInt(const std::string& name, const int& value)
{
    return setAttributeString(name, std::to_string(value));
}

XMLElement XMLElement::setAttributeUInt(const std::string& name, const unsigned int& value)
{
    return setAttributeString(name, std::to_string(value));
}

// The new node must come from the document this element belongs to, since tinyxml2 refuses to
// insert a node of another document. That document owns the child.
XMLElement XMLElement::appendChild(const std::string& name)
{
    tinyxml2::XMLElement* el = element();
    if (el == nullptr)
        return XMLElement();
    tinyxml2::XMLElement* child = el->GetDocument()->NewElement(name.c_str());
    return XMLElement(el->InsertEndChild(child));
}

// Returns the new child, not the parent, so attributes can be added to it directly. An empty text
// still adds a text node, and if the parent is invalid nothing is created.
XMLElement XMLElement::appendChildString(const std::string& name, const std::string& text)
{
    XMLElement child = appendChild(name);
    if (tinyxml2::XMLElement* el = child.element())
        el->InsertEndChild(el->GetDocument()->NewText(text.c_str()));
    return child;
}

XMLElement XMLElement::appendChildInt(const std::string& name, const int& value)
{
    return appendChildString(name, std::to_string(value));
}

XMLElement XMLElement::appendChildUInt(const std::string& name, const unsigned int& value)
{
    return appendChildString(name, std::to_string(value));
}

// Writes lower case, one of the two spellings getBoolValue accepts as true.
XMLElement XMLElement::appendChildBool(const std::string& name, const bool& value)
{
    return appendChildString(name, value ? "true" : "false");
}

// An empty list becomes an element with empty text, which getIntArray reports as missing when it
// is read back.
XMLElement XMLElement::appendChildIntArray(const std::string& name, const std::vector<int>& values,
                                           const std::string& separator)
{
    return appendChildString(name, joinList(values, separator));
}

XMLElement XMLElement::appendChildUIntArray(const std::string& name, const std::vector<unsigned int>& values,
                                            const std::string& separator)
{
    return appendChildString(name, joinList(values, separator));
}

// An absent value writes nothing, or a bare element when emptyWhenAbsent is set. Read back, such a
// bare element counts as present for a string but as absent for a number or boolean, because those
// go through numberText.
XMLElement XMLElement::appendChildString(const std::string& name, const property<std::string>& value,
                                         bool emptyWhenAbsent)
{
    if (value.present)
        return appendChildString(name, value.value);
    return emptyWhenAbsent ? appendChild(name) : XMLElement();
}

XMLElement XMLElement::appendChildInt(const std::string& name, const property<int>& value, bool emptyWhenAbsent)
{
    if (value.present)
        return appendChildInt(name, value.value);
    return emptyWhenAbsent ? appendChild(name) : XMLElement();
}

XMLElement XMLElement::appendChildUInt(const std::string& name, const property<unsigned int>& value,
                                       bool emptyWhenAbsent)
{
    if (value.present)
        return appendChildUInt(name, value.value);
    return emptyWhenAbsent ? appendChild(name) : XMLElement();
}

XMLElement XMLElement::appendChildBool(const std::string& name, const property<bool>& value, bool emptyWhenAbsent)
{
    if (value.present)
        return appendChildBool(name, value.value);
    return emptyWhenAbsent ? appendChild(name) : XMLElement();
}

// Lists have no option for a bare element: an absent list always writes nothing and returns an
// invalid handle.
XMLElement XMLElement::appendChildIntArray(const std::string& name, const property<std::vector<int>>& values,
                                           const std::string& separator)
{
    return values.present ? appendChildIntArray(name, values.value, separator) : XMLElement();
}

XMLElement XMLElement::appendChildUIntArray(const std::string& name, const property<std::vector<unsigned int>>& values,
                                            const std::string& separator)
{
    return values.present ? appendChildUIntArray(name, values.value, separator) : XMLElement();
}

} // namespace tw

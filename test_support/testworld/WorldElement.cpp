/*
 * Builds and edits a small in-memory XML tree for tests and writes it back as text. Parsing goes
 * through tinyxml2 and copies its nodes, so an element does not depend on the parsed document
 * afterwards. Edits return references, which lets calls be chained, and lookups consider direct
 * children only, sharing one matching rule. Problems are reported as gtest failures while a usable
 * element is still handed back, so the calling test keeps running.
 */
#include "testworld/WorldElement.h"

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <algorithm>

namespace twqz_test {

namespace {

// An empty name compares the tag alone. Since get() gives an empty string for an absent attribute,
// an empty value also matches elements that lack the attribute.
bool matches(const WorldElement& e, const std::string& tag, const std::string& name, const std::string& value)
{
    return e.tag() == tag && (name.empty() || e.get(name) == value);
}

std::string escaped(const std::string& text)
{
    std::string out;
    // Each character is replaced in a single pass, so the ampersand of an entity just written is
    // not escaped again: a<b&c becomes a&lt;b&amp;c.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Copies attributes in document order, then recurses through child elements. Comments and other
// non-element nodes are not carried over.
WorldElement converted(const tinyxml2::XMLElement& e)
{
    WorldElement out(e.Name());
    for (const tinyxml2::XMLAttribute* a = e.FirstAttribute(); a; a = a->Next())
        out.set(a->Name(), a->Value());
    bool children = false;
    for (const tinyxml2::XMLElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
        out.add(converted(*c));
        children = true;
    }
    // Text is kept only for elements without child elements; in mixed content the text is dropped,
    // matching xml(), which writes either children or text.
    if (!children && e.GetText())
        out.setText(e.GetText());
    return out;
}

} // namespace

WorldElement WorldElement::parse(const std::string& xml)
{
    tinyxml2::XMLDocument doc;
    // A document can parse and still have no root element, so both are checked before the root is
    // dereferenced.
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        ADD_FAILURE() << "not a world file: " << doc.ErrorStr();
        return WorldElement("world");
    }
    return converted(*doc.RootElement());
}

// Attribute text such as id="1" x="2" is wrapped into <a id="1" x="2"/> so the XML parser deals
// with quoting and entities.
Attributes WorldElement::parseAttributes(const std::string& text) { return parse("<a " + text + "/>").attributes(); }

// Going through set() means a name that is repeated in the list ends up once, with its last value.
WorldElement::WorldElement(std::string tag, Attributes attributes) : tag_(std::move(tag)) { set(attributes); }

std::string WorldElement::get(const std::string& name) const
{
    for (const auto& [n, v] : attributes_)
        if (n == name)
            return v;
    return std::string();
}

WorldElement& WorldElement::set(const std::string& name, const std::string& value)
{
    // An existing attribute is overwritten where it stands, so the written order stays stable; new
    // names go to the end.
    for (auto& [n, v] : attributes_)
        if (n == name) {
            v = value;
            return *this;
        }
    attributes_.emplace_back(name, value);
    return *this;
}

WorldElement& WorldElement::set(const Attributes& attributes)
{
    for (const auto& [n, v] : attributes)
        set(n, v);
    return *this;
}

WorldElement& WorldElement::set(const std::string& attributes) { return set(parseAttributes(attributes)); }

WorldElement& WorldElement::erase(const std::string& name)
{
    attributes_.erase(
        std::remove_if(attributes_.begin(), attributes_.end(), [&](const auto& a) { return a.first == name; }),
        attributes_.end());
    return *this;
}

WorldElement& WorldElement::setText(std::string text)
{
    text_ = std::move(text);
    // A separate flag tells empty text from no text: the first is written as <a></a>, the second
    // as <a/>.
    hasText_ = true;
    return *this;
}

WorldElement& WorldElement::add(WorldElement child)
{
    children_.push_back(std::move(child));
    // The reference is to the stored child, not the argument, so further calls on it change this
    // tree.
    return children_.back();
}

WorldElement* WorldElement::find(const std::string& tag, const std::string& name, const std::string& value)
{
    for (WorldElement& c : children_)
        if (matches(c, tag, name, value))
            return &c;
    return nullptr;
}

const WorldElement* WorldElement::find(const std::string& tag, const std::string& name, const std::string& value) const
{
    for (const WorldElement& c : children_)
        if (matches(c, tag, name, value))
            return &c;
    return nullptr;
}

WorldElement& WorldElement::at(const std::string& tag, const std::string& name, const std::string& value)
{
    if (WorldElement* e = find(tag, name, value))
        return *e;
    ADD_FAILURE() << "no <" << tag << (name.empty() ? "" : " " + name + "=\"" + value + "\"") << "> in <" << tag_
                  << ">";
    // After recording the failure, an element that satisfies the request is added, so the caller
    // gets a valid reference and a repeated lookup succeeds.
    WorldElement& added = add(WorldElement(tag));
    if (!name.empty())
        added.set(name, value);
    return added;
}

WorldElement& WorldElement::put(WorldElement child, const std::string& name)
{
    // The child's own value of the named attribute is the key. With an empty name, the first child
    // of the same tag is replaced, and a replacement keeps its position among the siblings.
    if (WorldElement* e = find(child.tag(), name, name.empty() ? "" : child.get(name))) {
        *e = std::move(child);
        return *e;
    }
    return add(std::move(child));
}

WorldElement& WorldElement::remove(const std::string& tag, const std::string& name, const std::string& value)
{
    // Removes every match, unlike find(), which stops at the first; an empty name clears all
    // children with the tag.
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [&](const WorldElement& c) { return matches(c, tag, name, value); }),
                    children_.end());
    return *this;
}

std::string WorldElement::xml(int indent, bool open) const
{
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    std::string out = pad + "<" + tag_;
    for (const auto& [n, v] : attributes_)
        out += " " + n + "=\"" + escaped(v) + "\"";
    if (children_.empty() && !hasText_ && !open)
        return out + "/>\n";
    out += ">";
    // Text stays on the line of its tags, because added line breaks or padding would become part
    // of the content.
    if (children_.empty() && hasText_)
        return out + escaped(text_) + "</" + tag_ + ">\n";
    out += "\n";
    for (const WorldElement& c : children_)
        out += c.xml(indent + 2);
    return out + pad + "</" + tag_ + ">\n";
}

} // namespace twqz_test

// One element of a world file: a tag, attributes in their order, children or text.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace twqz_test {

using Attributes = std::vector<std::pair<std::string, std::string>>;

class WorldElement {
public:
    explicit WorldElement(std::string tag, Attributes attributes = {});
    // XML text as elements (comments dropped); bad text fails the test.
    static WorldElement parse(const std::string& xml);
    // Attributes as a world file writes them: name="value" name="value" ...
    static Attributes parseAttributes(const std::string& text);

    const std::string& tag() const { return tag_; }
    const Attributes& attributes() const { return attributes_; }
    // The attribute's value, empty when it has none.
    std::string get(const std::string& name) const;
    // Sets an attribute; one it has already keeps its place.
    WorldElement& set(const std::string& name, const std::string& value);
    WorldElement& set(const Attributes& attributes);
    // Attributes as a world file writes them.
    WorldElement& set(const std::string& attributes);
    WorldElement& erase(const std::string& name);

    const std::string& text() const { return text_; }
    // Text, even empty, makes the element written with an end tag.
    WorldElement& setText(std::string text);

    std::vector<WorldElement>& children() { return children_; }
    const std::vector<WorldElement>& children() const { return children_; }
    WorldElement& add(WorldElement child);
    // The first child with that tag and, when given, that attribute value; nullptr when none.
    WorldElement* find(const std::string& tag, const std::string& name = "", const std::string& value = "");
    const WorldElement* find(const std::string& tag, const std::string& name = "", const std::string& value = "") const;
    // As find(), but a missing child fails the test and is added, so the caller goes on.
    WorldElement& at(const std::string& tag, const std::string& name = "", const std::string& value = "");
    // Replaces the child found as above, else adds it at the end.
    WorldElement& put(WorldElement child, const std::string& name = "");
    // Removes every child with that tag (and attribute value, when given).
    WorldElement& remove(const std::string& tag, const std::string& name = "", const std::string& value = "");

    // The element as world-file text; one with neither children nor text is written closed unless open is asked.
    std::string xml(int indent = 0, bool open = false) const;

private:
    std::string tag_;
    Attributes attributes_;
    std::string text_;
    bool hasText_ = false;
    std::vector<WorldElement> children_;
};

} // namespace twqz_test

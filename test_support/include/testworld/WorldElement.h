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

    const std::string& tag() const { return tag_; }
    const Attributes& attributes() const { return attributes_; }
    // The attribute's value, empty when it has none.
    std::string get(const std::string& name) const;
    // Sets an attribute; one it has already keeps its place.
    WorldElement& set(const std::string& name, const std::string& value);
    WorldElement& set(const Attributes& attributes);
    WorldElement& erase(const std::string& name);

    const std::string& text() const { return text_; }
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

    std::string xml(int indent = 0) const;

private:
    std::string tag_;
    Attributes attributes_;
    std::string text_;
    std::vector<WorldElement> children_;
};

} // namespace twqz_test

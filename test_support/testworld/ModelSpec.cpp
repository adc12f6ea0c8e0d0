/*
 * Builds and edits one model element of a world file, for chained calls from a test. The whole
 * state is one element tree: set() and erase() change its attributes, while child elements other
 * than value are put in by place(), which keeps one child per tag in a fixed order. The value
 * children repeat and are told apart by name. The overloads that take attribute text parse it and
 * pass it on. The setters return the object itself, whereas renamed() returns a copy.
 */
#include "testworld/ModelSpec.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace twqz_test {

namespace {

// The order of a model's children in a world file.
int rank(const std::string& tag)
{
    // The rank is the index in this list. Both 7s below are the length of the list, so a new tag
    // means changing them too.
    static const char* const order[] = {"primaries", "tone", "luminance", "black", "sensor", "features", "value"};
    for (int i = 0; i < 7; ++i)
        if (tag == order[i])
            return i;
    // Unknown tags sort behind the known ones.
    return 7;
}

// Splits on any run of white space, so an empty list gives no words.
std::vector<std::string> words(const std::string& list)
{
    std::istringstream in(list);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

std::string joined(const std::vector<std::string>& list)
{
    std::string out;
    for (const std::string& w : list)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

} // namespace

ModelSpec::ModelSpec(const std::string& product, const Attributes& attributes) : element_("model")
{
    element_.set("product", product);
    element_.set(attributes);
}

ModelSpec::ModelSpec(const std::string& product, const std::string& attributes)
    : ModelSpec(product, WorldElement::parseAttributes(attributes))
{
}

ModelSpec::ModelSpec(WorldElement element) : element_(std::move(element)) {}

ModelSpec ModelSpec::renamed(const std::string& product) const
{
    ModelSpec copy(*this);
    copy.element_.set("product", product);
    return copy;
}

ModelSpec& ModelSpec::set(const std::string& name, const std::string& value)
{
    element_.set(name, value);
    return *this;
}

ModelSpec& ModelSpec::set(const Attributes& attributes)
{
    element_.set(attributes);
    return *this;
}

ModelSpec& ModelSpec::set(const std::string& attributes) { return set(WorldElement::parseAttributes(attributes)); }

ModelSpec& ModelSpec::erase(const std::string& name)
{
    element_.erase(name);
    return *this;
}

ModelSpec& ModelSpec::primaries(const std::string& red, const std::string& green, const std::string& blue,
                                const std::string& white)
{
    place(WorldElement("primaries", {{"red", red}, {"green", green}, {"blue", blue}, {"white", white}}));
    return *this;
}

ModelSpec& ModelSpec::tone(const std::string& red, const std::string& green, const std::string& blue)
{
    place(WorldElement("tone", {{"red", red}, {"green", green}, {"blue", blue}}));
    return *this;
}

ModelSpec& ModelSpec::luminance(const std::string& steps, const std::string& cd)
{
    place(WorldElement("luminance", {{"steps", steps}, {"cd", cd}}));
    return *this;
}

ModelSpec& ModelSpec::black(const std::string& cd)
{
    place(WorldElement("black", {{"cd", cd}}));
    return *this;
}

ModelSpec& ModelSpec::sensor(const Attributes& attributes)
{
    place(WorldElement("sensor", attributes));
    return *this;
}

ModelSpec& ModelSpec::sensor(const std::string& attributes)
{
    return sensor(WorldElement::parseAttributes(attributes));
}

// Changes the named attributes and keeps the others, where sensor() replaces the element whole.
ModelSpec& ModelSpec::sensorSet(const Attributes& attributes)
{
    element_.at("sensor").set(attributes);
    return *this;
}

ModelSpec& ModelSpec::sensorSet(const std::string& attributes)
{
    return sensorSet(WorldElement::parseAttributes(attributes));
}

ModelSpec& ModelSpec::noSensor()
{
    element_.remove("sensor");
    return *this;
}

ModelSpec& ModelSpec::features(const std::string& list)
{
    // place() returns the child inside the tree, so the text lands in the stored element and not
    // in a copy.
    place(WorldElement("features")).setText(joined(words(list)));
    return *this;
}

ModelSpec& ModelSpec::addFeatures(const std::string& list)
{
    // This list grows as words are added, so a word repeated in the argument goes in once: "Gain
    // LUT" with "LUT Candela Candela" gives "Gain LUT Candela".
    std::vector<std::string> all = words(features());
    for (const std::string& w : words(list))
        if (std::find(all.begin(), all.end(), w) == all.end())
            all.push_back(w);
    return features(joined(all));
}

ModelSpec& ModelSpec::removeFeatures(const std::string& list)
{
    std::vector<std::string> all = words(features());
    for (const std::string& w : words(list))
        all.erase(std::remove(all.begin(), all.end(), w), all.end());
    return features(joined(all));
}

std::string ModelSpec::features() const
{
    const WorldElement* f = element_.find("features");
    return f ? f->text() : std::string();
}

ModelSpec& ModelSpec::value(const std::string& name, const Attributes& attributes)
{
    WorldElement v("value", {{"name", name}});
    v.set(attributes);
    // An old value is replaced whole, so attributes not stated again are lost. A new one goes to
    // the end, where the value tag ranks anyway.
    if (WorldElement* old = element_.find("value", "name", name))
        *old = std::move(v);
    else
        element_.add(std::move(v));
    return *this;
}

ModelSpec& ModelSpec::value(const std::string& name, const std::string& attributes)
{
    return value(name, WorldElement::parseAttributes(attributes));
}

ModelSpec& ModelSpec::withoutValue(const std::string& name)
{
    element_.remove("value", "name", name);
    return *this;
}

ModelSpec& ModelSpec::values(const std::string& xml)
{
    // The wrapper gives the parser a single root, as the text may hold several elements.
    const WorldElement list = WorldElement::parse("<values>" + xml + "</values>");
    for (const WorldElement& v : list.children())
        value(v.get("name"), v.attributes());
    return *this;
}

// The returned reference is for immediate use, since adding another child may move the elements.
WorldElement& ModelSpec::place(WorldElement child)
{
    if (WorldElement* old = element_.find(child.tag())) {
        *old = std::move(child);
        return *old;
    }
    auto& children = element_.children();
    // Finds the first child that ranks higher. Black, rank 3, added to primaries, luminance and
    // features goes in before features, rank 5; with no higher child it goes to the end.
    const auto at = std::find_if(children.begin(), children.end(),
                                 [&](const WorldElement& c) { return rank(c.tag()) > rank(child.tag()); });
    return *children.insert(at, std::move(child));
}

} // namespace twqz_test

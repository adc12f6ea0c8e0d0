// Non-owning handle on one node of a parsed XML tree; an empty handle is invalid.
#pragma once

namespace tinyxml2 {
class XMLNode;
}

namespace tw {

class XMLNode {
public:
    XMLNode();
    explicit XMLNode(tinyxml2::XMLNode* node);
    virtual ~XMLNode();

    bool isValid() const;
    // 1 document, 2 element, 0 any other node or an invalid handle.
    int type() const;
    tinyxml2::XMLNode* get();
    const tinyxml2::XMLNode* get() const;

protected:
    tinyxml2::XMLNode* node;
};

} // namespace tw

/*
 * Holds a borrowed tinyxml2 node pointer, null when invalid, and reports what kind of node it is;
 * destroying the handle frees nothing, so the tree must outlive it.
 */
#include "tw/XMLNode.h"

#include <tinyxml2.h>

namespace tw {

XMLNode::XMLNode() : node(nullptr) {}

XMLNode::XMLNode(tinyxml2::XMLNode* n) : node(n) {}

XMLNode::~XMLNode() {}

bool XMLNode::isValid() const { return node != nullptr; }

int XMLNode::type() const
{
    if (node == nullptr)
        return 0;
    if (node->ToDocument() != nullptr)
        return 1;
    if (node->ToElement() != nullptr)
        return 2;
    return 0;
}

tinyxml2::XMLNode* XMLNode::get() { return node; }

const tinyxml2::XMLNode* XMLNode::get() const { return node; }

} // namespace tw

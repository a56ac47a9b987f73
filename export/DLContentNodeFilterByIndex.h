#pragma once

// A DOM node filter that stops a tree walker or node iterator only at the
// content elements whose "nodeid" is one of a set of ids. Every other
// element is skipped (its children are still examined); nodes that are not
// elements are rejected. Elements without a "nodeid", with "nodeid" 0 or with
// one that is not a number are never accepted.

#include <xercesc/dom/DOMNodeFilter.hpp>

#include <set>

class DLContentNodeFilterByIndex : public xercesc::DOMNodeFilter {
public:
    DLContentNodeFilterByIndex() = default;
    ~DLContentNodeFilterByIndex() override = default;

    void AddIndex(int id) { fIds.insert(id); }

    FilterAction acceptNode(const xercesc::DOMNode* node) const override;
    // Callers pass their own mask to the walker.
    ShowType getWhatToShow() const { return SHOW_ALL; }

    // The element's "nodeid" read as a decimal integer (surrounding white
    // space allowed); 0 when it is missing or not an integer.
    static int ReadNodeId(const xercesc::DOMNode* element);

private:
    std::set<int> fIds;
};

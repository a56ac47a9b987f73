#pragma once

// A DOM node filter that accepts the processing instructions of one target
// (for example "ArdoINSPOINT") and rejects every other node.

#include <xercesc/dom/DOMNodeFilter.hpp>

#include <string>

class DLContentNodeFilterByPI : public xercesc::DOMNodeFilter {
public:
    // `target` is not copied; it outlives the filter. Null and empty compare
    // as equal.
    explicit DLContentNodeFilterByPI(const std::wstring* target) : fTarget(target) {}
    ~DLContentNodeFilterByPI() override = default;

    FilterAction acceptNode(const xercesc::DOMNode* node) const override;

private:
    const std::wstring* fTarget;
};

#include "SoapGraph.h"

#include "soapH.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

const tws__array* AsArray(const xsd__anyType* value)
{
    return value != nullptr && value->soap_type() == SOAP_TYPE_tws__array ? static_cast<const tws__array*>(value)
                                                                          : nullptr;
}

// Walks values without recursion (a message may nest them thousands deep
// before anything checks), each array once: what is known of an array once
// walked is reused wherever it appears again.
class ValueWalk {
public:
    // Adds the values below `root` to the count; false once the values
    // walked so far are not sound.
    bool Add(const xsd__anyType* root)
    {
        if (fFault.empty())
            Take(fTotal, Walk(root));
        return fFault.empty();
    }

    const std::string& Fault() const { return fFault; }

private:
    struct Known {
        bool done;       // false while the walk is inside the array
        int height;      // arrays nested in it, itself included
        uint64_t count;  // values in it as a tree, itself included
    };
    struct Frame {
        const tws__array* array;
        int next;
        int height;
        uint64_t count;
    };

    void Take(uint64_t& total, uint64_t count)
    {
        total += count;
        if (total > kArdoMaxValueCount && fFault.empty())
            fFault = "it holds more than " + std::to_string(kArdoMaxValueCount) + " values";
    }

    void Nested()
    {
        if (fFault.empty())
            fFault = "its arrays are nested more than " + std::to_string(kArdoMaxValueNesting) + " deep";
    }

    bool Enter(const tws__array* array)
    {
        if (fStack.size() >= static_cast<size_t>(kArdoMaxValueNesting)) {
            Nested();
            return false;
        }
        fKnown[array] = {false, 0, 0};
        fStack.push_back({array, 0, 1, 1});
        return true;
    }

    // A walked array (or a value) taken into the frame that holds it.
    void Join(Frame& parent, int height, uint64_t count)
    {
        parent.height = std::max(parent.height, height + 1);
        if (fStack.size() + static_cast<size_t>(height) > static_cast<size_t>(kArdoMaxValueNesting))
            Nested();
        Take(parent.count, count);
    }

    uint64_t Walk(const xsd__anyType* root)
    {
        const tws__array* top = AsArray(root);
        if (top == nullptr)
            return root != nullptr ? 1 : 0;
        if (const auto known = fKnown.find(top); known != fKnown.end())
            return known->second.count;
        fStack.clear();
        if (!Enter(top))
            return 0;
        while (fFault.empty()) {
            Frame& frame = fStack.back();
            const tws__array& array = *frame.array;
            if (array.item != nullptr && frame.next < array.__sizeitem) {
                const xsd__anyType* value = array.item[frame.next++];
                const tws__array* nested = AsArray(value);
                if (nested == nullptr) {
                    if (value != nullptr)
                        Take(frame.count, 1);
                    continue;
                }
                const auto known = fKnown.find(nested);
                if (known == fKnown.end()) {
                    Enter(nested);
                } else if (!known->second.done) {
                    fFault = "its values refer to themselves";
                } else {
                    Join(frame, known->second.height, known->second.count);
                }
                continue;
            }
            const Frame done = frame;
            fStack.pop_back();
            fKnown[done.array] = {true, done.height, done.count};
            if (fStack.empty())
                return done.count;
            Join(fStack.back(), done.height, done.count);
        }
        return 0;
    }

    std::unordered_map<const tws__array*, Known> fKnown;
    std::vector<Frame> fStack;
    uint64_t fTotal = 0;
    std::string fFault;
};

}  // namespace

std::string ArdoCheckValues(const xsd__anyType* root)
{
    ValueWalk walk;
    walk.Add(root);
    return walk.Fault();
}

std::string ArdoCheckReplyValues(const tws__CResponseData& reply)
{
    ValueWalk walk;
    for (const tws__array* array :
         {reply.mData, reply.mUpdateGroup, reply.mError, reply.mWarnings, reply.mInfo, reply.mStatus})
        if (!walk.Add(array))
            break;
    return walk.Fault();
}

#pragma once

// The hidden text's story thread: its span in the story's text, as its
// thread dictionary gives it.

#include "CPMUnknown.h"
#include "IDataBase.h"
#include "ITextStoryThread.h"

class HidTxtStoryThread final : public CPMUnknown<ITextStoryThread> {
public:
    explicit HidTxtStoryThread(IPMUnknown* boss) : CPMUnknown<ITextStoryThread>(boss) {}

    UID GetDictKey() const override { return ::GetUID(this); }
    int32_t GetTextStart() const override { return Span().first; }
    int32_t GetTextEnd() const override;
    int32_t GetTextSpan() const override { return Span().second; }
    ITextModel* QueryTextModel() const override;
    IParcelList* QueryParcelList() const override;

private:
    // Start and length; -1 and -1 when there is none.
    std::pair<int32_t, int32_t> Span() const;
};

#pragma once

// ArdoModel's observer of a story (interface 0xC1A32): keeps the story's
// undo-aware record of changed tags in step with its text, committing on
// each change and replaying after undo and redo.

#include "ISubject.h"
#include "UIDRef.h"

class ArdoEdtStoryObserver final : public CObserver {
public:
    explicit ArdoEdtStoryObserver(IPMUnknown* boss) : CObserver(boss, IID_IOBSERVER) {}
    ~ArdoEdtStoryObserver() override = default;

    void Update(ClassID theChange, ISubject* subject, PMIID protocol, void* changedBy) override;
    void AutoAttach() override;
    void AutoDetach() override;
    void LazyUpdate(ISubject* subject, PMIID protocol, const LazyNotificationData* data) override;

    // The story's observer attached or detached (when the story has one).
    static void Attach(const UIDRef& story);
    static void Detach(const UIDRef& story);
};

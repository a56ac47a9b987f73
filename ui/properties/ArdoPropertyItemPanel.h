#pragma once

// The property panel of the object property palette: the properties of the
// selected server objects, from the page of the first object's type, each
// edit written at once to the server for all shown objects (one
// SCSetProperty), the reply's update group applied, and the editor accepted
// or, when the server refused, reverted. Where another shown object's value
// differs, the editor is emptied and greyed. Message thread only.

#include "ArdoPropertyPanel.h"

#include <vector>

class ArdoItem;
class SCSetProperty;

class ArdoPropertyItemPanel : public ArdoPropertyPanel {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // A saved edit changed the shown objects.
        virtual void ItemsEdited() = 0;
    };

    ArdoPropertyItemPanel() = default;
    ~ArdoPropertyItemPanel() override;

    // Saves pending edits first; null shows nothing.
    void SetItem(ArdoItem* item);
    // Saves pending edits first; an empty vector shows the empty message.
    void SetItems(const std::vector<ArdoItem*>& items);
    void Rebuild();
    void SaveModified();
    void SaveEdit(ArdoPropertyComponent* editor);
    const std::vector<ArdoItem*>& GetItems() const { return fItems; }

    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    // The value of the property into slot 3 of the command, by its kind.
    static void PutValue(SCSetProperty& command, const ArdoProperty& property);

    void PropertyChanged(ArdoPropertyComponent* editor) override;

private:
    void TakeItems(const std::vector<ArdoItem*>& items);
    void MergeFurtherItems();

    std::vector<ArdoItem*> fItems;
    std::vector<Listener*> fListeners;
    bool fSaving = false;
};

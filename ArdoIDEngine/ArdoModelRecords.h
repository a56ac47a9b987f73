#pragma once

// The server records that only ArdoModel exchanges: the user's privilege
// groups, the engine's element pairs, overflow reports, page flags and page
// print presets. Each is a field array of fixed length; only the fields
// named here are used, every other field travels empty.

#include "SoapData.h"

// A privilege's permission at one workflow stage.
class SDPermisoEtapa : public SoapData {
public:
    static constexpr int kFieldCount = 5;
    explicit SDPermisoEtapa(struct soap* context = nullptr) : SoapData(kFieldCount, context) {}
    explicit SDPermisoEtapa(tws__array* array) : SoapData(array) {}

    int GetStageId() const { return GetIntField(0); }
    int GetPermission() const { return GetIntField(1); }  // 1: granted at the stage
    void SetStageId(int id) { SetIntField(0, id); }
    void SetPermission(int value) { SetIntField(1, value); }
};

class SDPrivilege : public SoapData {
public:
    static constexpr int kFieldCount = 10;
    explicit SDPrivilege(struct soap* context = nullptr) : SoapData(kFieldCount, context) {}
    explicit SDPrivilege(tws__array* array) : SoapData(array) {}

    int GetPrivilegeId() const { return GetIntField(0); }
    int GetValue() const { return GetIntField(3); }         // 1: granted
    int GetStageLimited() const { return GetIntField(6); }  // not 0: only at the listed stages
    int GetPermisoEtapaCount() const { return GetArrayFieldCount(7); }
    bool GetPermisoEtapa(int index, SDPermisoEtapa& stage) const { return GetRecordField(7, index, stage); }

    void SetPrivilegeId(int id) { SetIntField(0, id); }
    void SetValue(int value) { SetIntField(3, value); }
    void SetStageLimited(int value) { SetIntField(6, value); }
    void AddPermisoEtapa(SDPermisoEtapa& stage) { AppendRecordField(7, stage); }
};

class SDPrivilegeGroup : public SoapData {
public:
    static constexpr int kFieldCount = 6;
    explicit SDPrivilegeGroup(struct soap* context = nullptr) : SoapData(kFieldCount, context) {}
    explicit SDPrivilegeGroup(tws__array* array) : SoapData(array) {}

    int GetGroupId() const { return GetIntField(1); }
    int GetPrivilegeCount() const { return GetArrayFieldCount(2); }
    bool GetPrivilege(int index, SDPrivilege& privilege) const { return GetRecordField(2, index, privilege); }

    void SetGroupId(int id) { SetIntField(1, id); }
    void AddPrivilege(SDPrivilege& privilege) { AppendRecordField(2, privilege); }
};

// A pair of content elements: the element whose content is placed (in the
// editor document) and the element placed in the InDesign document.
class SDAdjustEi : public SoapData {
public:
    static constexpr int kFieldCount = 3;
    explicit SDAdjustEi(struct soap* context = nullptr) : SoapData(kFieldCount, context) {}
    explicit SDAdjustEi(tws__array* array) : SoapData(array) {}

    int GetEditorEiId() const { return GetIntField(0); }
    int GetPlacedEiId() const { return GetIntField(1); }
    int GetOption() const { return GetIntField(2); }
    void SetEditorEiId(int id) { SetIntField(0, id); }
    void SetPlacedEiId(int id) { SetIntField(1, id); }
    void SetOption(int option) { SetIntField(2, option); }
};

// A box whose text runs beyond its visible end.
class SDBoxOverflowInfo : public SoapData {
public:
    static constexpr int kFieldCount = 3;
    explicit SDBoxOverflowInfo(struct soap* context = nullptr) : SoapData(kFieldCount, context) {}
    explicit SDBoxOverflowInfo(tws__array* array) : SoapData(array) {}

    int GetEiId() const { return GetIntField(0); }
    int GetTaggedObjectId() const { return GetIntField(1); }
    int GetOverflowCount() const { return GetIntField(2); }  // characters beyond the visible text
    void SetEiId(int id) { SetIntField(0, id); }
    void SetTaggedObjectId(int id) { SetIntField(1, id); }
    void SetOverflowCount(int count) { SetIntField(2, count); }
};

// What the engine did to a page, sent when the document is put back.
class SDEngineSyncPage : public SoapData {
public:
    static constexpr int kFieldCount = 4;
    explicit SDEngineSyncPage(struct soap* context = nullptr) : SoapData(kFieldCount, context) {}
    explicit SDEngineSyncPage(tws__array* array) : SoapData(array) {}

    int GetPageId() const { return GetIntField(0); }
    bool GetTemplateApplied() const { return GetBoolField(1); }
    bool GetOrderChanged() const { return GetBoolField(2); }
    bool GetAdsPlaced() const { return GetBoolField(3); }
    void SetPageId(int id) { SetIntField(0, id); }
    void SetTemplateApplied(bool value) { SetBoolField(1, value); }
    void SetOrderChanged(bool value) { SetBoolField(2, value); }
    void SetAdsPlaced(bool value) { SetBoolField(3, value); }
};

// A page with the print presets it may use and the one it has (0: none).
class SDPagePresetInfo : public SoapData {
public:
    static constexpr int kFieldCount = 3;
    explicit SDPagePresetInfo(struct soap* context = nullptr) : SoapData(kFieldCount, context) {}
    explicit SDPagePresetInfo(tws__array* array) : SoapData(array) {}

    int GetPageId() const { return GetIntField(0); }
    int GetPresetCount() const { return GetArrayFieldCount(1); }
    // 0 beyond the list.
    int GetPresetId(int index) const;
    int GetPagePresetId() const { return GetIntField(2); }
    void SetPageId(int id) { SetIntField(0, id); }
    void AddPresetId(int id);
    void SetPagePresetId(int id) { SetIntField(2, id); }
};

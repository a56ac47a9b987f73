/*
 * Holds the process's local users, login flag and entered password in one instance, and moves
 * users between it and documents. A request travels from RequestLogin through a queued message, or
 * a direct call, to RunPendingLogin, which shows the dialog; the dialog calls CheckPassword and
 * then sets the shared state. TwLocalLoginDocData reads a document's users when constructed and
 * writes changed ones when destroyed, so a save happens as its local object goes out of scope.
 */
#include "TwLocalLoginUtils.h"
#include "TwJuceTranslate.h"

#include "ArdoLoginData.h"
#include "HostUIIDs.h"
#include "ISession.h"
#include "ITool.h"
#include "InterfacePtr.h"
#include "TwAnnotShape.h"
#include "TwBlackBoxSerializer.h"
#include "TwLocalLoginDialog.h"
#include "TwMessageBox.h"
#include "TwModalDialog.h"
#include "TwModelIDs.h"
#include "TwTranslate.h"

namespace {

constexpr int kLoginWarningIcon = 2;

}  // namespace

TwLocalLoginUtils& TwLocalLoginUtils::GetInstance()
{
    static TwLocalLoginUtils instance;
    return instance;
}

bool TwLocalLoginUtils::IsLocalLoginMode() const { return ArdoLoginData::GetInstance().GetServerPref22(); }

bool TwLocalLoginUtils::IsLocalUserLoggedIn() const { return fLoggedIn && IsLocalLoginMode(); }

void TwLocalLoginUtils::RequestLogin()
{
    // A user logged in, or the login dialog up, already answers the request:
    // kept, it would ask again after a later logout or a cancel.
    if (IsLocalUserLoggedIn() || fLoginShowing)
        return;
    // Recorded even when no call is queued below, so a direct RunPendingLogin still finds it. Two
    // requests in a row queue one call, because the second sees fLoginQueued.
    fLoginRequested = true;
    if (fLoginQueued || !IsLocalLoginMode() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    fLoginQueued = true;
    juce::MessageManager::callAsync([] {
        TwLocalLoginUtils& utils = GetInstance();
        utils.fLoginQueued = false;
        utils.RunPendingLogin();
    });
}

bool TwLocalLoginUtils::CheckPassword(const std::wstring& user, const std::wstring& password)
{
    // try_emplace leaves an existing entry alone. With no users yet, the pair (u, a) is added and
    // passes; (u, b) then finds a stored and fails.
    const auto [it, added] = fUsers.try_emplace(user, password);
    return added || it->second == password;
}

void TwLocalLoginUtils::LoadDocUsers(const UIDRef& document)
{
    const TwLocalLoginDocData data(document);
    for (const auto& [user, password] : data.GetUsers())
        fUsers[user] = password;
}

void TwLocalLoginUtils::SaveDocUsers(const UIDRef& document)
{
    // The map replaces the document's list and is not merged into it: a name only the document
    // knows is lost unless LoadDocUsers or CheckDocumentUser took it in first.
    TwLocalLoginDocData data(document);
    data.SetUsers(fUsers);
}

void TwLocalLoginUtils::CheckDocumentUser(const UIDRef& document)
{
    if (!IsLocalLoginMode())
        return;
    const TwLocalLoginDocData data(document);
    const std::wstring name = ArdoLoginData::GetInstance().GetUserName();
    const auto it = data.GetUsers().find(name);
    if (it != data.GetUsers().end() && it->second != fEnteredPassword) {
        TwShowMessage(kLoginWarningIcon, Translated(L"Indications Layer"),
                      Translated(L"Inkleaf will do logout because this document uses your user name but different "
                                 L"password.\n Please login again with correct password."));
        fLoggedIn = false;
    }
    // Done after a mismatch too, so that the next login under this name is checked against the
    // document's password.
    for (const auto& [user, password] : data.GetUsers())
        fUsers[user] = password;
}

bool TwLocalLoginUtils::ShowLoginDialog()
{
    TwLocalLoginDialog dialog;
    const int result = TwRunModalDialog(&dialog, TwTranslate(L"Login"), false);
    return result == TwLocalLoginDialog::kLoggedIn && dialog.HasLoggedIn();
}

void TwLocalLoginUtils::RunPendingLogin()
{
    if (!fLoginRequested)
        return;
    // Cleared before the checks, so a request that no longer applies is dropped and a cancelled
    // dialog does not come back by itself.
    fLoginRequested = false;
    if (fLoginShowing || !IsLocalLoginMode() || IsLocalUserLoggedIn())
        return;
    fLoginShowing = true;
    const bool loggedIn = ShowLoginDialog();
    fLoginShowing = false;
    if (!loggedIn)
        ActivatePointerTool();
}

void TwLocalLoginUtils::ActivatePointerTool()
{
    InterfacePtr<IToolBoxUtils> tools(GetExecutionContextSession(), IID_ITOOLBOXUTILS);
    InterfacePtr<ITool> pointer(tools ? tools->QueryTool(kPointerToolBoss) : nullptr);
    if (pointer)
        tools->SetActiveTool(pointer.get());
}

bool TwAnnotShape::CanEdit(const TwAnnotShape& shape)
{
    // In local mode the shape's stored password and its author name must both match; otherwise the
    // creator id alone decides and names are ignored.
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    if (TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        return shape.GetLocalPassword() == TwLocalLoginUtils::GetInstance().GetEnteredPassword()
            && shape.GetAuthorName() == login.GetUserName();
    return shape.GetCreatorId() == login.GetUserId();
}

TwLocalLoginDocData::TwLocalLoginDocData(const UIDRef& document) : fDocument(document)
{
    TwDocBlackBoxSerializer in(document, false, 1, kTwLocalUsersKey);
    if (in.HasData())
        Read(in);
}

TwLocalLoginDocData::~TwLocalLoginDocData()
{
    if (!fDirty)
        return;
    TwDocBlackBoxSerializer out(fDocument, true, 1, kTwLocalUsersKey);
    Write(out);
}

void TwLocalLoginDocData::SetUsers(const TwLocalUsers& users)
{
    fUsers = users;
    fDirty = true;
}

bool TwLocalLoginDocData::Write(TwSerializer& s)
{
    if (!s.WriteUInt32(static_cast<uint32_t>(fUsers.size())))
        return false;
    for (const auto& [user, password] : fUsers) {
        if (!s.WriteWString(user) || !s.WriteWString(password))
            return false;
    }
    return true;
}

bool TwLocalLoginDocData::Read(TwSerializer& s)
{
    uint32_t count = 0;
    if (!s.ReadUInt32(count))
        return false;
    // The count comes from the document: users are read one by one until it
    // or the data ends.
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring user;
        std::wstring password;
        if (!s.ReadWString(user) || !s.ReadWString(password))
            return false;
        // Stored only once both strings are read, so a pair cut off after its name leaves no
        // entry. A repeated name keeps the later password.
        fUsers[user] = password;
    }
    return true;
}

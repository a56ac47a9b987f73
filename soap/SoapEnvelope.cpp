// The program's members of the generic command envelope: requests, replies,
// arrays of values and attached files.

#include "ArdoLog.h"
#include "SoapAlloc.h"
#include "SoapGraph.h"
#include "TwUTF8Conv.h"

#include <cstring>
#include <string>

namespace {

// A clone of an array into `context` (null: on the heap), or null.
tws__array* CloneArray(const tws__array* source, struct soap* context)
{
    return source != nullptr ? static_cast<tws__array*>(source->Clone(context)) : nullptr;
}

// Longest option text of an attached file, without the terminating zero.
constexpr size_t kMaxOptionText = 4095;

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t limit)
{
    // Past this test `limit` is below the size, so text[limit] can be read below.
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // text[end] is the first byte to be dropped; if it is a continuation byte (10xxxxxx), its
    // character began earlier and must go whole. For the bytes 61 C3 A9 and limit 2, text[2] is
    // A9, so end steps back to 1, finds the lead byte C3 and stops: only 61 is kept.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Arrays being copied on this thread, the outermost included: the values
// are checked once, before the outermost array is copied.
thread_local int gCopiesUnderway = 0;

}  // namespace

// tws__Data ------------------------------------------------------------------

tws__Data::tws__Data() : __ptr(nullptr), __size(0), id(nullptr), type(nullptr), options(nullptr), soap(nullptr) {}

tws__Data::~tws__Data()
{
    // The data pointer is never freed here: for a file being sent it is the
    // TwFile that the attachment callbacks close.
    if (soap == nullptr) {
        // Without a context both blocks came from malloc, through AllocBlock or gSOAP's option
        // routine, hence free and not delete. With one, they belong to the context.
        std::free(type);
        std::free(options);
    }
}

// tws__attachedDataFile --------------------------------------------------------

tws__attachedDataFile::tws__attachedDataFile() : file(nullptr), mDeleteOnClose(false) {}

tws__attachedDataFile::~tws__attachedDataFile()
{
    if (soap == nullptr)
        delete file;
}

void tws__attachedDataFile::EnsureData()
{
    // The data record is made in the context of the object that holds it, so both are released the
    // same way. It may still be null afterwards when memory runs out, which is why the setters
    // test it again.
    if (file == nullptr)
        file = soap_new_tws__Data(soap);
}

void tws__attachedDataFile::SetStream(void* handle)
{
    EnsureData();
    if (file != nullptr)
        file->__ptr = static_cast<unsigned char*>(handle);
}

void tws__attachedDataFile::SetSize(int size)
{
    EnsureData();
    if (file == nullptr)
        return;
    file->__size = size;
    // The size is part of the option text, so the text has to be rebuilt with it.
    UpdateOptions();
}

void tws__attachedDataFile::SetName(const std::wstring& name)
{
    mName = name;
    UpdateOptions();
}

void tws__attachedDataFile::SetDataType(const std::string& type)
{
    EnsureData();
    if (file == nullptr)
        return;
    ardosoap::FreeBlock(file->soap, file->type);
    // The extra byte holds the terminating zero. When the allocation fails the type is left null,
    // not pointing at the block just freed.
    file->type = ardosoap::AllocBlock<char>(file->soap, type.size() + 1);
    if (file->type != nullptr)
        std::memcpy(file->type, type.c_str(), type.size() + 1);
}

void tws__attachedDataFile::UpdateOptions()
{
    EnsureData();
    if (file == nullptr)
        return;
    ardosoap::FreeBlock(file->soap, file->options);
    // Cleared at once because the string work below can throw, and the destructor would then free
    // the old block a second time.
    file->options = nullptr;
    // "name:size"; the receiver takes the name up to the first colon. A name
    // too long for the option is cut (whole characters) so the size stays.
    const std::string size = ":" + std::to_string(file->__size);
    std::string text;
    // The size text comes off the limit first: for 1200 bytes ":1200" takes 5, which leaves 4090
    // for the name. An int needs at most 12 characters with the colon, so the subtraction cannot
    // wrap.
    if (!mName.empty())
        text = CutUtf8(TwUTF8Conv::Narrow(mName), kMaxOptionText - size.size());
    text += size;
    // gSOAP's option routine allocates in the context, or with malloc
    // without one: a type of two bytes and a length of two bytes, both
    // big-endian, then the text.
    file->options = soap_dime_option(file->soap, 0, text.c_str());
}

// The copy gets its own type and option texts but shares the stream handle. TwAttachmentReadClose
// deletes that TwFile after sending, so only one of the two objects may be sent.
xsd__anyType* tws__attachedDataFile::Clone(struct soap* context) const
{
    tws__attachedDataFile* copy = soap_new_tws__attachedDataFile(context);
    if (copy == nullptr)
        return nullptr;
    copy->EnsureData();
    if (copy->file == nullptr) {
        ardosoap::DeleteObject(context, copy);
        return nullptr;
    }
    copy->mName = mName;
    if (file != nullptr) {
        if (file->type != nullptr)
            copy->SetDataType(file->type);
        if (file->__size != 0)
            copy->file->__size = file->__size;
        if (file->__ptr != nullptr)
            copy->file->__ptr = file->__ptr;
    }
    // The options are built afresh from the copied name and size, once, which is why the size was
    // set above without SetSize.
    copy->UpdateOptions();
    return copy;
}

// tws__array -------------------------------------------------------------------

tws__array::tws__array() : __sizeitem(0), item(nullptr) {}

tws__array::~tws__array()
{
    // In a context the items and the block are the context's to release. Otherwise this array owns
    // both: items go with delete, the block with free to match AllocBlock.
    if (soap != nullptr)
        return;
    for (int i = 0; i < __sizeitem; ++i)
        delete item[i];
    std::free(item);
}

// The index must lie between 0 and __sizeitem - 1. Add and Resize replace the block, so a slot
// address taken before either call must not be used after it.
xsd__anyType** tws__array::GetItemSlot(int index) { return item + index; }

// Stores the value itself only if it lives in this array's own context; any other value is cloned.
// An array without a context therefore always clones, and the caller keeps ownership of what it
// passed in. A null value is stored as a null entry.
void tws__array::Add(xsd__anyType* value)
{
    xsd__anyType* stored = value;
    if (value != nullptr && (value->soap == nullptr || value->soap != soap)) {
        stored = value->Clone(soap);
        if (stored == nullptr)
            return;  // out of memory: the array stays as it was
    }
    // The block grows by one entry per call, so adding 1000 items one at a time copies 499,500
    // pointers. Resize followed by GetItemSlot avoids that.
    xsd__anyType** block = ardosoap::AllocBlock<xsd__anyType*>(soap, static_cast<size_t>(__sizeitem) + 1);
    if (block == nullptr) {
        // Only a clone made here is deleted; a value stored as it is remains the caller's.
        if (stored != value)
            ardosoap::DeleteObject(soap, stored);
        return;
    }
    for (int i = 0; i < __sizeitem; ++i)
        block[i] = item[i];
    block[__sizeitem] = stored;
    ardosoap::FreeBlock(soap, item);
    item = block;
    ++__sizeitem;
}

// Growing from 3 to 5 keeps three items and adds two null slots; shrinking from 5 to 2 deletes
// items 2, 3 and 4.
void tws__array::Resize(int count)
{
    if (count < 0)
        count = 0;
    xsd__anyType** block = ardosoap::AllocBlock<xsd__anyType*>(soap, static_cast<size_t>(count));
    // AllocBlock also returns null for a count of zero, which here is a valid empty array and not
    // a failure.
    if (count > 0 && block == nullptr)
        return;  // out of memory: the array stays as it was
    for (int i = 0; i < count; ++i)
        block[i] = i < __sizeitem ? item[i] : nullptr;
    for (int i = count; i < __sizeitem; ++i)
        ardosoap::DeleteObject(soap, item[i]);
    ardosoap::FreeBlock(soap, item);
    item = block;
    __sizeitem = count;
}

void tws__array::FillEmpty()
{
    for (int i = 0; i < __sizeitem; ++i) {
        if (item[i] == nullptr)
            item[i] = soap_new_tws__empty(soap);
    }
}

xsd__anyType* tws__array::Clone(struct soap* context) const
{
    // Nested arrays arrive here with the count above zero and skip the check. A refused array
    // returns null just as an exhausted memory does; only the log tells them apart.
    if (gCopiesUnderway == 0) {
        const std::string fault = ArdoCheckValues(this);
        if (!fault.empty()) {
            ARDO_LOG(warning) << L"Values not copied: " << TwUTF8Conv::Wide(fault);
            return nullptr;
        }
    }
    // The destructor lowers the count on every way out, exceptions included. A count left above
    // zero would make later copies on this thread skip the check.
    struct Underway {
        Underway() { ++gCopiesUnderway; }
        ~Underway() { --gCopiesUnderway; }
    } underway;
    tws__array* copy = soap_new_tws__array(context);
    if (copy == nullptr)
        return nullptr;
    if (__sizeitem > 0) {
        copy->item = ardosoap::AllocBlock<xsd__anyType*>(context, static_cast<size_t>(__sizeitem));
        if (copy->item == nullptr) {
            ardosoap::DeleteObject(context, copy);
            return nullptr;
        }
        // Slots are nulled before the size is set, because a failed clone deletes the half-filled
        // copy. On the heap its destructor walks all the entries: if the third of five fails, it
        // deletes two clones and passes over three nulls.
        for (int i = 0; i < __sizeitem; ++i)
            copy->item[i] = nullptr;
        copy->__sizeitem = __sizeitem;
        for (int i = 0; i < __sizeitem; ++i) {
            if (item[i] == nullptr)
                continue;
            copy->item[i] = item[i]->Clone(context);
            if (copy->item[i] == nullptr) {
                ardosoap::DeleteObject(context, copy);
                return nullptr;
            }
        }
    }
    return copy;
}

// tws__CRequest ----------------------------------------------------------------

tws__CRequest::tws__CRequest()
    : soap(nullptr), mIdSesion(0), mIdUsuario(0), mCommandType(0), mTransaction(0), mTransactionId(0),
      mParams(nullptr), mExtraData(nullptr), mSessionNeeded(true), mIsQueued(false), mQueuedCommandId(0),
      mNonOwnedTransaction(false), mClientVersion(nullptr)
{
}

tws__CRequest::~tws__CRequest()
{
    if (soap == nullptr) {
        delete mParams;
        delete mExtraData;
        delete mClientVersion;
    }
}

// The result always lives on the heap, even if this request belonged to a context before: its
// members are cloned without one and `soap` is cleared, so the destructor will delete them. It can
// thus outlive the context of `other`.
tws__CRequest& tws__CRequest::operator=(const tws__CRequest& other)
{
    // Without this test a self-assignment would delete the members before cloning them.
    if (this == &other)
        return *this;
    if (soap == nullptr) {
        delete mParams;
        delete mExtraData;
        delete mClientVersion;
    }
    soap = nullptr;
    mIdSesion = other.mIdSesion;
    mIdUsuario = other.mIdUsuario;
    mCommandType = other.mCommandType;
    mTransaction = other.mTransaction;
    mTransactionId = other.mTransactionId;
    mSessionNeeded = other.mSessionNeeded;
    mIsQueued = other.mIsQueued;
    mQueuedCommandId = other.mQueuedCommandId;
    mNonOwnedTransaction = other.mNonOwnedTransaction;
    // A copy that is refused or runs out of memory leaves null here, and the assignment does not
    // report it.
    mParams = CloneArray(other.mParams, nullptr);
    mExtraData = CloneArray(other.mExtraData, nullptr);
    mClientVersion = other.mClientVersion != nullptr
                         ? static_cast<xsd__string_*>(other.mClientVersion->Clone(nullptr))
                         : nullptr;
    return *this;
}

void tws__CRequest::SetClientVersion(const std::string& version)
{
    // Made on first use in the request's own context; later calls reuse the object and replace its
    // text.
    if (mClientVersion == nullptr)
        mClientVersion = soap_new_xsd__string_(soap);
    if (mClientVersion != nullptr)
        mClientVersion->SetUTF8(version);
}

// tws__CResponseData -------------------------------------------------------------

tws__CResponseData::tws__CResponseData()
    : soap(nullptr), mCommandType(0), mCommandId(0), mRunStatus(0), mTransactionId(0), mData(nullptr),
      mUpdateGroup(nullptr), mError(nullptr), mWarnings(nullptr), mInfo(nullptr), mStatus(nullptr),
      mHasQueuedCommands(false)
{
}

tws__CResponseData::~tws__CResponseData()
{
    if (soap == nullptr) {
        delete mData;
        delete mUpdateGroup;
        delete mError;
        delete mWarnings;
        delete mInfo;
        delete mStatus;
    }
}

// Unlike the assignment of tws__CRequest, this one keeps the target's `soap`: the arrays are
// cloned into the target's own context, or onto the heap without one.
tws__CResponseData& tws__CResponseData::operator=(const tws__CResponseData& other)
{
    if (this == &other)
        return *this;
    tws__array* tws__CResponseData::*const arrays[] = {
        &tws__CResponseData::mData,  &tws__CResponseData::mUpdateGroup, &tws__CResponseData::mError,
        &tws__CResponseData::mWarnings, &tws__CResponseData::mInfo,     &tws__CResponseData::mStatus};
    for (auto member : arrays) {
        // Old arrays held by a context are not deleted here but stay with it until it releases
        // them.
        if (soap == nullptr)
            delete (this->*member);
        this->*member = CloneArray(other.*member, soap);
    }
    mCommandType = other.mCommandType;
    mCommandId = other.mCommandId;
    mRunStatus = other.mRunStatus;
    mTransactionId = other.mTransactionId;
    mHasQueuedCommands = other.mHasQueuedCommands;
    return *this;
}

// Queued-command requests ------------------------------------------------------

tws__CResponseRequest::tws__CResponseRequest() : soap(nullptr), mIdSesion(0), mIdUsuario(0), mCommandId(0) {}

tws__CStatusRequest::tws__CStatusRequest()
    : soap(nullptr), mIdSesion(0), mIdUsuario(0), mCommandToken(0), mTimeout(0)
{
}

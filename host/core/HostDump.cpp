/*
 * Lists a document database as text, object by object, in two rounds. The first round opens every
 * interface of the object so that loaded implementations take in their stored data; the second
 * saves the object again and prints that result. Black-box slots go through IBlackBoxData and come
 * out per key, while other slots are printed as raw bytes.
 */
#include "HostDump.h"

#include "HostDataBase.h"
#include "HostPart.h"
#include "HostSession.h"
#include "IBlackBoxData.h"
#include "InterfacePtr.h"

#include <cstdio>

namespace {

// Writes the high four bits first, two lower-case digits per byte: 0x3A becomes "3a". No bytes
// give an empty string.
std::string Hex(const uint8_t* data, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text.push_back(kDigits[data[i] >> 4]);
        text.push_back(kDigits[data[i] & 0xF]);
    }
    return text;
}

}  // namespace

std::string HostDumpDocument(IDataBase* document)
{
    // The cast yields null both for a null pointer and for a database of another kind, so either
    // one ends in the message below.
    auto* dataBase = dynamic_cast<HostDataBase*>(document);
    if (dataBase == nullptr)
        return "no document\n";
    std::string text = "root " + std::to_string(dataBase->GetRootUID().Get()) + "\n";
    for (UID uid : dataBase->GetUIDs()) {
        // Every interface whose implementation is loaded is read through it
        // first, so that the listing shows what the implementations hold.
        for (const auto& item : dataBase->FindBoss(uid)->SaveState().slots)
            InterfacePtr<IPMUnknown> instance(dataBase, uid, item.first);
        // Saved a second time on purpose: the state walked above was taken before the interfaces
        // were opened.
        const ObjectState state = dataBase->FindBoss(uid)->SaveState();
        text += "object " + std::to_string(uid.Get()) + " class " + HostHex(state.classId.Get()) + "\n";
        for (const auto& [interfaceId, slot] : state.slots) {
            if (interfaceId == IID_IBLACKBOXDATA) {
                InterfacePtr<IBlackBoxData> blackBox(dataBase, uid, IID_IBLACKBOXDATA);
                // Without a black-box instance the loop runs over an empty list, and the slot
                // leaves no line.
                for (BlackBoxKey key : blackBox ? blackBox->GetKeys() : std::vector<BlackBoxKey>()) {
                    // Sized to the whole entry, because Read copies no more than the size it is
                    // given. An empty entry still gets its line, with nothing after the colon.
                    HostBytes bytes(static_cast<size_t>(blackBox->GetDataLength(key)));
                    blackBox->Read(key, bytes.data(), static_cast<int32_t>(bytes.size()));
                    text += "  black box " + HostHex(key.Get()) + ": " + Hex(bytes.data(), bytes.size()) + "\n";
                }
                continue;
            }
            text += "  " + HostHex(interfaceId.Get()) + " (" + HostHex(slot.implementationId.Get())
                    + "): " + Hex(slot.bytes.data(), slot.bytes.size()) + "\n";
            // Large blocks show up by size and checksum, so a change in them is visible without
            // printing their content.
            for (const auto& part : slot.parts)
                text += "    block of " + std::to_string(part->Size()) + " bytes, checksum " + HostHex(part->Crc()) + "\n";
        }
    }
    return text;
}

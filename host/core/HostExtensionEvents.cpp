/*
 * Keeps a list of type and listener pairs on the session and hands each dispatched event to the
 * listeners of its type, in the order they were added, then to a single monitor. The free dispatch
 * function goes through the same session service, so events from the shell and from plug-ins take
 * one path. Two further functions turn an event into a line of text and turn the escaped data of
 * such a line back into bytes.
 */
#include "HostExtensionEvents.h"

#include "CPMUnknown.h"
#include "HostClassIDs.h"
#include "HostLayoutInternal.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Held outside the session, so it stays set when a new session starts with an empty listener list.
std::function<void(const ExtensionEvent&)> gMonitor;

// The listeners live with the session: a new session starts without any.
class ExtensionEventsImpl final : public CPMUnknown<IExtensionEvents> {
public:
    using CPMUnknown::CPMUnknown;

    bool AddEventListener(const std::string& type, Listener listener) override
    {
        // The pair is what must be unique: one listener may sit under several types, but a second
        // add under the same type is refused.
        if (type.empty() || listener == nullptr || Find(type, listener) != fListeners.end())
            return false;
        fListeners.emplace_back(type, listener);
        return true;
    }
    bool RemoveEventListener(const std::string& type, Listener listener) override
    {
        const auto found = Find(type, listener);
        if (found == fListeners.end())
            return false;
        fListeners.erase(found);
        return true;
    }
    bool DispatchEvent(const ExtensionEvent& event) override
    {
        if (event.type.empty())
            return false;
        // A copy: a listener may add or remove listeners.
        std::vector<Listener> called;
        for (const auto& [type, listener] : fListeners)
            if (type == event.type)
                called.push_back(listener);
        // Works from the copy, so a listener removed during this event is still called for it, and
        // one added now waits for the next event.
        for (Listener listener : called)
            listener(event);
        if (gMonitor)
            gMonitor(event);
        return true;
    }

private:
    using Entry = std::pair<std::string, Listener>;
    std::vector<Entry>::iterator Find(const std::string& type, Listener listener)
    {
        return std::find(fListeners.begin(), fListeners.end(), Entry(type, listener));
    }

    std::vector<Entry> fListeners;
};

constexpr uint32_t kExtensionEventsImpl = 0x7F0D63;

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<ExtensionEventsImpl, ImplKind::kPlain>(kExtensionEventsImpl, "ExtensionEventsImpl"),
};

const PluginResources& Resources()
{
    // The class list is empty, as no new boss class is defined here; the last member adds the
    // interface to the existing kSessionBoss.
    static const PluginResources resources{
        kHostPluginID, "ArdoHost", {}, {{kSessionBoss, {{IID_IEXTENSIONEVENTS, ImplementationID(kExtensionEventsImpl)}}}}};
    return resources;
}

}  // namespace

void HostExtensionEventsSetMonitor(std::function<void(const ExtensionEvent&)> monitor) { gMonitor = std::move(monitor); }

bool HostExtensionEventsDispatch(const ExtensionEvent& event)
{
    InterfacePtr<IExtensionEvents> events(GetExecutionContextSession(), IID_IEXTENSIONEVENTS);
    return events && events->DispatchEvent(event);
}

std::string HostExtensionEventLine(const ExtensionEvent& event)
{
    std::string line = event.type + " " + std::to_string(event.scope) + " " + event.appId + " " + event.extensionId + " ";
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : event.data) {
        // Unsigned, because a plain char may be negative from 0x80 up; such a byte would then
        // count as a control byte and index kHex below zero. Bytes from 0x80 up are copied
        // unchanged, while 0x1B becomes \x1B.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else if (c == '\t')
            line += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            line += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        else
            line += c;
    }
    return line;
}

std::string HostExtensionEventData(const std::string& escaped)
{
    std::string data;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        // A backslash at the very end has nothing after it to escape and is kept as it is.
        if (c != '\\' || i + 1 == escaped.size()) {
            data += c;
            continue;
        }
        const char next = escaped[++i];
        if (next == 'n')
            data += '\n';
        else if (next == 'r')
            data += '\r';
        else if (next == 't')
            data += '\t';
        else if (next == 'x' && i + 2 < escaped.size() && std::isxdigit(static_cast<unsigned char>(escaped[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(escaped[i + 2]))) {
            // Both digits were tested above, so stoi cannot throw: "1B" gives 27, and the index
            // then skips the two digits. An \x without two hex digits falls to the last branch,
            // which drops the backslash and keeps the x. That branch also turns a doubled
            // backslash into one.
            data += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            data += next;
    }
    return data;
}

void RegisterHostExtensionEvents(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}

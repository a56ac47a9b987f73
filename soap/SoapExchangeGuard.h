#pragma once

// Waiting on a peer, bounded. A guarded context sends and receives through
// its own socket functions, which wait in short slices and give up when
//   - the exchange in progress makes no progress for longer than the
//     context's recv_timeout or send_timeout (seconds; 0: no limit):
//     progress is each 64 KiB moved either way, and the request going out
//     (the wait for the answer then begins), so a transfer that keeps
//     moving is never cut and a peer that trickles is cut as a silent one;
//     outside an exchange, a wait longer than those,
//   - the exchange in progress has run past its deadline (ArdoExchange),
//   - the exchange was broken from another thread (ArdoExchangeBreaker),
//   - the process was interrupted while the exchange belonged to a start-up
//     or shutdown (ArdoStartupExchanges, ArdoInterruptExchanges), or
//   - the exchange waits on the host's main thread and the application
//     quits (TwMainThreadWait); each slice of such a wait serves the host,
//     so its windows are drawn meanwhile. An exchange that begins there
//     once the application quits has a short limit of its own (3 s).
// A call blocked on a silent peer ends when its owner breaks it, and a
// call on the main thread when the user quits.
//
// The guard also bounds what is read, before anything of it is allocated:
//   - the length a message declares (Content-Length) may be at most
//     ArdoMaxDeclaredLength bytes, and ArdoSetMaxAttachments more for a
//     message that brings attachments (DIME or MIME) the context streams
//     to files (it has the runtime's callbacks for them);
//     a longer message fails as too long (SOAP_LENGTH) once its header is
//     read, so no body is ever sized by a declared length beyond the bound;
//   - the XML part of every message (the envelope and whatever is not an
//     attachment), compressed or not, may hold at most ArdoMaxXmlMessage
//     bytes as it arrives (inflated: a deflate or gzip bomb stops there);
//     attachments stream to disk and are bounded by the receiving
//     SoapUserContext.
// A message whose HTTP length is not a plain decimal number fails as too
// long as well.

#include <atomic>
#include <cstddef>
#include <cstdint>

struct soap;

// Installs the guard's socket functions and the XML bound in a context. A
// copy of the context (a service copy) is guarded too, without an exchange.
void ArdoGuardExchanges(struct soap* soap);

// Installs only the bounds on what is read (the declared length and the XML
// part), for a service that keeps its own waits. A copy of the context keeps
// them.
void ArdoBoundMessages(struct soap* soap);

// The longest HTTP length (Content-Length) a message the context receives
// may declare, in bytes; a message with attachments may declare the
// attachments' bound more. A copy of the context keeps it.
// See ArdoClientConfig::GetMaxDeclaredSize.
uint64_t ArdoMaxDeclaredLength(struct soap* soap);
void ArdoSetMaxDeclaredLength(struct soap* soap, uint64_t bytes);
constexpr uint64_t kArdoDefaultMaxDeclaredLength = uint64_t(32) << 20;  // 32 MiB

// The largest XML part of one message the context receives, in bytes;
// beyond it the read fails (SOAP_LENGTH). A copy of the context keeps it.
// See ArdoClientConfig::GetMaxReplySize.
uint64_t ArdoMaxXmlMessage(struct soap* soap);
void ArdoSetMaxXmlMessage(struct soap* soap, uint64_t bytes);
constexpr uint64_t kArdoDefaultMaxXmlMessage = uint64_t(32) << 20;  // 32 MiB

// True when the last message read on the context failed because its XML
// part passed the bound (the runtime reports SOAP_LENGTH or SOAP_EOF).
bool ArdoXmlBoundReached(struct soap* soap);

// The most bytes that the attachments of one received message may bring
// together (no limit by default). A copy of the context keeps it.
void ArdoSetMaxAttachments(struct soap* soap, uint64_t bytes);

// Marks that the attachments of the message being read begin (called by the
// attachment callbacks): the XML bound no longer applies to this message.
void ArdoExchangeAttachmentsBegin(struct soap* soap);
// Counts `length` more attachment bytes of the message; false when that
// passes the bound.
bool ArdoExchangeTakeAttachmentBytes(struct soap* soap, size_t length);

// For a context that serves the requests a peer sends when it likes (the
// notification connection): the wait for the first byte of each message has
// no limit, and once a message has begun, its silences are limited by the
// context's recv_timeout. A copy of the context keeps it.
void ArdoAwaitMessagesWithoutLimit(struct soap* soap);

// Gives the exchange in progress on the context a new deadline of `seconds`
// from now (0: none) and counts its silence from now: a service that has
// read its request and then waited for its answer to be made (an order on
// the main thread) sends the answer within limits of its own.
void ArdoRestartExchange(struct soap* soap, int seconds);

// True when the last exchange of the context failed because of the guard
// (deadline, break or interrupt) rather than the peer; the context's fault
// then says which.
bool ArdoExchangeWasCut(struct soap* soap);

// A set of exchanges that another thread can break at once. The exchanges
// that a thread starts while it holds a Scope of the breaker belong to it.
class ArdoExchangeBreaker {
public:
    // Breaks the exchanges in progress and every later one until Reset.
    void Break() { fBroken = true; }
    void Reset() { fBroken = false; }
    bool IsBroken() const { return fBroken; }

    class Scope {
    public:
        explicit Scope(const ArdoExchangeBreaker& breaker);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const ArdoExchangeBreaker* fPrevious;
    };

private:
    std::atomic<bool> fBroken{false};
};

// Counts an interruption of the process (Ctrl-C, SIGTERM). Safe in a signal
// handler. Every start-up or shutdown exchange then fails at once.
void ArdoInterruptExchanges();

// The exchanges that the calling thread starts while this lives are part of
// a start-up or shutdown: they use the short limits and end when the process
// is interrupted (also by an interruption that came earlier in the scope).
class ArdoStartupExchanges {
public:
    // `seconds`: the whole of each exchange and its silences
    // (HOST.StartupTimeout).
    explicit ArdoStartupExchanges(int seconds);
    ~ArdoStartupExchanges();
    ArdoStartupExchanges(const ArdoStartupExchanges&) = delete;
    ArdoStartupExchanges& operator=(const ArdoStartupExchanges&) = delete;

    // The short limit in force on this thread (0 outside any scope).
    static int CurrentSeconds();

private:
    int fPreviousSeconds;
    unsigned fPreviousInterrupts;
    bool fPreviousActive;
};

// One exchange on a guarded context, from its construction to its
// destruction: a total deadline of `totalSeconds` (0: none), the breaker of
// the thread's scope and, within ArdoStartupExchanges, the interruption. The
// context's silence limits are shortened to the start-up limit while it runs.
class ArdoExchange {
public:
    ArdoExchange(struct soap* soap, int totalSeconds);
    ~ArdoExchange();
    ArdoExchange(const ArdoExchange&) = delete;
    ArdoExchange& operator=(const ArdoExchange&) = delete;

    // False when the exchange is cut before it starts (broken, interrupted).
    bool MayStart() const;

private:
    struct soap* fSoap;
    int fConnectTimeout;
    int fRecvTimeout;
    int fSendTimeout;
};

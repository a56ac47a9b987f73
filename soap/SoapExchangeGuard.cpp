#include "SoapExchangeGuard.h"

#include "TwMainThreadWait.h"

#include <stdsoap2.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <new>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPluginId = "ardo-exchange-guard";
// How often a waiting exchange looks at its deadline, breaker and the
// process's interruptions, and serves the host when it waits on the main
// thread.
constexpr auto kSlice = std::chrono::milliseconds(100);
// An exchange makes progress each time this many more bytes have gone
// either way, and when its request is out and its answer is awaited: the
// silence limit counts from the last progress, so a transfer that keeps
// moving is never cut, and a peer that trickles a few bytes now and then
// is cut as a silent one.
constexpr uint64_t kProgressBytes = 64 * 1024;
// The limit of each exchange a main-thread caller starts once the
// application quits (the unlock of an order that was cut, the shutdown's
// logout): the whole exchange and its silences.
constexpr int kQuitSeconds = 3;

std::atomic<unsigned> gInterrupts{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted in a signal handler");

thread_local const ArdoExchangeBreaker* tBreaker = nullptr;
thread_local bool tStartupActive = false;
thread_local int tStartupSeconds = 0;
thread_local unsigned tStartupInterrupts = 0;

struct GuardState {
    // The runtime's own socket functions, for a context without a socket.
    size_t (*recv)(struct soap*, char*, size_t) = nullptr;
    int (*send)(struct soap*, const char*, size_t) = nullptr;
    SOAP_SOCKET (*open)(struct soap*, const char*, const char*, int) = nullptr;
    int (*parseHeader)(struct soap*, const char*, const char*) = nullptr;
    int (*parse)(struct soap*) = nullptr;

    uint64_t maxXml = kArdoDefaultMaxXmlMessage;
    uint64_t maxDeclared = kArdoDefaultMaxDeclaredLength;
    uint64_t maxAttachments = UINT64_MAX;
    uint64_t attachmentBytes = 0;
    bool inAttachments = false;
    // ArdoAwaitMessagesWithoutLimit, and whether a message has brought a
    // byte since the context last sent (its answer to the one before).
    bool idleWithoutLimit = false;
    bool messageBegun = false;

    // The exchange in progress (owned by its thread; only the breaker's flag
    // is written by others).
    bool armed = false;
    Clock::time_point deadline = Clock::time_point::max();
    const ArdoExchangeBreaker* breaker = nullptr;
    bool interruptible = false;
    unsigned interruptsAtStart = 0;
    bool cut = false;
    // Its progress (see kProgressBytes).
    Clock::time_point lastProgress;
    uint64_t sinceProgress = 0;
    bool sending = false;
    // Started on the host's main thread, where each slice of a wait serves
    // the host, and an application that quits ends the exchange unless it
    // was quitting already when the exchange began.
    bool mainThread = false;
    bool quitAtStart = false;
};

GuardState* State(struct soap* soap)
{
    return static_cast<GuardState*>(soap_lookup_plugin(soap, kPluginId));
}

bool QuitCuts(const GuardState& state)
{
    return state.armed && state.mainThread && !state.quitAtStart && TwMainThreadWait::Quitting();
}

// Why the exchange must end now; null while it may go on.
const char* CutReason(const GuardState& state)
{
    if (state.breaker != nullptr && state.breaker->IsBroken())
        return "broken off";
    if (state.interruptible && gInterrupts.load() != state.interruptsAtStart)
        return "interrupted";
    if (QuitCuts(state))
        return "cancelled: the application quits";
    if (state.armed && Clock::now() >= state.deadline)
        return "over its time limit";
    return nullptr;
}

int CutErrno(const GuardState& state)
{
    if (state.breaker != nullptr && state.breaker->IsBroken())
        return ECANCELED;
    if (state.interruptible && gInterrupts.load() != state.interruptsAtStart)
        return EINTR;
    if (QuitCuts(state))
        return ECANCELED;
    return ETIMEDOUT;
}

// The end of a silence of `timeout` (the runtime's convention: seconds, or
// microseconds when negative; 0 no limit) that began at `from`.
Clock::time_point SilenceEnd(Clock::time_point from, int timeout)
{
    if (timeout > 0)
        return from + std::chrono::seconds(timeout);
    if (timeout < 0)
        return from + std::chrono::microseconds(-static_cast<long long>(timeout));
    return Clock::time_point::max();
}

// `bytes` more have gone in the direction given.
void Moved(GuardState& state, bool sending, size_t bytes)
{
    if (!state.armed)
        return;
    if (state.sending && !sending) {
        // The request is out: the wait for the answer begins.
        state.lastProgress = Clock::now();
        state.sinceProgress = 0;
    }
    state.sending = sending;
    state.sinceProgress += bytes;
    if (state.sinceProgress >= kProgressBytes) {
        state.lastProgress = Clock::now();
        state.sinceProgress = 0;
    }
}

enum class Wait { kReady, kSilent, kCut, kFailed };

// Waits until the socket is ready for `events`, within the silence limit,
// the exchange's deadline, its breaker and the interruptions.
Wait WaitFor(struct soap* soap, GuardState& state, short events, int silence)
{
    // An exchange counts its silence from its last progress; a context
    // outside any exchange from the start of each wait.
    if (state.armed && state.sending != (events == POLLOUT))
        Moved(state, events == POLLOUT, 0);
    const Clock::time_point silenceEnd = SilenceEnd(state.armed ? state.lastProgress : Clock::now(), silence);
    const bool sliced = state.armed || state.breaker != nullptr || state.interruptible;
    for (;;) {
        if (state.armed && state.mainThread)
            TwMainThreadWait::Serve();
        if (CutReason(state) != nullptr) {
            state.cut = true;
            soap->errnum = CutErrno(state);
            return Wait::kCut;
        }
        const Clock::time_point now = Clock::now();
        if (now >= silenceEnd) {
            soap->errnum = 0;
            return Wait::kSilent;
        }
        Clock::time_point until = silenceEnd;
        if (sliced)
            until = std::min({until, state.deadline, now + kSlice});
        int milliseconds = -1;
        if (until != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
            milliseconds = static_cast<int>(std::clamp<long long>(left, 1, 1 << 30));
        }
        pollfd descriptor{soap->socket, events, 0};
        const int ready = ::poll(&descriptor, 1, milliseconds);
        if (ready > 0)
            return Wait::kReady;  // errors and hang-ups are reported by the read or the send
        if (ready < 0 && errno != EINTR) {
            soap->errnum = errno;
            return Wait::kFailed;
        }
    }
}

size_t GuardedRecv(struct soap* soap, char* buffer, size_t length)
{
    GuardState* state = State(soap);
    if (state == nullptr)
        return 0;
    if (!soap_valid_socket(soap->socket) || soap->is != nullptr)
        return state->recv(soap, buffer, length);
    for (;;) {
        const int silence = state->idleWithoutLimit && !state->messageBegun ? 0 : soap->recv_timeout;
        if (WaitFor(soap, *state, POLLIN, silence) != Wait::kReady)
            return 0;
        const ssize_t count = ::recv(soap->socket, buffer, length, MSG_DONTWAIT);
        if (count >= 0) {
            state->messageBegun = true;
            Moved(*state, false, static_cast<size_t>(count));
            return static_cast<size_t>(count);
        }
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            soap->errnum = errno;
            return 0;
        }
    }
}

int GuardedSend(struct soap* soap, const char* data, size_t length)
{
    GuardState* state = State(soap);
    if (state == nullptr)
        return SOAP_EOF;
    if (!soap_valid_socket(soap->socket) || soap->os != nullptr)
        return state->send(soap, data, length);
    state->messageBegun = false;  // the answer: the next message may take its time
    while (length > 0) {
        if (WaitFor(soap, *state, POLLOUT, soap->send_timeout) != Wait::kReady)
            return SOAP_EOF;
        const ssize_t count = ::send(soap->socket, data, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count >= 0) {
            Moved(*state, true, static_cast<size_t>(count));
            data += count;
            length -= static_cast<size_t>(count);
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            soap->errnum = errno;
            return SOAP_EOF;
        }
    }
    return SOAP_OK;
}

// Connects in the exchange's own waits, so a connection that does not come
// is given up when the exchange is cut (broken off, interrupted, the
// application quitting), not only at the connect limit. Outside an
// exchange, through a proxy or over TLS, the runtime connects.
SOAP_SOCKET GuardedOpen(struct soap* soap, const char* endpoint, const char* host, int port)
{
    GuardState* state = State(soap);
    if (state == nullptr)
        return SOAP_INVALID_SOCKET;
    if (!state->armed || state->open == nullptr || soap->proxy_host != nullptr ||
        (endpoint != nullptr && std::strncmp(endpoint, "https:", 6) == 0))
        return state->open != nullptr ? state->open(soap, endpoint, host, port) : SOAP_INVALID_SOCKET;
    const auto fail = [soap](int error, const char* detail) {
        soap->errnum = error;
        const char* text = error != 0 ? soap_strdup(soap, std::strerror(error)) : "Connection failed";
        soap_set_receiver_error(soap, text != nullptr ? text : "Connection failed", detail, SOAP_TCP_ERROR);
        return SOAP_INVALID_SOCKET;
    };
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host == nullptr || getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr)
        return fail(0, "Host not found in tcp_connect()");
    SOAP_SOCKET connected = SOAP_INVALID_SOCKET;
    int error = 0;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        const int candidate =
            ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, entry->ai_protocol);
        if (candidate < 0) {
            error = errno;
            continue;
        }
        if (::connect(candidate, entry->ai_addr, entry->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                error = errno;
                ::close(candidate);
                continue;
            }
            const SOAP_SOCKET before = soap->socket;
            soap->socket = candidate;
            const Wait waited = WaitFor(soap, *state, POLLOUT, soap->connect_timeout);
            soap->socket = before;
            int result = 0;
            socklen_t length = sizeof(result);
            if (waited == Wait::kReady &&
                (::getsockopt(candidate, SOL_SOCKET, SO_ERROR, &result, &length) != 0 || result != 0))
                error = result != 0 ? result : errno;
            else if (waited != Wait::kReady)
                error = waited == Wait::kSilent ? ETIMEDOUT : soap->errnum;
            if (waited != Wait::kReady || error != 0) {
                ::close(candidate);
                if (waited != Wait::kReady)
                    break;  // the limit, or the exchange was cut: no other address
                continue;
            }
        }
        connected = candidate;
        error = 0;
        break;
    }
    freeaddrinfo(found);
    if (!soap_valid_socket(connected))
        return fail(error, "connect failed in tcp_connect()");
    // As the runtime leaves its connections: blocking, with its options.
    const int flags = ::fcntl(connected, F_GETFL);
    if (flags >= 0)
        ::fcntl(connected, F_SETFL, flags & ~O_NONBLOCK);
    const int on = 1;
    if (soap->keep_alive || soap->tcp_keep_alive)
        ::setsockopt(connected, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
    ::setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (soap->sndbuf > 0) {
        const int size = soap->sndbuf;
        ::setsockopt(connected, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    }
    if (soap->rcvbuf > 0) {
        const int size = soap->rcvbuf;
        ::setsockopt(connected, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    }
    if (soap->tcp_keep_alive) {
        if (soap->tcp_keep_idle > 0)
            ::setsockopt(connected, IPPROTO_TCP, TCP_KEEPIDLE, &soap->tcp_keep_idle, sizeof(int));
        if (soap->tcp_keep_intvl > 0)
            ::setsockopt(connected, IPPROTO_TCP, TCP_KEEPINTVL, &soap->tcp_keep_intvl, sizeof(int));
        if (soap->tcp_keep_cnt > 0)
            ::setsockopt(connected, IPPROTO_TCP, TCP_KEEPCNT, &soap->tcp_keep_cnt, sizeof(int));
    }
    return connected;
}

// The runtime checks its length limit after every block it inflates or
// reads, where the block callback only sees what comes off the socket (a
// compressed block may inflate a thousandfold): the XML bound is that limit
// until the attachments begin.
void BoundXmlPart(struct soap* soap, GuardState& state)
{
    state.inAttachments = false;
    state.attachmentBytes = 0;
    // No text of the message can be longer than its XML part; the runtime
    // stops a longer one while it reads it.
    soap->maxlength = static_cast<long>(std::min<uint64_t>(state.maxXml, LONG_MAX));
}

// Called with every block of received content (inflated, for a compressed
// message); the context's count is what the message has delivered so far.
// A new message is told by the runtime (`NewMessage`), not by the count
// going down: the runtime takes back what it read ahead of the attachments
// from the count, in the middle of a message.
int BoundXml(struct soap* soap, const char*, size_t)
{
    GuardState* state = State(soap);
    if (state == nullptr)
        return SOAP_OK;
    if (state->inAttachments)
        return SOAP_OK;
    // Depending on the path, the count holds this block already or not yet:
    // at worst one block more is read before the bound holds.
    if (static_cast<uint64_t>(soap->count) > state->maxXml)
        return SOAP_LENGTH;
    return SOAP_OK;
}

// An HTTP length is a plain decimal number. The runtime would read "-57" as
// a length near 2^64 and try to allocate it for the body: such a message is
// malformed and fails as too long, as does a number beyond 1 TiB (no
// setting reaches it). Within that, the message's bound is checked once the
// whole header is read (BoundDeclaredLength). The key is matched as the
// runtime matches it (its '-' stands for any character).
constexpr uint64_t kMaxHttpLength = uint64_t(1) << 40;  // 1 TiB

bool IsWellFormedLength(const char* value)
{
    while (*value == ' ' || *value == '\t')
        ++value;
    if (*value < '0' || *value > '9')
        return false;
    uint64_t length = 0;
    for (; *value >= '0' && *value <= '9'; ++value) {
        length = length * 10 + static_cast<uint64_t>(*value - '0');
        if (length > kMaxHttpLength)
            return false;
    }
    while (*value == ' ' || *value == '\t')
        ++value;
    return *value == '\0';
}

int ParseHeader(struct soap* soap, const char* key, const char* value)
{
    GuardState* state = State(soap);
    if (key != nullptr && value != nullptr && soap_tag_cmp(key, "Content-Length") == 0 && !IsWellFormedLength(value))
        return soap->error = SOAP_LENGTH;
    return state != nullptr && state->parseHeader != nullptr ? state->parseHeader(soap, key, value) : SOAP_OK;
}

// Whether the message whose header was just read brings attachments that
// the context streams to its files: a request, or a successful answer, of
// DIME (or MIME) content, on a context with the callbacks that take them.
// Any other body (an error page, a message that is no SOAP message) is read
// whole into memory by the runtime.
bool StreamsAttachments(const struct soap* soap)
{
    const bool streamed = ((soap->imode & SOAP_ENC_DIME) != 0 && soap->fdimewriteopen != nullptr) ||
                          ((soap->imode & SOAP_ENC_MIME) != 0 && soap->fmimewriteopen != nullptr);
    return streamed && (soap->status == SOAP_POST || (soap->status >= 200 && soap->status <= 299));
}

// The runtime sizes a body it reads whole by the declared length, before a
// byte of it arrives: a declared length beyond the message's bound fails
// the message here, right after its header, whatever the header said else.
int BoundDeclaredLength(struct soap* soap)
{
    GuardState* state = State(soap);
    if (state == nullptr)
        return SOAP_OK;
    const int parsed = state->parse != nullptr ? state->parse(soap) : SOAP_OK;
    uint64_t bound = state->maxDeclared;
    if (StreamsAttachments(soap))
        bound += std::min(state->maxAttachments, UINT64_MAX - bound);
    if (static_cast<uint64_t>(soap->length) > bound) {
        soap->keep_alive = 0;  // the rest of the body is never read
        // The runtime reads the body of an answer whose status it holds
        // whatever the parse answered: the refused message keeps none.
        soap->status = 0;
        return soap->error = SOAP_LENGTH;
    }
    return parsed;
}

int NewMessage(struct soap* soap)
{
    if (GuardState* state = State(soap))
        BoundXmlPart(soap, *state);
    return SOAP_OK;
}

int CopyState(struct soap*, struct soap_plugin* target, struct soap_plugin* source)
{
    const auto* from = static_cast<const GuardState*>(source->data);
    auto* copy = new (std::nothrow) GuardState;
    if (copy == nullptr)
        return SOAP_EOM;
    copy->recv = from->recv;
    copy->send = from->send;
    copy->open = from->open;
    copy->parseHeader = from->parseHeader;
    copy->parse = from->parse;
    copy->maxXml = from->maxXml;
    copy->maxDeclared = from->maxDeclared;
    copy->maxAttachments = from->maxAttachments;
    copy->idleWithoutLimit = from->idleWithoutLimit;
    target->data = copy;
    return SOAP_OK;
}

void DeleteState(struct soap*, struct soap_plugin* plugin) { delete static_cast<GuardState*>(plugin->data); }

int CreateState(struct soap* soap, struct soap_plugin* plugin, void*)
{
    auto* state = new (std::nothrow) GuardState;
    if (state == nullptr)
        return SOAP_EOM;
    state->recv = soap->frecv;
    state->send = soap->fsend;
    state->open = soap->fopen;
    state->parseHeader = soap->fparsehdr;
    state->parse = soap->fparse;
    plugin->id = kPluginId;
    plugin->data = state;
    plugin->fcopy = CopyState;
    plugin->fdelete = DeleteState;
    return SOAP_OK;
}

}  // namespace

void ArdoBoundMessages(struct soap* soap)
{
    if (State(soap) == nullptr && soap_register_plugin(soap, CreateState) != SOAP_OK)
        return;
    soap->fpreparerecv = BoundXml;
    soap->fprepareinitrecv = NewMessage;
    soap->fparsehdr = ParseHeader;
    soap->fparse = BoundDeclaredLength;
    soap->recv_maxlength = 0;  // the XML part and the attachments are bounded each on its own
    if (GuardState* state = State(soap))
        BoundXmlPart(soap, *state);
}

void ArdoGuardExchanges(struct soap* soap)
{
    ArdoBoundMessages(soap);
    if (State(soap) == nullptr)
        return;
    soap->frecv = GuardedRecv;
    soap->fsend = GuardedSend;
    soap->fopen = GuardedOpen;
    soap->transfer_timeout = 0;  // the guard's deadline instead
}

uint64_t ArdoMaxDeclaredLength(struct soap* soap)
{
    const GuardState* state = State(soap);
    return state != nullptr ? state->maxDeclared : 0;
}

void ArdoSetMaxDeclaredLength(struct soap* soap, uint64_t bytes)
{
    if (GuardState* state = State(soap))
        state->maxDeclared = bytes;
}

void ArdoSetMaxXmlMessage(struct soap* soap, uint64_t bytes)
{
    if (GuardState* state = State(soap)) {
        state->maxXml = bytes;
        if (!state->inAttachments)
            BoundXmlPart(soap, *state);
    }
}

bool ArdoXmlBoundReached(struct soap* soap)
{
    const GuardState* state = State(soap);
    return state != nullptr && !state->inAttachments && static_cast<uint64_t>(soap->count) > state->maxXml;
}

uint64_t ArdoMaxXmlMessage(struct soap* soap)
{
    const GuardState* state = State(soap);
    return state != nullptr ? state->maxXml : 0;
}

void ArdoSetMaxAttachments(struct soap* soap, uint64_t bytes)
{
    if (GuardState* state = State(soap))
        state->maxAttachments = bytes;
}

void ArdoExchangeAttachmentsBegin(struct soap* soap)
{
    if (GuardState* state = State(soap)) {
        state->inAttachments = true;
    }
}

bool ArdoExchangeTakeAttachmentBytes(struct soap* soap, size_t length)
{
    GuardState* state = State(soap);
    if (state == nullptr)
        return true;
    if (length > state->maxAttachments - std::min(state->attachmentBytes, state->maxAttachments))
        return false;
    state->attachmentBytes += length;
    return true;
}

void ArdoAwaitMessagesWithoutLimit(struct soap* soap)
{
    if (GuardState* state = State(soap))
        state->idleWithoutLimit = true;
}

void ArdoRestartExchange(struct soap* soap, int seconds)
{
    GuardState* state = State(soap);
    if (state == nullptr || !state->armed)
        return;
    state->deadline = seconds > 0 ? Clock::now() + std::chrono::seconds(seconds) : Clock::time_point::max();
    state->lastProgress = Clock::now();
    state->sinceProgress = 0;
}

bool ArdoExchangeWasCut(struct soap* soap)
{
    const GuardState* state = State(soap);
    return state != nullptr && state->cut;
}

ArdoExchangeBreaker::Scope::Scope(const ArdoExchangeBreaker& breaker) : fPrevious(tBreaker) { tBreaker = &breaker; }

ArdoExchangeBreaker::Scope::~Scope() { tBreaker = fPrevious; }

void ArdoInterruptExchanges() { gInterrupts.fetch_add(1); }

ArdoStartupExchanges::ArdoStartupExchanges(int seconds)
    : fPreviousSeconds(tStartupSeconds), fPreviousInterrupts(tStartupInterrupts), fPreviousActive(tStartupActive)
{
    // A nested scope keeps the interruptions of the outer one.
    if (!tStartupActive)
        tStartupInterrupts = gInterrupts.load();
    tStartupActive = true;
    tStartupSeconds = seconds > 0 ? seconds : 1;
}

ArdoStartupExchanges::~ArdoStartupExchanges()
{
    tStartupSeconds = fPreviousSeconds;
    tStartupInterrupts = fPreviousInterrupts;
    tStartupActive = fPreviousActive;
}

int ArdoStartupExchanges::CurrentSeconds() { return tStartupActive ? tStartupSeconds : 0; }

namespace {

int Shorter(int limit, int shortLimit) { return limit > 0 ? std::min(limit, shortLimit) : shortLimit; }

}  // namespace

ArdoExchange::ArdoExchange(struct soap* soap, int totalSeconds)
    : fSoap(soap), fConnectTimeout(soap->connect_timeout), fRecvTimeout(soap->recv_timeout),
      fSendTimeout(soap->send_timeout)
{
    GuardState* state = State(soap);
    if (state == nullptr)
        return;
    int total = totalSeconds;
    state->interruptible = false;
    state->mainThread = TwMainThreadWait::OnMainThread();
    state->quitAtStart = state->mainThread && TwMainThreadWait::Quitting();
    if (state->quitAtStart) {
        total = Shorter(total, kQuitSeconds);
        soap->connect_timeout = Shorter(soap->connect_timeout, kQuitSeconds);
        soap->recv_timeout = Shorter(soap->recv_timeout, kQuitSeconds);
        soap->send_timeout = Shorter(soap->send_timeout, kQuitSeconds);
    }
    if (tStartupActive) {
        total = Shorter(total, tStartupSeconds);
        soap->connect_timeout = Shorter(soap->connect_timeout, tStartupSeconds);
        soap->recv_timeout = Shorter(soap->recv_timeout, tStartupSeconds);
        soap->send_timeout = Shorter(soap->send_timeout, tStartupSeconds);
        state->interruptible = true;
        state->interruptsAtStart = tStartupInterrupts;
    }
    state->deadline = total > 0 ? Clock::now() + std::chrono::seconds(total) : Clock::time_point::max();
    state->breaker = tBreaker;
    state->cut = false;
    state->lastProgress = Clock::now();
    state->sinceProgress = 0;
    state->sending = false;
    BoundXmlPart(soap, *state);
    state->armed = true;
}

ArdoExchange::~ArdoExchange()
{
    fSoap->connect_timeout = fConnectTimeout;
    fSoap->recv_timeout = fRecvTimeout;
    fSoap->send_timeout = fSendTimeout;
    if (GuardState* state = State(fSoap)) {
        state->armed = false;
        state->deadline = Clock::time_point::max();
        state->breaker = nullptr;
        state->interruptible = false;
        state->mainThread = false;
        state->quitAtStart = false;
    }
}

bool ArdoExchange::MayStart() const
{
    GuardState* state = State(fSoap);
    if (state == nullptr || CutReason(*state) == nullptr)
        return true;
    state->cut = true;
    return false;
}

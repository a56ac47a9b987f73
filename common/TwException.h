#pragma once

// The program's exceptions. Each carries its items as Boost.Exception error
// information: the UTF-8 message (ArdoExcInfoTag), the server error code
// (ArdoSCErrorCodeTag) and, when raised with BOOST_THROW_EXCEPTION, the
// function, file and line that raised it.

#include <boost/exception/all.hpp>

#include <cstdint>
#include <exception>
#include <string>

// The server's error codes 1..68 (texts: ArdoErrorManager).
enum SCErrorTypes : int32_t {
    SCErrNone = 0,
    SCErrSoapConnection = 7,
    SCErrUnableToOpenDocument = 34,
    SCErrInternal = 36,
    SCErrLast = 68
};

struct ArdoExcInfoTag;
struct ArdoSCErrorCodeTag;
using ArdoExcInfo = boost::error_info<ArdoExcInfoTag, std::string>;
using ArdoSCErrorCode = boost::error_info<ArdoSCErrorCodeTag, SCErrorTypes>;

struct TwException : virtual boost::exception, virtual std::exception {
    TwException() = default;
    explicit TwException(const std::wstring& text);
};

struct TwSoapException : TwException {
    explicit TwSoapException(SCErrorTypes code);
    TwSoapException(SCErrorTypes code, const std::wstring& text);
};

struct TwImportImageException : TwException {
    explicit TwImportImageException(const std::wstring& text);
};

// Readers for handlers: the message (null when none was attached) and the
// code (36, internal error, when none was attached).
const std::string* TwExceptionMessage(const boost::exception& e);
SCErrorTypes TwExceptionCode(const boost::exception& e);
// For logs: the message, else the code's number.
std::wstring TwExceptionText(const boost::exception& e);

/*
 * Attaches message and code to the exceptions as separate Boost error items, and reads them back
 * with fallbacks for an absent item.
 */
#include "TwException.h"

#include "TwUTF8Conv.h"

TwException::TwException(const std::wstring& text)
{
    *this << ArdoExcInfo(TwUTF8Conv::Narrow(text));
}

TwSoapException::TwSoapException(SCErrorTypes code)
{
    *this << ArdoSCErrorCode(code);
}

TwSoapException::TwSoapException(SCErrorTypes code, const std::wstring& text) : TwException(text)
{
    *this << ArdoSCErrorCode(code);
}

// A failed placement may carry no text at all (empty: none attached).
TwImportImageException::TwImportImageException(const std::wstring& text)
{
    // With no item attached, TwExceptionMessage gives null and TwExceptionText falls back to the
    // code.
    if (!text.empty())
        *this << ArdoExcInfo(TwUTF8Conv::Narrow(text));
}

const std::string* TwExceptionMessage(const boost::exception& e)
{
    // The pointer leads into the exception's own storage and must not be used after the exception
    // is gone.
    return boost::get_error_info<ArdoExcInfo>(e);
}

SCErrorTypes TwExceptionCode(const boost::exception& e)
{
    if (const SCErrorTypes* code = boost::get_error_info<ArdoSCErrorCode>(e))
        return *code;
    return SCErrInternal;
}

std::wstring TwExceptionText(const boost::exception& e)
{
    const std::string* text = TwExceptionMessage(e);
    return text != nullptr ? TwUTF8Conv::Wide(*text) : std::to_wstring(TwExceptionCode(e));
}

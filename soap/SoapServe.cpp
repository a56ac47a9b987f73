#include "SoapServe.h"

#include <stdsoap2.h>

void ArdoEndRequestStream(struct soap* soap)
{
#ifdef WITH_ZLIB
    if (soap->zlib_state == SOAP_ZLIB_INFLATE) {
        inflateEnd(soap->d_stream);
        soap->zlib_state = SOAP_ZLIB_NONE;
    }
#endif
}

int ArdoBeginServe(struct soap* soap)
{
    soap_begin(soap);
    if (soap_begin_recv(soap) == SOAP_OK && soap_envelope_begin_in(soap) == SOAP_OK &&
        soap_recv_header(soap) == SOAP_OK && soap_body_begin_in(soap) == SOAP_OK)
        return SOAP_OK;
    ArdoEndRequestStream(soap);
    if (soap->error < SOAP_STOP)
        return soap_send_fault(soap);
    return soap_closesock(soap);
}

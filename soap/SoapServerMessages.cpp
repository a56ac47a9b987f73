// The program's members of the editorial server's message classes.

#include "SoapAlloc.h"

nsdl__Command_Request::nsdl__Command_Request() : m_nIDSesion(0), m_nIDUsuario(0), soap(nullptr) {}

nsdl__Command_Request::~nsdl__Command_Request() = default;

// Answers null, so whoever runs a request through this version must cope with having no response.
nsdl__Command_Response* nsdl__Command_Request::Execute() { return nullptr; }

nsdl__Command_Response::nsdl__Command_Response()
    : m_Error(nullptr), __sizem_Warnings(0), m_Warnings(nullptr), __sizem_Informacion(0), m_Informacion(nullptr),
      m_UpdateGroup(nullptr), soap(nullptr)
{
}

nsdl__Command_Response::~nsdl__Command_Response()
{
    // This test has to come before the releases below, which suit only parts made without a
    // context.
    if (soap != nullptr)
        return;  // the context frees the parts
    ResizeWarnings(0);
    ResizeInformacion(0);
    // Plain delete on both, so each must be null or a single object from new.
    delete m_Error;
    delete m_UpdateGroup;
}

void nsdl__Command_Response::Execute() {}

// The list and its count are passed together, so nothing else should change one alone.
void nsdl__Command_Response::ResizeWarnings(int count)
{
    ardosoap::ResizeRecords(soap, __sizem_Warnings, m_Warnings, count, &soap_new_nsdl__Info);
}

void nsdl__Command_Response::ResizeInformacion(int count)
{
    ardosoap::ResizeRecords(soap, __sizem_Informacion, m_Informacion, count, &soap_new_nsdl__Info);
}

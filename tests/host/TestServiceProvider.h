/*
 * Generates a provider class and its registration together, so one macro use covers one service.
 */
#pragma once

// A service provider offering one service, for the tests' plug-ins.

#include "IK2ServiceRegistry.h"
#include "ImplementationRegistry.h"

// Inheriting the base constructors lets the factory from CREATE_PMINTERFACE construct the class;
// service is converted to ServiceID on each call.
#define TEST_SERVICE_PROVIDER(Name, implId, service)                    \
    class Name final : public CServiceProvider {                          \
    public:                                                               \
        using CServiceProvider::CServiceProvider;                         \
        ServiceID GetServiceID() override { return ServiceID(service); } \
    };                                                                    \
    CREATE_PMINTERFACE(Name, implId)

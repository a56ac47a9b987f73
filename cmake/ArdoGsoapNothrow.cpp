// The object that the build's copy of the gSOAP runtime archive refers to in
// place of libstdc++'s std::nothrow (see ArdoDependencies.cmake): a shared
// object cannot reach that one from the archive's code.

#include <new>

extern "C" const std::nothrow_t ardo_gsoap_nothrow{};

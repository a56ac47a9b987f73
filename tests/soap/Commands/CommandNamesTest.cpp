/*
 * Checks the lookup from command code to display name, both for its values and for returning one
 * shared string object to concurrent callers.
 */
#include "ArdoCommandNames.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CommandNames, Table)
{
    // Codes without a name, a negative one included, give empty text, while 0 has the name
    // "Unknown". Two codes may share a name, as 187 and 188 do.
    const std::vector<std::pair<int, std::wstring>> cases = {
        {0, L"Unknown"},
        {1, L"Checkin"},
        {48, L"Checkout"},
        {58, L"Login"},
        {77, L"Get EI tpes"},  // the server's own spelling
        {80, L"Import binaries"},
        {158, L"Import libraries"},
        {187, L"Download file from virtual path"},
        {188, L"Download file from virtual path"},
        {293, L"Apply paste document boxes"},
        {294, L"Apply paste document boxes"},
        {291, L"Delete related ArdoEditor document from indesign document"},
        {9, L""},
        {56, L""},
        {285, L""},
        {315, L""},
        {-1, L""},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(ArdoGetCommandName(code), name) << code;
}

TEST(CommandNames, FirstLookupsFromSeveralThreadsAgree)
{
    std::vector<std::thread> threads;
    std::vector<const std::wstring*> seen(8);
    // Each thread writes its own element of a vector sized beforehand, so no lock is needed.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &seen] { seen[static_cast<size_t>(i)] = &ArdoGetCommandName(58); });
    for (auto& t : threads)
        t.join();
    // Addresses are compared, not texts: all threads must get the same string object.
    for (const auto* name : seen)
        EXPECT_EQ(name, seen[0]);
}

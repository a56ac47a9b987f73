/*
 * Checks which information a thrown TwException carries and which base types catch it. Code and
 * text are optional attachments read through TwExceptionCode and TwExceptionMessage. Without a
 * code the first gives 36, and without a text the second gives null.
 */
#include "TwException.h"

#include <gtest/gtest.h>

TEST(TwException, SoapExceptionCarriesItsCodeAndNoMessage)
{
    try {
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal));
    } catch (const TwException& e) {
        EXPECT_EQ(TwExceptionCode(e), 36);
        EXPECT_EQ(TwExceptionMessage(e), nullptr);
        return;
    }
    FAIL() << "not caught as TwException";
}

TEST(TwException, TextIsAttachedAsUtf8WithoutCode)
{
    try {
        BOOST_THROW_EXCEPTION(TwException(L"Invalid file: ma\u00f1ana.indd"));
    } catch (const boost::exception& e) {
        ASSERT_NE(TwExceptionMessage(e), nullptr);
        // The literal is split because a hex escape takes in all hex digits after it, and the "a"
        // of "ana" is one.
        EXPECT_EQ(*TwExceptionMessage(e), "Invalid file: ma\xc3\xb1" "ana.indd");
        // Looks for the attachment itself, since the 36 below is given even without one.
        EXPECT_EQ(boost::get_error_info<ArdoSCErrorCode>(e), nullptr);
        EXPECT_EQ(TwExceptionCode(e), 36);  // handlers take 36 when no code was attached
    }
}

TEST(TwException, ImportImageExceptionIsCaughtByEveryBase)
{
    auto raise = [] { BOOST_THROW_EXCEPTION(TwImportImageException(L"Placing: a.tif")); };
    EXPECT_THROW(raise(), TwImportImageException);
    EXPECT_THROW(raise(), TwException);
    EXPECT_THROW(raise(), std::exception);
    EXPECT_THROW(raise(), boost::exception);
}

TEST(TwException, DiagnosticTextNamesThePlaceCodeAndText)
{
    std::exception_ptr saved;
    int line = 0;
    try {
        // Must stay directly above the throw, whose line number the diagnostic text is searched
        // for.
        line = __LINE__ + 1;
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrUnableToOpenDocument, L"/tmp/doc.indd"));
    } catch (...) {
        saved = std::current_exception();
    }
    try {
        // Rethrowing from the saved pointer shows that the attachments survive outside the
        // original handler.
        std::rethrow_exception(saved);
    } catch (const TwSoapException& e) {
        const std::string text = boost::diagnostic_information(e);
        EXPECT_NE(text.find("ExceptionTest.cpp(" + std::to_string(line) + ")"), std::string::npos) << text;
        EXPECT_NE(text.find("TestBody"), std::string::npos) << text;
        EXPECT_NE(text.find("ArdoSCErrorCodeTag"), std::string::npos) << text;
        EXPECT_NE(text.find("] = 34"), std::string::npos) << text;
        EXPECT_NE(text.find("/tmp/doc.indd"), std::string::npos) << text;
        EXPECT_EQ(TwExceptionCode(e), 34);
    }
}

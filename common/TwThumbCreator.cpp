#include "TwThumbCreator.h"

#include "ArdoLoginData.h"

#include "ArdoLog.h"
#include "DLRepositorioLocal.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwUTF8Conv.h"

#include <Magick++.h>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>

#include <mutex>

namespace {

constexpr unsigned kSmallSize = 200;
constexpr unsigned kMediumSize = 500;
constexpr double kReadResolution = 300;

// The image library must be set up once per process before any image is made;
// a second set-up by the plug-in's start-up changes nothing.
void InitialiseImageLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// The logged-in user's login name, which names the user's repository.
// The logged-in user's login name (empty without a session).
std::wstring SessionUserName() { return ArdoLoginData::GetInstance().GetUserName(); }

std::wstring Diagnostic() { return TwUTF8Conv::Wide(boost::current_exception_diagnostic_information()); }

// A copy of the image fitted into size × size (keeping its proportions;
// smaller images are enlarged), written as PNG to `path`.
void WriteThumbnail(const Magick::Image& image, unsigned size, const boost::filesystem::path& path)
{
    Magick::Image thumbnail(image);
    thumbnail.quiet(true);
    thumbnail.resize(Magick::Geometry(size, size));
    thumbnail.write(path.string());
}

}  // namespace

bool TwThumbCreator::CreateThumbnails(const std::wstring& imagePath)
{
    const boost::filesystem::path source = TwWidePath(imagePath);
    boost::system::error_code error;
    if (!boost::filesystem::exists(source, error) || error)
        return false;

    try {
        DLRepositorioLocal repository(TwGetLocalFolder(SessionUserName()));
        const boost::filesystem::path temp = TwWidePath(repository.GetTempPath());
        const std::wstring name = TwPathWide(source.stem());
        const boost::filesystem::path small = temp / TwWidePath(name + L"_small.png");
        const boost::filesystem::path medium = temp / TwWidePath(name + L"_medium.png");

        InitialiseImageLibrary();
        Magick::Image image;
        image.resolutionUnits(Magick::PixelsPerInchResolution);
        image.density(Magick::Geometry(static_cast<unsigned>(kReadResolution), static_cast<unsigned>(kReadResolution)));
        try {
            image.read(source.string());
        } catch (const Magick::Warning&) {
            // The image was read with a complaint: go on with what was read.
            ARDO_LOG(warning) << Diagnostic();
        }

        WriteThumbnail(image, kSmallSize, small);
        fSmallPath = TwPathWide(small);
        WriteThumbnail(image, kMediumSize, medium);
        fMediumPath = TwPathWide(medium);
        return true;
    } catch (...) {
        ARDO_LOG(error) << Diagnostic();
        return false;
    }
}

void TwThumbCreator::DeleteThumbnails()
{
    if (!fSmallPath.empty())
        TwRemoveFileIfExists(fSmallPath);
    if (!fMediumPath.empty())
        TwRemoveFileIfExists(fMediumPath);
}

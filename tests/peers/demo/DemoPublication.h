#pragma once

// The demo publication that the run's stand-in editorial server starts
// with: the issue "Monday" of "Harbour Times" with page document 500 (pages
// 101 and 102, made and saved by the stand-in host with ArdoModel's
// implementations), its styles document 900, entities 601 and 602 with
// their content XML, and two PDF export presets. On page 101 the entity
// 601's title and body stand in two text frames whose text is tagged to it,
// beside an image whose pixels the document keeps; on page 102 the entity
// 602's text frame holds a tide table. The template document 710, "Front
// page grid" (pages 711 and 712), comes with its preview.
//
// Written as a fixture folder of the stand-in server's store (store.txt,
// contents.txt and the files they name, see EditorialStore.h and
// EditorialContents.h) with "demo.txt", which names what the round trip
// works on (key=value lines, see DemoFacts).

#include <filesystem>
#include <map>
#include <string>

namespace ardodemo {

// The link to the export that the server hands back for the
// desk's export group (Check In > Revision and Open Export opens it).
inline constexpr const char* kDemoExportLink = "https://export.harbour-times.example/monday?document=500";

// The template document that the object property panel's template search
// finds, and its pages.
inline constexpr int kDemoTemplateDocument = 710;
inline constexpr int kDemoTemplatePages[] = {711, 712};

// What "demo.txt" says.
struct DemoFacts {
    int document = 0;          // the page document's server id
    std::string serverName;    // its file name on the server
    int page = 0;              // the page the round trip checks out
    int entity = 0;            // the entity on that page
    unsigned bodyStory = 0;    // UID of the story of the entity's body
    unsigned bodyFrame = 0;    // UID of the text frame that shows it
    std::string bodyText;      // the body as the demo wrote it
    unsigned titleFrame = 0;   // UID of the text frame of the entity's title
    unsigned pictureFrame = 0; // UID of the photo's graphic frame on the first page
    unsigned captionFrame = 0; // UID of the photo's caption (a frame of no entity)
    unsigned captionStory = 0; // and of its story
    unsigned tideFrame = 0;    // UID of the tide table's frame on the second page

    // Read from the folder (DemoRoundTrip.cpp); throws std::runtime_error.
    static DemoFacts Read(const std::filesystem::path& folder);
};

// Makes the publication in the folder (created when missing) with a host
// session of its own, which must be the only one. With `imageMegabytes`,
// the page document's second page also holds four images whose pixels
// weigh about that many megabytes (the big page). Throws
// std::runtime_error when a step fails.
DemoFacts MakeDemoPublication(const std::filesystem::path& folder, int imageMegabytes = 0);

}  // namespace ardodemo

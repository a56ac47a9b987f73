// Makes the demo publication in a folder, for the stand-in editorial
// server's --store (see DemoPublication.h):
//
//     demo-publication FOLDER [--image-megabytes N]
//
// With --image-megabytes, the page document also holds images of about N
// megabytes (the big page of scripts/run.sh --big).

#include "DemoPublication.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    int imageMegabytes = 0;
    if (argc == 4 && std::strcmp(argv[2], "--image-megabytes") == 0)
        imageMegabytes = std::atoi(argv[3]);
    if ((argc != 2 && argc != 4) || imageMegabytes < 0 || (argc == 4 && imageMegabytes == 0)) {
        std::cerr << "usage: demo-publication FOLDER [--image-megabytes N]\n";
        return 2;
    }
    try {
        const ardodemo::DemoFacts facts = ardodemo::MakeDemoPublication(argv[1], imageMegabytes);
        // The folder as a person here would type it.
        const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
        const std::filesystem::path here = folder.lexically_relative(std::filesystem::current_path());
        std::cout << "publication made by the stand-in host in "
                  << (here.empty() || *here.begin() == ".." ? folder : here).string() << ": " << facts.serverName
                  << " (document " << facts.document << ", pages 101 and 102 with entities 601 and 602"
                  << (imageMegabytes > 0 ? ", images of " + std::to_string(imageMegabytes) + " MB" : std::string())
                  << ")," << " its styles document and the entities' content" << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "demo-publication: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

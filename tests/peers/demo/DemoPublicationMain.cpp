// Makes the demo publication in a folder, for the stand-in editorial
// server's --store (see DemoPublication.h):
//
//     demo-publication FOLDER

#include "DemoPublication.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: demo-publication FOLDER\n";
        return 2;
    }
    try {
        const ardodemo::DemoFacts facts = ardodemo::MakeDemoPublication(argv[1]);
        std::cout << "publication made by the stand-in host in " << argv[1] << ": " << facts.serverName
                  << " (document " << facts.document << ", pages 101 and 102 with entities 601 and 602),"
                  << " its styles document and the entities' content" << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "demo-publication: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

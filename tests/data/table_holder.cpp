// A second workstation for the data module's tests: opens one table (shared, or exclusively
// with "exclusive"), prints "ok" once it holds it (or "error <message>") and keeps it open until
// its standard input closes.
#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <cstdio>
#include <cstring>
#include <iostream>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = argv[1];
    o.exclusive = argc > 2 && std::strcmp(argv[2], "exclusive") == 0;
    o.openIndex = false; // holds the table even when its index is damaged
    std::unique_ptr<xbase::Table> table;
    try {
        table = env.open(o);
    } catch (const std::exception &e) {
        std::cout << "error " << e.what() << std::endl;
        return 1;
    }
    std::cout << "ok" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

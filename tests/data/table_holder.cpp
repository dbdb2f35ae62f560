// A second workstation for the data module's tests: opens one table (shared, or exclusively
// with "exclusive"), locks a record when a third argument gives its number (as a workstation
// editing that row does), prints "ok" once it holds it (or "error <message>") and keeps it open
// until its standard input closes.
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
        if (argc > 3 && !table->lockRecord(uint32_t(std::stoul(argv[3])))) {
            std::cout << "error the record is locked" << std::endl;
            return 1;
        }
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

// The child side of the two-workstation tests: a helper process reads one command per line on
// stdin and answers one line on stdout ("ok ...", or "error <code> <message>"). The read loop,
// the answer format and the commands every helper knows (open, close, exit) live here; each
// helper adds its own commands through a handler.
//   open PATH shared|exclusive   close   exit
#pragma once

#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace station {

// The environment comes first: a table must go before its environment, and statics go in the
// reverse order of their making.
inline xbase::Environment env;
inline std::unique_ptr<xbase::Table> table;

inline void reply(const std::string &line)
{
    std::cout << line << std::endl;
}

// Answers the commands every helper knows; false when `cmd` is not one of them.
inline bool handleShared(const std::string &cmd, std::istream &in)
{
    if (cmd == "open") {
        std::string path, mode;
        in >> path >> mode;
        xbase::OpenOptions o;
        o.path = path;
        o.exclusive = mode == "exclusive";
        table = env.open(o);
        reply("ok");
    } else if (cmd == "close") {
        table.reset();
        reply("ok");
    } else if (cmd == "exit") {
        table.reset();
        std::exit(0);
    } else {
        return false;
    }
    return true;
}

// A helper's own commands: `in` holds the arguments after the command word. Returns false for a
// command it does not know.
using Handler = bool (*)(const std::string &cmd, std::istream &in);

// Serves commands until stdin closes. An engine error in any command becomes its answer, so the
// test sees the code instead of a dead child.
inline int serve(int lockWaitMs, Handler own)
{
    env.settings().lockWaitMs = lockWaitMs;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        try {
            if (!handleShared(cmd, in) && !own(cmd, in))
                reply("error unknown command");
        } catch (const xbase::Error &e) {
            reply("error " + std::to_string(int(e.code)) + " " + e.what());
        }
    }
    table.reset();
    return 0;
}

} // namespace station

// The commands of xdbtool. Each command is one function; the dispatch table in xdbtool.cpp
// lists them, so a new command is one function and one row.
#pragma once

#include <string>
#include <vector>

namespace xdbtool {

using Args = std::vector<std::string>; // the arguments after the command name

int createCommand(const Args &args);
int loadCommand(const Args &args);
int dumpCommand(const Args &args);
int checkCommand(const Args &args);
int lockprobeCommand(const Args &args);
int benchCommand(const Args &args);
int indexCommand(const Args &args);
int walkCommand(const Args &args);
int seekCommand(const Args &args);
int reindexCommand(const Args &args);
// Adds what is wrong with the table's structural index (every tag against every record).
void checkIndex(const std::string &dbfPath, std::vector<std::string> &problems);

// Value of "--name value" in args (removed from args), or `fallback`.
std::string takeOption(Args &args, const std::string &name, const std::string &fallback);

} // namespace xdbtool

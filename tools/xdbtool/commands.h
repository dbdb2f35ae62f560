// The commands of xdbtool. Each command is one function; the dispatch table in xdbtool.cpp
// lists them, so a new command is one function and one row.
#pragma once

#include <string>
#include <string_view>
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

// A text written so that a line of a dump or a walk reads back unambiguously: '\' as "\\",
// CR as "\r", LF as "\n", TAB as "\t" and every other control byte as "\xHH".
std::string escapeText(std::string_view text);

// Value of "--name value" in args (removed from args), or `fallback`.
std::string takeOption(Args &args, const std::string &name, const std::string &fallback);

} // namespace xdbtool

// Plugs the compound index into the environment: opens or creates a table's structural .cdx
// with key expressions compiled by the engine's expression compiler.
#pragma once

#include "xbase/cdx_index.h"
#include "xbase/environment.h"

namespace xbase {

// Key expressions through compileExpr: character keys padded to their length, numbers and
// dates encoded so that byte order is value order, logicals as T/F.
CdxKeyCompiler exprKeyCompiler();

// The environment's index opener for .cdx files (set by default in every Environment).
IndexOpener cdxIndexOpener();

// What is wrong with the structural index of the table `path` (CdxIndex::check against every
// record, deleted ones included; empty when sound). The table and its index are opened
// read-only, shared. Throws the index's error when it does not open at all.
std::vector<std::string> checkStructuralIndex(const std::string &path,
                                              CodePage codePage = CodePage::Cp866);

// The blank-record layout of a table's fields, which key expressions are compiled against.
std::shared_ptr<const RecordSource> blankLayout(const std::vector<FieldInfo> &fields,
                                                CodePage codePage);

} // namespace xbase

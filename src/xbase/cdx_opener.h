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

// The blank-record layout of a table's fields, which key expressions are compiled against.
std::shared_ptr<const RecordSource> blankLayout(const std::vector<FieldInfo> &fields,
                                                CodePage codePage);

} // namespace xbase

// Parsing an expression's text into a typed node tree.
#pragma once

#include "xbase/expr_node.h"

namespace xbase::expr_detail {

// Parses the whole text of `bc`; fields are looked up in `layout`, ALIAS->FIELD and
// ALIAS.FIELD through `aliases`. Throws xbase::Error on any fault.
NodePtr parseExpression(const BuildCtx &bc, const RecordSource &layout,
                        const AliasResolver *aliases);

} // namespace xbase::expr_detail

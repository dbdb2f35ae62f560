// TRANSFORM(value[, picture]): the supported pictures are the function "@!" (upper case) and
// templates of 9 and # (a digit or character slot), "." (the decimal point) and "," (a group
// separator). Anything else is refused rather than shown wrongly.
#pragma once

#include "xbase/expr_node.h"

#include <string>
#include <string_view>

namespace xbase::expr_detail {

// Why the picture cannot be used for a value of `type`; "" when it can.
std::string checkPicture(std::string_view picture, ExprType type);

// Appends the value of `n` formatted by `picture` ("" for the plain conversion).
void appendTransform(EvalCtx &ctx, const ExprNode &n, std::string_view picture);

} // namespace xbase::expr_detail

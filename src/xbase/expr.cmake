# The xBase expression compiler and evaluator.
target_sources(xbase PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/expr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expr_date.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expr_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expr_nodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expr_number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expr_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expr_transform.cpp
)

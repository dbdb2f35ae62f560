# The expression tests; the key tests count heap allocations, so they get a program of their own.
mardian_add_test(xbase_expr_tests
  ${CMAKE_CURRENT_LIST_DIR}/expr_compare_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expr_functions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expr_conditions_test.cpp
  LIBS xbase)
mardian_add_test(xbase_expr_key_tests
  ${CMAKE_CURRENT_LIST_DIR}/expr_keys_test.cpp
  LIBS xbase)

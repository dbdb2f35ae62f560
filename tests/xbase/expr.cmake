mardian_add_test(xbase_expr_tests
  ${CMAKE_CURRENT_LIST_DIR}/expr_compare_test.cpp
  LIBS xbase)

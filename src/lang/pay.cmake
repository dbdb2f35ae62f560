# The payroll functions of pay rows, sums, the period and the result matrix, and the main pay
# calculation. They work on the data module's tables.
target_sources(lang PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pay_archive_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_main_calc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_matrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_matrix_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_sums.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_tables.cpp
)
target_link_libraries(lang PRIVATE data common)

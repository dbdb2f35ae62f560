# Tables: DBF and FPT files, sharing and locks, the table cursor.
target_sources(xbase PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dbf_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memo_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_bulk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_expr.cpp
)

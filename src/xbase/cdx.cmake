# Compound (.cdx) indexes: page codecs, the page cache with the CDX lock, tag trees, cursors.
target_sources(xbase PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cdx_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cdx_pagefile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cdx_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cdx_cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cdx_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cdx_opener.cpp
)

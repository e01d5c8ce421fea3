# Text tables: arbitrary bytes read as a table; the hand-written line matcher checked against std::wregex.
brelk_add_fuzz_target(text_table
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_table_fuzz.cpp
  LIBS bk_services
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/text_table_seeds
  ARGS -max_len=4096)

# Sprite-sheet text, from a few sheets.
brelk_add_fuzz_target(sheet SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sheet_fuzz.cpp LIBS bk_world
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/sheet_seeds)

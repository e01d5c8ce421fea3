# Sprite-sheet and game-font text, from a few real sheets.
brelk_add_fuzz_target(sheet SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sheet_fuzz.cpp LIBS bk_world
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/sheet_seeds)

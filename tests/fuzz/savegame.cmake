# Savegame trees: arbitrary bytes as a binary dictionary, loaded into a headless game built once, then
# summarised as a slot with both time texts.
brelk_add_fuzz_target(savegame
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/savegame_fuzz.cpp
  LIBS brelk_engine brelk_packing
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/savegame_seeds
  ARGS -max_len=8192)
target_include_directories(fuzz_savegame PRIVATE ${PROJECT_SOURCE_DIR}/tools)

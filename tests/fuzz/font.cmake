# The text of the game's fonts (sheets whose frames are named by character codes).
brelk_add_fuzz_target(font SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/font_fuzz.cpp LIBS bk_world
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/font_seeds)

# Costume files: arbitrary bytes as a costume's binary dictionary, loaded onto an actor of a headless
# engine, then states, facings, reach heights and mouth shapes set and played.
brelk_add_fuzz_target(costume
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/costume_fuzz.cpp
  LIBS brelk_engine brelk_packing
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/costume_seeds
  ARGS -max_len=4096)
target_include_directories(fuzz_costume PRIVATE ${PROJECT_SOURCE_DIR}/tools)

# Lip-sync text: arbitrary bytes read as mouth shapes, stepped on an actor and said as a voiced line.
brelk_add_fuzz_target(lip
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lip_fuzz.cpp
  LIBS brelk_engine brelk_packing
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/lip_seeds
  ARGS -max_len=4096)
target_include_directories(fuzz_lip PRIVATE ${PROJECT_SOURCE_DIR}/tools)

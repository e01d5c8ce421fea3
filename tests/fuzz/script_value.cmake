# Script values built through the VM's API, converted to value trees.
brelk_add_fuzz_target(script_value SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/script_value_fuzz.cpp LIBS bk_services
  ARGS -max_len=4096)

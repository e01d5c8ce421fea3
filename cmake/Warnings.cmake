# Warning flags shared by every target of the project.
add_library(brelk_warnings INTERFACE)
target_compile_options(brelk_warnings INTERFACE -Wall -Wextra -Wshadow -Woverloaded-virtual
  -Wnon-virtual-dtor)

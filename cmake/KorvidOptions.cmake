# Compiler flags shared by every target of the project. scripts/fuzz repeats the
# warnings for the fuzzer, which it builds without CMake.
add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wformat=2)
if(KORVID_WERROR)
  add_compile_options(-Werror)
endif()

if(KORVID_SANITIZE)
  set(KORVID_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # -Og: optimised as far as debugging allows. Under the sanitizers it compiles
  # in about two thirds of -O1's time.
  add_compile_options(${KORVID_SANITIZER_FLAGS} -Og -g1)
  add_link_options(${KORVID_SANITIZER_FLAGS})
endif()

# g++ 12's optimiser reports false positives for these two inside the standard
# library (moves of std::variant / std::optional, std::string concatenation);
# they are known compiler faults, fixed in later releases.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized> $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()

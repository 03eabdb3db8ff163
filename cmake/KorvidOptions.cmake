# Compiler flags shared by every target of the project.
add_compile_options(-Wall -Wextra)
if(KORVID_WERROR)
  add_compile_options(-Werror)
endif()

if(KORVID_SANITIZE)
  set(KORVID_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${KORVID_SANITIZER_FLAGS} -O1 -g1)
  add_link_options(${KORVID_SANITIZER_FLAGS})
endif()

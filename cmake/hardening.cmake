# What the game gets when it is built for players rather than under the
# sanitizers: the hardening that Debian gives its own packages, and no trace
# of the folders it was built in, so that two builds of one commit are the
# same bytes.  The sanitizer build goes without: AddressSanitizer guards the
# stack and the heap its own way, and _FORTIFY_SOURCE would only hide calls
# from it.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
# Fortified calls need the optimiser; without it glibc only warns.
set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>")
# Where the compiler and the processor have them.
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "ZORV_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    add_compile_options(${flag})
  endif()
endforeach()
# RELRO with BIND_NOW: every relocation is done at start, then the table of
# addresses is made read-only.
add_link_options(LINKER:-z,relro LINKER:-z,now)

# The assertions name their source file: name it from the top of the tree.
add_compile_options(
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
  -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)

# The compiler's name and version in .comment (from the C runtime's objects
# too) is no use to a player; Debian strips it from what it ships.
function(zorv_drop_comment target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

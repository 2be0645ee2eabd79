# Sanitizer and fuzzing builds.
#
# NATALFIT_SANITIZE: a list of sanitizers as -fsanitize takes it ("address,undefined", "thread"),
# applied to every target, with GCC or clang. Any report ends the program with an error, so a test
# that triggers one fails.
# NATALFIT_FUZZ: builds the libFuzzer targets of fuzz/ (clang only); every library is then
# instrumented for coverage, under address,undefined unless NATALFIT_SANITIZE says otherwise.
set(NATALFIT_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")
option(NATALFIT_FUZZ "Build the libFuzzer targets (clang)" OFF)

set(NATALFIT_CLANG OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(NATALFIT_CLANG ON)
endif()

if(NATALFIT_FUZZ)
  if(NOT NATALFIT_CLANG)
    message(FATAL_ERROR "NATALFIT_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(NOT NATALFIT_SANITIZE)
    set(NATALFIT_SANITIZE "address,undefined" CACHE STRING "" FORCE)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(NATALFIT_SANITIZE)
  string(REPLACE ";" "," NATALFIT_SANITIZE_FLAGS "${NATALFIT_SANITIZE}")
  add_compile_options(-fsanitize=${NATALFIT_SANITIZE_FLAGS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${NATALFIT_SANITIZE_FLAGS})
  # GCC's instrumentation hides from its flow analysis what initialises a value, so it warns of
  # uninitialised use inside the standard library's regex and function (false alarms of GCC 12).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# Link options of a library that the host loads with dlopen. Every symbol must be resolved when it
# is linked, except under clang's sanitizers: their runtime is linked statically into the
# executable only, and the library's references to it resolve when it is loaded.
set(NATALFIT_MODULE_LINK_OPTIONS "")
if(NOT (NATALFIT_SANITIZE AND NATALFIT_CLANG))
  list(APPEND NATALFIT_MODULE_LINK_OPTIONS "LINKER:--no-undefined")
endif()

# GCC's unique symbols would keep a loaded library in memory after dlclose, so its finalisations
# would never run at unload; clang makes none.
set(NATALFIT_UNLOADABLE_COMPILE_OPTIONS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND NATALFIT_UNLOADABLE_COMPILE_OPTIONS -fno-gnu-unique)
endif()

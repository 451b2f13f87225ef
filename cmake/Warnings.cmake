# Project-wide compile options, applied through zel_options to every target of ours.
add_library(zel_options INTERFACE)
target_compile_options(zel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers
  # Same float results on every build, so replays and ride tests repeat.
  -ffp-contract=off)
target_compile_definitions(zel_options INTERFACE GLM_ENABLE_EXPERIMENTAL
  ZEL_ASSET_DIR="${PROJECT_SOURCE_DIR}/assets"
  ZEL_GENERATED_DIR="${PROJECT_BINARY_DIR}/generated")
if(ZEL_SANITIZE)
  target_compile_options(zel_options INTERFACE -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(zel_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
if(ZEL_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz programs add the driver. clang 14 cannot
  # compile the engine's coroutines with both coverage and the function-type check, so that one
  # check is left out.
  target_compile_options(zel_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zel_options INTERFACE -fsanitize=address,undefined)
endif()

# zel_module(<target> <folder> [DEPS ...]): a static library of every source in one folder.
function(zel_module target folder)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
  if(srcs)
    target_link_libraries(${target} PUBLIC zel_options ${M_DEPS})
  else()
    target_link_libraries(${target} INTERFACE zel_options ${M_DEPS})
  endif()
endfunction()

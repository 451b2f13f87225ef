# Every library comes from Debian's packages (scripts/setup.sh installs them). A package is looked
# for here once code uses it (the network, store and download libraries that setup.sh installs
# come with the code that needs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(OpenAL REQUIRED)
find_package(Bullet REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
# XXH3-128 names the skin cache's files.
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
# The in-process ad server and the tests' loopback servers; Debian's build is not header-only
# (its target carries the defines).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
if(ZEL_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
  include(GoogleTest)
endif()
if(ZEL_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()

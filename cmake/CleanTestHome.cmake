# Empties the tests' home and data folder (TEST_HOME, inside the build folder) before a test run.
if(NOT TEST_HOME MATCHES "/test-home$")
  message(FATAL_ERROR "not a test home: ${TEST_HOME}")
endif()
file(REMOVE_RECURSE "${TEST_HOME}")
file(MAKE_DIRECTORY "${TEST_HOME}/data")

# Fails when FILE holds FOLDER (the source tree, which holds the build tree): a shipped executable
# must not name the machine it was built on. Run with cmake -DFILE=… -DFOLDER=… -P.
file(STRINGS "${FILE}" found REGEX "${FOLDER}")
list(LENGTH found count)
if(count GREATER 0)
  list(GET found 0 first)
  message(FATAL_ERROR "${FILE} holds ${count} build-machine paths, e.g. ${first}")
endif()
message(STATUS "${FILE} holds no path under ${FOLDER}")

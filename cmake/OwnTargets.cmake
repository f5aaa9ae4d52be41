# The project's own targets: their warning level, and moc that follows their source lists.
# Third-party headers come in as system headers and are not checked. VELANTIS_WERROR turns every
# warning into an error (on by default, as in CI).
option(VELANTIS_WERROR "Treat warnings in the project's own code as errors" ON)

function(velantis_own_targets)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wold-style-cast -Wpedantic>
      $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<BOOL:${VELANTIS_WERROR}>>:-Werror>)
    set_property(GLOBAL APPEND PROPERTY VELANTIS_OWN_TARGETS ${target})
  endforeach()
endfunction()

# CMake 3.25's moc step under Ninja reruns only when a header it saw last time changes (its settings
# file is an order-only input), so a Q_OBJECT header newly named in a source list would go without moc
# in an existing build folder. When a target's source list differs from the last configure, its moc
# step's stamp is removed here, and the next build runs it again.
function(velantis_refresh_moc_on_new_sources)
  get_property(targets GLOBAL PROPERTY VELANTIS_OWN_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(binary_dir ${target} BINARY_DIR)
    string(SHA256 digest "${sources}")
    set(record "${binary_dir}/CMakeFiles/${target}_sources.sha256")
    set(previous "")
    if(EXISTS "${record}")
      file(READ "${record}" previous)
    endif()
    if(NOT previous STREQUAL digest)
      file(REMOVE "${binary_dir}/${target}_autogen/timestamp")
      file(WRITE "${record}" "${digest}")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL velantis_refresh_moc_on_new_sources)

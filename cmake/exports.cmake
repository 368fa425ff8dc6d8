# The names the add-in exports, from resources/exported_names.txt: the groups whose
# object library is part of this build. Linux gets a version script that hides
# everything else. Windows gets a module-definition file, written just before each
# link from the names the objects define (a subsystem may land before all its worksheet
# functions do); on 32-bit it maps each undecorated name to its stdcall symbol
# name@bytes, so a function of the wrong convention or arity fails to link.
function(kalvora_export_names target)
  file(STRINGS ${PROJECT_SOURCE_DIR}/resources/exported_names.txt lines REGEX "^[a-z]")
  set(groups)
  set(candidates)
  set(version "{\n  global:\n")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([a-z]+) ([A-Za-z0-9_]+) ([0-9]+)$")
      message(FATAL_ERROR "exported_names.txt: bad line: ${line}")
    endif()
    set(group ${CMAKE_MATCH_1})
    if(NOT TARGET kalvora_${group})
      continue()
    endif()
    list(APPEND groups ${group})
    string(APPEND candidates "${CMAKE_MATCH_2} ${CMAKE_MATCH_3}\n")
    string(APPEND version "    ${CMAKE_MATCH_2};\n")
  endforeach()
  string(APPEND version "  local: *;\n};\n")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/resources/exported_names.txt)

  # The groups this build exports, for the test that inspects the finished library.
  list(REMOVE_DUPLICATES groups)
  string(REPLACE ";" "\n" groups "${groups}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/exported_groups.txt CONTENT "${groups}\n")

  if(WIN32)
    set(candidate_file ${CMAKE_BINARY_DIR}/export_candidates.txt)
    file(CONFIGURE OUTPUT ${candidate_file} CONTENT "${candidates}")
    set(objects)
    foreach(part IN LISTS ARGN)
      list(APPEND objects $<TARGET_OBJECTS:kalvora_${part}>)
    endforeach()
    set(def ${CMAKE_BINARY_DIR}/Kalvora${KALVORA_BITS}.def)
    add_custom_command(TARGET ${target} PRE_LINK
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DBITS=${KALVORA_BITS}
              -DCANDIDATES=${candidate_file} "-DOBJECTS=$<JOIN:${objects},|>" -DOUTPUT=${def}
              -P ${PROJECT_SOURCE_DIR}/cmake/write_def.cmake
      VERBATIM)
    target_link_options(${target} PRIVATE ${def})
  else()
    set(map ${CMAKE_BINARY_DIR}/Kalvora${KALVORA_BITS}.map)
    file(CONFIGURE OUTPUT ${map} CONTENT "${version}")
    target_link_options(${target} PRIVATE -Wl,--version-script=${map})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
endfunction()

# Writes the module-definition file of the Windows add-in: every candidate name (one
# "name bytes" line each) that the object files define, the C name on 64-bit, _name or
# _name@bytes on 32-bit.
#   cmake -DNM=... -DBITS=32|64 -DCANDIDATES=file -DOBJECTS=a.obj|b.obj -DOUTPUT=file.def -P write_def.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" objects "${OBJECTS}")
execute_process(COMMAND ${NM} -g --defined-only ${objects}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on the add-in's objects")
endif()
string(REGEX MATCHALL "[^ \n]+\n" symbols "${symbols}")
list(TRANSFORM symbols STRIP)

file(STRINGS ${CANDIDATES} candidates)
set(def "EXPORTS\n")
foreach(candidate IN LISTS candidates)
  string(REPLACE " " ";" candidate "${candidate}")
  list(GET candidate 0 name)
  list(GET candidate 1 bytes)
  if(BITS EQUAL 32)
    if("_${name}@${bytes}" IN_LIST symbols OR "_${name}" IN_LIST symbols)
      # Excel looks the callback entry up under its decorated name.
      if(name STREQUAL "SetExcel12EntryPt")
        string(APPEND def "  _${name}@${bytes} = ${name}@${bytes}\n")
      else()
        string(APPEND def "  ${name} = ${name}@${bytes}\n")
      endif()
    endif()
  elseif(name IN_LIST symbols)
    string(APPEND def "  ${name}\n")
  endif()
endforeach()

file(WRITE ${OUTPUT}.tmp "${def}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)

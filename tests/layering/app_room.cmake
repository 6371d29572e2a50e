# Fails when a file of the runtime's app/ room includes a header of the plug-ins room (plugins/ or its
# include/ folder): the plug-ins build on the runtime, never the other way round. Both rooms are one
# library, so no include path can fence them.
file(GLOB_RECURSE files ${ROOT}/src/shell/app/*.cpp ${ROOT}/src/shell/app/*.h)
set(faults "")
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(EXISTS ${ROOT}/src/shell/plugins/${header} OR EXISTS ${ROOT}/src/shell/plugins/include/${header})
      list(APPEND faults "${file}: ${header}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "app/ includes the plug-ins' headers:\n${text}")
endif()

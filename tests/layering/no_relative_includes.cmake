# Fails when a C or C++ file under src/ includes a header by a relative path ("../x.h"), which would
# reach past the include paths that keep the layers apart.
file(GLOB_RECURSE files ${ROOT}/src/*.cpp ${ROOT}/src/*.h)
set(faults "")
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
  if(lines)
    list(APPEND faults "${file}: ${lines}")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "relative includes:\n${text}")
endif()

# Writes a C++ source that defines `NAMESPACE::SYMBOL` (a std::string_view) as the exact bytes of INPUT.
# Usage: cmake -DINPUT=file -DOUTPUT=file.cpp -DHEADER=include/path.h -DNAMESPACE=ns -DSYMBOL=NAME -P embed_text.cmake
foreach(var INPUT OUTPUT HEADER NAMESPACE SYMBOL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_text.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "embed_text.cmake: ${INPUT} is empty")
endif()
math(EXPR size "${hex_length} / 2")
# Character literals keep every byte exact and let the view be initialised at compile time.
set(bytes "")
set(offset 0)
while(offset LESS hex_length)
  string(SUBSTRING "${hex}" ${offset} 32 line)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," line "${line}")
  string(APPEND bytes "    ${line}\n")
  math(EXPR offset "${offset} + 32")
endwhile()

file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} by the build; do not edit.
#include \"${HEADER}\"

namespace ${NAMESPACE} {
namespace {
constexpr char kBytes[${size}] = {
${bytes}};
}  // namespace

const std::string_view ${SYMBOL}{kBytes, sizeof kBytes};

}  // namespace ${NAMESPACE}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

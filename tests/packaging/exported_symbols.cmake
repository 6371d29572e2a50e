# Fails when the program exports functions of its own: the dynamic linker would then let them stand
# in for the functions of the same name in every library loaded beside them (the on-demand stand-ins
# for libcurl's and OpenSSL's functions among them), and start-up would load their names.
#   cmake -DNM=<nm> -DPROGRAM=<program> -P exported_symbols.cmake
execute_process(COMMAND ${NM} -D --defined-only --demangle ${PROGRAM}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "[^\n]* [TDBRV] (murel::|shell::|observed::|BIO_|OPENSSL_|PEM_|X509_|curl_)[^\n]*" own "${symbols}")
if(own)
  list(LENGTH own count)
  list(SUBLIST own 0 5 shown)
  list(JOIN shown "\n  " text)
  message(FATAL_ERROR "${PROGRAM} exports ${count} symbols of its own, among them:\n  ${text}")
endif()

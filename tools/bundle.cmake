# Bundles the control page's modules into one module script with the bundler installed by npm.
# Usage: cmake -DESBUILD=path -DENTRY=file.js -DOUTPUT=control.js -P bundle.cmake
if(NOT EXISTS "${ESBUILD}")
  message(FATAL_ERROR
    "The bundler ${ESBUILD} is missing: the npm packages are not installed. "
    "Run scripts/setup (or `npm ci` in the repository root) and build again.")
endif()
execute_process(
  COMMAND "${ESBUILD}" "${ENTRY}" --bundle --format=esm --target=safari26 --minify
          --charset=utf8 --legal-comments=none --log-level=warning "--outfile=${OUTPUT}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Bundling ${ENTRY} failed (${result}).")
endif()

# Configures the project as a packager would, with values of the product's constants that are not the
# product's own, and builds only the product program: cmake -DSOURCE=… -DBINARY=… -DGENERATOR=…
# -DC_COMPILER=… -DCXX_COMPILER=… -DWEB_ORIGIN=… -DUPDATE_ENDPOINT=… -DPUBLIC_KEY_FILE=… -DCA_BUNDLE=…
# -P configured_product.cmake. The folder is kept between runs, so a later run builds only what changed.
find_program(BASE64 base64 REQUIRED)
execute_process(COMMAND ${BASE64} -w0 ${PUBLIC_KEY_FILE} OUTPUT_VARIABLE public_key COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
          -DCMAKE_BUILD_TYPE=Release -DMUREL_TESTS=OFF
          -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
          -DMUREL_WEB_ORIGIN=${WEB_ORIGIN} -DMUREL_UPDATE_ENDPOINT=${UPDATE_ENDPOINT}
          -DMUREL_UPDATE_PUBKEY=${public_key}
          # The web application client trusts the roots compiled in: here the test CA alone.
          -DMUREL_CA_BUNDLE=${CA_BUNDLE}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target murel-desktop --parallel 4
  COMMAND_ERROR_IS_FATAL ANY)

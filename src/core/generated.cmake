# What the build generates for the application core, linked into `murel`: the embedded local pages
# (murel::generated::embedded_pages), the permissions resolved from the capability `control`
# (murel::generated::resolved_permissions) and the workspace page script (murel::WORKSPACE_SCRIPT).

if(COMMAND shell_embed_pages AND TARGET control_page_dist)
  shell_embed_pages(murel_pages
    FUNCTION murel::generated::embedded_pages
    DIST_DIR ${MUREL_DIST_DIR}
    FILES index.html control.js control.css blank.html
    SCRIPT_HASHES control.js
    DEPENDS control_page_dist)
  target_link_libraries(murel PUBLIC murel_pages)
endif()

if(COMMAND shell_resolve_permissions)
  shell_resolve_permissions(murel_permissions
    FUNCTION murel::generated::resolved_permissions
    CAPABILITIES ${CMAKE_CURRENT_SOURCE_DIR}/core/capabilities/control.json)
  target_link_libraries(murel PUBLIC murel_permissions)
endif()

if(TARGET workspace_script)
  target_link_libraries(murel PUBLIC workspace_script)
endif()

# Layers of the code base and the check that keeps their arrows pointing down.
#
# murel_layer(<target> <level> [BACK_END])
#   Puts a library on a layer. A layered library may link only libraries of a strictly lower level
#   (never one of its own level: rooms beside each other stay apart). A BACK_END library implements
#   the shell's platform interface; only programs, tests and benchmarks (targets with no layer) may
#   link it.
#
# murel_private_includes(<target> <dirs...>)
#   The folders a library finds its own private headers in. They are never propagated; a test of the
#   library's insides takes them explicitly with murel_use_private_headers(<test> <library>).
#
# murel_check_layers()
#   Walks every layered target's links once the whole build is declared and stops the configure with
#   an error for each link that runs upward or sideways.

define_property(TARGET PROPERTY MUREL_LAYER BRIEF_DOCS "layer level" FULL_DOCS "layer level")
define_property(TARGET PROPERTY MUREL_BACK_END BRIEF_DOCS "a back end" FULL_DOCS "a back end")
define_property(TARGET PROPERTY MUREL_PRIVATE_INCLUDES BRIEF_DOCS "private headers" FULL_DOCS "private headers")
set_property(GLOBAL PROPERTY MUREL_LAYERED_TARGETS "")

function(murel_layer target level)
  cmake_parse_arguments(A "BACK_END" "" "" ${ARGN})
  set_target_properties(${target} PROPERTIES MUREL_LAYER ${level} MUREL_BACK_END "${A_BACK_END}")
  set_property(GLOBAL APPEND PROPERTY MUREL_LAYERED_TARGETS ${target})
endfunction()

function(murel_private_includes target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} PRIVATE ${ARGN})
  endif()
  set_property(TARGET ${target} APPEND PROPERTY MUREL_PRIVATE_INCLUDES ${ARGN})
endfunction()

function(murel_use_private_headers target)
  foreach(library ${ARGN})
    get_target_property(dirs ${library} MUREL_PRIVATE_INCLUDES)
    if(dirs)
      target_include_directories(${target} PRIVATE ${dirs})
    endif()
  endforeach()
endfunction()

function(murel_check_layers)
  get_property(targets GLOBAL PROPERTY MUREL_LAYERED_TARGETS)
  set(faults "")
  foreach(target ${targets})
    get_target_property(level ${target} MUREL_LAYER)
    get_target_property(type ${target} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    list(REMOVE_DUPLICATES links)
    foreach(link ${links})
      # $<LINK_ONLY:x> is how CMake records a static library's private link.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(other ${link} MUREL_LAYER)
      if(NOT other)
        continue()
      endif()
      get_target_property(back_end ${link} MUREL_BACK_END)
      if(back_end)
        list(APPEND faults "${target} may not link the back end ${link}: only programs and tests do")
      elseif(NOT other LESS level)
        list(APPEND faults "${target} (layer ${level}) may not link ${link} (layer ${other}): links run downward only")
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Layering:\n  ${text}")
  endif()
endfunction()

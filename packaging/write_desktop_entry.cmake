# Run by `cmake --install`: writes the desktop entry with the program's installed path, which is known
# only then (the prefix can be given at install time). Expects MUREL_ENTRY_TEMPLATE, MUREL_APP_ID,
# MUREL_WM_CLASS and MUREL_BINDIR, MUREL_DATADIR (relative to the prefix).
set(program "${CMAKE_INSTALL_PREFIX}/${MUREL_BINDIR}/murel-desktop")

# Exec takes the path as one quoted argument: inside the quotes ", `, $ and \ are escaped with a
# backslash, then every backslash is escaped once more because the key's value is a string; % is doubled.
set(quoted "${program}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(MUREL_DESKTOP_EXEC "\"${quoted}\"")

set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${MUREL_DATADIR}/applications/${MUREL_APP_ID}.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${MUREL_ENTRY_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

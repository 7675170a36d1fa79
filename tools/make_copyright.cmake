# Build-time maker of the package's copyright file: data/copyright, then the two licences' texts in the
# Debian copyright format, the game's MIT licence from LICENSE and the fonts' CC BY-SA 4.0 from fonts-pc's
# own copyright file, so that neither text is kept twice.
#   cmake -DHEADER=data/copyright -DLICENSE=LICENSE -DFONTS=/usr/share/doc/fonts-pc/copyright -DOUT=... -P
file(READ ${HEADER} header)
file(STRINGS ${LICENSE} license_lines)

# The MIT licence: LICENSE up to its "---" line, each line indented, blank lines as " .".
set(expat "License: Expat\n")
foreach(line IN LISTS license_lines)
    if(line STREQUAL "---")
        break()
    endif()
    if(line MATCHES "^MIT License$")
        continue()
    endif()
    if(line STREQUAL "")
        string(APPEND expat " .\n")
    else()
        string(APPEND expat " ${line}\n")
    endif()
endforeach()
string(REGEX REPLACE "^License: Expat\n \\.\n" "License: Expat\n" expat "${expat}")
string(REGEX REPLACE " \\.\n$" "" expat "${expat}")

# The fonts' licence: fonts-pc's "License: CC-BY-SA-4.0-Int" paragraph, which runs to the next blank line.
file(READ ${FONTS} fonts)
string(FIND "${fonts}" "License: CC-BY-SA-4.0-Int" start)
if(start LESS 0)
    message(FATAL_ERROR "${FONTS} holds no CC-BY-SA-4.0-Int licence text")
endif()
string(SUBSTRING "${fonts}" ${start} -1 fonts)
string(FIND "${fonts}" "\n\n" end)
string(SUBSTRING "${fonts}" 0 ${end} fonts)

file(WRITE ${OUT} "${header}\n${expat}\n${fonts}\n")

# cmake -DTTL=<bundle>/dsp.ttl -P WithoutEmptyMailbox.cmake, after JUCE's LV2 description helper.
# JUCE 7.0.5 writes the maintainer's foaf:mbox from the company email even when there is none; the
# empty <> then resolves to dsp.ttl itself, which LV2 hosts show as the maintainer's email address.
# The line goes; the maintainer's name and homepage stay.
file(READ "${TTL}" text)
string(REGEX REPLACE "[ \t]*foaf:mbox <> ;\n" "" cleaned "${text}")
if(NOT cleaned STREQUAL text)
    file(WRITE "${TTL}" "${cleaned}")
endif()

# cmake -DTTL=<bundle>/manifest.ttl -P WithoutNamelessPresets.cmake, after JUCE's LV2 description helper.
# JUCE 7.0.5 lists every program of the processor as an LV2 preset under the program's name. Ours has
# one program only because hosts expect at least one; it has no name, selects nothing, and listed it
# is a nameless entry in a host's preset list. A preset whose label is empty goes; a named one stays.
file(READ "${TTL}" text)
string(REGEX REPLACE
    "<[^>\n]*>\n\ta pset:Preset ;\n\tlv2:appliesTo <[^>\n]*> ;\n\trdfs:label \"\" ;\n\tstate:state [^\n]*\n\n?"
    "" cleaned "${text}")
if(NOT cleaned STREQUAL text)
    file(WRITE "${TTL}" "${cleaned}")
endif()

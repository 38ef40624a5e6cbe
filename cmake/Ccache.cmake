# ccache only pays off with JUCE when __DATE__/__TIME__ are ignored and paths are
# relative to the source root (scripts/test.sh exports both settings).
find_program(QVN_CCACHE ccache)
if(QVN_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${QVN_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${QVN_CCACHE}")
endif()

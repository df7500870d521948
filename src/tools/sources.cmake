list(APPEND TW_TOOLS_SOURCES)
list(APPEND TW_TOOLS_SOURCES ${CMAKE_SOURCE_DIR}/src/tools/ucalcform.h ${CMAKE_SOURCE_DIR}/src/tools/ucalcform.cpp)
list(APPEND TW_TOOLS_SOURCES ${CMAKE_SOURCE_DIR}/src/tools/ugridexport.h ${CMAKE_SOURCE_DIR}/src/tools/ugridexport.cpp)
list(APPEND TW_TOOLS_SOURCES ${CMAKE_SOURCE_DIR}/src/tools/ufind.h ${CMAKE_SOURCE_DIR}/src/tools/ufind.cpp)

list(APPEND TW_SETUP_SOURCES)
list(APPEND TW_SETUP_SOURCES ${CMAKE_SOURCE_DIR}/src/setup/upassword.h ${CMAKE_SOURCE_DIR}/src/setup/upassword.cpp)

list(APPEND TW_REGISTER_SOURCES
  ${CMAKE_SOURCE_DIR}/src/register/uqtprompt.h ${CMAKE_SOURCE_DIR}/src/register/uqtprompt.cpp
)
list(APPEND TW_REGISTER_SOURCES ${CMAKE_SOURCE_DIR}/src/register/ucheckupdates.h ${CMAKE_SOURCE_DIR}/src/register/ucheckupdates.cpp)

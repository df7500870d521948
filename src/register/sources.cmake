list(APPEND TW_REGISTER_SOURCES
  ${CMAKE_SOURCE_DIR}/src/register/uqtprompt.h ${CMAKE_SOURCE_DIR}/src/register/uqtprompt.cpp
)
list(APPEND TW_REGISTER_SOURCES ${CMAKE_SOURCE_DIR}/src/register/ucheckupdates.h ${CMAKE_SOURCE_DIR}/src/register/ucheckupdates.cpp)
list(APPEND TW_REGISTER_SOURCES ${CMAKE_SOURCE_DIR}/src/register/uvistadlg.h ${CMAKE_SOURCE_DIR}/src/register/uvistadlg.cpp ${CMAKE_SOURCE_DIR}/src/register/ufilenotfound.h ${CMAKE_SOURCE_DIR}/src/register/ufilenotfound.cpp ${CMAKE_SOURCE_DIR}/src/register/usplash.h ${CMAKE_SOURCE_DIR}/src/register/usplash.cpp ${CMAKE_SOURCE_DIR}/src/register/ubackupform.h ${CMAKE_SOURCE_DIR}/src/register/ubackupform.cpp)

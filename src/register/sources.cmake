list(APPEND TW_REGISTER_SOURCES
  ${CMAKE_SOURCE_DIR}/src/register/uqtprompt.h ${CMAKE_SOURCE_DIR}/src/register/uqtprompt.cpp
)
list(APPEND TW_REGISTER_SOURCES ${CMAKE_SOURCE_DIR}/src/register/ucheckupdates.h ${CMAKE_SOURCE_DIR}/src/register/ucheckupdates.cpp)
list(APPEND TW_REGISTER_SOURCES ${CMAKE_SOURCE_DIR}/src/register/uvistadlg.h ${CMAKE_SOURCE_DIR}/src/register/uvistadlg.cpp ${CMAKE_SOURCE_DIR}/src/register/ufilenotfound.h ${CMAKE_SOURCE_DIR}/src/register/ufilenotfound.cpp ${CMAKE_SOURCE_DIR}/src/register/usplash.h ${CMAKE_SOURCE_DIR}/src/register/usplash.cpp ${CMAKE_SOURCE_DIR}/src/register/ubackupform.h ${CMAKE_SOURCE_DIR}/src/register/ubackupform.cpp)
list(APPEND TW_REGISTER_SOURCES
  ${CMAKE_SOURCE_DIR}/src/register/uregistermodel.h ${CMAKE_SOURCE_DIR}/src/register/uregistermodel.cpp
  ${CMAKE_SOURCE_DIR}/src/register/umain.h ${CMAKE_SOURCE_DIR}/src/register/umain.cpp
  ${CMAKE_SOURCE_DIR}/src/register/umain_register.cpp ${CMAKE_SOURCE_DIR}/src/register/umain_entry.cpp
  ${CMAKE_SOURCE_DIR}/src/register/umain_files.cpp
  ${CMAKE_SOURCE_DIR}/src/register/ubackupops.h ${CMAKE_SOURCE_DIR}/src/register/ubackupops.cpp
  ${CMAKE_SOURCE_DIR}/src/register/uhelpwindow.h ${CMAKE_SOURCE_DIR}/src/register/uhelpwindow.cpp
  ${CMAKE_SOURCE_DIR}/src/register/umainapp.h ${CMAKE_SOURCE_DIR}/src/register/umainapp.cpp)
list(APPEND TW_REGISTER_SOURCES ${CMAKE_SOURCE_DIR}/src/register/umain_commands.cpp)
list(APPEND TW_REGISTER_SOURCES ${CMAKE_SOURCE_DIR}/src/register/ucommandline.h ${CMAKE_SOURCE_DIR}/src/register/ucommandline.cpp)
